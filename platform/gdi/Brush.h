#pragma once
// Brushes as values. Every brush is laid in device pixels from the device
// context's brush origin, whatever the logical mapping.
#include <QImage>

namespace platform::gdi {

class Bitmap;

namespace bs {
constexpr int Solid = 0;
constexpr int Null = 1; // hollow
constexpr int Hatched = 2;
constexpr int Pattern = 3;
}

namespace hs {
constexpr int Horizontal = 0;
constexpr int Vertical = 1;
constexpr int FDiagonal = 2; // "\"
constexpr int BDiagonal = 3; // "/"
constexpr int Cross = 4;
constexpr int DiagCross = 5;
}

class Brush {
public:
    // The default brush of a new device context: solid white.
    Brush() = default;

    static Brush solid(int colour);
    // One of the six hatches (hs::*); any other index gives a hollow brush.
    static Brush hatch(int hatchStyle, int colour);
    // Colour pictures paint their own pixels; a 1-bpp picture (QImage::Format_Mono
    // or MonoLSB) paints 0 bits in the text colour and 1 bits in the background
    // colour of the context it is used on. A null picture gives a hollow brush.
    static Brush pattern(const Bitmap& bitmap);
    static Brush pattern(const QImage& image);
    static Brush hollow();

    int style() const { return style_; }
    int colour() const { return colour_; }
    int hatchStyle() const { return hatch_; }
    const QImage& patternImage() const { return pattern_; }
    bool isHollow() const { return style_ == bs::Null; }
    bool isMonoPattern() const;

    // The 8x8 bit rows of a hatch, most significant bit leftmost.
    static const unsigned char* hatchRows(int hatchStyle);

    bool operator==(const Brush& o) const;

private:
    int style_ = bs::Solid;
    int colour_ = 0xFFFFFF;
    int hatch_ = 0;
    QImage pattern_;
};

}
