#pragma once
// The Windows-1252 code page, used for every text file the program writes or
// reads (drawings, palettes, CNC text). Bytes the code page leaves undefined
// map to the C1 control characters of the same value, so every byte survives.
#include <QByteArray>
#include <QString>

namespace platform::cp1252 {

QString decode(const QByteArray& bytes);
// Characters outside the code page become "?".
QByteArray encode(const QString& text);
// One character of a code (0-255), and the code of a character (63 "?" when it has none).
QChar chr(int code);
int asc(QChar c);
// True when the character has a code in the code page.
bool contains(QChar c);

}
