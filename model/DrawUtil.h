#pragma once
// The small drawing and geometry services that the path, the tools and the
// canvas share: the outline pen of a dash style, pattern bitmaps, copies of a
// device context, the picture of a picture shape, hit tests against outlines,
// rounded division points of a segment, and the box and start point of the
// first shape of a collection. Stateless; part of the RecordTokens module.
#include "model/Geometry.h"
#include "model/Shape.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Pen.h"
#include "platform/rt/RuntimeError.h"

#include <QPoint>
#include <QString>

#include <iterator>
#include <memory>

namespace platform::gdi {
class DeviceContext;
class Picture;
}
namespace platform {
class Surface;
}

namespace RecordTokens {

// The dash lengths (dash, gap, ...) in logical units for a dash style 0-4 and
// a pen width: 18a,6a / 3a x4 / 9a,6a,3a,6a / 9a,3a x5 with a = width / 2,
// rounded halves to even; style 0 is 10, 0 at every width. Other styles
// raise error 9.
QVector<int> StyleDashes(short style, short width);

// The outline pen of a shape: a geometric pen with round caps and joins and
// the dash table above; style 5 a null pen. Styles outside 0-5 raise error 9.
platform::gdi::Pen MakeStylePen(short style, short width, int colour);

// A bitmap file at cx x cy pixels (0 keeps the file's size that way); the
// null bitmap when the file is missing or does not load.
platform::gdi::Bitmap LoadBitmapFile(const QString& path, int cx, int cy);

// A new width x height bitmap holding width x height pixels from (0, 0) of the
// source placed at (x, y); the rest is black. Null for a refused size.
platform::gdi::Bitmap CopyDCToBitmap(platform::gdi::DeviceContext& source, int x, int y, int width, int height);

// The picture's bitmap into the parallelogram of points 1, 2 and 4 of the
// list on the surface's context (the image's upper-left corner to point 1,
// upper-right to point 2, lower-left to point 4), so the picture follows the
// shape's transformation. Non-zero when drawn; 0 without a bitmap picture or
// with fewer than four points.
int DrawPictureParallelogram(platform::Surface& surface, const Geometry::PointList& points,
                             const platform::gdi::Picture& picture);

// The stand-in of a picture that is not shown (kept as read, beyond a
// limit): the parallelogram of points 1, 2, 3 and 4 outlined and crossed by
// its diagonals in a thin grey pen, on any context (the page, a metafile).
// Nothing with fewer than four points.
void DrawPicturePlaceholder(platform::gdi::DeviceContext& dc, const Geometry::PointList& points);

// Distance of (px, py) from the segment; 0 when the arithmetic fails.
float DistToSegment(float px, float py, float x1, float y1, float x2, float y2);
// The same, also giving the nearest point of the segment.
float NearestOnSegment(float px, float py, float x1, float y1, float x2, float y2, float& nx, float& ny);

// Within 10 units (inclusive) of the polyline through the points; closed adds
// the edge from the last point back to the first.
bool NearPolyline(bool closed, float x, float y, const Geometry::PointList& points);
// The rounded point inside the polygon under the alternate rule.
bool InPolygon(float x, float y, const Geometry::PointList& points);

// The midpoint, rounded halves to even: (0,0)-(1,1) gives (0, 0).
QPoint Midpoint(float x1, float y1, float x2, float y2);
// The midpoints of the two halves (whole numbers): the control points of a
// straight curve segment from P1 to P2.
void QuarterPoints(float x1, float y1, float x2, float y2, float& ax, float& ay, float& bx, float& by);

// The box of a shape's last drawn region (right and bottom exclusive); a
// general path (kind 9) gives its own Bound instead.
void BoundFromRegion(Shape& shape, float& xmin, float& ymin, float& xmax, float& ymax);

namespace detail {
inline Shape& deref(Shape& s) { return s; }
inline Shape& deref(Shape* s) { return *s; }
template <class P>
Shape& deref(const P& p) // shared_ptr, unique_ptr, QPointer, ...
{
    return *p;
}
template <class Shapes>
Shape& first(Shapes& shapes)
{
    if (std::begin(shapes) == std::end(shapes)) throw platform::RuntimeError(platform::err::Subscript);
    return deref(*std::begin(shapes));
}
}

// The same on the first shape of a collection; an empty one raises error 9.
template <class Shapes>
void BoundFromRegion(Shapes& shapes, float& xmin, float& ymin, float& xmax, float& ymax)
{
    BoundFromRegion(detail::first(shapes), xmin, ymin, xmax, ymax);
}

// The start point of the first shape of a collection; an empty one raises error 9.
template <class Shapes>
void StartBoundFirst(Shapes& shapes, float& x, float& y)
{
    detail::first(shapes).StartBound(x, y);
}

}
