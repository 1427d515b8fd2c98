/*
 * Builds and reads Bitmap objects, each a shared QImage kept as 1-bit Mono, 24-bit BGR888 or
 * opaque RGB32. The constructor passes every image through normalised(). compatible() and
 * monochrome() build those formats directly, and loadBmpFile() always ends in RGB32. Size checks
 * run before any pixel memory is asked for.
 */
#include "platform/gdi/Bitmap.h"

#include <QFileInfo>
#include <QImageReader>

#include <cstring>

namespace platform::gdi {

bool bitmapSizeOk(std::int64_t w, std::int64_t h)
{
    // Taken in 64 bits, so w * h cannot overflow even with two 65535 sides. For example 16384 x
    // 16384 is exactly the pixel limit and passes, while 16385 x 16384 fails.
    return w >= 1 && h >= 1 && w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= kMaxBitmapPixels;
}

namespace {

QImage normalised(QImage image)
{
    if (image.isNull()) return image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_BGR888:
        return image;
    case QImage::Format_Mono:
        // Mono keeps its most significant bit leftmost; MonoLSB is converted to it, so every 1-bit
        // bitmap has the same bit order.
        return image;
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Mono);
    default:
        break;
    }
    // Alpha is dropped the way an opaque screen bitmap would show the image: over black.
    if (image.hasAlphaChannel()) {
        // The premultiplied colour is already scaled by alpha, so forcing alpha to 255 shows it
        // over black: half-transparent white becomes mid grey.
        QImage out(image.size(), QImage::Format_RGB32);
        if (out.isNull()) return out;
        out.fill(0xff000000u);
        const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < out.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) d[x] = s[x] | 0xff000000u;
        }
        return out;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}

Bitmap::Bitmap(QImage image)
{
    image = normalised(std::move(image));
    // A null image leaves m_image empty, so the result is the null handle rather than a handle to
    // a null image.
    if (!image.isNull()) m_image = std::make_shared<QImage>(std::move(image));
}

Bitmap Bitmap::compatible(int w, int h)
{
    if (!bitmapSizeOk(w, h)) return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return {};
    image.fill(0xff000000u);
    return Bitmap(std::move(image));
}

Bitmap Bitmap::monochrome(int w, int h, std::span<const std::uint8_t> bits)
{
    if (!bitmapSizeOk(w, h)) return {};
    QImage image(w, h, QImage::Format_Mono);
    if (image.isNull()) return {};
    // Index 0 is black and 1 is white, so a set bit draws white.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    // Source rows are padded to 16 bits: w = 20 gives 4 bytes per row, of which 3 carry pixels.
    // Only those are copied, and rows past the end of `bits` stay 0 from the fill.
    const std::size_t rowBytes = std::size_t((w + 15) / 16) * 2;
    const std::size_t used = std::size_t((w + 7) / 8);
    for (int y = 0; y < h; ++y) {
        const std::size_t start = std::size_t(y) * rowBytes;
        if (start >= bits.size()) break;
        const std::size_t n = std::min(used, bits.size() - start);
        std::memcpy(image.scanLine(y), bits.data() + start, n);
    }
    return Bitmap(std::move(image));
}

int Bitmap::bitsPixel() const
{
    if (isNull()) return 0;
    switch (m_image->format()) {
    case QImage::Format_Mono: return 1;
    case QImage::Format_BGR888: return 24;
    default: return 32;
    }
}

QImage& Bitmap::image()
{
    static QImage none;
    if (!m_image) {
        // Reset on every call, so whatever a caller drew through a null Bitmap's image() is gone
        // for the next caller.
        none = QImage();
        return none;
    }
    return *m_image;
}

const QImage& Bitmap::image() const
{
    static const QImage none;
    return m_image ? *m_image : none;
}

Bitmap Bitmap::clone() const
{
    if (isNull()) return {};
    Bitmap copy;
    // copy() gives pixels of its own, so drawing into the clone leaves every copy of this Bitmap
    // unchanged.
    copy.m_image = std::make_shared<QImage>(m_image->copy());
    if (copy.m_image->isNull()) return {};
    return copy;
}

Bitmap loadBmpFile(const QString& path, int cx, int cy)
{
    if (!QFileInfo(path).isFile()) return {};
    QImageReader reader(path, "bmp");
    // Read as BMP whatever the contents suggest, so a file in another format fails instead of
    // loading.
    reader.setDecideFormatFromContent(false);
    // The header's size is checked before read(), so an oversized file is refused without decoding
    // it.
    const QSize own = reader.size();
    if (!own.isValid() || !bitmapSizeOk(own.width(), own.height())) return {};
    const int w = cx > 0 ? cx : own.width();
    const int h = cy > 0 ? cy : own.height();
    // A negative cx or cy is refused, and the target size must also pass the allocation limits.
    if (cx < 0 || cy < 0 || !bitmapSizeOk(w, h)) return {};
    QImage image = reader.read();
    if (image.isNull()) return {};
    image = normalised(std::move(image));
    // normalised() may keep Mono or BGR888, but this loader always returns RGB32.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    // Scaling ignores the aspect ratio, so each direction takes its own size.
    if (image.size() != QSize(w, h)) image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (image.isNull()) return {};
    return Bitmap(std::move(image));
}

}
