/*
 * Tests Region: polygons built from outlines under both fill modes, the pixel-centre rule for
 * slanted edges, degenerate and extreme outlines, rectangles, ellipses and painter paths,
 * combining and offsetting, and reading and writing region data bytes. Many checks compare a
 * region with a result worked out another way: a pixel count summed from its rectangles, a winding
 * count taken pixel by pixel, or polygonContains, which answers for one pixel without building a
 * region. The helper regionData writes region data by hand, so the tests can feed in rectangles
 * that are unordered, overlapping, inverted or very numerous.
 */
#include "platform/gdi/Region.h"

#include <QPainterPath>
#include <QtEndian>
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

using namespace platform::gdi;

namespace {

// Sums the areas of the rectangles qRegion yields. The sum is the pixel count because a QRegion's
// rectangles never overlap.
int pixelCount(const Region& r)
{
    int n = 0;
    for (const QRect& rc : r.qRegion()) n += rc.width() * rc.height();
    return n;
}

}

// The 0..10 square, wound either way, must cover only columns and rows 0..9. Its right and bottom
// edges stay out, so the box's right and bottom are exclusive and the region is a single
// rectangle.
TEST(Region, PolygonFollowsRightBottomExclusiveRuleUnderBothFillModes)
{
    const std::vector<QPoint> clockwise{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<QPoint> anticlockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const std::vector<QPoint> shifted{{5, 7}, {15, 7}, {15, 20}, {5, 20}};
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        for (const auto* pts : {&clockwise, &anticlockwise}) {
            const Region r = Region::polygon(*pts, mode);
            EXPECT_EQ(r.box(), (RegionBox{0, 0, 10, 10}));
            EXPECT_EQ(r.type(), SimpleRegion);
            for (QPoint in : {QPoint(0, 0), QPoint(9, 9), QPoint(9, 0), QPoint(0, 9), QPoint(5, 5)})
                EXPECT_TRUE(r.contains(in.x(), in.y())) << in.x() << "," << in.y();
            for (QPoint out : {QPoint(10, 10), QPoint(10, 5), QPoint(5, 10), QPoint(-1, 0), QPoint(0, -1)})
                EXPECT_FALSE(r.contains(out.x(), out.y())) << out.x() << "," << out.y();
        }
        // A square not at the origin gives a box equal to its corners, here 5..15 by 7..20.
        EXPECT_EQ(Region::polygon(shifted, mode).box(), (RegionBox{5, 7, 15, 20}));
    }
}

TEST(Region, SlantedEdgesTakePixelsWhoseCentresAreInside)
{
    // Pixel (x, y) has its centre inside when x + y + 1 < 10; centres on the
    // slanted (right-hand) edge stay out.
    const std::vector<QPoint> tri{{0, 0}, {10, 0}, {0, 10}};
    const Region r = Region::polygon(tri);
    // Row y holds the columns 0..8-y, which is 9-y pixels for y = 0..8: 9+8+...+1 = 45.
    EXPECT_EQ(pixelCount(r), 45);
    EXPECT_TRUE(r.contains(8, 0));
    EXPECT_TRUE(r.contains(4, 4));
    // 5+4+1 = 10 is not below 10, so this centre lies on the slanted edge and stays out. The same
    // holds for (9, 0).
    EXPECT_FALSE(r.contains(5, 4));
    EXPECT_FALSE(r.contains(9, 0));
    // The largest column and row taken are 8, so the exclusive box ends at 9.
    EXPECT_EQ(r.box(), (RegionBox{0, 0, 9, 9}));
}

