#pragma once
// The embedded picture of a picture shape's record: the picture saved as a
// Windows bitmap file and written as Base64 text (standard alphabet, "="
// padding, CR LF after every 72 characters). Both directions work in memory:
// no work file is written or read.
#include "platform/gdi/Picture.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace PictureBlock {

// The Base64 text of the picture as a 24-bit Windows bitmap file; "" when
// there is no picture.
QString Encode(const platform::gdi::Picture& picture);

// The picture a block holds, at its own size on white. A text that is not
// Base64 raises 0x80040000 ("MyDecode"); bytes that no image reader accepts
// raise 999 ("GDI+ Module"). Line breaks and blanks inside the text are
// passed over.
platform::gdi::Picture Decode(QStringView text);

// The block's characters as Encode lays them out: blanks and line breaks
// taken out, and CR LF after every 72 characters. A block read back from a
// record whose line breaks became blanks is compared with a written one so.
QString Layout(QStringView text);

// The bytes of a Windows bitmap file of the picture (24 bits per pixel).
QByteArray BmpBytes(const platform::gdi::Picture& picture);

}
