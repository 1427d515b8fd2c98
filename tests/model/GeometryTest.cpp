/*
 * Checks the matrix builders, element access, matrix product and the angle, distance, circle and
 * polygon helpers. Each test feeds known inputs and compares the mapped points or returned values.
 * Builders start from a filled, non-identity matrix, so any element a builder fails to set shows
 * up. Trigonometric results are compared within a tolerance and the rest exactly. Failing inputs
 * are checked by the error number `errorOf` reports and by whether the outputs were left as they
 * were.
 */
#include "model/Geometry.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Geometry;

namespace {

struct XY {
    double x, y;
};

// Maps (x, y) through the first two rows only, as an affine transform, so a wrong third row cannot
// change the point. For example, Translate(3, -4) sets M13 = 3 and M23 = -4, which sends (1, 1) to
// (4, -3).
XY apply(const TransformMatrix& m, double x, double y)
{
    return {m.M11 * x + m.M12 * y + m.M13, m.M21 * x + m.M22 * y + m.M23};
}

using testsupport::errorOf;

// Unwraps a point list into a vector so that whole polygons compare with one EXPECT_EQ.
std::vector<QPoint> points(const PointList& l)
{
    return l.vector();
}

// Nine distinct non-identity values. A builder that leaves any element untouched then gives a
// result that differs from the expected one.
TransformMatrix garbage()
{
    return {5, 6, 7, 8, 9, 10, 11, 12, 13};
}

TEST(Geometry, BuildersMapPointsAsDocumented)
{
    // The skew cases show that Skew stores one minus each argument in M12 and M21. Skew(0, 0.5)
    // gives M12 = 1 and M21 = 0.5, so (2, 4) goes to (2 + 4, 2·0.5 + 4) = (6, 5), and Skew(1, 1)
    // is the identity. RotateToVector turns the given vector onto the positive x axis: (3, 4)
    // lands at (5, 0).
    const struct {
        const char* what;
        std::function<void(TransformMatrix&)> build;
        XY from, to;
    } cases[] = {
        {"Translate", [](TransformMatrix& m) { Translate(m, 3, -4); }, {1, 1}, {4, -3}},
        {"Scale", [](TransformMatrix& m) { Scale(m, 2, 3); }, {1, -1}, {2, -3}},
        {"Skew", [](TransformMatrix& m) { Skew(m, 0.5f, 1); }, {2, 4}, {4, 4}},
        {"Skew both", [](TransformMatrix& m) { Skew(m, 0, 0.5f); }, {2, 4}, {6, 5}},
        {"Skew identity", [](TransformMatrix& m) { Skew(m, 1, 1); }, {2, 4}, {2, 4}},
        {"Rotate", [](TransformMatrix& m) { Rotate(m, static_cast<float>(PI / 2)); }, {1, 0}, {0, 1}},
        {"RotateToVector", [](TransformMatrix& m) { RotateToVector(m, 3, 4); }, {3, 4}, {5, 0}},
        {"RotateToVector down", [](TransformMatrix& m) { RotateToVector(m, 0, -2); }, {0, -2}, {2, 0}},
        {"ScaleAbout", [](TransformMatrix& m) { ScaleAbout(m, 2, 3, 10, 10); }, {11, 12}, {12, 16}},
        {"SkewAbout", [](TransformMatrix& m) { SkewAbout(m, 0.5f, 1, 10, 10); }, {12, 14}, {14, 14}},
        {"RotateAbout", [](TransformMatrix& m) { RotateAbout(m, static_cast<float>(PI / 2), 10, 10); }, {11, 10}, {10, 11}},
        {"MirrorAbout vertical line", [](TransformMatrix& m) { MirrorAbout(m, 10, 0, 0, 1); }, {12, 5}, {8, 5}},
        {"MirrorAbout horizontal line", [](TransformMatrix& m) { MirrorAbout(m, 0, 2, 1, 0); }, {3, 7}, {3, -3}},
        {"MirrorAbout diagonal", [](TransformMatrix& m) { MirrorAbout(m, 0, 0, 1, 1); }, {3, 1}, {1, 3}},
    };
    for (const auto& c : cases) {
        TransformMatrix m = garbage(); // builders start from the identity
        c.build(m);
        const XY got = apply(m, c.from.x, c.from.y);
        EXPECT_NEAR(got.x, c.to.x, 1e-4) << c.what;
        EXPECT_NEAR(got.y, c.to.y, 1e-4) << c.what;
        // Every builder also resets the third row to 0, 0, 1, even though the start matrix held
        // 11, 12, 13 there.
        EXPECT_EQ(m.M31, 0) << c.what;
        EXPECT_EQ(m.M32, 0) << c.what;
        EXPECT_EQ(m.M33, 1) << c.what;
    }
}

TEST(Geometry, BuildersWriteOnlyTheirOwnValues)
{
    TransformMatrix m = garbage();
    SetIdentity(m);
    EXPECT_EQ(m, (TransformMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // With M12 = 0.5 and M21 = 0, only the skew elements differ from the identity set just before.
    Skew(m, 0.5f, 1);
    EXPECT_EQ(m, (TransformMatrix{1, 0.5f, 0, 0, 1, 0, 0, 0, 1}));
    // Rotate overwrites the skew: it writes cos in M11 and M22, sin in M21 and its negation in
    // M12, and zeroes the translation.
    Rotate(m, 0.5f);
    EXPECT_EQ(m.M11, static_cast<float>(std::cos(0.5)));
    EXPECT_EQ(m.M21, static_cast<float>(std::sin(0.5)));
    EXPECT_EQ(m.M12, -m.M21);
    EXPECT_EQ(m.M22, m.M11);
    EXPECT_EQ(m.M13, 0);
}

TEST(Geometry, ElementsByRowAndColumn)
{
    TransformMatrix m{11, 12, 13, 21, 22, 23, 31, 32, 33};
    // Indices are 1-based, with row then column: m(r, c) is element M{r}{c}. It returns a
    // reference, so assigning through it changes the field.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(m.m(r, c), 10 * r + c);
    m.m(2, 3) = 7;
    EXPECT_EQ(m.M23, 7);
    // A row or column outside 1..3 raises error 9 instead of reading past the matrix.
    EXPECT_EQ(errorOf([&] { m.m(0, 1); }), 9);
    EXPECT_EQ(errorOf([&] { m.m(1, 4); }), 9);
}

TEST(Geometry, MultiplyAppliesTheFirstOperandFirst)
{
    TransformMatrix t, s, r;
    Translate(t, 1, 2);
    Scale(s, 2, 2);
    // With t first, (0, 0) is translated to (1, 2) and then scaled to (2, 4). With s first,
    // scaling leaves (0, 0) in place and the translation gives (1, 2).
    Multiply(r, t, s);
    XY p = apply(r, 0, 0);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 4);
    Multiply(r, s, t);
    p = apply(r, 0, 0);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);

    // The operands' third rows are never read.
    TransformMatrix a = t, b = s;
    // Filling the operands' third rows with 9 must not change the product, so Multiply reads only
    // their affine parts.
    a.M31 = a.M32 = a.M33 = 9;
    b.M31 = b.M32 = b.M33 = 9;
    TransformMatrix clean;
    Multiply(clean, a, b);
    Multiply(r, t, s);
    EXPECT_EQ(clean, r);

    // Multiplying into an operand gives the same product.
    TransformMatrix rot, aliased;
    RotateAbout(rot, 0.7f, 3, 4);
    Multiply(r, rot, s);
    aliased = rot;
    Multiply(aliased, aliased, s);
    EXPECT_EQ(aliased, r);
    aliased = s;
    Multiply(r, rot, s);
    Multiply(aliased, rot, aliased);
    EXPECT_EQ(aliased, r);

    TransformMatrix copy;
    CopyMatrix(copy, rot);
    EXPECT_EQ(copy, rot);
}

TEST(Geometry, ZeroDirectionIsAnErrorAndLeavesTheMatrix)
{
    TransformMatrix m = garbage();
    // A zero-length direction raises error 11 before anything is written, so the matrix still
    // equals garbage().
    EXPECT_EQ(errorOf([&] { RotateToVector(m, 0, 0); }), 11);
    EXPECT_EQ(m, garbage());
    EXPECT_EQ(errorOf([&] { MirrorAbout(m, 5, 5, 0, 0); }), 11);
    EXPECT_EQ(m, garbage());
}

TEST(Geometry, VectorAngleDistanceAndRotateVector)
{
    const struct {
        float dy, dx, radians;
    } angles[] = {
        {0, 0, 0.7853981633974475f},
        {1, 0, static_cast<float>(PI / 2)},
        {-1, 0, static_cast<float>(-PI / 2)},
        {0, -1, static_cast<float>(PI)},
        {0, 1, 0},
        {1, 1, static_cast<float>(PI / 4)},
        {-1, -1, static_cast<float>(PI + PI / 4)},
        {1, -1, static_cast<float>(PI - PI / 4)},
    };
    // The dy argument comes first. The zero vector returns the same angle as (1, 1). Results are
    // not in one fixed range: straight down gives -pi/2, while (-1, -1) gives 5pi/4.
    for (const auto& a : angles) EXPECT_FLOAT_EQ(VectorAngle(a.dy, a.dx), a.radians) << a.dy << "," << a.dx;

    EXPECT_EQ(Distance(0, 0, 3, 4), 5);
    EXPECT_EQ(Distance(-1, -1, -1, -1), 0);

    // The angle is in degrees and turns counterclockwise with y up: 90 sends (1, 0) to (0, 1). A
    // zero turn returns the input exactly.
    EXPECT_EQ(RotateVector(0.1f, -7.3f, 0), (PointSingle{0.1f, -7.3f}));
    const PointSingle q = RotateVector(1, 0, 90);
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_FLOAT_EQ(q.y, 1);
    const PointSingle h = RotateVector(2, 0, -180);
    EXPECT_FLOAT_EQ(h.x, -2);
    EXPECT_NEAR(h.y, 0, 1e-6);

    // A full turn of 400 grads equals 360 degrees, so 100 grads gives 90.
    EXPECT_FLOAT_EQ(GradToDeg(100), 90);
    EXPECT_FLOAT_EQ(GradToDeg(400), 360);
    EXPECT_EQ(GradToDeg(0), 0);
}

TEST(Geometry, PointAngleGivesTheDirectionOfQSeenFromP)
{
    const struct {
        PointSingle q;
        float degrees;
    } cases[] = {
        {{10, 0}, 0}, {{0, 10}, 90}, {{-10, 0}, 180}, {{0, -10}, 270},
        {{10, 10}, 45}, {{-10, 10}, 135}, {{-10, -10}, 225}, {{10, -10}, 315},
        {{10, 17.320508f}, 60}, {{0, 0}, 0},
    };
    const PointSingle p{0, 0};
    for (const auto& c : cases) {
        // The third point is q dropped onto p's horizontal line. The result is in degrees,
        // counterclockwise, and kept in [0, 360): (10, -10) gives 315, not -45.
        const float a = PointAngle(p, c.q, {c.q.x, p.y});
        EXPECT_FLOAT_EQ(a, c.degrees) << c.q.x << "," << c.q.y;
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 360);
    }
    // The edge cases as callers write them.
    EXPECT_EQ(PointAngle({0, 0}, {10, 0}, {10, 0}), 0);
    // Even with the third point placed on p itself, straight up still gives 90.
    EXPECT_EQ(PointAngle({0, 0}, {0, 10}, {0, 0}), 90);
    EXPECT_EQ(PointAngle({0, 0}, {-10, 0}, {-10, 0}), 180);
}

