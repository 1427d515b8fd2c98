/*
 * Decodes picture bytes under a pixel limit derived from the program's picture memory. Vector
 * pictures go through a plugged-in VectorCodec and everything else through Qt's image readers,
 * with the outcome and any reason for refusal reported in Decoded. loadOnBackground uses the same
 * steps to draw a picture stretched, or proportionally centred, onto a coloured canvas, and throws
 * RuntimeError when it fails. saveByExtension picks the encoder from the file name's ending and
 * encodes fully in memory: GIF through encodeGif, the rest through QImageWriter into
 * CheckedBuffer. The bytes then go to a file replacement that only its final commit puts at the
 * path.
 */
#include "platform/imaging/Imaging.h"

#include "platform/Runtime.h"
#include "platform/imaging/GifWriter.h"
#include "platform/sys/FileReplacement.h"
#include "platform/sys/Memory.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::imaging {

namespace {

// Picture files larger than this are not read into memory at all.
constexpr qint64 kMaxFileBytes = qint64(512) << 20;

// Built on first use; setVectorCodec assigns into this same object, so every loader sees the codec
// installed last.
VectorCodec& vectorCodec()
{
    static VectorCodec codec;
    return codec;
}

// The encoder's output in memory, asking whoever waits for the file between
// the pieces the encoder hands over: once told to stop, every write fails,
// and with it the encoder.
class CheckedBuffer : public QBuffer {
public:
    // goesOn_ is held by reference, so the function passed in must outlive the buffer;
    // saveByExtension passes its own parameter.
    CheckedBuffer(QByteArray* bytes, const std::function<bool()>& goesOn) : QBuffer(bytes), goesOn_(goesOn) {}
    bool stopped() const { return stopped_; }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        // stopped_ makes the refusal stick: later writes fail without asking again, and
        // saveByExtension checks stopped() besides the writer's own result.
        if (stopped_ || (goesOn_ && !goesOn_())) {
            stopped_ = true;
            return -1;
        }
        return QBuffer::writeData(data, length);
    }

private:
    const std::function<bool()>& goesOn_;
    bool stopped_ = false;
};

// The size check keeps oversized files out of memory. Comparing the bytes read with that size
// catches a short read or a file that changed in between.
std::optional<QByteArray> readFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.size() != info.size()) return std::nullopt;
    return bytes;
}

// The size a vector picture is drawn at on its own; nothing for bytes that
// are no vector picture.
std::optional<QSize> vectorSize(const QByteArray& bytes)
{
    // Bytes count as a vector picture only when both codec functions are installed and naturalSize
    // recognises them.
    const VectorCodec& codec = vectorCodec();
    if (!codec.naturalSize || !codec.render) return std::nullopt;
    const auto natural = codec.naturalSize(bytes);
    if (!natural) return std::nullopt;
    return vectorDrawingSize(*natural);
}

// Sides are checked by gdi::bitmapSizeOk, and the 64-bit product is held to the smaller of the
// caller's limit and maxPicturePixels.
bool pictureSizeOk(std::int64_t w, std::int64_t h, std::int64_t maxPixels)
{
    return gdi::bitmapSizeOk(w, h) && w * h <= std::min(maxPixels, maxPicturePixels());
}

