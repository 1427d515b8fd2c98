/*
 * Exercises the drawing helpers from model/DrawUtil.h: pen building from a style and width, bitmap
 * loading and copying, point-to-segment distance, polyline and polygon hit tests, midpoint
 * rounding, drawing a picture into a parallelogram, and reading the bound of a shape list. Most
 * tests are tables of cases worked by hand. The polygon test instead checks InPolygon against a
 * gdi::Region built from the same points with the alternate fill rule. Outlines are built through
 * the list helper and indexed from one, and drawing tests run on a fixture surface read back
 * through its image.
 */
#include "model/DrawUtil.h"
#include "platform/Runtime.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/RasterDC.h"
#include "platform/gdi/Region.h"
#include "platform/ui/Surface.h"

#include "FakeShape.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace RecordTokens;
namespace gdi = platform::gdi;

// Wraps a braced list of points into a Geometry::PointList so tables of outlines stay short;
// elements are then reached one-based, as line(1) is the first point.
Geometry::PointList list(std::initializer_list<QPoint> pts)
{
    return Geometry::PointList(pts);
}

TEST(DrawUtil, StylePenDashesFollowTheWidth)
{
    // Each row pins the exact dash array. Style 0 stays {10, 0} at every width, and style 1 grows
    // in proportion (9,3 at width 1 becomes 27,9 at width 3). Styles 2 to 4 do not scale linearly,
    // so the table is the rule rather than a formula.
    const struct {
        short style, width;
        QVector<int> dashes;
    } cases[] = {
        {0, 1, {10, 0}}, {0, 3, {10, 0}},           {0, 40, {10, 0}},
        {1, 1, {9, 3}},  {1, 2, {18, 6}},           {1, 3, {27, 9}},
        {2, 1, {2, 2, 2, 2}},                       {2, 3, {4, 4, 4, 4}},
        {3, 1, {4, 3, 2, 3}},                       {3, 3, {14, 9, 4, 9}},
        {4, 1, {4, 2, 2, 2, 2, 2}},                 {4, 2, {9, 3, 3, 3, 3, 3}},
        {4, 3, {14, 4, 4, 4, 4, 4}},
    };
    for (const auto& c : cases) {
        const gdi::Pen pen = MakeStylePen(c.style, c.width, 0x123456);
        EXPECT_EQ(pen.dashes(), c.dashes) << c.style << "/" << c.width;
        // Every style from 0 to 4 gives an extended user-style pen with round caps and joins,
        // keeping the requested width and colour.
        EXPECT_EQ(pen.style(), gdi::ps::UserStyle);
        EXPECT_TRUE(pen.isExtended());
        EXPECT_EQ(pen.endCap(), gdi::ps::EndCapRound);
        EXPECT_EQ(pen.join(), gdi::ps::JoinRound);
        EXPECT_EQ(pen.width(), c.width);
        EXPECT_EQ(pen.colour(), 0x123456);
    }
}

TEST(DrawUtil, StylePenFiveIsNullAndUnknownStylesRaiseSubscript)
{
    // Style 5 gives a null pen rather than an error. Values outside 0 to 5 must throw RuntimeError
    // number 9, so reaching ADD_FAILURE marks a case that returned instead.
    EXPECT_TRUE(MakeStylePen(5, 3, 0).isNull());
    for (short bad : {short(-1), short(6), short(100)}) {
        try {
            MakeStylePen(bad, 1, 0);
            ADD_FAILURE() << bad;
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number, 9);
        }
    }
}

TEST(DrawUtil, LoadBitmapFileResizesAndGivesNothingForMissingOrForeignFiles)
{
    QTemporaryDir dir;
    // One colour saved as both BMP and PNG, so the same pixels can be loaded through an accepted
    // and a refused format.
    QImage img(16, 4, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    const QString bmp = dir.filePath("p.bmp");
    ASSERT_TRUE(img.save(bmp, "BMP"));
    const QString png = dir.filePath("p.png");
    ASSERT_TRUE(img.save(png, "PNG"));

    const gdi::Bitmap b = LoadBitmapFile(bmp, 8, 8);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.size(), QSize(8, 8));
    // The fill qRgb(10, 200, 30) reads back as 0x0AC81E once alpha is masked, so shrinking to 8 x
    // 8 keeps the colour.
    EXPECT_EQ(b.image().pixel(3, 3) & 0xFFFFFF, 0x0AC81Eu);
    // A width and height of zero keep the file's own 16 x 4 size.
    EXPECT_EQ(LoadBitmapFile(bmp, 0, 0).size(), QSize(16, 4));

    // A missing file, a valid PNG and a directory each give a null bitmap rather than an error.
    EXPECT_TRUE(LoadBitmapFile(dir.filePath("missing.bmp"), 8, 8).isNull());
    EXPECT_TRUE(LoadBitmapFile(png, 8, 8).isNull());
    EXPECT_TRUE(LoadBitmapFile(dir.path(), 8, 8).isNull());
}

