#pragma once
// The files fills are made from: the 8 x 8 pattern bitmaps of the "Pattern"
// folder and the pictures of picture fills. Each file is read once and shared
// by every shape and every drawing that names it, where each shape read anew
// (from a file, the clipboard or an undo step) used to read it again.
//
// An entry is the file's full path with the file's identity on disk (size,
// change times, file numbers). Reading a drawing starts a new round
// (Recheck): in it, each file is looked at again the first time a shape
// needs it, and one that changed or was replaced since is read afresh. So
// every shape of a drawing shows a fill file as it was when the drawing was
// last read, and a file changed on disk shows in full at the next open (or
// undo, or paste). A file that is missing or does not load is not kept: it
// is tried again each time it is asked for.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Picture.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace FillFiles {

// The pattern bitmap of a bare file name in the Pattern folder, at 8 x 8; the
// null bitmap when the name could reach outside the folder (a path separator
// or "..") or the file is missing or no bitmap.
platform::gdi::Bitmap Pattern(const QString& name);

// The picture of a picture fill (a full path) at its own size on white: none
// when the file is missing or no picture (the shape is left unfilled), the
// null picture when the picture loader could not start.
std::optional<platform::gdi::Picture> FillPicture(const QString& path);

// The round: what a shape keeps of its fill is good while this stays the same.
quint64 Round();
// Starts a new round; entries no shape asked for in the round before go.
void Recheck();
// Forgets every entry.
void Clear();

}
