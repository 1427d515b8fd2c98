#pragma once
// Reading any picture file the program supports, fitting it on a background,
// and writing a bitmap in the format its file name asks for.
#include "platform/gdi/Picture.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform::imaging {

// Vector pictures (Windows and enhanced metafiles) are drawn by a player that
// lives elsewhere; it plugs in here so that every loader handles them.
struct VectorCodec {
    // The natural size in pixels when the bytes are a picture it plays; nothing otherwise.
    std::function<std::optional<QSize>(const QByteArray& bytes)> naturalSize;
    enum class Played {
        Whole,
        Malformed,
        BeyondWork, // well formed, but it draws more than a picture may
    };
    // Plays the picture into the rectangle of an opaque RGB32 canvas.
    std::function<Played(const QByteArray& bytes, QImage& canvas, const QRect& target)> render;
};
// The most pixels one decoded picture may hold: what the memory pictures
// may take (sys::pictureMemoryBytes) allows at 4 bytes a pixel, and never
// more than the raster layer draws (gdi::kMaxBitmapPixels). A larger one is
// refused before its pixels are allocated.
std::int64_t maxPicturePixels();

// The most pixels a vector picture is drawn with at its own size: a larger
// natural size is drawn scaled down to fit, with its proportions.
constexpr std::int64_t kMaxVectorPixels = std::int64_t(1) << 22;

// The size a vector picture of that natural size is drawn at on its own:
// the same, or scaled down (never below 1 pixel a side) to kMaxVectorPixels.
QSize vectorDrawingSize(QSize natural);

// Installs the player (an empty codec removes it).
void setVectorCodec(VectorCodec codec);

// The decoded picture, or nothing when the file is missing, no reader
// understands it, or it is larger than maxPicturePixels. Vector pictures are
// drawn at their natural size (see vectorDrawingSize) on white.
std::optional<QImage> load(const QString& path);

// What decoding a picture file's bytes came to.
struct Decoded {
    // The picture; nothing when it was refused or could not be read.
    std::optional<QImage> image;
    // The picture was refused for its size alone, before its pixels were
    // allocated (or, where no header gave the size, by the reader's limit).
    bool tooLarge = false;
    // The size the file gives, where it gives one.
    QSize size;
    // The pixels of the size decoding started at (0 when refused before),
    // whether or not the picture then decoded.
    std::int64_t started = 0;
    // A metafile that is well formed but draws more than a picture may: a
    // limit of ours, not a broken file.
    bool beyondWork = false;
};
// Decodes the bytes, refusing a picture of more than maxPixels (which is
// held to maxPicturePixels) wherever its header gives its size.
Decoded decode(const QByteArray& bytes, std::int64_t maxPixels);
// The same for a file; nothing decoded, and no size, when it is missing or
// cannot be read.
Decoded decodeFile(const QString& path);
// The same, as an image or nothing.
std::optional<QImage> loadFromData(const QByteArray& bytes, std::int64_t maxPixels = maxPicturePixels());

// The words for a picture of that size that was not decoded for its size:
// "... is larger than this computer's memory allows", or, within the memory,
// "... is larger than the program can show".
QString tooLargeReason(QSize size);
// The words for a metafile that draws more than a picture may.
QString beyondWorkReason();

enum class Fit { Stretch, Aspect };

// A bitmap picture of size (both -1, or either: the picture's own size) filled
// with `back` (0x00BBGGRR), the picture drawn smoothly over the whole area
// (Stretch) or as large as it fits with its own proportions, centred (Aspect).
// The picture's own size is its natural size, for a vector picture the one
// vectorDrawingSize gives. A picture larger than maxPicturePixels, or a
// canvas that large, throws error 7 (out of memory), source "GDI+ Module",
// with the words of tooLargeReason after the file's name; any other failure
// throws error 999, source "GDI+ Module", "Error loading picture " + path.
gdi::Picture loadOnBackground(const QString& path, QSize size = QSize(-1, -1), int back = 0xFFFFFF, Fit fit = Fit::Stretch);
// The same for a picture file's bytes; `path` only names it in the error.
gdi::Picture loadOnBackground(const QByteArray& bytes, const QString& path, QSize size = QSize(-1, -1),
                              int back = 0xFFFFFF, Fit fit = Fit::Stretch);

// Writes the image in the format of the file name's ending (case ignored):
// .png, .gif, .jpg/.jpeg, .tif/.tiff, .bmp (24 bits). True only when the whole
// file was written; on failure, and for any other ending, nothing is left at
// the path (an existing file there stays as it was). `goesOn`, when given, is
// asked between the pieces the encoder and the file take; once it says false
// the writing fails as any failed write does.
bool saveByExtension(const QImage& image, const QString& path, const std::function<bool()>& goesOn = {});

// The format saveByExtension picks for a file name ("png", "gif", "jpeg",
// "tiff", "bmp"), or empty when it writes none.
QByteArray formatForFileName(const QString& path);

}
