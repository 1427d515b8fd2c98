#pragma once
// Small stateless helpers for files, paths, windows, colours, the shell,
// environment variables and waiting.
#include <QString>

class QWidget;

namespace Helpers {

// True when the path, trimmed of blanks, names a plain file (not a folder, not
// hidden); "*" and "?" match as in a directory search. Never raises.
bool FileExists(const QString& path);

// True for an existing file or folder; leading blanks are ignored, trailing ones are not.
bool PathExists(const QString& path);

// Splits a path ("\" or "/" separated) into drive, folder, file name, base
// name and extension (without the dot). The drive is written only for a
// drive letter or a server name; otherwise it keeps the caller's value.
void SplitPath(const QString& fullPath, QString& Drive, QString& Dir, QString& FileName, QString& BaseName,
               QString& Extension);

// Puts the form's window into the always-on-top band, or takes it out; it
// keeps its position and size.
void SetTopMost(QWidget& form, bool topMost);
// The same with a 16-bit flag: only -1 (True) means on top.
void SetWindowTopMost(QWidget& form, short topMost);

// The low, second and third bytes of a colour; the top byte is ignored.
void SplitRGB(int colour, int& red, int& green, int& blue);

// Opens a web address (a target holding "http") or an existing file with the
// desktop's program. On failure shows the reason in a message box and
// returns false. The show command is accepted for callers' sake; the desktop
// decides how the program's window appears.
bool ShellOpen(const QString& target, int showCmd);

// The text of the shell result code's failure message ("File not found", ...).
QString ShellErrorText(int code);

// The environment variable named by its number (1 to 17); "" when it is
// unset or the number is unknown. 6 (TEMP) is the program's private work folder.
QString GetEnvironValue(int number);

// Always false: the program never runs inside a development environment.
bool InIDE();

// Waits for the given milliseconds of the tick count while events keep being
// processed. 0 or less returns at once; a wrap of the tick count ends the wait early.
void Delay(int milliseconds);

}
