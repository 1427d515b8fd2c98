#include "platform/gdi/GradientFill.h"
#include "platform/gdi/RasterDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace platform::gdi;

namespace {

TriVertex vertex(int x, int y, int r, int g, int b)
{
    return TriVertex{x, y, std::uint16_t(r << 8), std::uint16_t(g << 8), std::uint16_t(b << 8), 0};
}

QRgb rgb(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xffffffu;
}

QImage white(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xffffffffu);
    return img;
}

int changedPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += rgb(img, x, y) != 0xffffffu;
    return n;
}

}

TEST(GradientFill, RectanglesRunFromFirstToSecondColour)
{
    // Red to blue over 0..100: x = 0 is pure red, x = 99 nearly blue, the
    // middle an even mix; rows (or columns) repeat; right and bottom excluded.
    const TriVertex v[] = {vertex(0, 0, 255, 0, 0), vertex(100, 50, 0, 0, 255)};
    const GradientRect mesh[] = {{0, 1}};
    QImage h = white(110, 60), vert = white(110, 60);
    RasterDC dh(&h), dv(&vert);
    ASSERT_TRUE(gradientFill(dh, v, mesh, gradient::RectH));
    ASSERT_TRUE(gradientFill(dv, v, mesh, gradient::RectV));
    struct Case {
        int at;
        QRgb colour;
    };
    const Case along[] = {{0, qRgb(255, 0, 0)}, {50, qRgb(127, 0, 127)}, {99, qRgb(2, 0, 252)}};
    for (const Case& c : along) {
        for (int y : {0, 25, 49}) EXPECT_EQ(rgb(h, c.at, y), c.colour & 0xffffffu) << c.at << "," << y;
    }
    EXPECT_EQ(rgb(vert, 30, 0), qRgb(255, 0, 0) & 0xffffffu);
    EXPECT_EQ(rgb(vert, 99, 25), qRgb(127, 0, 127) & 0xffffffu);
    EXPECT_EQ(rgb(vert, 0, 49), qRgb(5, 0, 249) & 0xffffffu); // 0xFF00 * 49 / 50
    EXPECT_EQ(changedPixels(h), 100 * 50);
    EXPECT_EQ(changedPixels(vert), 100 * 50);

    // Corners given the other way round: colours still follow the positions.
    const TriVertex swapped[] = {vertex(100, 50, 0, 0, 255), vertex(0, 0, 255, 0, 0)};
    QImage s = white(110, 60);
    RasterDC ds(&s);
    ASSERT_TRUE(gradientFill(ds, swapped, mesh, gradient::RectH));
    EXPECT_EQ(s, h);
}

TEST(GradientFill, TrianglesTakeCentresInsideAndInterpolate)
{
    const TriVertex v[] = {vertex(0, 0, 255, 0, 0), vertex(100, 0, 0, 255, 0), vertex(0, 100, 0, 0, 255)};
    const GradientTriangle tri[] = {{0, 1, 2}};
    QImage img = white(120, 120);
    RasterDC dc(&img);
    ASSERT_TRUE(gradientFill(dc, v, tri));
    // Pixel (x, y) is in when x + y + 1 < 100: the slanted edge's centres stay out.
    EXPECT_EQ(changedPixels(img), 99 * 100 / 2);
    EXPECT_NE(rgb(img, 98, 0), 0xffffffu);
    EXPECT_EQ(rgb(img, 99, 0), 0xffffffu);
    EXPECT_EQ(rgb(img, 0, 99), 0xffffffu);

    auto near = [&](int x, int y, int r, int g, int b) {
        const QRgb p = img.pixel(x, y);
        EXPECT_NEAR(qRed(p), r, 1) << x << "," << y;
        EXPECT_NEAR(qGreen(p), g, 1) << x << "," << y;
        EXPECT_NEAR(qBlue(p), b, 1) << x << "," << y;
    };
    // Weights at the pixel centres: (0.5, 0.5) is 99 % red, (98.5, 0.5) 98.5 % green.
    near(0, 0, 252, 1, 1);
    near(98, 0, 2, 251, 1);
    near(0, 98, 2, 1, 251);
    near(33, 33, 84, 85, 85);
    near(49, 0, 127, 126, 1);

    // The same triangle wound the other way paints the same pixels.
    const GradientTriangle back[] = {{0, 2, 1}};
    QImage img2 = white(120, 120);
    RasterDC dc2(&img2);
    ASSERT_TRUE(gradientFill(dc2, v, back));
    EXPECT_EQ(img2, img);
}