Decoded decodeRaster(const QByteArray& bytes, std::int64_t maxPixels)
{
    Decoded out;
    // A negative limit becomes 0, which refuses every picture below.
    maxPixels = std::max<std::int64_t>(std::min(maxPixels, maxPicturePixels()), 0);
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return out;
    QImageReader reader(&buffer);
    // The readers refuse on their own what would need more than the limit,
    // also where the header gives no size (the limit is whole megabytes, at
    // least one: 0 would mean none).
    reader.setAllocationLimit(int(std::min<std::int64_t>((maxPixels * 4 >> 20) + 1, std::numeric_limits<int>::max())));
    // Only the header is read here; the size is invalid when the format gives none before
    // decoding.
    const QSize size = reader.size();
    if (size.isValid()) out.size = size;
    const bool sized = size.width() >= 1 && size.height() >= 1;
    // With a known size the refusal comes before read() allocates any pixels; with a limit of 0
    // nothing is decoded at all.
    if (maxPixels < 1 || (sized && !pictureSizeOk(size.width(), size.height(), maxPixels))) {
        // A header of no size that a reader knows is no picture of ours.
        out.tooLarge = sized || (maxPixels < 1 && reader.canRead());
        return out;
    }
    if (sized) out.started = std::int64_t(size.width()) * size.height();
    QImage image = reader.read();
    if (image.isNull()) return out;
    // Checked again because a picture whose header gave no size is measured only now; size then
    // reports the decoded one.
    if (!pictureSizeOk(image.width(), image.height(), maxPixels)) {
        out.size = image.size();
        out.tooLarge = true;
        return out;
    }
    out.image = std::move(image);
    return out;
}

QRgb toRgb(int colour)
{
    // `colour` is 0x00BBGGRR, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return qRgb(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

[[noreturn]] void loadError(const QString& path)
{
    throw RuntimeError(999, QStringLiteral("GDI+ Module"), QStringLiteral("Error loading picture ") + path);
}

// A good picture that cannot be held here is not called unreadable.
[[noreturn]] void tooLargeError(const QString& path, QSize size)
{
    throw RuntimeError(err::OutOfMemory, QStringLiteral("GDI+ Module"),
                       QStringLiteral("The picture ") + path + u' ' + tooLargeReason(size) + u'.');
}

}

QSize vectorDrawingSize(QSize natural)
{
    // 64-bit sides keep w * h from overflowing.
    const std::int64_t w = natural.width(), h = natural.height();
    if (w < 1 || h < 1 || (w * h <= kMaxVectorPixels && w <= gdi::kMaxBitmapSide && h <= gdi::kMaxBitmapSide))
        return natural;
    // k shrinks the area to kMaxVectorPixels and is then capped so that neither side exceeds
    // kMaxBitmapSide. For example, 4096 x 4096 is 16,777,216 pixels, so k = sqrt(0.25) = 0.5,
    // giving 2048 x 2048 where the side cap allows. Flooring keeps the area within the limit.
    double k = std::sqrt(double(kMaxVectorPixels) / (double(w) * double(h)));
    k = std::min({k, double(gdi::kMaxBitmapSide) / double(w), double(gdi::kMaxBitmapSide) / double(h)});
    const int sw = std::max(1, int(std::floor(double(w) * k)));
    const int sh = std::max(1, int(std::floor(double(h) * k)));
    return QSize(sw, sh);
}

void setVectorCodec(VectorCodec codec)
{
    vectorCodec() = std::move(codec);
}

std::int64_t maxPicturePixels()
{
    // RGB32 and ARGB32 images take 4 bytes a pixel.
    return std::min(sys::pictureMemoryBytes() / 4, gdi::kMaxBitmapPixels);
}

QString beyondWorkReason()
{
    return QStringLiteral("takes more drawing than the program allows a picture");
}

QString tooLargeReason(QSize size)
{
    const QString dims = QStringLiteral("(%1 x %2 pixels)").arg(size.width()).arg(size.height());
    const std::int64_t pixels = std::int64_t(std::max(size.width(), 0)) * std::max(size.height(), 0);
    // When memory alone would have held the pixels, the program's fixed limits are what refused
    // the picture, so those limits are named. Negative sides count as 0.
    if (pixels <= sys::pictureMemoryBytes() / 4)
        return dims + QStringLiteral(" is larger than the program can show (%1 million pixels, %2 pixels a side)")
                          .arg(gdi::kMaxBitmapPixels / 1000000)
                          .arg(gdi::kMaxBitmapSide);
    return dims + QStringLiteral(" is larger than this computer's memory allows");
}

