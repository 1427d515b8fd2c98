#pragma once
// A small list of integer points that a matrix can transform and that draws
// itself as one closed polygon. The canvas uses four of them for the rubber
// band of rotating and skewing the selection.
#include "model/Geometry.h"
#include "model/OneBasedArray.h"

#include <QPoint>

namespace platform::gdi {
class DeviceContext;
}

class RectAngle {
public:
    RectAngle() = default;

    short NumPoints() const { return count_; }
    // Makes the list anew with points 1 to n, all (0, 0); n < 1 empties it.
    void SetNumPoints(short n);

    // Index outside 1..NumPoints -> error 381, nothing read or changed.
    float X(short i) const;
    float Y(short i) const;
    // Values are stored rounded to whole units, halves to even.
    void SetX(short i, float value);
    void SetY(short i, float value);

    // The points as one closed polygon with the context's pen, brush and fill
    // rule; fewer than two points draw nothing. Any object with an hDC()
    // giving a device context will do, as with a picture box.
    template <class Canvas>
    void Draw(Canvas& canvas)
    {
        if (count_ < 2) return;
        DrawOn(canvas.hDC());
    }
    void DrawOn(platform::gdi::DeviceContext& dc) const;

    // Every point through M (from its own old coordinates), rounded halves to
    // even; a result beyond 32 bits raises error 6 and leaves that point and
    // the ones after it as they were.
    void Transform(const Geometry::TransformMatrix& M);
    // Sets M to the identity; the points stay.
    void ClearTransform(Geometry::TransformMatrix& M) const;

private:
    QPoint& at(short i, const char* source);
    const QPoint& at(short i, const char* source) const;

    short count_ = 0;
    Geometry::PointList points_;
};