TEST(GradientFill, OneColourTrianglesAreExactAndTileWithoutGapsOrOverlaps)
{
    // Vertices of one colour give exactly that colour: interpolation never
    // strays outside the vertices' range.
    const TriVertex v[] = {vertex(3, 2, 153, 102, 51), vertex(57, 9, 153, 102, 51), vertex(20, 41, 153, 102, 51),
                           vertex(60, 45, 153, 102, 51)};
    const GradientTriangle a[] = {{0, 1, 2}};
    const GradientTriangle b[] = {{1, 3, 2}};
    QImage ia = white(70, 50), ib = white(70, 50), both = white(70, 50);
    RasterDC da(&ia), db(&ib), dboth(&both);
    ASSERT_TRUE(gradientFill(da, v, a));
    ASSERT_TRUE(gradientFill(db, v, b));
    const GradientTriangle ab[] = {{0, 1, 2}, {1, 3, 2}};
    ASSERT_TRUE(gradientFill(dboth, v, ab));
    int overlap = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 70; ++x) {
            const bool inA = rgb(ia, x, y) != 0xffffffu, inB = rgb(ib, x, y) != 0xffffffu;
            overlap += inA && inB;
            if (inA) {
                ASSERT_EQ(rgb(ia, x, y), (qRgb(153, 102, 51) & 0xffffffu));
            }
            EXPECT_EQ(rgb(both, x, y) != 0xffffffu, inA || inB);
        }
    EXPECT_EQ(overlap, 0);

    // A rectangle split along its diagonal covers each of its pixels once.
    const TriVertex sq[] = {vertex(0, 0, 0, 0, 0), vertex(10, 0, 0, 0, 0), vertex(10, 10, 0, 0, 0), vertex(0, 10, 0, 0, 0)};
    const GradientTriangle t1[] = {{0, 1, 3}};
    const GradientTriangle t2[] = {{2, 3, 1}};
    QImage s1 = white(12, 12), s2 = white(12, 12);
    RasterDC d1(&s1), d2(&s2);
    ASSERT_TRUE(gradientFill(d1, sq, t1));
    ASSERT_TRUE(gradientFill(d2, sq, t2));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const int count = (rgb(s1, x, y) != 0xffffffu) + (rgb(s2, x, y) != 0xffffffu);
            EXPECT_EQ(count, x < 10 && y < 10 ? 1 : 0) << x << "," << y;
        }
}

TEST(GradientFill, EachPixelIsItsCentresWeightedMeanRoundedDown)
{
    // The colour at a pixel centre inside a triangle is the mean of the
    // corners' colours weighted by the centre's barycentric weights (the
    // edge functions in doubled coordinates), rounded down, within the
    // corners' range. Random triangles, thin ones and ones reaching off the
    // picture included, wound either way.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        std::array<TriVertex, 3> v;
        const int reach = round % 3 == 0 ? 400 : 60;
        for (TriVertex& t : v)
            t = vertex(int(random() % (2 * reach)) - reach / 2, int(random() % (2 * reach)) - reach / 2, int(random() % 256),
                       int(random() % 256), int(random() % 256));
        const GradientTriangle tri[] = {{0, 1, 2}};
        QImage img = white(40, 30);
        RasterDC dc(&img);
        ASSERT_TRUE(gradientFill(dc, v, tri));

        // Weight of corner i at centre (cx, cy): the doubled area of the
        // triangle the centre makes with the other two corners.
        const auto cross = [](std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx, std::int64_t cy) {
            return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        };
        std::int64_t X[3], Y[3];
        for (int i = 0; i < 3; ++i) {
            X[i] = 2 * std::int64_t(v[std::size_t(i)].x);
            Y[i] = 2 * std::int64_t(v[std::size_t(i)].y);
        }
        const std::int64_t area = cross(X[0], Y[0], X[1], Y[1], X[2], Y[2]);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::int64_t cx = 2 * x + 1, cy = 2 * y + 1;
                std::int64_t w[3] = {cross(X[1], Y[1], X[2], Y[2], cx, cy), cross(X[2], Y[2], X[0], Y[0], cx, cy),
                                     cross(X[0], Y[0], X[1], Y[1], cx, cy)};
                if (area < 0)
                    for (std::int64_t& k : w) k = -k;
                // Centres outside are left as they were. Centres on an edge
                // belong to one of the two triangles sharing it: only the
                // strictly inside ones are checked further.
                if (area == 0 || w[0] < 0 || w[1] < 0 || w[2] < 0) {
                    ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255)) << round << " outside at " << x << "," << y;
                    continue;
                }
                if (w[0] == 0 || w[1] == 0 || w[2] == 0)
                    continue;
                const auto mean = [&](auto channel) {
                    std::int64_t sum = 0, lo = 0xFFFF, hi = 0;
                    for (int i = 0; i < 3; ++i) {
                        const std::int64_t c = channel(v[std::size_t(i)]);
                        sum += w[i] * c;
                        lo = std::min(lo, c);
                        hi = std::max(hi, c);
                    }
                    return int(std::clamp(sum / std::abs(area), lo, hi) >> 8);
                };
                const QRgb p = img.pixel(x, y);
                ASSERT_EQ(qRed(p), mean([](const TriVertex& t) { return std::int64_t(t.r); })) << round << " at " << x << "," << y;
                ASSERT_EQ(qGreen(p), mean([](const TriVertex& t) { return std::int64_t(t.g); })) << round;
                ASSERT_EQ(qBlue(p), mean([](const TriVertex& t) { return std::int64_t(t.b); })) << round;
            }
    }
}

