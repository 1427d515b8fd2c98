/*
 * Wraps a QImage as the section's Bitmap and hands out its pixel block and rows, mapping each
 * storage row to its picture row so a bottom-up section counts rows from the bottom.
 */
#include "platform/gdi/DibSection.h"

namespace platform::gdi {

DibSection::DibSection(int width, int height, int bitCount, bool bottomUp)
    : m_bottomUp(bottomUp)
{
    // A refused bit count or size leaves m_bitmap unset, so isNull() holds and every accessor
    // returns 0 or null.
    if ((bitCount != 24 && bitCount != 32) || !bitmapSizeOk(width, height)) return;
    QImage image(width, height, bitCount == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
    if (image.isNull()) return;
    // Both fills give black pixels.
    if (bitCount == 32)
        image.fill(0xff000000u);
    else
        image.fill(0);
    m_bitmap = Bitmap(std::move(image));
}

int DibSection::stride() const
{
    return isNull() ? 0 : int(m_bitmap.image().bytesPerLine());
}

unsigned char* DibSection::bits()
{
    return isNull() ? nullptr : m_bitmap.image().bits();
}

const unsigned char* DibSection::bits() const
{
    return isNull() ? nullptr : m_bitmap.image().constBits();
}

unsigned char* DibSection::row(int i)
{
    if (isNull() || i < 0 || i >= height()) return nullptr;
    // Bottom-up with height 4: storage row 0 is picture row 3.
    return m_bitmap.image().scanLine(pictureRow(i));
}

const unsigned char* DibSection::row(int i) const
{
    if (isNull() || i < 0 || i >= height()) return nullptr;
    return m_bitmap.image().constScanLine(pictureRow(i));
}

}
