#pragma once
// Writing the bitmap of a drawing surface to an image file whose format
// follows the file name's ending. The caller starts the imaging library with
// GdiPlusStart before and stops it with GdiPlusStop after.
#include "platform/gdi/Picture.h"

#include <QString>

#include <functional>

namespace SaveBitmapAs {

// Starts the library; true when it started. The token and the flag are kept
// until GdiPlusStop.
bool GdiPlusStart(int version);
// Shuts the kept run down when the last start succeeded; otherwise nothing.
void GdiPlusStop();

// The MIME type chosen by the file name's ending (case ignored): ".png",
// ".gif", ".jpg"/".jpeg", ".tif"/".tiff", ".bmp", ".emf", ".wmf"; empty for
// any other ending.
QString MimeTypeForFileName(const QString& FileName);

// Writes the picture's bitmap; true exactly when the whole file was written.
// False, with nothing written, for an ending not in the list, a type without
// an encoder (the metafile ones), no bitmap, or the library not running.
// `goesOn`, when given, is asked between the pieces written; false stops the
// writing, and nothing is left under the name.
bool SaveImageAs(const platform::gdi::Picture& picture, const QString& FileName,
                 const std::function<bool()>& goesOn = {});

// The same for any surface whose Picture holds the bitmap.
template <class Surface>
    requires requires(Surface& s) { platform::gdi::Picture(s.Picture()); }
bool SaveImageAs(Surface& surface, const QString& FileName)
{
    return SaveImageAs(platform::gdi::Picture(surface.Picture()), FileName);
}

}
