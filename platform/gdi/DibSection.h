#pragma once
// A device-independent bitmap section: pixels in the old byte order (blue,
// green, red[, x]) with rows padded to 4 bytes, that code reads and writes
// directly and that also selects into a memory device context as a Bitmap.
#include "platform/gdi/Bitmap.h"

namespace platform::gdi {

class DibSection {
public:
    DibSection() = default;
    // bitCount 24 or 32; bottomUp numbers the storage rows from the bottom of the
    // picture, as a section made with a positive height does. A refused size or
    // bit count leaves the section null. Fresh pixels are black.
    DibSection(int width, int height, int bitCount = 32, bool bottomUp = true);

    bool isNull() const { return m_bitmap.isNull(); }
    explicit operator bool() const { return !isNull(); }
    int width() const { return m_bitmap.width(); }
    int height() const { return m_bitmap.height(); }
    int bitCount() const { return m_bitmap.bitsPixel(); }
    bool bottomUp() const { return m_bottomUp; }
    // Bytes per row: (bytes per pixel * width) rounded up to a multiple of 4.
    int stride() const;
    std::size_t sizeBytes() const { return std::size_t(stride()) * std::size_t(height()); }

    // The whole pixel block, sizeBytes() long. It holds the rows in picture order,
    // top row first; use row() to walk storage rows in the section's own order.
    // Ask again after drawing rather than keeping the pointer: a QImage copy of
    // the pixels taken meanwhile makes the next write move them.
    unsigned char* bits();
    const unsigned char* bits() const;
    // Storage row i (0 = the picture's bottom row when bottom-up); null when out of range.
    unsigned char* row(int i);
    const unsigned char* row(int i) const;

    // The same pixels as a Bitmap, to select into a memory device context.
    Bitmap& bitmap() { return m_bitmap; }
    const Bitmap& bitmap() const { return m_bitmap; }

private:
    int pictureRow(int storageRow) const { return m_bottomUp ? height() - 1 - storageRow : storageRow; }
    Bitmap m_bitmap;
    bool m_bottomUp = true;
};

}