TEST(Geometry, AngleOfThreePointsTurnsFromP2ToP3)
{
    const struct {
        float x1, y1, x2, y2, x3, y3, degrees;
    } cases[] = {
        {0, 0, 10, 0, 0, 10, 90},
        {0, 0, 10, 0, 0, -10, 270},
        {0, 0, 0, 10, 10, 0, 270},
        {0, 0, 0, 10, -10, 0, 90},
        {0, 0, 10, 0, 10, 10, 45},
        {5, 5, 15, 5, 5, -5, 270},     // away from the origin
        {0, 0, -10, 0, -10, -10, 45},  // reference pointing left
        {0, 0, 10, 10, -10, 10, 90},
        // Coincident points, and the vertex between the other two, give 0.
        {0, 0, 0, 0, 5, 5, 0},
        {0, 0, 5, 5, 0, 0, 0},
        {1, 1, 5, 5, 5, 5, 0},
        {0, 0, 10, 0, -10, 0, 0},
    };
    // The first point is the vertex, and the angle is measured counterclockwise from the ray
    // towards p2 to the ray towards p3, in [0, 360). For example, p2 = (10, 0) and p3 = (0, -10)
    // give 270.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(AngleOfThreePoints(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), c.degrees)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " " << c.x3 << "," << c.y3;
}

