#include "DcTestSupport.h"

#include "platform/gdi/DcRaster.h"
#include "platform/gdi/DibSection.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/RasterDC.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

using namespace platform::gdi;
using namespace dctest;

namespace {

// The draw mode as a truth table: code - 1 holds the result bit for
// (pen bit, screen bit) at position 2 * pen + screen.
std::uint32_t byTruthTable(int code, std::uint32_t pen, std::uint32_t screen)
{
    std::uint32_t out = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const int p = (pen >> bit) & 1, d = (screen >> bit) & 1;
        out |= std::uint32_t(((code - 1) >> (2 * p + d)) & 1) << bit;
    }
    return out;
}

std::uint32_t rgb(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFFu;
}

}

TEST(DcDraw, EveryDrawModeFollowsItsTruthTableOnPensAndBrushes)
{
    const int colour = 0x5A3C96;          // 0x00BBGGRR
    const std::uint32_t penRgb = 0x963C5A; // the same as a pixel value
    for (int code = 1; code <= 16; ++code) {
        const QImage before = noiseImage();
        QImage img = before;
        RasterDC dc(&img);
        dc.setRop2(code);
        dc.select(Pen::null());
        dc.select(Brush::solid(colour));
        dc.rectangle(10, 10, 60, 60);
        dc.select(Pen::create(ps::Solid, 1, colour));
        dc.moveTo({10, 100});
        dc.lineTo({150, 100});
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool covered = (x >= 10 && x < 60 && y >= 10 && y < 60) || (y == 100 && x >= 10 && x < 150);
                const std::uint32_t want = covered ? byTruthTable(code, penRgb, rgb(before, x, y)) : rgb(before, x, y);
                ASSERT_EQ(rgb(img, x, y), want) << "mode " << code << " at " << x << "," << y;
            }
        }
    }
}

TEST(DcDraw, RubberBandsDrawnTwiceRestoreTheImage)
{
    using Draw = std::function<void(DeviceContext&)>;
    const std::vector<QPoint> zigzag{{20, 20}, {150, 40}, {60, 170}, {30, 90}};
    const std::vector<QPoint> curve{{20, 100}, {60, 10}, {140, 190}, {180, 100}};
    const std::vector<QPoint> drawPts{{30, 30}, {170, 40}, {160, 160}, {100, 20}, {60, 190}, {20, 150}};
    const std::vector<unsigned char> drawTypes{pt::MoveTo, pt::LineTo, pt::LineTo, pt::BezierTo, pt::BezierTo, pt::BezierTo | pt::CloseFigure};
    const struct {
        const char* name;
        Draw draw;
    } shapes[] = {
        {"lines", [](DeviceContext& dc) {
             dc.moveTo({30, 30});
             for (QPoint p : {QPoint(170, 50), QPoint(150, 170), QPoint(25, 140), QPoint(30, 30)})
                 dc.lineTo(p);
         }},
        {"polyline", [&](DeviceContext& dc) { dc.polyline(zigzag); }},
        {"rectangle", [](DeviceContext& dc) { dc.rectangle(30, 30, 170, 150); }},
        {"ellipse", [](DeviceContext& dc) { dc.ellipse(25, 40, 175, 160); }},
        {"polygon", [&](DeviceContext& dc) { dc.polygon(zigzag); }},
        {"bezier", [&](DeviceContext& dc) { dc.polyBezier(curve); }},
        {"polydraw", [&](DeviceContext& dc) { dc.polyDraw(drawPts, drawTypes); }},
        {"path", [&](DeviceContext& dc) {
             dc.beginPath();
             dc.polyDraw(drawPts, drawTypes);
             dc.endPath();
             dc.strokePath();
         }},
    };
    const struct {
        const char* name;
        Pen pen;
    } pens[] = {
        {"solid 1", Pen::create(ps::Solid, 1, 0x00FF00)},
        {"dotted 1", Pen::create(ps::Dot, 1, 0x00FF00)},
        {"solid 3", Pen::create(ps::Solid, 3, 0x00FF00)},
        {"dotted 3", Pen::ext(ps::Geometric | ps::UserStyle, 3, 0x00FF00, {4, 4, 4, 4})},
    };
    for (int mode : {r2::Not, r2::XorPen}) {
        for (const auto& shape : shapes) {
            for (const auto& pen : pens) {
                const QImage before = noiseImage();
                QImage img = before;
                RasterDC dc(&img);
                dc.setRop2(mode);
                dc.setBkMode(bk::Transparent);
                dc.select(pen.pen);
                // A hatched fill shows that brushes follow the draw mode too.
                dc.select(Brush::hatch(hs::DiagCross, 0x00FF00));
                shape.draw(dc);
                const std::vector<QPoint> diff = changed(before, img);
                EXPECT_GT(diff.size(), 100u) << shape.name << " " << pen.name;
                for (const QPoint& p : diff) {
                    const std::uint32_t old = rgb(before, p.x(), p.y());
                    const std::uint32_t want = mode == r2::Not ? (~old & 0xFFFFFFu) : (old ^ 0x00FF00u);
                    ASSERT_EQ(rgb(img, p.x(), p.y()), want) << shape.name << " " << pen.name << " mode " << mode;
                }
                dc.moveTo({0, 0});
                shape.draw(dc);
                EXPECT_EQ(img, before) << shape.name << " " << pen.name << " mode " << mode;
            }
        }
    }
}

