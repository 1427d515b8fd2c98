#pragma once
// Bitmaps as the drawing code knows them: a shared image that memory device
// contexts draw into and brushes, blits and pictures read from. Copies of a
// Bitmap refer to the same pixels, as copies of a bitmap handle do; clone()
// makes an independent one. A default Bitmap is the null handle.
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>

namespace platform::gdi {

// Largest side and pixel count we agree to allocate; bigger requests fail
// before any memory is taken, so a bad size from a file never aborts. The
// pixel count, 1 GiB at 32 bits, keeps a bitmap's bytes within an int
// wherever a routine counts them, and holds a page scanned at 1200 dpi.
constexpr int kMaxBitmapSide = 65535;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(1) << 28;

// True when a w x h image may be allocated (both sides at least 1).
bool bitmapSizeOk(std::int64_t w, std::int64_t h);

class Bitmap {
public:
    Bitmap() = default;
    // Wraps an image: a 1-bit image stays 1-bit (Format_Mono), a 24-bit DIB
    // image (Format_BGR888) stays 24-bit, everything else becomes opaque RGB32.
    explicit Bitmap(QImage image);

    // CreateCompatibleBitmap: a 32-bit bitmap, all black. Null when the size is refused.
    static Bitmap compatible(int w, int h);
    // CreateBitmap with one plane of one bit: rows of `bits` are padded to 16 bits,
    // most significant bit leftmost; missing bytes are 0. Null when the size is refused.
    static Bitmap monochrome(int w, int h, std::span<const std::uint8_t> bits = {});

    bool isNull() const { return !m_image || m_image->isNull(); }
    explicit operator bool() const { return !isNull(); }
    int width() const { return isNull() ? 0 : m_image->width(); }
    int height() const { return isNull() ? 0 : m_image->height(); }
    QSize size() const { return isNull() ? QSize() : m_image->size(); }
    // 32, 24 or 1; 0 for the null bitmap.
    int bitsPixel() const;
    bool isMonochrome() const { return bitsPixel() == 1; }

    // The pixels themselves; drawing into image() shows in every copy of this Bitmap.
    QImage& image();
    const QImage& image() const;

    // An independent copy of the pixels.
    Bitmap clone() const;

    // Same pixels (same handle), not equal content.
    bool sameAs(const Bitmap& other) const { return m_image == other.m_image; }

private:
    std::shared_ptr<QImage> m_image;
};

// LoadImage of a BMP file: null when the file is missing, not a BMP or too
// large. A non-zero cx or cy resizes that direction (nearest neighbour);
// 0 keeps the file's size in it. The result is 32-bit.
Bitmap loadBmpFile(const QString& path, int cx = 0, int cy = 0);

}
