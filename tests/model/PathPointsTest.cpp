// The path's points, matrix and transformation: indexed members and their
// errors, rounding halves to even, lagging transformed points and bounds.
#include "model/PathShape.h"

#include <gtest/gtest.h>

using platform::RuntimeError;

namespace {

// A path with the given raw points, all line-to after a move-to.
PathShape pathOf(std::initializer_list<QPoint> pts)
{
    PathShape p;
    p.SetNumPoints(static_cast<int>(pts.size()));
    // Indices are one-based, so filling starts at 1. A point index of 0 or past NumPoints makes
    // SetX, SetY and SetTypePoint raise error 9, as IndexErrorsNameTheirSource checks.
    int i = 1;
    for (const QPoint& q : pts) {
        p.SetX(i, static_cast<float>(q.x()));
        p.SetY(i, static_cast<float>(q.y()));
        // The first point gets type 6 and every later one type 2. These are the values TypePoint
        // reads back and the record writes as P(6) and P(2).
        p.SetTypePoint(i, i == 1 ? 6 : 2);
        ++i;
    }
    return p;
}

// Holds the four bounds in the order Bound takes them, so a whole box compares in one EXPECT_EQ
// through the defaulted equality.
struct Box {
    float xmin, ymin, xmax, ymax;
    bool operator==(const Box&) const = default;
};

Box boundOf(Shape& s)
{
    // Each field starts at -1 so that a Bound leaving an argument unset shows as a mismatch
    // instead of passing on a zero.
    Box b{-1, -1, -1, -1};
    s.Bound(b.xmin, b.ymin, b.xmax, b.ymax);
    return b;
}

// Runs f and returns the number of the RuntimeError it throws, or 0 when f returns normally. Other
// exception types pass through. When source is given, it receives the error's source text.
int errorOf(const std::function<void()>& f, QString* source = nullptr)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        if (source) *source = e.source;
        return e.number;
    }
    return 0;
}

} // namespace

TEST(PathPoints, NewPathHasDefaultStyleNoPointsAndIdentity)
{
    PathShape p;
    EXPECT_EQ(p.DrawWidth(), 1);
    EXPECT_EQ(p.FillStyle(), 1);
    EXPECT_EQ(p.FillMode(), 1);
    EXPECT_EQ(p.Name(), "Arial");
    EXPECT_EQ(p.Size(), 20);
    EXPECT_EQ(p.Weight(), 400);
    EXPECT_EQ(p.TypeDraw(), 0);
    EXPECT_EQ(p.Blend(), 0);
    EXPECT_FALSE(p.IsClosed);
    EXPECT_EQ(p.NumPoints(), 0);
    EXPECT_TRUE(p.Picture().isNull());
    Geometry::TransformMatrix id;
    Geometry::SetIdentity(id);
    EXPECT_EQ(p.Matrix(), id);

    // An empty path bounds to all zeros and starts at the origin.
    EXPECT_EQ(boundOf(p), (Box{0, 0, 0, 0}));
    float x = -1, y = -1;
    p.StartBound(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(PathPoints, IndexErrorsNameTheirSource)
{
    PathShape p = pathOf({{1, 2}, {3, 4}});
    // Reading past either end raises 381 with Draw.X or Draw.Y as source. Writing past the ends
    // raises 9 with an empty source. A point type of 256 or -1 raises 6.
    struct Case {
        const char* what;
        std::function<void()> call;
        int number;
        const char* source;
    } cases[] = {
        {"X(0)", [&] { (void)p.X(0); }, 381, "Draw.X"},
        {"X(n+1)", [&] { (void)p.X(3); }, 381, "Draw.X"},
        {"Y(0)", [&] { (void)p.Y(0); }, 381, "Draw.Y"},
        {"Y(n+1)", [&] { (void)p.Y(3); }, 381, "Draw.Y"},
        {"let X(3)", [&] { p.SetX(3, 1); }, 9, ""},
        {"let Y(0)", [&] { p.SetY(0, 1); }, 9, ""},
        {"TypePoint(3)", [&] { p.SetTypePoint(3, 2); }, 9, ""},
        {"TypePoint 256", [&] { p.SetTypePoint(1, 256); }, 6, ""},
        {"TypePoint -1", [&] { p.SetTypePoint(2, -1); }, 6, ""},
    };
    for (const Case& c : cases) {
        QString source;
        EXPECT_EQ(errorOf(c.call, &source), c.number) << c.what;
        EXPECT_EQ(source, c.source) << c.what;
    }
    // Nothing of the path changed.
    EXPECT_EQ(p.X(1), 1);
    // Each failed call must leave earlier values intact, so these reads still give what pathOf
    // set.
    EXPECT_EQ(p.Y(2), 4);
    EXPECT_EQ(p.TypePoint(1), 6);
    EXPECT_EQ(p.TypePoint(2), 2);
}

TEST(PathPoints, CoordinatesRoundHalvesToEven)
{
    // x takes each input and y its negation. For example 2.5 gives 2 and -2.5 gives -2, 3.5 gives
    // 4 and -1.5 gives -2. Ties therefore go to the even integer in both signs, while 0.49 and
    // 7.51 round to the nearest.
    const std::pair<float, int> cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-1.5f, -2}, {0.49f, 0}, {7.51f, 8}};
    for (auto [in, out] : cases) {
        PathShape p;
        p.SetNumPoints(1);
        p.SetX(1, in);
        p.SetY(1, -in);
        EXPECT_EQ(p.X(1), out) << in;
        EXPECT_EQ(p.Y(1), -out) << in;
    }
    PathShape p;
    p.SetNumPoints(1);
    // 3e9 lies beyond the int range a stored coordinate has, so SetX raises 6.
    EXPECT_EQ(errorOf([&] { p.SetX(1, 3e9f); }), 6);
}