TEST(DcDraw, OnePixelLinesLeaveOutTheirLastPixel)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.moveTo({10, 50});
    EXPECT_TRUE(dc.lineTo({20, 50}));
    EXPECT_EQ(dc.currentPosition(), QPoint(20, 50));
    dc.moveTo({30, 30});
    dc.lineTo({40, 40});
    dc.moveTo({60, 80});
    dc.lineTo({60, 70});
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(colourAt(img, 10 + k, 50), 0);
        EXPECT_EQ(colourAt(img, 30 + k, 30 + k), 0);
        EXPECT_EQ(colourAt(img, 60, 80 - k), 0);
    }
    EXPECT_EQ(colourAt(img, 20, 50), 0xFFFFFF);
    EXPECT_EQ(colourAt(img, 40, 40), 0xFFFFFF);
    EXPECT_EQ(colourAt(img, 60, 70), 0xFFFFFF);
    EXPECT_EQ(inkCount(img), 30);
}

TEST(DcDraw, PlainStyledPensRepeatTheirPixelTables)
{
    const struct {
        int style;
        std::vector<int> table;
    } cases[] = {
        {ps::Dash, {18, 6}},
        {ps::Dot, {3, 3}},
        {ps::DashDot, {9, 6, 3, 6}},
        {ps::DashDotDot, {9, 3, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.select(Pen::create(c.style, 1, 0));
        dc.setBkMode(bk::Transparent);
        dc.moveTo({10, 50});
        dc.lineTo({190, 50});
        // Opaque: the gaps take the background colour.
        dc.setBkMode(bk::Opaque);
        dc.setBkColor(0x0000FF);
        dc.moveTo({10, 60});
        dc.lineTo({190, 60});

        const std::vector<int> got = runs(img, 50, 10, 190);
        ASSERT_GE(got.size(), 4u);
        for (std::size_t i = 0; i + 1 < got.size(); ++i)
            EXPECT_EQ(got[i], c.table[i % c.table.size()]) << "style " << c.style << " run " << i;
        for (int x = 10; x < 190; ++x) {
            const bool ink = colourAt(img, x, 50) == 0;
            EXPECT_EQ(colourAt(img, x, 60), ink ? 0 : 0x0000FF) << "style " << c.style << " x " << x;
        }
    }
}

TEST(DcDraw, UserStylePensShowTheirTableAtEveryWidth)
{
    // Dash tables of the outline pens for widths 1, 3 and 5 (18a, 6a and 3a with a = w / 2).
    const struct {
        int width;
        QVector<int> table;
    } cases[] = {
        {1, {9, 3}},
        {1, {2, 2, 2, 2}},
        {3, {27, 9}},
        {3, {14, 9, 4, 9}},
        {5, {45, 15}},
        {5, {8, 8, 8, 8}},
    };
    for (const auto& c : cases) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat, c.width, 0, c.table));
        dc.moveTo({10, 50});
        dc.lineTo({190, 50});
        const std::vector<int> got = runs(img, 50, 10, 190);
        ASSERT_GE(got.size(), 3u) << "width " << c.width;
        for (std::size_t i = 0; i + 1 < got.size(); ++i)
            EXPECT_EQ(got[i], c.table[int(i % c.table.size())]) << "width " << c.width << " run " << i;
        // Every inked column is as thick as the pen.
        int thickness = 0;
        for (int y = 40; y < 60; ++y)
            thickness += colourAt(img, 10, y) == 0;
        EXPECT_EQ(thickness, c.width);
    }

    // Round caps grow every dash by the pen width and shrink every gap by it.
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.select(Pen::ext(ps::Geometric | ps::UserStyle, 5, 0, {45, 15}));
    dc.moveTo({20, 50});
    dc.lineTo({180, 50});
    const std::vector<int> got = runs(img, 50, 18, 180);
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0], 50);
    EXPECT_EQ(got[1], 10);
    EXPECT_EQ(got[2], 50);

    // A table without gaps is solid; the phase starts again with each call.
    QImage solid = whiteImage();
    RasterDC dc2(&solid);
    dc2.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat, 3, 0, {10, 0}));
    dc2.moveTo({10, 50});
    dc2.lineTo({190, 50});
    EXPECT_EQ(runs(solid, 50, 10, 190), std::vector<int>{180});
    dc2.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat, 3, 0, {20, 10}));
    dc2.moveTo({10, 100});
    dc2.lineTo({35, 100});
    dc2.lineTo({60, 100});
    EXPECT_EQ(runs(solid, 100, 10, 60), (std::vector<int>{20, 5, 20, 5}));
}

