/*
 * Implements the rubber-band point list: every indexed read or write goes through at, which checks
 * the 1-based index and raises the invalid-property-index error naming RectAngle.X or RectAngle.Y.
 * Setters and Transform round to whole units with clng, and DrawOn hands the stored points to the
 * device context as one polygon.
 */
#include "model/RectAngle.h"

#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"

#include <span>
#include <utility>

namespace {

constexpr const char* kSourceX = "RectAngle.X";
constexpr const char* kSourceY = "RectAngle.Y";

}

void RectAngle::SetNumPoints(short n)
{
    count_ = n;
    points_.ReDim(n); // below 1 leaves it empty; every point (0, 0) otherwise
}

const QPoint& RectAngle::at(short i, const char* source) const
{
    // Checks both the count and the array's bound, so an index is rejected even if the two
    // disagree.
    if (i < 1 || i > count_ || i > points_.UBound())
        throw platform::RuntimeError(platform::err::InvalidPropertyIndex, QString::fromLatin1(source));
    return points_(i);
}

QPoint& RectAngle::at(short i, const char* source)
{
    // Reuses the const check; the cast is sound because *this is non-const here.
    return const_cast<QPoint&>(std::as_const(*this).at(i, source));
}

float RectAngle::X(short i) const
{
    return float(at(i, kSourceX).x());
}

float RectAngle::Y(short i) const
{
    return float(at(i, kSourceY).y());
}

void RectAngle::SetX(short i, float value)
{
    QPoint& p = at(i, kSourceX);
    p.setX(platform::rt::clng(value));
}

void RectAngle::SetY(short i, float value)
{
    QPoint& p = at(i, kSourceY);
    p.setY(platform::rt::clng(value));
}

void RectAngle::DrawOn(platform::gdi::DeviceContext& dc) const
{
    if (count_ < 2) return;
    dc.polygon(std::span<const QPoint>(points_.data(), std::size_t(points_.Count())));
}

void RectAngle::Transform(const Geometry::TransformMatrix& M)
{
    for (short i = 1; i <= count_; ++i) {
        QPoint& p = points_(i);
        const float x = float(p.x());
        const float y = float(p.y());
        // Both coordinates from the old point, held as singles like the matrix.
        const float nx = M.M11 * x + M.M12 * y + M.M13;
        const float ny = M.M21 * x + M.M22 * y + M.M23;
        // Both roundings finish before the point is assigned, so a conversion that throws leaves
        // this point unchanged.
        const int ix = platform::rt::clng(nx);
        const int iy = platform::rt::clng(ny);
        p = QPoint(ix, iy);
    }
}

void RectAngle::ClearTransform(Geometry::TransformMatrix& M) const
{
    Geometry::SetIdentity(M);
}
