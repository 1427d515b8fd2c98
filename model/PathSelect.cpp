// Selection and point-editing marks of a path, and hit testing.
#include "model/Document.h"
#include "model/DrawUtil.h"
#include "model/PathShape.h"
#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Surface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>

namespace gdi = platform::gdi;

namespace {

constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;

// The view scale the marks are sized by; an unset or broken one counts as
// 100 %, and a vanishing one is held where the marks still fit the integers.
double zoom()
{
    const double z = Document::ZoomFactor;
    if (!std::isfinite(z) || z <= 0) return 1.0;
    return std::max(z, 0.001);
}

// Halves to even, held within the integer range so that an extreme zoom
// cannot make a mark fail.
int rnd(double v)
{
    const double r = platform::rt::roundHalfEven(v);
    if (!(r > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

short penWidth(int w)
{
    return static_cast<short>(std::clamp(w, 1, int(std::numeric_limits<short>::max())));
}

// Size of the side marks and the centre cross: 6 / z, at least 1.
int armSize(double z)
{
    return 6 / z > 1 ? rnd(6 / z) : 1;
}

bool isBezier(unsigned char type)
{
    return type == TypePoint::BezierTo || type == TypePoint::BezierToClose;
}

// The surface's drawing settings that the marks change, put back on leaving.
class SurfaceSettings {
public:
    explicit SurfaceSettings(platform::Surface& s)
        : s_(s), width_(s.DrawWidth()), style_(s.DrawStyle()), fillStyle_(s.FillStyle()), fillColour_(s.FillColor()),
          mode_(s.DrawMode()), fillMode_(s.hDC().polyFillMode())
    {
    }
    ~SurfaceSettings()
    {
        s_.SetDrawWidth(width_);
        s_.SetDrawStyle(style_);
        s_.SetFillStyle(fillStyle_);
        s_.SetFillColor(fillColour_);
        s_.SetDrawMode(mode_);
        s_.hDC().setPolyFillMode(fillMode_);
    }
    SurfaceSettings(const SurfaceSettings&) = delete;
    SurfaceSettings& operator=(const SurfaceSettings&) = delete;

private:
    platform::Surface& s_;
    short width_, style_, fillStyle_;
    int fillColour_;
    short mode_;
    int fillMode_;
};

} // namespace

bool PathShape::AddPaintReach(platform::Surface& Pic, QRect& box)
{
    // Neither the drawing nor the marks draw anything.
    if (m_NumPoints < 2) return true;
    // The marks of point editing are placed by the surface's own scale.
    if (m_EditPoint) return false;
    EnsureTrPoints();
    TransformPoints();
    gdi::DeviceContext& dc = Pic.hDC();
    const std::optional<QRectF> drawn = DrawingReach(dc);
    if (!drawn) return false;
    QRectF reach = *drawn;
    if (m_Selected) {
        // The marks stand around the outline's box: corner handles 12 / z
        // out, arrows 6 + 12 / z, the rotation knob max(20, 20 / z) +
        // max(2, 6 / z) beyond the right side, lock glyphs 6 + 12; all in
        // world units, with a unit for their rounding and their pen, then
        // the rounding of the rasteriser.
        float xmin, ymin, xmax, ymax;
        Bound(xmin, ymin, xmax, ymax);
        const double z = zoom();
        const double m = std::max({18.0, 6 + 12 / z, std::max(20.0, 20 / z) + std::max(2.0, 6 / z)}) + 2;
        const QPointF a = dc.toDeviceF(QPointF(double(xmin) - m, double(ymin) - m));
        const QPointF b = dc.toDeviceF(QPointF(double(xmax) + m, double(ymax) + m));
        const double l = std::min(a.x(), b.x()) - 4, r = std::max(a.x(), b.x()) + 4;
        const double t = std::min(a.y(), b.y()) - 4, btm = std::max(a.y(), b.y()) + 4;
        if (!(l <= r && t <= btm)) return false;
        reach |= QRectF(QPointF(l, t), QPointF(r, btm));
    }
    box |= PixelsOf(reach);
    return true;
}

void PathShape::DrawSelect(platform::Surface* Pic)
{
    if (!Pic) return;
    const double z = zoom();
    const int half = 6 / z > 0.5 ? rnd(6 / z) : 1;
    if (m_NumPoints < 2 || !IsVisible()) return;

    SurfaceSettings saved(*Pic);
    Pic->SetDrawWidth(1);
    Pic->SetDrawStyle(DrawStyle::Solid);
    Pic->SetFillStyle(FillStyle::Solid);
    Pic->SetFillColor(kRed);
    Pic->SetDrawMode(gdi::r2::MaskPenNot);

    if (m_Selected && !m_EditPoint) {
        float xmin, ymin, xmax, ymax;
        if (m_TypeDraw == TypeDraw::TextFrame) {
            Bound(xmin, ymin, xmax, ymax);
        } else {
            const gdi::RegionBox box = hRegion().box();
            xmin = float(box.left);
            ymin = float(box.top);
            xmax = float(box.right);
            ymax = float(box.bottom);
            if (box == gdi::RegionBox{} || m_TypeDraw == TypeDraw::PolyDraw) Bound(xmin, ymin, xmax, ymax);
        }

        if (m_ObjLock) {
            DrawLockGlyph(*Pic, xmin - 6, ymin - 6);
            DrawLockGlyph(*Pic, xmin - 6, ymax);
            DrawLockGlyph(*Pic, xmax, ymin - 6);
            DrawLockGlyph(*Pic, xmax, ymax);
        } else {
            const float s = float(12 / z);
            DrawCornerHandle(*Pic, xmin - s, ymin - s, xmin, ymin);
            DrawCornerHandle(*Pic, xmin - s, ymax, xmin, ymax + s);
            DrawCornerHandle(*Pic, xmax, ymin - s, xmax + s, ymin);
            DrawCornerHandle(*Pic, xmax, ymax, xmax + s, ymax + s);
        }

        if (Document::Selection.Count() == 1 && !m_ObjLock) {
            const float xm = xmin + (xmax - xmin) / 2;
            const float ym = ymin + (ymax - ymin) / 2;
            DrawCentreCross(*Pic, xm, ym);
            if (m_TypeDraw != TypeDraw::TextFrame) {
                DrawHorizontalArrows(*Pic, float(rnd(xm)), float(rnd(ymin - 6)));
                DrawVerticalArrows(*Pic, float(rnd(xmax + 6)), float(rnd(ym)));
                DrawHorizontalArrows(*Pic, float(rnd(xm)), float(rnd(ymax + 6)));
                DrawVerticalArrows(*Pic, float(rnd(xmin - 6)), float(rnd(ym)));
            }
            short length = static_cast<short>(std::clamp(rnd(20 / z), 0, int(std::numeric_limits<short>::max())));
            DrawRotateHandle(*Pic, xmax, ym, length);
        }
    } else if (m_EditPoint && !m_Selected) {
        DrawEditMarks(*Pic, half);
    }
}

void PathShape::DrawEditMarks(platform::Surface& Pic, int half)
{
    if (!HasTrPoints()) return;
    const Geometry::PointList& pts = TrPoints();
    // Points that were added since the last transformation have no place yet.
    const int n = std::min({m_NumPoints, pts.Count(), m_Types.Count()});
    int limit = n;
    if (m_TypeDraw == TypeDraw::Polygon) limit = std::min(n, 2);
    if (m_TypeDraw == TypeDraw::RectAngle) limit = std::min(n, 4);

    Pic.SetFillColor(kGreen);
    Pic.SetDrawMode(gdi::r2::CopyPen);
    const float h = float(half);
    const auto square = [&](int j) {
        if (j < 1 || j > n) return;
        const float x = float(pts(j).x()), y = float(pts(j).y());
        Pic.Line(x - h, y - h, x + h, y + h, kGreen, platform::Surface::LineBox::BF);
        Pic.Line(x - h, y - h, x + h, y + h, -1, platform::Surface::LineBox::B);
    };
    const auto circle = [&](int j) {
        if (j < 1 || j > n) return;
        const float x = float(pts(j).x()), y = float(pts(j).y());
        Pic.Circle(x, y, h, kGreen);
        Pic.Circle(x, y, h);
    };

    // Anchors get squares, Bezier control points circles: within a group of
    // three the end point is marked from the second control point's turn.
    int b = 0;
    for (int j = 1; j <= n; ++j) {
        if (isBezier(m_Types(j))) {
            ++b;
            if (j <= limit) {
                if (b == 1) circle(j);
                else if (b == 2) square(j + 1);
                else circle(j - 1);
            }
            if (b == 3) b = 0;
        } else if (j <= limit) {
            square(j);
        }
    }

    // Dotted arms from each anchor to its control point.
    Pic.SetDrawStyle(DrawStyle::Dot);
    b = 0;
    for (int j = 1; j <= n; ++j) {
        if (!isBezier(m_Types(j))) continue;
        ++b;
        if ((b == 1 || b == 3) && j >= 2) {
            Pic.Line(float(pts(j - 1).x()), float(pts(j - 1).y()), float(pts(j).x()), float(pts(j).y()));
        }
        if (b == 3) b = 0;
    }
}

void PathShape::DrawCornerHandle(platform::Surface& Pic, float left, float top, float right, float bottom)
{
    Pic.hDC().rectangle(rnd(left), rnd(top), rnd(right), rnd(bottom));
}

void PathShape::DrawLockGlyph(platform::Surface& Pic, float x, float y)
{
    const int u = zoom() <= 2 ? 2 : 1;
    const int X = rnd(x), Y = rnd(y);
    gdi::DeviceContext& dc = Pic.hDC();
    const std::array<QPoint, 6> shackle{QPoint(X + u, Y + 3 * u), QPoint(X + u, Y + 2 * u), QPoint(X + 2 * u, Y),
                                        QPoint(X + 4 * u, Y),     QPoint(X + 5 * u, Y + 2 * u),
                                        QPoint(X + 5 * u, Y + 3 * u)};
    dc.polyline(shackle);
    // Body and keyhole in one call: under the alternate rule the keyhole stays open.
    const std::array<QPoint, 8> body{QPoint(X, Y + 3 * u),         QPoint(X + 6 * u, Y + 3 * u),
                                     QPoint(X + 6 * u, Y + 6 * u), QPoint(X, Y + 6 * u),
                                     QPoint(X + 2 * u, Y + 4 * u), QPoint(X + 4 * u, Y + 4 * u),
                                     QPoint(X + 4 * u, Y + 5 * u), QPoint(X + 2 * u, Y + 5 * u)};
    const std::array<int, 2> counts{4, 4};
    dc.setPolyFillMode(gdi::fill::Alternate);
    dc.polyPolygon(body, counts);
}

void PathShape::DrawVerticalArrows(platform::Surface& Pic, float x, float y)
{
    const int c = armSize(zoom());
    const int a = rnd(x), b = rnd(y);
    gdi::DeviceContext& dc = Pic.hDC();
    dc.moveTo(QPoint(a, b - c));
    dc.lineTo(QPoint(a, b + c));
    const std::array<QPoint, 4> up{QPoint(a, b - 2 * c), QPoint(a - c, b - c), QPoint(a + c, b - c),
                                   QPoint(a, b - 2 * c)};
    const std::array<QPoint, 4> down{QPoint(a, b + 2 * c), QPoint(a - c, b + c), QPoint(a + c, b + c),
                                     QPoint(a, b + 2 * c)};
    dc.polygon(up);
    dc.polygon(down);
}

void PathShape::DrawHorizontalArrows(platform::Surface& Pic, float x, float y)
{
    const int e = armSize(zoom());
    const int a = rnd(x), b = rnd(y);
    gdi::DeviceContext& dc = Pic.hDC();
    dc.moveTo(QPoint(a - e, b));
    dc.lineTo(QPoint(a + e, b));
    const std::array<QPoint, 4> left{QPoint(a - 2 * e, b), QPoint(a - e, b - e), QPoint(a - e, b + e),
                                     QPoint(a - 2 * e, b)};
    const std::array<QPoint, 4> right{QPoint(a + 2 * e, b), QPoint(a + e, b - e), QPoint(a + e, b + e),
                                      QPoint(a + 2 * e, b)};
    dc.polygon(left);
    dc.polygon(right);
}

void PathShape::DrawCentreCross(platform::Surface& Pic, float x, float y)
{
    const double z = zoom();
    int width;
    if (z <= 1) width = rnd(4 / z);
    else if (z < 2) width = 4;
    else if (z == 2) width = 1;
    else if (z <= 4) width = 2;
    else width = 1;

    const short previous = Pic.DrawWidth();
    Pic.SetDrawWidth(penWidth(width));
    const int c = armSize(z);
    const int X = rnd(x), Y = rnd(y);
    gdi::DeviceContext& dc = Pic.hDC();
    dc.moveTo(QPoint(X - c, Y - c));
    dc.lineTo(QPoint(X + c, Y + c));
    dc.moveTo(QPoint(X - c, Y + c));
    dc.lineTo(QPoint(X + c, Y - c));
    Pic.SetDrawWidth(previous);
}

void PathShape::DrawRotateHandle(platform::Surface& Pic, float x, float y, short& length)
{
    const double z = zoom();
    const int a = 6 / z > 2 ? rnd(6 / z) : 2;
    if (length < 20) length = 20;
    Pic.SetFillColor(kRed);
    const int X = rnd(x), Y = rnd(y), r = length;
    gdi::DeviceContext& dc = Pic.hDC();
    dc.moveTo(QPoint(X + 6, Y));
    dc.lineTo(QPoint(X + r - a, Y));
    dc.ellipse(X + r - a, Y - a, X + r + a, Y + a);
}

bool PathShape::IsAt(float X, float Y)
{
    try {
        EnsureTrPoints();
        const Geometry::PointList& pts = TrPoints();
        if (pts.IsEmpty()) return false;
        // A point more than the near distance (10) beyond the points' box is
        // near no edge and inside no outline: a click that misses asks every
        // shape, and need not measure each edge. Far-off points keep the
        // whole test, whose arithmetic may fail there.
        if (std::abs(X) < 1e9f && std::abs(Y) < 1e9f) {
            const Geometry::PointsBox box = Geometry::BoxOf(pts, pts.UBound());
            const double x = X, y = Y;
            if (x < box.x0 - 11.0 || x > box.x1 + 11.0 || y < box.y0 - 11.0 || y > box.y1 + 11.0) return false;
        }
        if (RecordTokens::NearPolyline(IsClosed, X, Y, pts)) return true;
        return m_FillStyle != FillStyle::Transparent && IsClosed && RecordTokens::InPolygon(X, Y, pts);
    } catch (const std::exception&) {
        return false;
    }
}
