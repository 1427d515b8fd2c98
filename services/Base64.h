#pragma once
// Base64 text of bytes and of whole files, as embedded pictures are stored in
// drawing files: standard alphabet, "=" padding, CR LF after every 72 characters.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace Base64 {

// Source and description of the decoder's length error.
inline const QString kDecodeSource = QStringLiteral("MyDecode");
inline const QString kDecodeError = QStringLiteral("Input string is not valid Base64.");

// The Base64 text of the bytes, in lines of 72 characters each followed by CR
// LF; a shorter last line has no CR LF after it. Empty data gives "".
QString EncodeBase64(const QByteArray& data);

// The bytes the text encodes. CR, LF and blanks are passed over; any other
// character outside the alphabet counts as 0. A length (without those) that is
// not a multiple of 4 raises 0x80040000 "MyDecode"; an empty text raises 9.
QByteArray DecodeBase64(QStringView text);
// The same for text of one byte a character.
QByteArray DecodeBase64(QLatin1StringView text);

// The Base64 text of the whole file; "" after a failure, which is reported in
// a message box titled "OpenFile:" and the path. An empty file is a failure.
QString FileToBase64(const QString& path);

// Decodes the text and makes the file hold exactly those bytes. False after a
// failure, which is reported in a message box titled "SaveFile:" and the path;
// when the text does not decode, no file is touched.
bool Base64ToFile(const QString& path, const QString& text);

}
