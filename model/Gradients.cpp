/*
 * Turns a gradient kind and two colours into the vertex list and the rectangle or triangle list of
 * one gradient fill, and paints it. MakeGradientMesh places colours on the corners, vertex 0
 * upper-left round to 3 lower-left. The four-way kinds add a centre vertex 4. FillGradient passes
 * the mesh to the rectangle or triangle form of the fill by its mode, and ShadedByTriangles
 * repeats the kind arithmetic without building one.
 */
#include "model/Gradients.h"

#include "platform/Runtime.h"

#include <climits>
#include <cstdint>

namespace Gradients {

namespace gdi = platform::gdi;

namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

// add32 raises error 6 on overflow. The division truncates, so -3 and 0 give -1.
int halfSum(int a, int b)
{
    // The sum must fit 32 bits; the halving drops the remainder towards zero.
    return platform::rt::add32(a, b) / 2;
}

// Each of the low three bytes is averaged with truncation, and the top byte is dropped: 0x0000FF
// and 0x000000 give 0x00007F.
int mean(int c1, int c2)
{
    int out = 0;
    for (int shift : {0, 8, 16}) {
        const int ch = (((c1 >> shift) & 0xFF) + ((c2 >> shift) & 0xFF)) / 2;
        out |= ch << shift;
    }
    return out;
}

gdi::TriVertex vertex(int x, int y, int colour)
{
    gdi::TriVertex v;
    v.x = x;
    v.y = y;
    ColorToVertex(v, colour);
    return v;
}

}

void ColorToVertex(gdi::TriVertex& vertex, int colour)
{
    // Red is the low byte: 0x123456 gives r = 0x5600, g = 0x3400 and b = 0x1200.
    vertex.r = std::uint16_t((colour & 0xFF) << 8);
    vertex.g = std::uint16_t(((colour >> 8) & 0xFF) << 8);
    vertex.b = std::uint16_t(((colour >> 16) & 0xFF) << 8);
    vertex.a = 0;
}

GradientMesh MakeGradientMesh(int X1, int Y1, int X2, int Y2, int Color1, int Color2, int Mode)
{
    // Negating INT_MIN would overflow. Otherwise Mode -13 gives kind 1.
    if (Mode == INT_MIN) throw platform::RuntimeError(platform::err::Overflow);
    const int kind = (Mode < 0 ? -Mode : Mode) % 12;
    const int C1 = Color1, C2 = Color2;

    GradientMesh m;
    auto tri = [&m](std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.triangles.push_back({a, b, c}); };
    auto corners = [&](int ul, int ur, int lr, int ll) {
        m.vertices = {vertex(X1, Y1, ul), vertex(X2, Y1, ur), vertex(X2, Y2, lr), vertex(X1, Y2, ll)};
    };
    // Four triangles fan around centre vertex 4, one on each rectangle edge.
    auto fourWay = [&](int ul, int ur, int lr, int ll, int centre) {
        const int Xm = halfSum(X1, X2);
        const int Ym = halfSum(Y1, Y2);
        corners(ul, ur, lr, ll);
        m.vertices.push_back(vertex(Xm, Ym, centre));
        tri(0, 1, 4);
        tri(1, 2, 4);
        tri(2, 3, 4);
        tri(3, 0, 4);
    };

    m.mode = gdi::gradient::Triangle;
    switch (kind) {
    case 0:
    case 1:
        m.mode = kind == 0 ? gdi::gradient::RectH : gdi::gradient::RectV;
        m.vertices = {vertex(X1, Y1, C1), vertex(X2, Y2, C2)};
        m.rects = {{0, 1}};
        break;
    case 2:
        // The triangles share the diagonal from 1 to 3, black at both ends. Kind 3 shares 0 to 2.
        corners(C1, kBlack, C2, kBlack);
        tri(0, 1, 3);
        tri(2, 3, 1);
        break;
    case 3:
        corners(kBlack, C1, kBlack, C2);
        tri(1, 0, 2);
        tri(3, 2, 0);
        break;
    case 4: {
        const int Xm = halfSum(X1, X2);
        m.mode = gdi::gradient::RectH;
        // Two rectangles meet in C2 at the middle column and fade to C1 at both sides. Kind 5
        // splits by rows.
        m.vertices = {vertex(X1, Y1, C1), vertex(Xm, Y2, C2), vertex(Xm, Y1, C2), vertex(X2, Y2, C1)};
        m.rects = {{0, 1}, {2, 3}};
        break;
    }
    case 5: {
        const int Ym = halfSum(Y1, Y2);
        m.mode = gdi::gradient::RectV;
        m.vertices = {vertex(X1, Y1, C1), vertex(X2, Ym, C2), vertex(X1, Ym, C2), vertex(X2, Y2, C1)};
        m.rects = {{0, 1}, {2, 3}};
        break;
    }
    case 6:
        // In kinds 6 and 7 the shared diagonal has C2 at both ends.
        corners(C1, C2, C1, C2);
        tri(0, 1, 3);
        tri(1, 2, 3);
        break;
    case 7:
        corners(C2, C1, C2, C1);
        tri(0, 1, 2);
        tri(2, 3, 0);
        break;
    case 8:
        fourWay(C2, C2, C2, C2, C1);
        break;
    case 9:
        fourWay(C1, C2, C1, C2, kBlack);
        break;
    case 10:
        fourWay(C1, C2, C1, C2, kWhite);
        break;
    default: // 11
        fourWay(kBlack, C2, kWhite, C1, mean(C1, C2));
        break;
    }
    return m;
}

bool ShadedByTriangles(int Mode)
{
    // This matches MakeGradientMesh's kind arithmetic, so the answer agrees with the mesh's mode.
    if (Mode == INT_MIN) return false; // refused before anything is shaded
    const int kind = (Mode < 0 ? -Mode : Mode) % 12;
    return kind != 0 && kind != 1 && kind != 4 && kind != 5;
}

void FillGradient(gdi::DeviceContext& hDC, int X1, int Y1, int X2, int Y2, int Color1, int Color2, int Mode)
{
    // The mesh is built first, so error 6 is raised before anything is painted.
    const GradientMesh m = MakeGradientMesh(X1, Y1, X2, Y2, Color1, Color2, Mode);
    // The fill's own result is not looked at: a failure leaves the area as it was.
    if (m.mode == gdi::gradient::Triangle)
        gdi::gradientFill(hDC, m.vertices, m.triangles);
    else
        gdi::gradientFill(hDC, m.vertices, m.rects, m.mode);
}

}