TEST(Geometry, CircleIntersection)
{
    // Of the two meeting points, the one returned depends on the order of the circles: swapping
    // them gives (4, -3) instead of (4, 3).
    EXPECT_EQ(CircleIntersection(0, 0, 5, 8, 0, 5), QPoint(4, 3));
    EXPECT_EQ(CircleIntersection(8, 0, 5, 0, 0, 5), QPoint(4, -3)); // the other side
    // Circles that are apart or nested return (0, 0), and touching circles return their single
    // common point.
    EXPECT_EQ(CircleIntersection(0, 0, 4, 10, 0, 5), QPoint(0, 0));  // apart
    EXPECT_EQ(CircleIntersection(0, 0, 10, 1, 0, 2), QPoint(0, 0));  // one inside the other
    EXPECT_EQ(CircleIntersection(0, 0, 5, 10, 0, 5), QPoint(5, 0));  // touching
    EXPECT_EQ(CircleIntersection(0.5f, 0.5f, 5, 8.5f, 0.5f, 5), QPoint(4, 4));      // (4.5, 3.5) halves to even
    // Two identical circles raise error 11.
    EXPECT_EQ(errorOf([] { CircleIntersection(1, 1, 3, 1, 1, 3); }), 11);
}

TEST(Geometry, RegularPolygonAboutACentre)
{
    const struct {
        float cx, cy, x, y;
        short n;
        std::vector<QPoint> vertices;
    } cases[] = {
        {0, 0, 100, 0, 4, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}}},
        {0, 0, 100, 0, 3, {{100, 0}, {-50, 87}, {-50, -87}}},
        {50, 50, 0, 0, 4, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {10, 10, 10, 0, 6, {{10, 0}, {19, 5}, {19, 15}, {10, 20}, {1, 15}, {1, 5}}},
        {3, 3, 3, 3, 5, {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}},
        {0, 0, 2.5f, 3.5f, 1, {{2, 4}}},
    };
    // Vertices run counterclockwise from (x, y) around the centre and are rounded to integers. For
    // a triangle, 100·sin(120°) = 86.6 becomes 87. A radius of zero repeats the centre n times,
    // and n = 1 gives the start point alone, rounded half to even.
    for (const auto& c : cases)
        EXPECT_EQ(points(RegularPolygon(c.cx, c.cy, c.x, c.y, c.n)), c.vertices) << c.cx << "," << c.cy << " n=" << c.n;
    // A vertex count of zero or below raises error 9.
    EXPECT_EQ(errorOf([] { RegularPolygon(0, 0, 1, 1, 0); }), 9);
    EXPECT_EQ(errorOf([] { RegularPolygon(0, 0, 1, 1, -3); }), 9);
}