TEST(PathPoints, ResizingKeepsPointsAndZeroFillsNewOnes)
{
    PathShape p = pathOf({{1, 1}, {2, 2}, {3, 3}});
    // Growing from 3 to 5 points keeps points 1 to 3 and gives points 4 and 5 zero coordinates and
    // type 0.
    p.SetNumPoints(5);
    EXPECT_EQ(p.NumPoints(), 5);
    EXPECT_EQ(p.X(3), 3);
    EXPECT_EQ(p.X(5), 0);
    EXPECT_EQ(p.Y(4), 0);
    EXPECT_EQ(p.TypePoint(5), 0);

    // The path is transformed before shrinking, so the all-zero Bound below shows that the
    // transformed points are emptied too.
    p.MakeTransformation();
    p.SetNumPoints(0);
    EXPECT_EQ(p.NumPoints(), 0);
    EXPECT_TRUE(p.Points().IsEmpty());
    EXPECT_TRUE(p.Types().IsEmpty());
    EXPECT_EQ(boundOf(p), (Box{0, 0, 0, 0}));
    // A negative count is clamped to zero instead of raising.
    p.SetNumPoints(-3);
    EXPECT_EQ(p.NumPoints(), 0);
}

TEST(PathPoints, TransformedPointsRoundHalvesToEven)
{
    // x' = 0.5 x: raw 3 and 5 give 1.5 and 2.5, both 2.
    PathShape p = pathOf({{3, 0}, {5, 0}, {7, 1}});
    Geometry::TransformMatrix half;
    Geometry::Scale(half, 0.5f, 1);
    p.AddTransformation(half);
    p.MakeTransformation();
    ASSERT_EQ(p.TrPoints().Count(), 3);
    EXPECT_EQ(p.TrPoints()(1), QPoint(2, 0));
    EXPECT_EQ(p.TrPoints()(2), QPoint(2, 0));
    // (7, 1) scales to (3.5, 1), and the tie rounds to the even 4.
    EXPECT_EQ(p.TrPoints()(3), QPoint(4, 1));
    // The raw points never change by transformation.
    EXPECT_EQ(p.X(1), 3);
    // Bound reads the transformed points, so x spans 2 to 4 although the raw x values span 3 to 7.
    EXPECT_EQ(boundOf(p), (Box{2, 0, 4, 1}));
}

