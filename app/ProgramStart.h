#pragma once
// The program's start: the services every window relies on, then the splash
// window while the main window loads, and the main window until it closes.
#include <QString>

namespace Document {

// Fonts, picture codecs, the shape factory and the common dialogs' hooks;
// once per process, before any window.
void InstallServices();

// The drawing named on the command line: all arguments after the program's
// name, joined by blanks, as the old command line was one text.
QString CommandLine(int argc, char** argv);

// Shows the splash window, loads and shows the main window with the command
// line, closes the splash, and runs until the main window closes.
int Main(int argc, char** argv);

}
