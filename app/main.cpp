#include "app/ProgramStart.h"

int main(int argc, char** argv)
{
    return ModZorvan::Main(argc, argv);
}