TEST(PathPoints, TransformationsComposeInOrderAndStayInDoublePrecision)
{
    PathShape p = pathOf({{10, 0}, {0, 0}});
    Geometry::TransformMatrix rotate, move;
    Geometry::Rotate(rotate, static_cast<float>(Geometry::PI / 2));
    Geometry::Translate(move, 100, 0);
    p.AddTransformation(rotate); // first turn (10, 0) to (0, 10) ...
    p.AddTransformation(move);   // ... then move it right
    p.MakeTransformation();
    // Point 1 is rotated to (0, 10) and then moved 100 right, giving (100, 10). With the two
    // AddTransformation calls swapped it would become (110, 0) and then rotate to (0, 110).
    EXPECT_EQ(p.TrPoints()(1), QPoint(100, 10));
    EXPECT_EQ(p.TrPoints()(2), QPoint(100, 0));
}

TEST(PathPoints, TransformedPointsLagUntilRecomputed)
{
    PathShape p = pathOf({{0, 0}, {10, 0}});
    p.MakeTransformation();

    // A translation shows in Bound only after MakeTransformation; StartBound stays raw.
    Geometry::TransformMatrix move;
    Geometry::Translate(move, 10, 0);
    p.AddTransformation(move);
    float sx = -1, sy = -1;
    p.StartBound(sx, sy);
    EXPECT_EQ(sx, 0);
    // Bound still shows the points of the earlier MakeTransformation; the pending translation is
    // not in it yet.
    EXPECT_EQ(boundOf(p), (Box{0, 0, 10, 0}));
    p.MakeTransformation();
    EXPECT_EQ(boundOf(p), (Box{10, 0, 20, 0}));

    // NewPoint resets the matrix but Bound keeps the old transformed points.
    OneBasedArray<float> X{5, 6, 7}, Y{50, 60, 70};
    OneBasedArray<unsigned char> T{6, 2, 2};
    // NewPoint replaces both points with three, (5, 50), (6, 60) and (7, 70).
    p.NewPoint(3, X, Y, T);
    EXPECT_EQ(boundOf(p), (Box{10, 0, 20, 0}));
    p.MakeTransformation();
    // After recomputing with the identity that NewPoint left, the box runs from (5, 50) to (7,
    // 70).
    EXPECT_EQ(boundOf(p), (Box{5, 50, 7, 70}));

    // ClearTransformation: identity, transformed points equal the raw ones at once.
    p.AddTransformation(move);
    p.MakeTransformation();
    // ClearTransformation alone brings TrPoints back to the raw points, with no further
    // MakeTransformation.
    p.ClearTransformation();
    EXPECT_EQ(p.TrPoints(), p.Points());
    Geometry::TransformMatrix id;
    Geometry::SetIdentity(id);
    EXPECT_EQ(p.Matrix(), id);
}

TEST(PathPoints, UntransformedPointsLagBehindEveryChangeOfTheRawOnes)
{
    // With the identity the transformed points are not held apart from the
    // raw ones; each change of the raw points must still leave them as they
    // were until the path is transformed again.
    OneBasedArray<float> X{5, 6, 7}, Y{50, 60, 70};
    OneBasedArray<unsigned char> T{6, 2, 2};
    const struct {
        const char* change;
        std::function<void(PathShape&)> apply;
    } cases[] = {
        {"SetX", [](PathShape& p) { p.SetX(2, 30); }},
        {"SetY", [](PathShape& p) { p.SetY(1, 5); }},
        {"SetNumPoints", [](PathShape& p) { p.SetNumPoints(3); }},
        {"NewPoint", [&](PathShape& p) { p.NewPoint(3, X, Y, T); }},
        {"record", [](PathShape& p) { p.SetSerialization(QStringLiteral("NumPoints(2) X(7) Y(8) P(6) X(9) Y(9) P(2)")); }},
    };
    const Geometry::PointList before{QPoint(0, 0), QPoint(10, 0)};
    for (const auto& c : cases) {
        PathShape p = pathOf({{0, 0}, {10, 0}});
        p.MakeTransformation();
        // The copy is taken after transforming and before the change. It shows that changing p
        // leaves both of the copy's point lists at their old values.
        const PathShape copy = p;
        c.apply(p);
        // Until the next MakeTransformation, the transformed points stay at the two points pathOf
        // gave, whatever was changed.
        EXPECT_EQ(p.TrPoints(), before) << c.change;
        EXPECT_EQ(boundOf(p), (Box{0, 0, 10, 0})) << c.change;
        p.MakeTransformation();
        // With the identity, recomputing makes the transformed points equal to the changed raw
        // ones.
        EXPECT_EQ(p.TrPoints(), p.Points()) << c.change;
        // A copy made before the change keeps the points it was made with.
        EXPECT_EQ(copy.TrPoints(), before) << c.change;
        EXPECT_EQ(copy.Points(), before) << c.change;
    }
}

