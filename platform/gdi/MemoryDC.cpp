/*
 * Memory context whose drawing surface is the image of the bitmap that select swaps in.
 */
#include "platform/gdi/MemoryDC.h"

namespace platform::gdi {

MemoryDC::MemoryDC() : bitmap_(Bitmap::monochrome(1, 1))
{
}

Bitmap MemoryDC::select(const Bitmap& bitmap)
{
    if (bitmap.isNull())
        return {};
    return std::exchange(bitmap_, bitmap);
}

QImage* MemoryDC::surface()
{
    return bitmap_.isNull() ? nullptr : &bitmap_.image();
}

}
