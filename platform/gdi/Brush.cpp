/*
 * Builds brush values with static factories. Each factory starts from a default solid-white brush
 * and sets only the fields its style uses. An out-of-range hatch index, a null picture or a failed
 * conversion gives a hollow brush instead. A pattern brush keeps a private copy converted to
 * either 1-bit Mono or RGB32, so code reading patternImage() sees only those two formats.
 * hatchRows hands out rows of the fixed table, checked by the same range test as hatch().
 */
#include "platform/gdi/Brush.h"

#include "platform/gdi/Bitmap.h"

namespace platform::gdi {

namespace {

// 8x8 hatches, one byte per row, most significant bit leftmost.
constexpr unsigned char kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00}, // horizontal: row 3
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical: column 4
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // "\"
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // "/"
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

bool isMono(const QImage& image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

}

Brush Brush::solid(int colour)
{
    Brush b;
    b.style_ = bs::Solid;
    b.colour_ = colour;
    return b;
}

Brush Brush::hatch(int hatchStyle, int colour)
{
    // The hatch styles are consecutive from Horizontal to DiagCross, so one range test rejects
    // every index that has no row in kHatches.
    if (hatchStyle < hs::Horizontal || hatchStyle > hs::DiagCross)
        return hollow();
    Brush b;
    b.style_ = bs::Hatched;
    b.hatch_ = hatchStyle;
    b.colour_ = colour;
    return b;
}

Brush Brush::pattern(const Bitmap& bitmap)
{
    return bitmap.isNull() ? hollow() : pattern(bitmap.image());
}

Brush Brush::pattern(const QImage& image)
{
    if (image.isNull())
        return hollow();
    Brush b;
    b.style_ = bs::Pattern;
    b.colour_ = 0;
    // The brush keeps its own copy, so later drawing into the bitmap does not change it.
    if (isMono(image))
        b.pattern_ = image.convertToFormat(QImage::Format_Mono);
    else
        b.pattern_ = image.convertToFormat(QImage::Format_RGB32);
    // A conversion that fails yields a null image, which would leave a pattern brush with nothing
    // to paint.
    if (b.pattern_.isNull())
        return hollow();
    return b;
}

Brush Brush::hollow()
{
    Brush b;
    b.style_ = bs::Null;
    b.colour_ = 0;
    return b;
}

bool Brush::isMonoPattern() const
{
    return style_ == bs::Pattern && isMono(pattern_);
}

const unsigned char* Brush::hatchRows(int hatchStyle)
{
    if (hatchStyle < hs::Horizontal || hatchStyle > hs::DiagCross)
        return nullptr;
    return kHatches[hatchStyle];
}

bool Brush::operator==(const Brush& o) const
{
    // Every field takes part, including the pattern pixels through QImage's comparison, so two
    // pattern brushes made from equal pictures compare equal.
    return style_ == o.style_ && colour_ == o.colour_ && hatch_ == o.hatch_ && pattern_ == o.pattern_;
}

}
