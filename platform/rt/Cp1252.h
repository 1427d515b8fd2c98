#pragma once
// The Windows-1252 code page, used for every text file the program writes or
// reads (drawings, palettes, CNC text). Bytes the code page leaves undefined
// map to the C1 control characters of the same value, so every byte survives.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform::cp1252 {

QString decode(QByteArrayView bytes);
// Decodes bytes.size() characters into `out`, in one pass over the bytes:
// how a large file is decoded a piece at a time into one string.
void decodeInto(QByteArrayView bytes, QChar* out);
// Characters outside the code page become "?".
QByteArray encode(QStringView text);
// Encodes text.size() bytes into `out`.
void encodeInto(QStringView text, char* out);
// One character of a code (0-255), and the code of a character (63 "?" when it has none).
QChar chr(int code);
int asc(QChar c);
// True when the character has a code in the code page.
bool contains(QChar c);

}
