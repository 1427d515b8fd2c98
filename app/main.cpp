/*
 * Program entry point: passes the command line to Document::Main and returns its result as the
 * exit code.
 */
#include "app/ProgramStart.h"

int main(int argc, char** argv)
{
    return Document::Main(argc, argv);
}