TEST(Region, OutlinesThatCrossThemselvesAllOverTakeExactlyTheCentresInside)
{
    // Stars and zig-zags whose edges cross on every row, in both modes,
    // pixel by pixel against the rule itself: a centre is inside by the
    // edges crossing its row at or left of it (top ends in, bottom ends out).
    // Some far left and above the origin, some with a point far to the
    // right, so that the columns of a row span millions.
    std::mt19937 rng(7);
    for (int round = 0; round < 120; ++round) {
        // Every third round moves the whole outline more than 2^20 pixels left and 17 up.
        const QPoint shift = round % 3 == 2 ? QPoint(-(1 << 20) - 3, -17) : QPoint();
        std::vector<QPoint> pts;
        // Each outline has 5 to 64 points.
        const int n = 5 + int(rng() % 60);
        for (int i = 0; i < n; ++i) {
            if (round % 2)
                pts.emplace_back(int(rng() % 40), i % 2 ? 39 : int(rng() % 5)); // zig-zag
            else
                pts.emplace_back(int(rng() % 40), int(rng() % 40)); // star
            pts.back() += shift;
        }
        // In rounds 4, 9, 14 and so on, point 1 is pushed five million columns right, so that one
        // row's crossings span millions of columns.
        if (round % 5 == 4) pts[1] = shift + QPoint(5000000, 20);
        for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
            const Region r = Region::polygon(pts, mode);
            // Scans one pixel beyond the 40 x 40 area on every side, so pixels just outside the
            // outline are checked as well.
            for (int y = shift.y() - 1; y <= shift.y() + 40; ++y) {
                const double yc = y + 0.5;
                for (int x = shift.x() - 1; x <= shift.x() + 40; ++x) {
                    int winding = 0;
                    for (int i = 0; i < n; ++i) {
                        QPointF a = pts[std::size_t(i)], b = pts[std::size_t((i + 1) % n)];
                        // dir is +1 for an edge that runs downward and -1 for one that runs
                        // upward. It is taken before the ends are swapped into top-to-bottom
                        // order.
                        const int dir = a.y() < b.y() ? 1 : -1;
                        if (a.y() > b.y()) std::swap(a, b);
                        // The half-open test counts the top end and not the bottom one. Horizontal
                        // edges therefore never count, and a vertex shared by two edges is counted
                        // once.
                        if (!(a.y() <= yc && yc < b.y())) continue;
                        // The edge's x at the centre row counts when it is at or left of the
                        // centre. For the triangle of the previous test, pixel (5, 4) has
                        // crossings at 0 and 5.5, both at or left of 5.5. That makes 2, so the
                        // pixel is out.
                        if (a.x() + (yc - a.y()) * ((b.x() - a.x()) / (b.y() - a.y())) <= x + 0.5)
                            winding += mode == FillMode::Winding ? dir : 1;
                    }
                    // Winding mode needs a non-zero signed sum; alternate mode needs an odd count
                    // of crossings.
                    const bool inside = mode == FillMode::Winding ? winding != 0 : winding % 2 != 0;
                    ASSERT_EQ(r.contains(x, y), inside) << "round " << round << " at " << x << "," << y;
                    // The one-pixel test must follow the same rule as the region itself.
                    ASSERT_EQ(Region::polygonContains(pts, mode, x, y), inside) << "round " << round << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Region, FillModeDecidesOverlaps)
{
    // Two squares wound the same way, overlapping in 5..9 x 5..9.
    const std::vector<QPoint> pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    // The counts split the eight points into two closed squares of four points each.
    const std::vector<int> counts{4, 4};
    const Region alt = Region::polyPolygon(pts, counts, FillMode::Alternate);
    const Region wind = Region::polyPolygon(pts, counts, FillMode::Winding);
    EXPECT_FALSE(alt.contains(7, 7));
    EXPECT_TRUE(wind.contains(7, 7));
    EXPECT_TRUE(alt.contains(2, 2));
    EXPECT_TRUE(alt.contains(12, 12));
    EXPECT_EQ(alt.type(), ComplexRegion);
    // Alternate mode drops the 5 x 5 overlap from both squares: 100 + 100 - 2 * 25 = 150. Winding
    // mode keeps the union: 200 - 25 = 175.
    EXPECT_EQ(pixelCount(alt), 200 - 50);
    EXPECT_EQ(pixelCount(wind), 175);

    // A pentagram's centre is wound twice: in under winding, out under alternate.
    const std::vector<QPoint> star{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    EXPECT_FALSE(Region::polygon(star, FillMode::Alternate).contains(50, 50));
    EXPECT_TRUE(Region::polygon(star, FillMode::Winding).contains(50, 50));
}

// An empty region has type NullRegion but is not isNull. isNull is the state of Region(), which
// combine rejects with Error.
TEST(Region, DegenerateOutlinesAreEmptyNotNull)
{
    const std::vector<QPoint> line{{0, 0}, {10, 10}};
    const std::vector<QPoint> flat{{0, 5}, {10, 5}, {20, 5}};
    for (const auto& pts : {line, flat, std::vector<QPoint>{}}) {
        const Region r = Region::polygon(pts);
        EXPECT_FALSE(r.isNull());
        EXPECT_TRUE(r.isEmpty());
        EXPECT_EQ(r.type(), NullRegion);
        EXPECT_EQ(r.box(), RegionBox{});
    }
    // Equal left and right edges (3 and 3) give zero width, so the region is empty.
    EXPECT_TRUE(Region::rect(3, 3, 3, 9).isEmpty());
    // Counts that overrun the points are ignored from there on.
    const std::vector<QPoint> sq{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const std::vector<int> counts{4, 9};
    // The second count of 9 overruns the four points and adds nothing. The box is just the first
    // square.
    EXPECT_EQ(Region::polyPolygon(sq, counts).box(), (RegionBox{0, 0, 4, 4}));
}

TEST(Region, ExtremeCoordinatesStayBounded)
{
    // The rows span about four billion, more than a 32-bit int holds. At row 0 the slanted edge
    // passes near x = 5, so column 1 is in and column 9 is out.
    const std::vector<QPoint> tall{{0, -2000000000}, {10, 2000000000}, {0, 2000000000}};
    const Region r = Region::polygon(tall);
    EXPECT_TRUE(r.contains(1, 0));
    EXPECT_FALSE(r.contains(9, 0));
    // Width and height as differences overflow int, yet the box must still come out ordered.
    const Region wide = Region::rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_TRUE(wide.contains(0, 0));
    EXPECT_LT(wide.box().left, wide.box().right);
}

TEST(Region, APixelTestWithoutTheRegionAnswersAsTheRegion)
{
    // Degenerate outlines, rows far beyond what a region scans, overlaps
    // under both rules, a point exactly on an edge: the test of one pixel
    // from its row says what the made region says.
    const std::vector<std::vector<QPoint>> outlines{
        {},
        {{0, 0}, {10, 10}},
        {{0, 5}, {10, 5}, {20, 5}},
        {{0, -2000000000}, {10, 2000000000}, {0, 2000000000}},
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {15, 5}, {15, 15}, {5, 15}},
        {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}},
        {{0, 0}, {10, 0}, {0, 10}},
        {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}},
    };
    // The probes include edge points such as (9, 0) and (5, 4) of the triangle, the overlap (7,
    // 7), the pentagram's centre, and rows on either side of plus and minus 262144.
    const std::vector<QPoint> probes{{0, 0}, {1, 0}, {9, 0}, {5, 4}, {4, 4}, {7, 7}, {12, 12}, {50, 50}, {5, 5},
                                     {0, 262143}, {0, 262144}, {0, -262144}, {0, -262145}, {-1, 0}, {9, 9}};
    for (std::size_t i = 0; i < outlines.size(); ++i)
        for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
            const Region r = Region::polygon(outlines[i], mode);
            for (const QPoint& p : probes)
                EXPECT_EQ(Region::polygonContains(outlines[i], mode, p.x(), p.y()), r.contains(p.x(), p.y()))
                    << "outline " << i << " mode " << int(mode) << " at " << p.x() << "," << p.y();
        }
}

TEST(Region, RectAndEllipseBoxes)
{
    const Region r = Region::rect(10, 20, 0, 5); // corners in any order
    EXPECT_EQ(r.box(), (RegionBox{0, 5, 10, 20}));
    EXPECT_TRUE(r.contains(9, 19));
    EXPECT_FALSE(r.contains(10, 19));

    // Reaching the ellipse box's edges at mid-height, (0, 4) is in, while the box corners (0, 0)
    // and (9, 9) are out. Its rows differ in width, which makes the region complex.
    const Region e = Region::ellipse(0, 0, 10, 10);
    EXPECT_EQ(e.box(), (RegionBox{0, 0, 10, 10}));
    EXPECT_TRUE(e.contains(5, 5));
    EXPECT_TRUE(e.contains(0, 4));
    EXPECT_FALSE(e.contains(0, 0));
    EXPECT_FALSE(e.contains(9, 9));
    EXPECT_EQ(e.type(), ComplexRegion);
}

TEST(Region, FromPathRoundsToPixelsAndKeepsFillRule)
{
    QPainterPath p;
    p.addRect(QRectF(10.2, 10.4, 10.1, 9.8)); // 10..20 x 10..20 once rounded
    // The corners 10.2, 10.4 and 20.3, 20.2 each round to 10 or 20.
    EXPECT_EQ(Region::fromPath(p).box(), (RegionBox{10, 10, 20, 20}));

    QPainterPath two;
    two.addRect(0, 0, 10, 10);
    two.addRect(5, 5, 10, 10);
    two.setFillRule(Qt::OddEvenFill);
    // The 5..9 overlap is out under the odd-even rule and in under the winding rule, as with
    // polyPolygon.
    EXPECT_FALSE(Region::fromPath(two).contains(7, 7));
    two.setFillRule(Qt::WindingFill);
    EXPECT_TRUE(Region::fromPath(two).contains(7, 7));
}

TEST(Region, CombineResults)
{
    const Region a = Region::rect(0, 0, 10, 10);
    const Region b = Region::rect(5, 0, 15, 10);
    const Region far = Region::rect(50, 50, 60, 60);
    struct Case {
        const char* name;
        const Region* rhs;
        CombineMode mode;
        RegionType type;
        RegionBox box;
        int pixels;
    };
    // a covers 0..10 x 0..10 and b covers 5..15 x 0..10. And keeps 5 x 10 = 50 pixels; Or gives
    // 150; Xor leaves two 5 x 10 pieces, which is 100 and complex; Copy takes only the first
    // operand. The disjoint Or box spans from 0 to 60.
    const Case cases[] = {
        {"and", &b, CombineMode::And, SimpleRegion, {5, 0, 10, 10}, 50},
        {"or", &b, CombineMode::Or, SimpleRegion, {0, 0, 15, 10}, 150},
        {"xor", &b, CombineMode::Xor, ComplexRegion, {0, 0, 15, 10}, 100},
        {"diff", &b, CombineMode::Diff, SimpleRegion, {0, 0, 5, 10}, 50},
        {"copy", &b, CombineMode::Copy, SimpleRegion, {0, 0, 10, 10}, 100},
        {"and disjoint", &far, CombineMode::And, NullRegion, {0, 0, 0, 0}, 0},
        {"or disjoint", &far, CombineMode::Or, ComplexRegion, {0, 0, 60, 60}, 200},
    };
    for (const Case& c : cases) {
        Region dest;
        // combine writes into dest and returns the type of the result.
        EXPECT_EQ(dest.combine(a, *c.rhs, c.mode), c.type) << c.name;
        EXPECT_EQ(dest.box(), c.box) << c.name;
        EXPECT_EQ(pixelCount(dest), c.pixels) << c.name;
    }

    // Removing runs from a rectangle in place, as a window shape is cut out.
    Region shape = Region::rect(0, 0, 2, 2);
    // The destination is also the first operand, so combine must read it before writing. Removing
    // one of four pixels leaves 3.
    EXPECT_EQ(shape.combine(shape, Region::rect(0, 0, 1, 1), CombineMode::Xor), ComplexRegion);
    EXPECT_FALSE(shape.contains(0, 0));
    EXPECT_EQ(pixelCount(shape), 3);

    // A null operand is an error and leaves the destination alone.
    Region keep = Region::rect(1, 1, 2, 2);
    EXPECT_EQ(keep.combine(a, Region(), CombineMode::Or), Error);
    EXPECT_EQ(keep.combine(Region(), a, CombineMode::Copy), Error);
    EXPECT_EQ(keep.box(), (RegionBox{1, 1, 2, 2}));
    // A default Region has type Error and contains nothing.
    EXPECT_EQ(Region().type(), Error);
    EXPECT_FALSE(Region().contains(0, 0));
}

TEST(Region, Offset)
{
    Region r = Region::ellipse(0, 0, 10, 6);
    // The 0..10 x 0..6 box moves by (-3, 4) to -3..7 x 4..10. offset returns the new type, and
    // Error for a default Region.
    EXPECT_EQ(r.offset(-3, 4), ComplexRegion);
    EXPECT_EQ(r.box(), (RegionBox{-3, 4, 7, 10}));
    Region none;
    EXPECT_EQ(none.offset(1, 1), Error);
}

TEST(Region, RegionDataRoundTrip)
{
    Region r = Region::ellipse(0, 0, 30, 20);
    r.combine(r, Region::rect(10, 5, 20, 15), CombineMode::Diff);
    // The data is an ellipse with a rectangular hole, so it holds many rectangles.
    const QByteArray data = r.toRegionData();
    ASSERT_GE(data.size(), 32);
    auto field = [&](int i) { return qFromLittleEndian<qint32>(data.constData() + 4 * i); };
    const int count = r.qRegion().rectCount();
    // The 32-byte header holds its own size, type 1, the rectangle count, the byte size of the
    // rectangles and the bounding box. Then come 16 bytes per rectangle.
    EXPECT_EQ(field(0), 32);
    EXPECT_EQ(field(1), 1);
    EXPECT_EQ(field(2), count);
    EXPECT_EQ(field(3), count * 16);
    EXPECT_EQ(field(4), 0);
    EXPECT_EQ(field(5), 0);
    EXPECT_EQ(field(6), 30);
    EXPECT_EQ(field(7), 20);
    EXPECT_EQ(data.size(), 32 + count * 16);

    const Region back = Region::fromRegionData(data);
    EXPECT_EQ(back, r);
    // Reading and writing again gives identical bytes, not just an equal region.
    EXPECT_EQ(back.toRegionData(), data);

    const QByteArray empty = Region::rect(0, 0, 0, 0).toRegionData();
    EXPECT_EQ(empty.size(), 32);
    EXPECT_TRUE(Region::fromRegionData(empty).isEmpty());
    EXPECT_FALSE(Region::fromRegionData(empty).isNull());
    // An empty region writes a bare header, while a default Region writes no bytes at all.
    EXPECT_TRUE(Region().toRegionData().isEmpty());
}

TEST(Region, MalformedRegionDataGivesNoRegion)
{
    const QByteArray good = Region::rect(1, 2, 3, 4).toRegionData();
    auto with = [&](int index, qint32 value) {
        QByteArray d = good;
        qToLittleEndian<qint32>(value, d.data() + 4 * index);
        return d;
    };
    // Bad inputs: no bytes, a header short by one byte, one cut mid-rectangle (good is 48 bytes),
    // a wrong header size, a wrong type, and counts that are too high, negative or huge.
    const QByteArray bad[] = {
        QByteArray(), good.left(31), good.left(40), with(0, 28), with(1, 2), with(2, 2), with(2, -1),
        with(2, 0x7fffffff),
    };
    for (const QByteArray& d : bad) EXPECT_TRUE(Region::fromRegionData(d).isNull()) << d.toHex().constData();
    // Inverted rectangles add nothing; the rest still counts.
    EXPECT_TRUE(Region::fromRegionData(with(10, 0)).isEmpty());
}

namespace {

QByteArray regionData(const std::vector<QRect>& rects)
{
    // The bounding box fields stay zero from the fill. Each QRect is written as left, top and
    // exclusive right and bottom.
    QByteArray d(32 + qsizetype(rects.size()) * 16, '\0');
    auto put = [&](qsizetype at, qint32 v) { qToLittleEndian<qint32>(v, d.data() + at); };
    put(0, 32);
    put(4, 1);
    put(8, qint32(rects.size()));
    put(12, qint32(rects.size()) * 16);
    qsizetype at = 32;
    for (const QRect& r : rects) {
        put(at, r.left());
        put(at + 4, r.top());
        put(at + 8, r.left() + r.width());
        put(at + 12, r.top() + r.height());
        at += 16;
    }
    return d;
}

} // namespace

TEST(Region, RegionDataInAnyOrderIsTheUnionOfItsRectangles)
{
    // The rectangles overlap, come in no band order, and include a zero-width one that must add
    // nothing.
    const std::vector<QRect> rects = {{20, 0, 10, 5}, {5, 5, 10, 10}, {0, 0, 10, 10}, {10, 0, 10, 3}, {40, 40, 0, 5}};
    QRegion expected;
    for (const QRect& r : rects) expected = expected.united(r);
    const Region read = Region::fromRegionData(regionData(rects));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.qRegion(), expected);
    // Written again it is in bands, and reads back as itself.
    EXPECT_EQ(Region::fromRegionData(read.toRegionData()), read);
}

