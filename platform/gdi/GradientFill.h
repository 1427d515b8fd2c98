#pragma once
// GradientFill: colours interpolated between vertices over rectangles or
// triangles, painted in device space by our own rasteriser so that every
// pixel is the same on every machine. Alpha and the draw mode are ignored.
#include "platform/gdi/DeviceContext.h"

#include <cstdint>
#include <span>

namespace platform::gdi {

// A vertex: a logical position and 16-bit colour channels (the colour byte in
// the high byte).
struct TriVertex {
    int x = 0;
    int y = 0;
    std::uint16_t r = 0, g = 0, b = 0, a = 0;
};

struct GradientRect {
    std::uint32_t upperLeft = 0;
    std::uint32_t lowerRight = 0;
};

struct GradientTriangle {
    std::uint32_t v1 = 0, v2 = 0, v3 = 0;
};

namespace gradient {
constexpr int RectH = 0;
constexpr int RectV = 1;
constexpr int Triangle = 2;
}

// Rectangles cover [left, right) x [top, bottom) in device pixels; a channel
// at x is (c1 * (right - x) + c2 * (x - left)) / (right - left) in 16-bit
// units, of which the high byte is drawn (horizontal mode; vertical likewise
// down y). mode is gradient::RectH or gradient::RectV; false for another mode
// or an index beyond the vertices (nothing is drawn then).
bool gradientFill(DeviceContext& dc, std::span<const TriVertex> vertices, std::span<const GradientRect> rects, int mode);

// Triangles take the pixels whose centres lie inside (top-left rule on the
// edges); channels are interpolated barycentrically, held within the
// vertices' range, truncated, and the high byte drawn. False for an index
// beyond the vertices (nothing is drawn then).
bool gradientFill(DeviceContext& dc, std::span<const TriVertex> vertices, std::span<const GradientTriangle> triangles);

}
