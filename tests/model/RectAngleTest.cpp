/*
 * Checks a RectAngle point list with 1-based indices. Any out-of-range index raises runtime error
 * 381, coordinates are stored rounded half to even, and a transform raises error 6 on overflow.
 * Drawing makes a closed polygon, either on a raster context or on a drawing surface. errorOf
 * turns a thrown RuntimeError into a value the tests can compare, and Canvas stands in for
 * anything that offers an hDC() to draw on.
 */
#include "model/RectAngle.h"
#include "platform/Runtime.h"
#include "platform/gdi/RasterDC.h"
#include "platform/ui/Surface.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using platform::RuntimeError;

// Returns the RuntimeError that f throws, or RuntimeError(0) when f returns normally, so number 0
// means no error. Exceptions of any other type pass through to the test.
RuntimeError errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    return RuntimeError(0);
}

// Anything with an hDC() draws, as a picture box does.
struct Canvas {
    // A 40x40 raster filled with white, the background that every pixel check compares against.
    platform::gdi::RasterDC dc{QSize(40, 40), 0xFFFFFF};
    platform::gdi::DeviceContext& hDC() { return dc; }
    // Masks off the alpha byte so pixels compare as plain 0xRRGGBB values.
    QRgb at(int x, int y) const { return dc.ownImage().pixel(x, y) & 0xFFFFFF; }
};

TEST(RectAngle, NewListIsEmptyAndEveryAccessorChecksTheIndex)
{
    RectAngle r;
    EXPECT_EQ(r.NumPoints(), 0);
    // With no points, even index 1 is out of range.
    EXPECT_EQ(errorOf([&] { r.X(1); }).number, 381);

    r.SetNumPoints(4);
    EXPECT_EQ(r.X(1), 0.0f);
    EXPECT_EQ(r.Y(4), 0.0f);
    // 0 lies below the 1-based range, 5 lies past a count of 4, and -1 is negative.
    for (short bad : {short(0), short(5), short(-1)}) {
        const RuntimeError ex = errorOf([&] { r.X(bad); });
        EXPECT_EQ(ex.number, 381);
        EXPECT_EQ(ex.source, "RectAngle.X");
        EXPECT_EQ(errorOf([&] { r.SetX(bad, 1); }).source, "RectAngle.X");
        EXPECT_EQ(errorOf([&] { r.Y(bad); }).number, 381);
        EXPECT_EQ(errorOf([&] { r.SetY(bad, 1); }).number, 381);
    }

    // A count of zero or a negative count leaves no valid index at all.
    for (short n : {short(0), short(-3)}) {
        r.SetNumPoints(n);
        EXPECT_EQ(errorOf([&] { r.X(1); }).number, 381) << n;
    }
}

TEST(RectAngle, SettingTheCountAgainClearsThePoints)
{
    RectAngle r;
    r.SetNumPoints(2);
    r.SetX(1, 7);
    r.SetY(2, 9);
    // Setting the same count again zeroes the points rather than keeping them.
    r.SetNumPoints(2);
    EXPECT_EQ(r.X(1), 0.0f);
    EXPECT_EQ(r.Y(2), 0.0f);
}

TEST(RectAngle, CoordinatesAreStoredRoundedHalvesToEven)
{
    const struct {
        float in, stored;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-1.5f, -2}, {0.49f, 0}, {7.51f, 8}};
    RectAngle r;
    r.SetNumPoints(1);
    for (const auto& c : cases) {
        r.SetX(1, c.in);
        r.SetY(1, -c.in);
        EXPECT_EQ(r.X(1), c.stored) << c.in;
        EXPECT_EQ(r.Y(1), -c.stored) << c.in;
    }
}

TEST(RectAngle, TransformTurnsEachPointFromItsOwnOldCoordinates)
{
    RectAngle r;
    r.SetNumPoints(2);
    r.SetX(1, 1);
    r.SetY(1, 1);
    r.SetX(2, 10);
    r.SetY(2, 0);

    Geometry::TransformMatrix m;
    Geometry::Translate(m, 10, 20);
    // The translation moves (1, 1) to (11, 21) and (10, 0) to (20, 20).
    r.Transform(m);
    EXPECT_EQ(QPointF(r.X(1), r.Y(1)), QPointF(11, 21));
    EXPECT_EQ(QPointF(r.X(2), r.Y(2)), QPointF(20, 20));

    // A quarter turn needs both old coordinates: (20, 20) -> (-20, 20).
    Geometry::Rotate(m, float(Geometry::PI / 2));
    r.Transform(m);
    EXPECT_EQ(QPointF(r.X(2), r.Y(2)), QPointF(-20, 20));
    // Both expected points match a pure quarter turn (x, y) -> (-y, x), so (11, 21) becomes (-21,
    // 11).
    EXPECT_EQ(QPointF(r.X(1), r.Y(1)), QPointF(-21, 11));
}