TEST(DcDraw, PenWidthsScaleWithTheMapping)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt({1, 1});
    dc.setViewportExt({3, 3});
    dc.select(Pen::create(ps::Solid, 2, 0));
    dc.moveTo({5, 10});
    dc.lineTo({50, 10});
    dc.select(Pen::create(ps::Solid, 0, 0));
    dc.moveTo({5, 40});
    dc.lineTo({50, 40});
    auto thickness = [&](int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            n += colourAt(img, x, y) == 0;
        return n;
    };
    EXPECT_EQ(thickness(75, 20, 40), 6);
    EXPECT_EQ(thickness(75, 110, 130), 1);
    // A dotted one-pixel pen stays in pixel dashes under the mapping.
    dc.select(Pen::create(ps::Dot, 0, 0));
    dc.setBkMode(bk::Transparent);
    dc.moveTo({5, 60});
    dc.lineTo({60, 60});
    const std::vector<int> got = runs(img, 180, 15, 180);
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
        EXPECT_EQ(got[i], 3);
}

TEST(DcDraw, SharpMiterJoinsFallBackToBevelsPastTheLimit)
{
    // The join at (150, 100) has a miter ratio of about 8.8.
    const std::vector<QPoint> vee{{20, 100}, {150, 100}, {20, 130}};
    auto rightEdge = [&](float limit) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.setMiterLimit(limit);
        dc.select(Pen::ext(ps::Geometric | ps::JoinMiter | ps::EndCapFlat, 10, 0));
        dc.polyline(vee);
        return inkBox(img).right();
    };
    EXPECT_GT(rightEdge(10.0f), 185);
    EXPECT_LT(rightEdge(5.0f), 160);

    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.select(Pen::ext(ps::Geometric | ps::JoinRound | ps::EndCapFlat, 10, 0));
    dc.polyline(vee);
    EXPECT_LT(inkBox(img).right(), 160);
}