Decoded decode(const QByteArray& bytes, std::int64_t maxPixels)
{
    Decoded out;
    if (bytes.isEmpty()) return out;
    // Vector pictures are tried first; bytes the codec does not recognise go to Qt's readers.
    if (const auto natural = vectorSize(bytes)) {
        out.size = *natural;
        if (!pictureSizeOk(natural->width(), natural->height(), maxPixels)) {
            out.tooLarge = true;
            return out;
        }
        out.started = std::int64_t(natural->width()) * natural->height();
        // The codec plays into an opaque RGB32 canvas, so it starts white.
        QImage canvas(*natural, QImage::Format_RGB32);
        if (canvas.isNull()) return out;
        canvas.fill(0xffffffffu);
        const VectorCodec::Played played = vectorCodec().render(bytes, canvas, canvas.rect());
        // Malformed and BeyondWork both leave no image; only BeyondWork is flagged, as a limit
        // rather than a broken file.
        out.beyondWork = played == VectorCodec::Played::BeyondWork;
        if (played != VectorCodec::Played::Whole) return out;
        out.image = std::move(canvas);
        return out;
    }
    return decodeRaster(bytes, maxPixels);
}

std::optional<QImage> loadFromData(const QByteArray& bytes, std::int64_t maxPixels)
{
    return decode(bytes, maxPixels).image;
}

Decoded decodeFile(const QString& path)
{
    const auto bytes = readFile(path);
    if (!bytes) return {};
    // A missing or unreadable file gives an empty Decoded, without a size.
    return decode(*bytes, maxPicturePixels());
}

std::optional<QImage> load(const QString& path)
{
    return decodeFile(path).image;
}

gdi::Picture loadOnBackground(const QString& path, QSize size, int back, Fit fit)
{
    const auto bytes = readFile(path);
    if (!bytes) loadError(path);
    return loadOnBackground(*bytes, path, size, back, fit);
}

gdi::Picture loadOnBackground(const QByteArray& data, const QString& path, QSize size, int back, Fit fit)
{
    const QByteArray* bytes = &data;
    if (bytes->isEmpty()) loadError(path);

    QSize own;
    std::optional<QImage> raster;
    const auto natural = vectorSize(*bytes);
    if (natural) {
        own = *natural;
    } else {
        // tooLarge turns into an out-of-memory error that reports the size; any other failure is a
        // load error.
        Decoded decoded = decodeRaster(*bytes, maxPicturePixels());
        if (decoded.tooLarge) tooLargeError(path, decoded.size);
        if (!decoded.image) loadError(path);
        raster = std::move(decoded.image);
        own = raster->size();
    }
    if (own.width() < 1 || own.height() < 1) loadError(path);

    // Either side -1 asks for the picture's own size in both directions.
    if (size.width() == -1 || size.height() == -1) size = own;
    // After the -1 substitution, any other size below 1 is a load error.
    if (size.width() < 1 || size.height() < 1) loadError(path);
    if (!pictureSizeOk(size.width(), size.height(), maxPicturePixels())) tooLargeError(path, size);

    QRect target(0, 0, size.width(), size.height());
    // r is the picture's width over height and b the canvas's. For example, a 400 x 200 picture (r
    // 2) on 300 x 300 (b 1) gives h 150 and top 75, so the target is (0, 75, 300, 150). Rounding
    // is half to even.
    if (fit == Fit::Aspect) {
        const double r = double(own.width()) / own.height();
        const double b = double(size.width()) / size.height();
        double w = size.width(), h = size.height();
        if (b < r)
            h = size.width() / r;
        else
            w = size.height() * r;
        const int dw = int(rt::roundHalfEven(w));
        const int dh = int(rt::roundHalfEven(h));
        const int left = int(rt::roundHalfEven((size.width() - dw) / 2.0));
        const int top = int(rt::roundHalfEven((size.height() - dh) / 2.0));
        target = QRect(left, top, dw, dh);
    }

    // Makes a fresh canvas on each call; failing to allocate it is a load error, not a size error.
    const auto blankCanvas = [&] {
        QImage canvas(size, QImage::Format_RGB32);
        if (canvas.isNull()) loadError(path);
        canvas.fill(toRgb(back));
        return canvas;
    };
    if (natural) {
        QImage canvas = blankCanvas();
        const VectorCodec::Played played =
            target.isEmpty() ? VectorCodec::Played::Whole : vectorCodec().render(*bytes, canvas, target);
        if (played == VectorCodec::Played::BeyondWork)
            throw RuntimeError(999, QStringLiteral("GDI+ Module"),
                               QStringLiteral("The picture ") + path + u' ' + beyondWorkReason() + u'.');
        if (played != VectorCodec::Played::Whole) loadError(path);
        return gdi::Picture::fromBitmap(gdi::Bitmap(std::move(canvas)));
    }
    if (target.isEmpty()) return gdi::Picture::fromBitmap(gdi::Bitmap(blankCanvas()));

    const bool alpha = raster->hasAlphaChannel();
    // raster is reset right after converting, so the decoded picture is let go before the canvas
    // is allocated.
    QImage image = std::move(*raster).convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    raster.reset();
    if (image.isNull()) loadError(path);
    // An opaque picture that covers the canvas as it is becomes the canvas,
    // so that a large picture is not held twice.
    if (!alpha && image.size() == size && target == QRect(QPoint(0, 0), size))
        return gdi::Picture::fromBitmap(gdi::Bitmap(std::move(image)));
    // Scaled only when the sizes differ, with smooth filtering.
    if (image.size() != target.size()) image = image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) loadError(path);
    QImage canvas = blankCanvas();
    QPainter painter(&canvas);
    // Transparent parts of a premultiplied image let `back` show through.
    painter.drawImage(target.topLeft(), image);
    painter.end();
    return gdi::Picture::fromBitmap(gdi::Bitmap(std::move(canvas)));
}

