/*
 * Raster context that draws into a caller's image or into one it owns.
 */
#include "platform/gdi/RasterDC.h"

#include "platform/gdi/DcRaster.h"

namespace platform::gdi {

RasterDC::RasterDC(QImage* target) : target_(target)
{
}

RasterDC::RasterDC(QSize size, int colour)
{
    if (size.width() > 0 && size.height() > 0) {
        own_ = QImage(size, QImage::Format_RGB32);
        // Alpha is forced opaque over the colour's RGB.
        if (!own_.isNull())
            own_.fill(0xFF000000u | raster::rgbOf(colour));
    }
    // For a non-positive size, own_ stays a null image.
    target_ = &own_;
}

}