TEST(DrawUtil, DistanceAndNearestPointOfASegment)
{
    // The last row worked through: the segment (-10,0) to (10,20) has direction (20,20), so
    // projecting (10,0) gives t = 400/800 = 0.5, the nearest point (0,10) and a distance of
    // sqrt(100 + 100).
    const struct {
        float px, py, x1, y1, x2, y2;
        float dist, nx, ny;
    } cases[] = {
        {5, 5, 0, 0, 10, 0, 5, 5, 0},
        {-3, 4, 0, 0, 10, 0, 5, 0, 0},   // before the start: the start point
        {12, 0, 0, 0, 10, 0, 2, 10, 0},  // past the end: the end point
        {3, 4, 0, 0, 0, 0, 5, 0, 0},     // a segment of zero length
        {10, 0, -10, 0, 10, 20, float(std::sqrt(200.0)), 0, 10},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(DistToSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.dist) << c.px << "," << c.py;
        // Seeded with -99 to show that both outputs are written in every case, including the
        // zero-length segment.
        float nx = -99, ny = -99;
        EXPECT_FLOAT_EQ(NearestOnSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2, nx, ny), c.dist);
        EXPECT_FLOAT_EQ(nx, c.nx);
        EXPECT_FLOAT_EQ(ny, c.ny);
    }
    // A failing computation counts as a hit.
    EXPECT_EQ(DistToSegment(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 1, 1), 0.0f);
}