TEST(DcDraw, HatchesRepeatEveryEightDevicePixelsWhateverTheMapping)
{
    // The six hatches as pictures: which cell of the 8x8 tile is inked.
    const std::function<bool(int col, int row)> hatches[] = {
        [](int, int r) { return r == 3; },
        [](int c, int) { return c == 4; },
        [](int c, int r) { return c == r; },
        [](int c, int r) { return c == 7 - r; },
        [](int c, int r) { return r == 3 || c == 4; },
        [](int c, int r) { return c == r || c == 7 - r; },
    };
    const QPoint org(2, 5);
    for (int hs = 0; hs < 6; ++hs) {
        for (int mode : {bk::Transparent, bk::Opaque}) {
            QImage img = whiteImage();
            RasterDC dc(&img);
            dc.setMapMode(mm::Anisotropic);
            dc.setWindowExt({1, 1});
            dc.setViewportExt({3, 3});
            dc.setBrushOrg(org);
            dc.setBkMode(mode);
            dc.setBkColor(0x00FF00);
            dc.select(Pen::null());
            dc.select(Brush::hatch(hs, 0xFF0000));
            dc.rectangle(5, 5, 60, 60); // device 15..179
            for (int y = 20; y < 170; ++y) {
                for (int x = 20; x < 170; ++x) {
                    const bool ink = hatches[hs]((((x - org.x()) % 8) + 8) % 8, (((y - org.y()) % 8) + 8) % 8);
                    const int want = ink ? 0xFF0000 : (mode == bk::Opaque ? 0x00FF00 : 0xFFFFFF);
                    ASSERT_EQ(colourAt(img, x, y), want) << "hatch " << hs << " at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_TRUE(Brush::hatch(6, 0).isHollow());
}

TEST(DcDraw, PatternBrushesTileFromTheBrushOrigin)
{
    QImage tile(3, 2, QImage::Format_RGB32);
    const QRgb px[2][3] = {{0xFF102030, 0xFF405060, 0xFF708090}, {0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            tile.setPixel(x, y, px[y][x]);
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.setBrushOrg({1, 1});
    dc.select(Pen::null());
    dc.select(Brush::pattern(Bitmap(tile)));
    dc.rectangle(10, 10, 50, 50);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 50; ++x)
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, px[(y - 1) % 2][(x - 1) % 3] & 0xFFFFFF) << x << "," << y;

    // A one-bit pattern: 0 bits in the text colour, 1 bits in the background colour.
    const std::uint8_t bits[] = {0xF0, 0, 0x0F, 0}; // 8x2, rows padded to 16 bits
    dc.setBrushOrg({0, 0});
    dc.setTextColor(0x0000FF);
    dc.setBkColor(0xFF0000);
    dc.setBkMode(bk::Transparent); // does not matter for patterns
    dc.select(Brush::pattern(Bitmap::monochrome(8, 2, bits)));
    dc.rectangle(80, 80, 120, 120);
    for (int y = 80; y < 120; ++y) {
        for (int x = 80; x < 120; ++x) {
            const bool set = (y % 2 == 0) ? (x % 8) < 4 : (x % 8) >= 4;
            ASSERT_EQ(colourAt(img, x, y), set ? 0xFF0000 : 0x0000FF) << x << "," << y;
        }
    }
}

TEST(DcDraw, TilesRepeatAlongRunsOfAnyWidth)
{
    // A copied tile is laid out as a line a few hundred pixels long and
    // copied along each run: runs shorter and far longer than that line,
    // starting anywhere in the tile, get every pixel from the brush origin.
    QImage tile(3, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            tile.setPixel(x, y, qRgb(40 * x + 7, 50 * y + 3, 99));
    const unsigned char* hatch = Brush::hatchRows(hs::DiagCross);
    QImage img = whiteImage(900);
    RasterDC dc(&img);
    dc.select(Pen::null());
    dc.setBkMode(bk::Opaque);
    dc.setBkColor(0x00FF00);
    for (const QRect box : {QRect(5, 7, 30, 20), QRect(3, 40, 890, 25), QRect(301, 80, 597, 12)}) {
        for (int kind = 0; kind < 2; ++kind) {
            const QPoint origin(box.left() % 7, box.top() % 4);
            dc.setBrushOrg(origin);
            dc.select(kind ? Brush::hatch(hs::DiagCross, 0xFF0000) : Brush::pattern(Bitmap(tile)));
            dc.rectangle(box.left(), box.top(), box.right() + 2, box.bottom() + 2);
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    const int tx = x - origin.x(), ty = y - origin.y();
                    const int want = kind ? (hatch[((ty % 8) + 8) % 8] & (0x80 >> (((tx % 8) + 8) % 8)) ? 0xFF0000 : 0x00FF00)
                                          : colourAt(tile, ((tx % 3) + 3) % 3, ((ty % 5) + 5) % 5);
                    ASSERT_EQ(colourAt(img, x, y), want) << (kind ? "hatch" : "pattern") << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(DcDraw, RectanglesAndEllipsesKeepInsideTheirBox)
{
    struct Case {
        const char* name;
        Pen pen;
        Brush brush;
        bool ellipse;
        QRect box; // l, t, r, b given as a rectangle with exclusive right/bottom
        QRect ink;
    };
    const Case cases[] = {
        {"outline", Pen(), Brush::hollow(), false, QRect(10, 10, 10, 10), QRect(10, 10, 10, 10)},
        {"fill only", Pen::null(), Brush::solid(0xFF), false, QRect(10, 10, 10, 10), QRect(10, 10, 10, 10)},
        {"ellipse", Pen(), Brush::solid(0xFF), true, QRect(10, 10, 21, 11), QRect(10, 10, 21, 11)},
        {"inside frame", Pen::create(ps::InsideFrame, 5, 0), Brush::hollow(), false, QRect(50, 50, 50, 50), QRect(50, 50, 50, 50)},
        {"inside frame ellipse", Pen::create(ps::InsideFrame, 5, 0), Brush::hollow(), true, QRect(50, 50, 60, 40), QRect(50, 50, 60, 40)},
    };
    for (const Case& c : cases) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.select(c.pen);
        dc.select(c.brush);
        const QRect& b = c.box;
        const bool ok = c.ellipse ? dc.ellipse(b.left(), b.top(), b.right() + 1, b.bottom() + 1)
                                  : dc.rectangle(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(inkBox(img), c.ink) << c.name;
    }

    // Outline over fill, corners given in either order.
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.select(Brush::solid(0x0000FF));
    EXPECT_TRUE(dc.rectangle(20, 20, 10, 10));
    EXPECT_EQ(colourAt(img, 10, 10), 0);
    EXPECT_EQ(colourAt(img, 19, 19), 0);
    EXPECT_EQ(colourAt(img, 15, 15), 0x0000FF);
    EXPECT_EQ(colourAt(img, 20, 15), 0xFFFFFF);
    // An empty box draws nothing.
    EXPECT_FALSE(dc.rectangle(50, 50, 50, 80));
    EXPECT_FALSE(dc.ellipse(50, 50, 90, 50));
    EXPECT_EQ(inkBox(img), QRect(10, 10, 10, 10));

    // A solid pen wider than one pixel straddles the outline.
    QImage wide = whiteImage();
    RasterDC dw(&wide);
    dw.select(Pen::create(ps::Solid, 5, 0));
    dw.select(Brush::hollow());
    dw.rectangle(50, 50, 100, 100);
    EXPECT_EQ(inkBox(wide), QRect(QPoint(48, 48), QPoint(101, 101)));
}

TEST(DcDraw, PolyPolygonFillsUnderTheFillMode)
{
    // A square with a smaller square inside, both clockwise.
    const std::vector<QPoint> pts{{20, 20}, {80, 20}, {80, 80}, {20, 80}, {40, 40}, {60, 40}, {60, 60}, {40, 60}};
    const std::vector<int> counts{4, 4};
    for (int mode : {fill::Alternate, fill::Winding}) {
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.setPolyFillMode(mode);
        dc.select(Pen::null());
        dc.select(Brush::solid(0));
        EXPECT_TRUE(dc.polyPolygon(pts, counts));
        EXPECT_EQ(colourAt(img, 30, 30), 0);
        EXPECT_EQ(colourAt(img, 50, 50), mode == fill::Alternate ? 0xFFFFFF : 0);
    }
    QImage img = whiteImage();
    RasterDC dc(&img);
    EXPECT_FALSE(dc.polyPolygon(pts, std::vector<int>{4, 5}));
    EXPECT_FALSE(dc.polyPolygon(pts, std::vector<int>{1, 4}));
    EXPECT_FALSE(dc.polyPolygon(pts, std::vector<int>{}));
    EXPECT_FALSE(dc.polygon(std::vector<QPoint>{{1, 1}}));
    EXPECT_FALSE(dc.polyBezier(std::vector<QPoint>{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(inkCount(img), 0);
}

TEST(DcDraw, InvalidPolyDrawDrawsAndRecordsNothing)
{
    const std::vector<QPoint> pts{{10, 10}, {100, 20}, {150, 150}, {20, 180}, {60, 60}, {90, 90}};
    const std::vector<std::vector<unsigned char>> invalid{
        {6, 4, 4},          // a curve needs three points
        {6, 2, 4, 4, 4, 4}, // and comes only in threes
        {6, 4, 2, 4},       // without breaks
        {7, 2},             // a move cannot close
        {6, 2, 0},
        {6, 2, 8},
        {6, 2, 2, 2, 2, 2, 2}, // more types than points
    };
    for (const auto& types : invalid) {
        const std::size_t n = std::min(types.size(), pts.size());
        QImage img = whiteImage();
        RasterDC dc(&img);
        dc.moveTo({5, 5});
        EXPECT_FALSE(dc.polyDraw(std::span(pts).first(n), types));
        EXPECT_EQ(inkCount(img), 0);
        EXPECT_EQ(dc.currentPosition(), QPoint(5, 5));
        dc.beginPath();
        EXPECT_FALSE(dc.polyDraw(std::span(pts).first(n), types));
        dc.endPath();
        EXPECT_EQ(dc.getPath({}, {}), 0);
    }

    // A valid closed figure draws its closing edge and moves the current position.
    QImage img = whiteImage();
    RasterDC dc(&img);
    const std::vector<unsigned char> tri{pt::MoveTo, pt::LineTo, pt::LineTo | pt::CloseFigure};
    EXPECT_TRUE(dc.polyDraw(std::span(pts).first(3), tri));
    EXPECT_EQ(dc.currentPosition(), QPoint(150, 150));
    EXPECT_EQ(colourAt(img, 80, 80), 0); // on the edge from (150, 150) back to (10, 10)
}

TEST(DcDraw, PixelsReadAndWriteThroughTheMapping)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt({2, 2});
    dc.setViewportExt({1, 1});
    EXPECT_EQ(dc.setPixel({20, 40}, 0x123456), 0x123456);
    EXPECT_EQ(colourAt(img, 10, 20), 0x123456);
    EXPECT_EQ(dc.getPixel({20, 40}), 0x123456);
    EXPECT_EQ(dc.getPixel({-10, 0}), InvalidColour);
    EXPECT_EQ(dc.getPixel({400, 0}), InvalidColour);
    EXPECT_EQ(dc.setPixel({400, 0}, 0), InvalidColour);

    // fillRect is a plain copy whatever the draw mode.
    dc.setRop2(r2::Not);
    EXPECT_TRUE(dc.fillRect(100, 100, 120, 110, Brush::solid(0xFF)));
    EXPECT_EQ(inkBox(img, 0xFFFFFF), QRect(QPoint(10, 20), QPoint(59, 54)));
    EXPECT_EQ(colourAt(img, 55, 52), 0xFF);
}

TEST(DcDraw, HugeCoordinatesAreClippedNotFatal)
{
    QImage img = whiteImage();
    RasterDC dc(&img);
    dc.select(Brush::solid(0xFF));
    for (const Pen& pen : {Pen(), Pen::create(ps::Dot, 1, 0), Pen::create(ps::Solid, 7, 0)}) {
        dc.select(pen);
        dc.moveTo({-2000000000, 100});
        dc.lineTo({2000000000, 100});
        dc.rectangle(-2000000000, -2000000000, 2000000000, 50);
        dc.ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
        const std::vector<QPoint> tri{{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
        dc.polygon(tri);
    }
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt({1, 1});
    dc.setViewportExt({1000000, 1000000});
    dc.moveTo({-100000, 0});
    dc.lineTo({100000, 1});
    EXPECT_GT(inkCount(img), 100);

    // Absurd pens and fonts from a damaged file are drawn or refused, never fatal.
    dc.select(Pen::ext(ps::Geometric | ps::UserStyle, INT_MAX, 0, {INT_MAX, 1, 0, INT_MAX}));
    dc.moveTo({0, 0});
    dc.lineTo({1, 1});
    dc.select(Pen::ext(ps::Geometric | ps::UserStyle, 0, 0, {INT_MAX, INT_MAX}));
    dc.lineTo({2, 2});
    LogFont huge;
    huge.height = INT_MIN;
    huge.escapement = INT_MAX;
    dc.select(huge);
    dc.textOut({0, 0}, QStringLiteral("W"));
    dc.setMapMode(mm::Isotropic);
    dc.setWindowExt({INT_MIN, 1});
    dc.setViewportExt({INT_MAX, INT_MIN});
    dc.ellipse(0, 0, 10, 10);
    dc.textOut({0, 0}, QStringLiteral("W"));
}

TEST(DcDraw, AnOutlinePaysForItsPixelsAsWellAsItsBox)
{
    // A one-pixel zig-zag of 400 points across a 100 x 100 picture walks
    // some 40,000 pixels: a budget of three times its box refuses it and it
    // draws nothing, straight or through curves; its four sides fit.
    std::vector<QPoint> zigzag;
    for (int i = 0; i < 400; ++i) zigzag.emplace_back(i / 4, i % 2 ? 99 : 0);
    std::vector<QPoint> curved{zigzag.front()};
    for (int i = 1; i + 2 < int(zigzag.size()); i += 3) curved.insert(curved.end(), {zigzag[i], zigzag[i + 1], zigzag[i + 2]});
    const std::vector<QPoint> box{{0, 0}, {99, 0}, {99, 99}, {0, 99}, {0, 0}};
    for (int curves = 0; curves < 2; ++curves) {
        QImage img = whiteImage(100);
        RasterDC dc(&img);
        dc.setPaintBudget(3 * 100 * 100);
        EXPECT_TRUE(dc.polyline(box));
        EXPECT_GT(dc.paintBudget(), 0);
        img.fill(0xFFFFFFFFu);
        EXPECT_FALSE(curves ? dc.polyBezier(curved) : dc.polyline(zigzag)) << curves;
        EXPECT_EQ(dc.paintBudget(), 0);
        EXPECT_EQ(inkCount(img), 0) << curves;
    }
}

TEST(DcDraw, AWideDashedOutlinePaysForEachDash)
{
    // Each dash of a wide pen is stroked as an outline of its own: a
    // zig-zag 3 pixels wide across a 100 x 100 picture, in dashes and gaps
    // of a pixel each, lays some 4,000 of them. Three times what its solid
    // stroke spends refuses it (it draws nothing).
    std::vector<QPoint> zigzag;
    for (int i = 0; i < 80; ++i) zigzag.emplace_back(i, i % 2 ? 99 : 0);
    const Pen solid = Pen::ext(ps::Geometric | ps::Solid, 3, 0);
    const Pen dashed = Pen::ext(ps::Geometric | ps::UserStyle, 3, 0, {1, 1});
    QImage img = whiteImage(100);
    RasterDC dc(&img);
    constexpr std::int64_t kPlenty = std::int64_t(1) << 40;
    dc.setPaintBudget(kPlenty);
    dc.select(solid);
    ASSERT_TRUE(dc.polyline(zigzag));
    const std::int64_t solidSpent = kPlenty - dc.paintBudget();
    ASSERT_GT(inkCount(img), 0);
    img.fill(0xFFFFFFFFu);
    dc.select(dashed);
    dc.setPaintBudget(3 * solidSpent);
    EXPECT_FALSE(dc.polyline(zigzag));
    EXPECT_EQ(dc.paintBudget(), 0);
    EXPECT_EQ(inkCount(img), 0);

    // What a dash costs, its ends laid by the stroker and scanned: some
    // 3 us on a pen this wide, against a nanosecond a unit for a fill. With
    // the budget to draw them, the dashes are charged that.
    dc.setPaintBudget(kPlenty);
    ASSERT_TRUE(dc.polyline(zigzag));
    const std::int64_t dashedSpent = kPlenty - dc.paintBudget();
    constexpr std::int64_t kDashes = 3900;
    EXPECT_GE(dashedSpent, 3000 * kDashes);
}

// A random figure of 1 to `most` points inside `area`, the type of point i
// given by `typeOf(i)`.
struct Figure {
    std::vector<QPoint> points;
    std::vector<unsigned char> types;
};
template <class TypeOf>
Figure randomFigure(std::mt19937& random, int most, const QRect& area, TypeOf&& typeOf)
{
    Figure f;
    const int n = 1 + int(random() % unsigned(most));
    for (int i = 0; i < n; ++i) {
        const int x = area.left() + int(random() % unsigned(area.width()));
        const int y = area.top() + int(random() % unsigned(area.height()));
        f.points.emplace_back(x, y);
        f.types.push_back(typeOf(i));
    }
    return f;
}

TEST(DcDraw, ASolidOnePixelOutlineSetsTheSamePixelsAsAnyOther)
{
    // A solid one-pixel pen copied onto the picture sets its pixels without
    // a call each; merged onto black, the same pen goes the general way and
    // must set the very same pixels: lines steep and flat, in every
    // direction, partly or wholly off the picture, open and closed, with and
    // without their end pixel, and figures of a single point.
    std::mt19937 random(20261216);
    for (int round = 0; round < 600; ++round) {
        const Figure f = randomFigure(random, 6, QRect(-50, -40, 160, 130), [&](int i) -> unsigned char {
            return i == 0 || random() % 5 == 0 ? pt::MoveTo : random() % 4 ? pt::LineTo : pt::LineTo | pt::CloseFigure;
        });
        const std::vector<QPoint>& points = f.points;
        const std::vector<unsigned char>& types = f.types;
        const int colour = int(random() % 0xFFFFFF) + 1;
        const Pen pen = random() % 2 ? Pen::create(ps::Solid, 1, colour)
                                     : Pen::ext(ps::Geometric | ps::Solid | (random() % 2 ? ps::EndCapFlat : ps::EndCapSquare), 1, colour);
        QImage copied(64, 48, QImage::Format_RGB32), merged(64, 48, QImage::Format_RGB32);
        copied.fill(0xFF000000u);
        merged.fill(0xFF000000u);
        for (QImage* img : {&copied, &merged}) {
            RasterDC dc(img);
            dc.select(pen);
            dc.setRop2(img == &copied ? r2::CopyPen : r2::MergePen);
            dc.polyDraw(points, types);
        }
        ASSERT_EQ(changed(copied, merged), std::vector<QPoint>()) << round;
    }
}

TEST(DcDraw, AStyledLineWalkMatchesItsPlainFormulaPixelForPixel)
{
    // The walk keeps its place in the style cycle and its error term by
    // stepping; the plain formula divides at every pixel: step k lies at
    // k * minor / major rounded half up, and is on where (phase + k) falls
    // on an ink entry of the cycle. Chains of lines (the phase running on),
    // partly clipped at either end, short and long cycles, and lines of a
    // step or two as flattened curves give.
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        QVector<bool> cycle;
        if (random() % 4) {
            const int n = 1 + int(random() % 12);
            for (int i = 0; i < n; ++i)
                cycle.append(random() % 2);
        }
        const QRect clip(int(random() % 30), int(random() % 30), 20 + int(random() % 60), 20 + int(random() % 60));
        const bool shortLines = random() % 2;
        long long phase = 0, plainPhase = 0;
        QPoint a(int(random() % 120) - 10, int(random() % 120) - 10);
        for (int line = 0; line < 12; ++line) {
            const int reach = shortLines ? 3 : 140;
            const QPoint b = a + QPoint(int(random() % (2 * reach + 1)) - reach, int(random() % (2 * reach + 1)) - reach);
            const bool includeEnd = random() % 2;
            std::vector<std::tuple<int, int, bool>> walked, plain;
            raster::linePixels(clip, a, b, cycle, phase, includeEnd, [&](int x, int y, bool on) { walked.emplace_back(x, y, on); });

            const long long dx = b.x() - a.x(), dy = b.y() - a.y();
            const long long major = std::max(std::abs(dx), std::abs(dy)), minor = std::min(std::abs(dx), std::abs(dy));
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            for (long long k = 0; k < major + (includeEnd ? 1 : 0); ++k) {
                const long long m = major ? (2 * k * minor + major) / (2 * major) : 0;
                const long long x = a.x() + (dx < 0 ? -1 : 1) * (xMajor ? k : m);
                const long long y = a.y() + (dy < 0 ? -1 : 1) * (xMajor ? m : k);
                if (!clip.contains(int(x), int(y)))
                    continue;
                plain.emplace_back(int(x), int(y), cycle.isEmpty() || cycle[int((plainPhase + k) % cycle.size())]);
            }
            plainPhase += major;
            ASSERT_EQ(walked, plain) << "round " << round << " line " << line;
            a = b;
        }
    }
}

TEST(DcDraw, MemoryContextsDrawIntoTheSelectedBitmap)
{
    MemoryDC dc;
    ASSERT_NE(dc.surface(), nullptr);
    EXPECT_EQ(dc.deviceSize(), QSize(1, 1));
    EXPECT_EQ(dc.bitmap().bitsPixel(), 1);

    Bitmap canvas = Bitmap::compatible(40, 40);
    {
        SelectGuard<Bitmap, MemoryDC> guard(dc, canvas);
        EXPECT_EQ(guard.previous().size(), QSize(1, 1));
        dc.select(Pen::null());
        dc.select(Brush::solid(0x0000FF));
        dc.rectangle(5, 5, 15, 15);
    }
    EXPECT_EQ(dc.deviceSize(), QSize(1, 1));
    EXPECT_EQ(colourAt(canvas.image(), 10, 10), 0x0000FF);
    EXPECT_EQ(colourAt(canvas.image(), 20, 20), 0);
    EXPECT_TRUE(dc.select(Bitmap()).isNull());
    EXPECT_EQ(dc.deviceSize(), QSize(1, 1));

    // 24-bit sections keep their byte order: blue, green, red.
    DibSection dib(8, 4, 24, true);
    ASSERT_FALSE(dib.isNull());
    dc.select(dib.bitmap());
    dc.select(Brush::solid(0x030201)); // red 1, green 2, blue 3
    dc.rectangle(0, 0, 8, 4);
    const unsigned char* row = dib.row(0);
    EXPECT_EQ(row[0], 3);
    EXPECT_EQ(row[1], 2);
    EXPECT_EQ(row[2], 1);
    EXPECT_EQ(dc.getPixel({7, 3}), 0x030201);

    // One-bit bitmaps take the nearer of their two colours.
    Bitmap mono = Bitmap::monochrome(16, 16);
    dc.select(mono);
    dc.select(Brush::solid(0xF0F0F0));
    dc.rectangle(0, 0, 8, 16);
    EXPECT_EQ(mono.image().pixelIndex(3, 3), 1);
    EXPECT_EQ(mono.image().pixelIndex(12, 3), 0);
    EXPECT_EQ(dc.getPixel({3, 3}), 0xFFFFFF);

    // A moved context keeps its bitmap and state.
    MemoryDC moved(std::move(dc));
    EXPECT_TRUE(moved.bitmap().sameAs(mono));
    EXPECT_EQ(moved.brush(), Brush::solid(0xF0F0F0));
}