TEST(Geometry, RegularPolygonOnAnEdge)
{
    float cx = -1, cy = -1;
    // The given edge becomes the first side, and the polygon grows counterclockwise from it. The
    // centre is written back through cx and cy.
    EXPECT_EQ(points(RegularPolygonFromEdge(0, 0, 100, 0, 4, cx, cy)),
              (std::vector<QPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    EXPECT_EQ(cx, 50);
    EXPECT_EQ(cy, 50);
    EXPECT_EQ(points(RegularPolygonFromEdge(0, 0, 100, 0, 6, cx, cy)),
              (std::vector<QPoint>{{0, 0}, {100, 0}, {150, 87}, {100, 174}, {0, 174}, {-50, 87}}));
    EXPECT_EQ(cx, 50);
    // The centre comes back rounded: the hexagon's 86.6 is stored as exactly 87.
    EXPECT_EQ(cy, 87);

    cx = cy = -1;
    // A count of 0 raises error 11 and a count of 40000 raises error 6. In both cases cx and cy
    // keep their -1.
    EXPECT_EQ(errorOf([&] { RegularPolygonFromEdge(0, 0, 100, 0, 0, cx, cy); }), 11);
    EXPECT_EQ(errorOf([&] { RegularPolygonFromEdge(0, 0, 100, 0, 40000, cx, cy); }), 6);
    EXPECT_EQ(cx, -1);
    EXPECT_EQ(cy, -1);
}

}