TEST(DrawUtil, NearPolylineToleranceIsTenInclusiveAndClosedAddsTheLastEdge)
{
    // Open, the edges are (0,0)-(100,0) and (100,0)-(100,100). (50,10) lies exactly 10 from the
    // first and counts, (50,11) does not, and (50,55) lies 55 and 50 away from them.
    const Geometry::PointList outline = list({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_TRUE(NearPolyline(false, 50, 10, outline));
    EXPECT_FALSE(NearPolyline(false, 50, 11, outline));
    EXPECT_TRUE(NearPolyline(false, 105, 50, outline));
    EXPECT_FALSE(NearPolyline(false, 50, 55, outline));
    EXPECT_TRUE(NearPolyline(true, 50, 55, outline)); // beside the closing edge (100,100)-(0,0)

    // Empty outlines never hit. A single point has no segment when open, but closed it pairs with
    // itself, and (3,4) lies 5 from (0,0), within the tolerance.
    EXPECT_FALSE(NearPolyline(false, 0, 0, Geometry::PointList()));
    EXPECT_FALSE(NearPolyline(true, 0, 0, Geometry::PointList()));
    EXPECT_FALSE(NearPolyline(false, 0, 0, list({{0, 0}}))); // no segment at all
    EXPECT_TRUE(NearPolyline(true, 3, 4, list({{0, 0}})));   // closed: the point to itself
}

TEST(DrawUtil, NearPolylineWalksOutlinesLongerThanSixteenBits)
{
    // 40000 points are more than a signed 16-bit counter can reach. The probe at x = 39990 sits
    // beside segments past that limit, so it hits only if the walk gets that far.
    Geometry::PointList line(40000);
    for (int i = 1; i <= 40000; ++i)
        line(i) = QPoint(i, 0);
    EXPECT_TRUE(NearPolyline(false, 39990, 5, line));
    EXPECT_FALSE(NearPolyline(false, 39990, 50, line));
}

TEST(DrawUtil, InPolygonUsesTheAlternateRuleOnTheRoundedPoint)
{
    const Geometry::PointList square = list({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_TRUE(InPolygon(50, 50, square));
    // The probe is rounded to whole units first: 99.4 becomes 99, inside, while 99.6 becomes 100,
    // which counts as outside the right edge.
    EXPECT_TRUE(InPolygon(99.4f, 50, square));
    EXPECT_FALSE(InPolygon(99.6f, 50, square)); // rounds to 100, outside the right edge
    EXPECT_FALSE(InPolygon(150, 50, square));

    // A star drawn in one stroke: its middle is covered twice, so it is a hole.
    const Geometry::PointList star = list({{50, 0}, {80, 100}, {0, 35}, {100, 35}, {20, 100}});
    EXPECT_FALSE(InPolygon(50, 50, star));
    // (50,10) lies in the top tip, covered once, so it is inside.
    EXPECT_TRUE(InPolygon(50, 10, star));
    EXPECT_FALSE(InPolygon(1, 1, Geometry::PointList()));
}

TEST(DrawUtil, InPolygonAnswersAsThePolygonsRegion)
{
    // The hit test answers without making the region: random outlines,
    // crossing themselves, folding back, with repeated points, a few across
    // a whole page, against the region made from the same points, at points
    // inside, on the edges and far outside.
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential generator keeps every round reproducible. The shift drops
    // the low bits, which repeat quickly in such a generator, before reducing to 0..n-1.
    const auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int round = 0; round < 60; ++round) {
        std::vector<QPoint> pts;
        const int n = 1 + next(12);
        // Every tenth round spreads points over 1200 units instead of 60, and subtracting a
        // quarter span puts some coordinates below zero.
        const int span = round % 10 == 0 ? 1200 : 60;
        for (int i = 0; i < n; ++i) {
            pts.emplace_back(next(span) - span / 4, next(span) - span / 4);
            // About one point in five is repeated, giving zero-length edges.
            if (next(5) == 0) pts.push_back(pts.back());
        }
        Geometry::PointList outline(int(pts.size()));
        for (std::size_t i = 0; i < pts.size(); ++i) outline(int(i) + 1) = pts[i];
        const gdi::Region region = gdi::Region::polygon(pts, gdi::FillMode::Alternate);
        for (int k = 0; k < 300; ++k) {
            // Probes reach 20 units past the point range on each side, so outside points are
            // sampled as well as inside ones.
            const int x = next(span + 40) - span / 4 - 20, y = next(span + 40) - span / 4 - 20;
            ASSERT_EQ(InPolygon(float(x), float(y), outline), region.contains(x, y))
                << "round " << round << " at " << x << "," << y;
        }
        // Vertices themselves are checked, since corners are where rounding and the edge rule
        // decide the answer.
        for (const QPoint& p : pts) {
            ASSERT_EQ(InPolygon(float(p.x()), float(p.y()), outline), region.contains(p.x(), p.y())) << "round " << round;
        }
        EXPECT_FALSE(InPolygon(-1e6f, 3e6f, outline));
    }
}

TEST(DrawUtil, MidpointAndQuarterPointsRoundHalvesToEven)
{
    // Halves go to the even neighbour: (0.5,0.5) becomes (0,0), (1.5,1.5) becomes (2,2) and
    // (-2.5,3.5) becomes (-2,4).
    EXPECT_EQ(Midpoint(0, 0, 1, 1), QPoint(0, 0));
    EXPECT_EQ(Midpoint(0, 0, 3, 3), QPoint(2, 2));
    EXPECT_EQ(Midpoint(-1, 0, -4, 7), QPoint(-2, 4));

    const struct {
        float x2;
        float ax, bx;
    } cases[] = {{100, 25, 75}, {10, 2, 8}, {6, 2, 4}};
    for (const auto& c : cases) {
        float ax = -1, ay = -1, bx = -1, by = -1;
        QuarterPoints(0, 0, c.x2, 0, ax, ay, bx, by);
        EXPECT_EQ(ax, c.ax) << c.x2;
        EXPECT_EQ(bx, c.bx) << c.x2;
        EXPECT_EQ(ay, 0.0f);
        EXPECT_EQ(by, 0.0f);
    }
}

TEST(DrawUtil, CopyDCToBitmapPlacesTheSourceCornerAtTheOffset)
{
    // The fill 0x0000FF reads back from the bitmap image as 0xFF0000, so the source colour and the
    // image pixel differ in byte order.
    gdi::RasterDC src(QSize(10, 10), 0x0000FF);
    src.setPixel(QPoint(0, 0), 0x00FF00);
    // With offset (3,2) the source's (0,0) lands at (3,2). So (6,4) shows source (3,2), still the
    // fill colour, and (1,1) lies before the copied area.
    const gdi::Bitmap b = CopyDCToBitmap(src, 3, 2, 8, 6);
    ASSERT_EQ(b.size(), QSize(8, 6));
    EXPECT_EQ(b.image().pixel(3, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(b.image().pixel(6, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(b.image().pixel(1, 1) & 0xFFFFFF, 0u); // not covered: black

    // With no offset and the full size the copy equals the source image, and a zero width gives a
    // null bitmap.
    const gdi::Bitmap same = CopyDCToBitmap(src, 0, 0, 10, 10);
    EXPECT_EQ(same.image(), src.ownImage());
    EXPECT_TRUE(CopyDCToBitmap(src, 0, 0, 0, 5).isNull());
}

// A white surface and a picture with two coloured halves, so where each half lands shows the drawn
// orientation.
struct PictureOnSurface : ::testing::Test {
    platform::Surface surface;
    gdi::Picture picture; // 20 x 10: left half red, right half blue
    void SetUp() override
    {
        surface.resize(100, 100);
        surface.SetBackColor(0xFFFFFF);
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(qRgb(255, 0, 0));
        for (int y = 0; y < 10; ++y)
            for (int x = 10; x < 20; ++x)
                img.setPixel(x, y, qRgb(0, 0, 255));
        picture = gdi::Picture::fromImage(img);
    }
    // Masks the alpha byte so pixels compare as plain RGB.
    QRgb at(int x, int y) const { return surface.image().pixel(x, y) & 0xFFFFFF; }
};

TEST_F(PictureOnSurface, ThePictureFillsTheParallelogramOfPointsOneTwoAndFour)
{
    // Upright, stretched to 40 x 20.
    EXPECT_NE(DrawPictureParallelogram(surface, list({{10, 10}, {50, 10}, {50, 30}, {10, 30}}), picture), 0);
    // Points 1 and 2 give the image's top edge and point 4 its left edge, stretching 20 x 10 to 40
    // x 20. x = 15 falls in the red half, 45 in the blue half, and (45,35) is below the box, still
    // white.
    EXPECT_EQ(at(15, 20), 0xFF0000u);
    EXPECT_EQ(at(45, 20), 0x0000FFu);
    EXPECT_EQ(at(45, 35), 0xFFFFFFu);

    // Turned a quarter clockwise: the image's top edge runs down from point 1.
    EXPECT_NE(DrawPictureParallelogram(surface, list({{80, 50}, {80, 90}, {60, 90}, {60, 50}}), picture), 0);
    // From point 1 (80,50) to point 2 (80,90) the image width runs down the page, so red covers y
    // 50 to 70 and blue y 70 to 90.
    EXPECT_EQ(at(70, 55), 0xFF0000u);
    EXPECT_EQ(at(70, 85), 0x0000FFu);
    EXPECT_EQ(at(85, 70), 0xFFFFFFu);

    // Mirrored left to right.
    EXPECT_NE(DrawPictureParallelogram(surface, list({{50, 60}, {10, 60}, {10, 80}, {50, 80}}), picture), 0);
    // Point 2 lies left of point 1, so the image's red left half appears on the right.
    EXPECT_EQ(at(45, 70), 0xFF0000u);
    EXPECT_EQ(at(15, 70), 0x0000FFu);
}

TEST_F(PictureOnSurface, NothingIsDrawnWithoutABitmapPictureOrFourPoints)
{
    // A null picture, an empty picture and a three-point outline each return 0 and leave every
    // pixel as before.
    const QImage before = surface.image();
    const Geometry::PointList box = list({{10, 10}, {50, 10}, {50, 30}, {10, 30}});
    EXPECT_EQ(DrawPictureParallelogram(surface, box, gdi::Picture()), 0);
    EXPECT_EQ(DrawPictureParallelogram(surface, box, gdi::Picture::empty()), 0);
    EXPECT_EQ(DrawPictureParallelogram(surface, list({{10, 10}, {50, 10}, {50, 30}}), picture), 0);
    EXPECT_EQ(surface.image(), before);
}

// Gives Bound and StartBound fixed results unlike its region, so the test can tell which source a
// bound came from.
struct BoxShape : FakeShape {
    void Bound(float& xmin, float& ymin, float& xmax, float& ymax) override
    {
        xmin = 1;
        ymin = 2;
        xmax = 3;
        ymax = 4;
    }
    void StartBound(float& x, float& y) override
    {
        x = 7;
        y = 8;
    }
};

TEST(DrawUtil, BoundOfTheFirstShapeFromItsRegionOrItsOwnBound)
{
    auto first = std::make_shared<BoxShape>();
    first->region = gdi::Region::rect(10, 20, 30, 45);
    first->typeDraw = TypeDraw::RectAngle;
    auto second = std::make_shared<BoxShape>();
    second->region = gdi::Region::rect(0, 0, 500, 500);
    std::vector<std::shared_ptr<Shape>> shapes{first, second};

    float xmin, ymin, xmax, ymax;
    BoundFromRegion(shapes, xmin, ymin, xmax, ymax);
    // For a RectAngle first shape the bound is its region's box, and the second shape's larger
    // region does not widen it.
    EXPECT_EQ(QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax)), QRectF(QPointF(10, 20), QPointF(30, 45)));

    first->typeDraw = TypeDraw::PolyDraw;
    BoundFromRegion(shapes, xmin, ymin, xmax, ymax);
    // Switched to PolyDraw, the bound comes from the shape's own Bound instead.
    EXPECT_EQ(QRectF(QPointF(xmin, ymin), QPointF(xmax, ymax)), QRectF(QPointF(1, 2), QPointF(3, 4)));

    float x = 0, y = 0;
    StartBoundFirst(shapes, x, y);
    EXPECT_EQ(QPointF(x, y), QPointF(7, 8));

    // An empty list must raise error 9.
    std::vector<Shape*> none;
    try {
        BoundFromRegion(none, xmin, ymin, xmax, ymax);
        ADD_FAILURE();
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number, 9);
    }
}

}
