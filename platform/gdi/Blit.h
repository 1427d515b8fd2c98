#pragma once
// Block transfers between device contexts: copies, stretches and mirrors with
// any ternary raster operation, pattern fills, DIB transfers, parallelogram
// transfers and constant-alpha blends. Coordinates are logical and go through
// each context's own mapping; the pixels move in device space. A context
// without a surface (a recording one) takes part in none of them: false.
#include "platform/gdi/DeviceContext.h"

#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>

namespace platform::gdi {

class Bitmap;

// Ternary raster operations as the full 32-bit codes; the operation index is
// bits 16..23, whose bit 4p + 2s + d gives the result for pattern, source and
// destination bits p, s and d.
namespace rop {
constexpr std::uint32_t SrcCopy = 0x00CC0020;
constexpr std::uint32_t SrcPaint = 0x00EE0086;
constexpr std::uint32_t SrcAnd = 0x008800C6;
constexpr std::uint32_t SrcInvert = 0x00660046;
constexpr std::uint32_t SrcErase = 0x00440328;
constexpr std::uint32_t NotSrcCopy = 0x00330008;
constexpr std::uint32_t NotSrcErase = 0x001100A6;
constexpr std::uint32_t MergeCopy = 0x00C000CA;
constexpr std::uint32_t MergePaint = 0x00BB0226;
constexpr std::uint32_t PatCopy = 0x00F00021;
constexpr std::uint32_t PatPaint = 0x00FB0A09;
constexpr std::uint32_t PatInvert = 0x005A0049;
constexpr std::uint32_t DstInvert = 0x00550009;
constexpr std::uint32_t Blackness = 0x00000042;
constexpr std::uint32_t Whiteness = 0x00FF0062;

constexpr unsigned index(std::uint32_t code) { return (code >> 16) & 0xFFu; }
constexpr bool usesSource(std::uint32_t code) { return ((index(code) >> 2) ^ index(code)) & 0x33u; }
constexpr bool usesPattern(std::uint32_t code) { return ((index(code) >> 4) ^ index(code)) & 0x0Fu; }
}

// The operation on packed pixels, bit by bit from the truth table.
std::uint32_t rop3Generic(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d);
// The same, with direct formulas for the named operations.
std::uint32_t rop3(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// BitBlt: w x h from (sx, sy) of src to (x, y) of dst. src may be null when the
// operation does not read it.
bool bitBlt(DeviceContext& dst, int x, int y, int w, int h, DeviceContext* src, int sx, int sy, std::uint32_t code);

// StretchBlt: the source rectangle onto the destination rectangle. Negative
// extents on one side mirror. The destination's stretch mode decides the
// sampling: HALFTONE smooth (averaging when shrinking), all others the nearest pixel.
bool stretchBlt(DeviceContext& dst, int x, int y, int w, int h, DeviceContext* src, int sx, int sy, int sw, int sh,
                std::uint32_t code);

// PatBlt: the selected brush with an operation that does not read a source.
bool patBlt(DeviceContext& dst, int x, int y, int w, int h, std::uint32_t code);

// StretchDIBits from an image (its own colours, a 1-bit image through its
// colour table). With bottomUp, sy counts from the image's bottom row, as for
// a DIB stored from the bottom up.
bool stretchDIBits(DeviceContext& dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const QImage& image,
                   bool bottomUp, std::uint32_t code);

// PlgBlt: the source rectangle onto the parallelogram whose upper-left,
// upper-right and lower-left corners are given (logical points of dst).
// Smooth under HALFTONE. A mask is not supported: false, nothing drawn.
bool plgBlt(DeviceContext& dst, const std::array<QPoint, 3>& corners, DeviceContext& src, int sx, int sy, int sw, int sh,
            const Bitmap* mask = nullptr, int maskX = 0, int maskY = 0);

// AlphaBlend's blend function.
struct BlendFunction {
    unsigned char blendOp = 0; // source over
    unsigned char blendFlags = 0;
    unsigned char sourceConstantAlpha = 255;
    unsigned char alphaFormat = 0; // 1: per-pixel alpha (not supported)
    // From the packed 32-bit form: op, flags, constant alpha, format from the low byte up.
    static BlendFunction fromPacked(std::uint32_t packed);
};

// AlphaBlend with a constant alpha a: each colour byte becomes
// (S * a + D * (255 - a) + 127) / 255. The source rectangle must lie within
// the source surface and both extents must be positive; otherwise false.
bool alphaBlend(DeviceContext& dst, int x, int y, int w, int h, DeviceContext& src, int sx, int sy, int sw, int sh,
                BlendFunction blend);

// GetDeviceCaps for the indices the program asks for.
namespace caps {
constexpr int HorzRes = 8;
constexpr int VertRes = 10;
constexpr int BitsPixel = 12;
constexpr int Planes = 14;
constexpr int LogPixelsX = 88;
constexpr int LogPixelsY = 90;
constexpr int ShadeBlendCaps = 120;
}
// Bits per pixel 32, one plane, 96 pixels per inch, no shade blending (so
// callers run their own blend); resolution = the surface's size. Others 0.
int getDeviceCaps(const DeviceContext& dc, int index);

}