TEST(GradientFill, HugeTrianglesShadeWithoutOverflow)
{
    // White at the corner on the picture, black at two corners far away:
    // the picture's pixels are all but white. The weighted sums of the
    // largest triangles pass 64 bits.
    for (const int reach : {(1 << 20) - 1, 1 << 20, 1 << 23, 1 << 26}) {
        const TriVertex v[] = {vertex(0, 0, 255, 255, 255), vertex(reach, 0, 0, 0, 0), vertex(0, reach, 0, 0, 0)};
        const GradientTriangle tri[] = {{0, 1, 2}};
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(0);
        RasterDC dc(&img);
        ASSERT_TRUE(gradientFill(dc, v, tri));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_GE(qRed(img.pixel(x, y)), 254) << reach << " at " << x << "," << y;
    }
}

TEST(GradientFill, BadMeshesDrawNothing)
{
    const TriVertex v[] = {vertex(0, 0, 0, 0, 0), vertex(10, 10, 0, 0, 0), vertex(0, 10, 0, 0, 0)};
    QImage img = white(12, 12);
    RasterDC dc(&img);
    const GradientRect rects[] = {{0, 1}, {0, 3}};
    const GradientTriangle tris[] = {{0, 1, 2}, {0, 1, 7}};
    EXPECT_FALSE(gradientFill(dc, v, rects, gradient::RectH));
    EXPECT_FALSE(gradientFill(dc, v, tris));
    const GradientRect ok[] = {{0, 1}};
    EXPECT_FALSE(gradientFill(dc, v, ok, gradient::Triangle));
    EXPECT_EQ(changedPixels(img), 0);
    // Empty and flat meshes succeed and paint nothing.
    EXPECT_TRUE(gradientFill(dc, v, std::span<const GradientTriangle>()));
    const TriVertex flat[] = {vertex(0, 5, 0, 0, 0), vertex(10, 5, 0, 0, 0), vertex(5, 5, 0, 0, 0)};
    const GradientTriangle one[] = {{0, 1, 2}};
    EXPECT_TRUE(gradientFill(dc, flat, one));
    const GradientRect line[] = {{0, 1}};
    EXPECT_TRUE(gradientFill(dc, flat, line, gradient::RectV));
    EXPECT_EQ(changedPixels(img), 0);
}

TEST(GradientFill, ATrianglePaysForWeighingEachPixel)
{
    // A budget three times the box paints it by rectangles but refuses the
    // same box by triangles, whose every pixel is weighed from three
    // corners, and nothing of them is drawn.
    const TriVertex v[] = {vertex(0, 0, 0, 0, 0), vertex(40, 40, 0, 0, 0), vertex(0, 40, 0, 0, 0), vertex(40, 0, 0, 0, 0)};
    const GradientRect rect[] = {{0, 1}};
    const GradientTriangle tris[] = {{0, 1, 2}, {0, 3, 1}};
    QImage img = white(40, 40);
    RasterDC dc(&img);
    dc.setPaintBudget(3 * 40 * 40);
    EXPECT_TRUE(gradientFill(dc, v, rect, gradient::RectH));
    EXPECT_GT(changedPixels(img), 0);
    img.fill(0xFFFFFFFFu);
    dc.setPaintBudget(3 * 40 * 40);
    EXPECT_FALSE(gradientFill(dc, v, tris));
    EXPECT_EQ(changedPixels(img), 0);
}

TEST(GradientFill, PositionsGoThroughTheMapping)
{
    const TriVertex v[] = {vertex(0, 0, 0, 0, 0), vertex(5, 5, 0, 0, 0)};
    const GradientRect mesh[] = {{0, 1}};
    QImage img = white(30, 30);
    RasterDC dc(&img);
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt(QSize(1, 1));
    dc.setViewportExt(QSize(2, 3));
    dc.setViewportOrg(QPoint(4, 1));
    ASSERT_TRUE(gradientFill(dc, v, mesh, gradient::RectH));
    EXPECT_EQ(changedPixels(img), 10 * 15);
    EXPECT_EQ(rgb(img, 4, 1), 0u);
    EXPECT_EQ(rgb(img, 13, 15), 0u);
    EXPECT_EQ(rgb(img, 14, 15), 0xffffffu);
    EXPECT_EQ(rgb(img, 13, 16), 0xffffffu);
}