QByteArray formatForFileName(const QString& path)
{
    struct Ending {
        const char* suffix;
        const char* format;
    };
    static constexpr Ending endings[] = {
        {".png", "png"}, {".gif", "gif"}, {".jpg", "jpeg"}, {".jpeg", "jpeg"},
        {".tif", "tiff"}, {".tiff", "tiff"}, {".bmp", "bmp"},
    };
    for (const Ending& e : endings)
        if (path.endsWith(QLatin1String(e.suffix), Qt::CaseInsensitive)) return QByteArray(e.format);
    return {};
}

bool saveByExtension(const QImage& image, const QString& path, const std::function<bool()>& goesOn)
{
    const QByteArray format = formatForFileName(path);
    if (format.isEmpty() || image.isNull()) return false;
    // A save already cancelled does no conversion or encoding.
    if (goesOn && !goesOn()) return false;
    // RGB32 carries no alpha, so every writer gets an opaque image; bmp is written at 24 bits.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull()) return false;

    QByteArray encoded;
    if (format == "gif") {
        auto gif = encodeGif(rgb, goesOn);
        if (!gif) return false;
        encoded = std::move(*gif);
    } else {
        // encodeGif asks goesOn itself; every other format asks through CheckedBuffer's writes.
        CheckedBuffer buffer(&encoded, goesOn);
        if (!buffer.open(QIODevice::WriteOnly)) return false;
        QImageWriter writer(&buffer, format);
        if (!writer.write(rgb) || buffer.stopped()) return false;
    }
    if (encoded.isEmpty()) return false;

    // The bytes reach the real name only once all of them are on disk.
    if (!goesOn) return sys::replaceFile(path, encoded) == sys::WriteStatus::Written;
    sys::FileReplacement file(path);
    constexpr qsizetype kPiece = qsizetype(4) << 20;
    for (qsizetype at = 0; at < encoded.size(); at += kPiece) {
        if (!goesOn()) return false; // the replacement, never committed, is abandoned
        if (!file.write(encoded.mid(at, kPiece))) return false;
    }
    // Only commit puts the new file at the path; the earlier returns leave the old file there.
    return file.commit() == sys::WriteStatus::Written;
}

}
