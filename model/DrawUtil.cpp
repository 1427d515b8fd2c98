/*
 * Drawing and hit-test helpers that the shape code shares. Pens for the line styles come from dash
 * lists scaled to the pen width. Bitmaps are loaded from files or copied out of a device context,
 * and pictures are stretched onto a parallelogram or shown as a crossed box when they cannot be
 * drawn. Hit testing measures distances to segments, walks polylines with a tolerance of 10 world
 * units, and uses the region code's polygon test without building a region. The midpoint helpers
 * round through clng, and a shape's bounds come from its region's box.
 */
#include "model/DrawUtil.h"

#include "platform/Runtime.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Region.h"
#include "platform/ui/Surface.h"
#include "services/Helpers.h"

#include <cmath>
#include <limits>
#include <span>

namespace RecordTokens {

using platform::RuntimeError;
namespace gdi = platform::gdi;

QVector<int> StyleDashes(short style, short width)
{
    // Each dash and gap is a factor times half the pen width, rounded by clng: style 1 at width 4
    // gives 36 and 12.
    const double a = width / 2.0;
    auto d = [a](double f) { return platform::rt::clng(f * a); };
    switch (style) {
    case 0: {
        // The same for every width: one list, shared by every solid pen.
        static const QVector<int> solid{10, 0};
        return solid;
    }
    case 1:
        return {d(18), d(6)};
    case 2:
        return {d(3), d(3), d(3), d(3)};
    case 3:
        return {d(9), d(6), d(3), d(6)};
    case 4:
        return {d(9), d(3), d(3), d(3), d(3), d(3)};
    // Style 5 is the empty pen, which MakeStylePen handles before it gets here; any other style
    // number raises the subscript error.
    default:
        throw RuntimeError(platform::err::Subscript);
    }
}

gdi::Pen MakeStylePen(short style, short width, int colour)
{
    // Style 5 draws nothing, so it needs no dash list; every other style is a geometric pen with a
    // user dash list, so its dashes grow with the width.
    if (style == 5) return gdi::Pen::create(gdi::ps::Null, width, colour);
    return gdi::Pen::ext(gdi::ps::Geometric | gdi::ps::UserStyle, width, colour, StyleDashes(style, width));
}

gdi::Bitmap LoadBitmapFile(const QString& path, int cx, int cy)
{
    // A missing file gives a null bitmap rather than an error.
    if (!Helpers::FileExists(path)) return {};
    return gdi::loadBmpFile(path, cx, cy);
}

gdi::Bitmap CopyDCToBitmap(gdi::DeviceContext& source, int x, int y, int width, int height)
{
    gdi::Bitmap bitmap = gdi::Bitmap::compatible(width, height);
    // A bitmap that could not be made is returned null, and nothing is copied.
    if (bitmap.isNull()) return bitmap;
    gdi::MemoryDC mem;
    const gdi::Bitmap previous = mem.select(bitmap);
    // The source's pixels, starting at its origin, land at (x, y) of the new bitmap.
    gdi::bitBlt(mem, x, y, width, height, &source, 0, 0, gdi::rop::SrcCopy);
    // The bitmap is selected out again before it is returned, since a bitmap still selected into
    // one DC cannot be selected into another.
    mem.select(previous);
    return bitmap;
}

int DrawPictureParallelogram(platform::Surface& surface, const Geometry::PointList& points, const gdi::Picture& picture)
{
    // Only bitmap pictures are drawn; any other picture, or fewer than four corners, returns 0
    // with nothing drawn.
    if (picture.isNull() || picture.Type() != gdi::Picture::BitmapType) return 0;
    if (points.UBound() < 4) return 0;
    // The picture's size, converted to pixels (scale mode 3), gives the source rectangle.
    const int w = platform::rt::clng(surface.ScaleX(picture.Width(), 8, 3));
    const int h = platform::rt::clng(surface.ScaleY(picture.Height(), 8, 3));

    gdi::MemoryDC mem;
    const gdi::Bitmap previous = mem.select(picture.bitmap());
    if (previous.isNull()) return 0;
    // Corners 1, 2 and 4 fix the parallelogram: the source's top-left, top-right and bottom-left
    // land on them, and corner 3 follows from those three.
    const bool drawn = gdi::plgBlt(surface.hDC(), {points(1), points(2), points(4)}, mem, 0, 0, w, h);
    // Restoring the previous bitmap releases the picture's bitmap from the memory DC.
    mem.select(previous);
    return drawn ? 1 : 0;
}

void DrawPicturePlaceholder(gdi::DeviceContext& dc, const Geometry::PointList& points)
{
    if (points.UBound() < 4) return;
    // One device pixel wide at every zoom, in the grey of a shadow.
    const gdi::SelectGuard<gdi::Pen> pen(dc, gdi::Pen::create(gdi::ps::Solid, 0, 0x808080));
    const QPoint a = points(1), b = points(2), c = points(3), d = points(4);
    const QPoint outline[] = {a, b, c, d, a};
    // The outline is drawn first, then the diagonals from 1 to 3 and from 2 to 4, which together
    // make the crossed box.
    dc.polyline(outline);
    const QPoint across[] = {a, c};
    dc.polyline(across);
    const QPoint down[] = {b, d};
    dc.polyline(down);
}

float DistToSegment(float px, float py, float x1, float y1, float x2, float y2)
{
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    // A zero-length segment keeps t at 0 and measures to its start. Clamping t keeps the nearest
    // point on the segment: for (5, 5) against (0, 0)-(10, 0), t is 0.5, the nearest point is (5,
    // 0) and the distance is 5.
    if (len2 != 0) t = ((double(px) - x1) * dx + (double(py) - y1) * dy) / len2;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    const double ex = px - (x1 + t * dx);
    const double ey = py - (y1 + t * dy);
    const double r = std::sqrt(ex * ex + ey * ey);
    // Any failure of the arithmetic counts as distance 0, as the hit test expects.
    if (!std::isfinite(r) || r > double(std::numeric_limits<float>::max())) return 0;
    return float(r);
}

float NearestOnSegment(float px, float py, float x1, float y1, float x2, float y2, float& nx, float& ny)
{
    // When the segment has no length, its start is the nearest point, and the division below is
    // never reached.
    if (x2 == x1 && y2 == y1) {
        nx = x1;
        ny = y1;
    } else {
        const double dx = double(x2) - x1;
        const double dy = double(y2) - y1;
        const double t = ((double(px) - x1) * dx + (double(py) - y1) * dy) / (dx * dx + dy * dy);
        // The negated test also sends a NaN t to the start point.
        if (!(t >= 0)) {
            nx = x1;
            ny = y1;
        } else if (t > 1) {
            nx = x2;
            ny = y2;
        } else {
            nx = float(x1 + t * dx);
            ny = float(y1 + t * dy);
        }
    }
    const double ex = double(px) - nx;
    const double ey = double(py) - ny;
    return float(std::sqrt(ex * ex + ey * ey));
}

bool NearPolyline(bool closed, float x, float y, const Geometry::PointList& points)
{
    // Indices are 32-bit: long free-hand strokes are tested like short ones.
    const int n = points.UBound();
    if (n < 1) return false;
    // A closed path starts from its last point, so the closing segment from n back to 1 is tested.
    // An open path starts at segment 1-2, so a single point never matches. A distance of exactly
    // 10 still counts as a hit.
    QPoint previous = closed ? points(n) : points(1);
    for (int i = closed ? 1 : 2; i <= n; ++i) {
        const QPoint p = points(i);
        if (DistToSegment(x, y, float(p.x()), float(p.y()), float(previous.x()), float(previous.y())) <= 10) return true;
        previous = p;
    }
    return false;
}

bool InPolygon(float x, float y, const Geometry::PointList& points)
{
    // As the polygon's region would answer, without making it: a click that
    // misses asks every shape of the drawing, and the region of a path
    // across the page holds a run on every row.
    const int px = platform::rt::clng(x), py = platform::rt::clng(y);
    // The point is rounded to whole pixels, and even-odd filling applies: a point inside two
    // overlapping loops counts as outside.
    return gdi::Region::polygonContains(std::span<const QPoint>(points.data(), std::size_t(points.Count())),
                                        gdi::FillMode::Alternate, px, py);
}

QPoint Midpoint(float x1, float y1, float x2, float y2)
{
    // The halved sums are held as singles before they are rounded.
    const float mx = float((double(x1) + x2) / 2);
    const float my = float((double(y1) + y2) / 2);
    return QPoint(platform::rt::clng(mx), platform::rt::clng(my));
}

void QuarterPoints(float x1, float y1, float x2, float y2, float& ax, float& ay, float& bx, float& by)
{
    // Each quarter point is the midpoint of an end and the rounded midpoint: (0, 0)-(8, 0) gives m
    // (4, 0), a (2, 0) and b (6, 0).
    const QPoint m = Midpoint(x1, y1, x2, y2);
    const QPoint a = Midpoint(x1, y1, float(m.x()), float(m.y()));
    const QPoint b = Midpoint(float(m.x()), float(m.y()), x2, y2);
    ax = float(a.x());
    ay = float(a.y());
    bx = float(b.x());
    by = float(b.y());
}

void BoundFromRegion(Shape& shape, float& xmin, float& ymin, float& xmax, float& ymax)
{
    // The region's box is the default bound; a PolyDraw shape then gets these values by reference
    // in its own Bound.
    const gdi::RegionBox box = shape.hRegion().box();
    xmin = float(box.left);
    ymin = float(box.top);
    xmax = float(box.right);
    ymax = float(box.bottom);
    if (shape.TypeDraw() == TypeDraw::PolyDraw) shape.Bound(xmin, ymin, xmax, ymax);
}

}