TEST(PathPoints, NewPointCopiesRoundedPointsAndFailsWhole)
{
    PathShape p;
    // Ties round to even: (0.5, 2.5) becomes (0, 2) and (1.5, -0.5) becomes (2, 0).
    OneBasedArray<float> X{0.5f, 1.5f}, Y{2.5f, -0.5f};
    OneBasedArray<unsigned char> T{6, 3};
    p.NewPoint(2, X, Y, T);
    EXPECT_EQ(p.NumPoints(), 2);
    EXPECT_EQ(p.Points()(1), QPoint(0, 2));
    EXPECT_EQ(p.Points()(2), QPoint(2, 0));
    EXPECT_EQ(p.TypePoint(2), 3);

    // Arrays shorter than the count: error 9 and the path as it was.
    OneBasedArray<float> shortX{1};
    // shortX has one element for a count of 2, so NewPoint raises 9. The checks below find the
    // points and count of the first call unchanged.
    EXPECT_EQ(errorOf([&] { p.NewPoint(2, shortX, Y, T); }), 9);
    EXPECT_EQ(p.Points()(1), QPoint(0, 2));
    EXPECT_EQ(p.NumPoints(), 2);
}

TEST(PathPoints, ReadPointAndReadTrPointGiveRawAndTransformed)
{
    PathShape p = pathOf({{1, 2}, {3, 4}});
    Geometry::TransformMatrix move;
    Geometry::Translate(move, 10, 20);
    p.AddTransformation(move);

    int n = 0;
    OneBasedArray<float> X, Y;
    OneBasedArray<unsigned char> T;
    // ReadPoint gives the raw points even though a translation is pending.
    p.ReadPoint(n, X, Y, T);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(X, (OneBasedArray<float>{1, 3}));
    EXPECT_EQ(Y, (OneBasedArray<float>{2, 4}));
    EXPECT_EQ(T, (OneBasedArray<unsigned char>{6, 2}));

    // ReadTrPoint applies the pending matrix without a MakeTransformation call: (1 + 10, 2 + 20) =
    // (11, 22), and (3, 4) gives (13, 24).
    p.ReadTrPoint(n, X, Y, T);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(X, (OneBasedArray<float>{11, 13}));
    EXPECT_EQ(Y, (OneBasedArray<float>{22, 24}));

    PathShape empty;
    // An empty path yields a count of 0 and empty arrays.
    empty.ReadTrPoint(n, X, Y, T);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(X.IsEmpty());
    EXPECT_TRUE(T.IsEmpty());
}

TEST(PathPoints, OverflowingTransformationLeavesTheOldPoints)
{
    PathShape p = pathOf({{1000, 0}, {2000, 0}});
    p.MakeTransformation();
    Geometry::TransformMatrix huge;
    // Scaling 2000 by 1e7 gives 2e10, beyond int. MakeTransformation raises 6 and the transformed
    // points of the first call remain.
    Geometry::Scale(huge, 1e7f, 1);
    p.AddTransformation(huge);
    EXPECT_EQ(errorOf([&] { p.MakeTransformation(); }), 6);
    EXPECT_EQ(p.TrPoints()(2), QPoint(2000, 0));
}

TEST(PathPoints, InfoAndMembersThatDoNothing)
{
    PathShape p;
    p.SetNumPoints(12);
    // Info reports the current point count after the prefix "Max Points: ".
    EXPECT_EQ(p.Info(), "Max Points: 12");
    p.SetNumPoints(0);
    EXPECT_EQ(p.Info(), "Max Points: 0");

    // These setters have no effect: CurrentX and CurrentY still read 0, and Canvas stays null
    // after SetCanvas.
    p.SetCurrentX(5);
    p.SetCurrentY(6);
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_EQ(p.CurrentY(), 0);
    // Any non-null pointer of the right type shows that SetCanvas is ignored.
    p.SetCanvas(reinterpret_cast<platform::Surface*>(&p));
    EXPECT_EQ(p.Canvas(), nullptr);
}
