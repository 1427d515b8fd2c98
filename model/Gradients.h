#pragma once
// Two-colour gradients of twelve kinds over a rectangle, painted with one
// gradient fill of rectangles or triangles. The fill panel lists the kinds
// by number, so their numbering is fixed:
//   0 "Rect Horiz"   1 "Rect Vert"    2 "Tri F Diag"   3 "Tri B Diag"
//   4 "Rect Horiz2"  5 "Rect Vert2"   6 "Tri F Diag2"  7 "Tri B Diag2"
//   8 "Tri 4 Way"    9 "Tri 4 WayB"  10 "Tri 4 WayW"  11 "Tri 4 WayG"
#include "platform/gdi/GradientFill.h"

#include <vector>

namespace platform::gdi {
class DeviceContext;
}

namespace Gradients {

// The vertices and meshes of one gradient, as handed to the fill.
struct GradientMesh {
    int mode = platform::gdi::gradient::RectH; // RectH, RectV or Triangle
    std::vector<platform::gdi::TriVertex> vertices;
    std::vector<platform::gdi::GradientRect> rects;
    std::vector<platform::gdi::GradientTriangle> triangles;
};

// A colour 0x00BBGGRR into a vertex: each byte into the high byte of its
// 16-bit channel; alpha 0.
void ColorToVertex(platform::gdi::TriVertex& vertex, int colour);

// The kind |Mode| mod 12 between (X1, Y1) and (X2, Y2), the centre taken as
// the halved sums with the remainder dropped. Mode -2147483648, or a sum of
// corners beyond 32 bits in a kind that needs the centre, raises error 6.
GradientMesh MakeGradientMesh(int X1, int Y1, int X2, int Y2, int Color1, int Color2, int Mode);

// Whether the kind |Mode| mod 12 is shaded by triangles, each pixel weighed
// from three corners, rather than by rectangles (the "Rect" kinds).
bool ShadedByTriangles(int Mode);

// Paints the gradient; a failing fill leaves the rectangle as it was.
void FillGradient(platform::gdi::DeviceContext& hDC, int X1, int Y1, int X2, int Y2, int Color1, int Color2, int Mode);

}