TEST(RectAngle, TransformOverflowRaisesAndKeepsTheRemainingPoints)
{
    RectAngle r;
    r.SetNumPoints(2);
    r.SetX(1, 1);
    r.SetX(2, 1000);
    Geometry::TransformMatrix m;
    // Point 1 scales to 1e7, but point 2 would become 1e10 and overflow. The error is raised
    // there, point 1 stays transformed and point 2 keeps 1000.
    Geometry::Scale(m, 1e7f, 1);
    EXPECT_EQ(errorOf([&] { r.Transform(m); }).number, 6);
    EXPECT_EQ(r.X(1), 1e7f);
    EXPECT_EQ(r.X(2), 1000.0f);
}

TEST(RectAngle, ClearTransformResetsOnlyTheMatrix)
{
    RectAngle r;
    r.SetNumPoints(1);
    r.SetX(1, 5);
    Geometry::TransformMatrix m;
    Geometry::Translate(m, 3, 4);
    // Only the passed matrix is reset to identity; the stored point 5 is untouched.
    r.ClearTransform(m);
    Geometry::TransformMatrix id;
    Geometry::SetIdentity(id);
    EXPECT_EQ(m, id);
    EXPECT_EQ(r.X(1), 5.0f);
}

TEST(RectAngle, DrawsAClosedPolygonWithTheContextsPenAndBrush)
{
    Canvas c;
    // The brush is given 0x0000FF, and the check below expects the interior pixel to read
    // 0xFF0000.
    c.dc.select(platform::gdi::Brush::solid(0x0000FF));
    RectAngle r;
    r.SetNumPoints(4);
    const QPoint corners[] = {{5, 5}, {30, 5}, {30, 30}, {5, 30}};
    for (short i = 1; i <= 4; ++i) {
        r.SetX(i, float(corners[i - 1].x()));
        r.SetY(i, float(corners[i - 1].y()));
    }
    r.Draw(c);
    EXPECT_EQ(c.at(15, 15), 0xFF0000u); // red inside (QRgb is 0xRRGGBB)
    // (5, 15) lies on the edge from (5, 30) back to (5, 5), which appears only if the polygon is
    // closed.
    EXPECT_EQ(c.at(5, 15), 0x000000u);  // the black default pen on the closing edge
    EXPECT_EQ(c.at(2, 2), 0xFFFFFFu);
}

TEST(RectAngle, FewerThanTwoPointsDrawNothing)
{
    Canvas c;
    // A 5-pixel pen would mark (20, 20) if a single point were drawn.
    c.dc.select(platform::gdi::Pen::create(0, 5, 0));
    RectAngle r;
    r.SetNumPoints(1);
    r.SetX(1, 20);
    r.SetY(1, 20);
    r.Draw(c);
    EXPECT_EQ(c.at(20, 20), 0xFFFFFFu);
}

TEST(RectAngle, DrawsOnTheDrawingSurfaceWithItsFillSettings)
{
    platform::Surface pic;
    pic.resize(40, 40);
    pic.SetBackColor(0xFFFFFF);
    // Fill style 0 paints the fill colour. (10, 10) lies inside the triangle, while (30, 30) lies
    // past the edge from (35, 5) to (5, 35) (x + y = 60 > 40) and stays white.
    pic.SetFillStyle(0);
    pic.SetFillColor(0x00FF00);
    RectAngle r;
    r.SetNumPoints(3);
    r.SetX(1, 5);
    r.SetY(1, 5);
    r.SetX(2, 35);
    r.SetY(2, 5);
    r.SetX(3, 5);
    r.SetY(3, 35);
    r.Draw(pic);
    EXPECT_EQ(pic.image().pixel(10, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pic.image().pixel(30, 30) & 0xFFFFFF, 0xFFFFFFu);
}

}