TEST(Region, ManyStripsReadInOnePassAndRegionsTooComplexAreRefused)
{
    // Thousands of one-pixel rows, as bands: read one rectangle at a time.
    std::vector<QRect> rows;
    for (int y = 0; y < 20000; ++y) {
        // The first strip ends by column 9 and the second starts at 10, so the two never overlap:
        // 3 + 2 = 5 pixels a row.
        rows.emplace_back(y % 7, y, 3, 1);
        rows.emplace_back(10 + y % 5, y, 2, 1);
    }
    const Region banded = Region::fromRegionData(regionData(rows));
    ASSERT_FALSE(banded.isNull());
    EXPECT_EQ(pixelCount(banded), 20000 * 5);
    EXPECT_EQ(Region::fromRegionData(banded.toRegionData()), banded);

    // Overlapping strips whose bands would hold millions of rectangles: no region.
    std::vector<QRect> stairs;
    // Column 2i starts at row i and every column runs to row 3000, so row y holds y + 1
    // rectangles. That is about 4.5 million rectangles in all, which must be refused as null.
    for (int i = 0; i < 3000; ++i) stairs.emplace_back(2 * i, i, 1, 3000 - i);
    EXPECT_TRUE(Region::fromRegionData(regionData(stairs)).isNull());
}
