// Fills by scan lines give the very pixels Qt's raster engine gives when it
// fills the same outline without anti-aliasing into a picture of the
// surface's size, for both fill rules and every kind of outline, odd ones
// first; and a fill pays for its edges and crossings, not only its box.
#include "DcTestSupport.h"

#include "platform/gdi/Coverage.h"
#include "platform/gdi/RasterDC.h"
#include "platform/gdi/ScanFill.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace platform::gdi;

namespace {

// Qt's pixels: the path filled without anti-aliasing into a picture of `size`.
QImage qtFill(const QPainterPath& path, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(0xFF000000u);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path, Qt::white);
    return img;
}

QImage scanFill(const QPainterPath& path, QSize size)
{
    ScanFill fill(size);
    fill.setPath(path);
    Coverage runs;
    fill.scan(path.fillRule() == Qt::WindingFill, 0, size.height(), 0, size.width(), runs);
    QImage img(size, QImage::Format_RGB32);
    img.fill(0xFF000000u);
    for (const Coverage::Run& r : runs.runs) {
        EXPECT_TRUE(r.y >= 0 && r.y < size.height() && r.x0 >= 0 && r.x0 < r.x1 && r.x1 <= size.width());
        for (int x = r.x0; x < r.x1; ++x) img.setPixel(x, r.y, 0xFFFFFFFFu);
    }
    return img;
}

// Compares the two for both rules; true when they agree.
bool samePixels(QPainterPath path, QSize size, const std::string& what)
{
    for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
        path.setFillRule(rule);
        const QImage qt = qtFill(path, size), ours = scanFill(path, size);
        const std::vector<QPoint> diff = dctest::changed(qt, ours);
        if (!diff.empty()) {
            ADD_FAILURE() << what << (rule == Qt::WindingFill ? " (winding)" : " (odd-even)") << ": " << diff.size()
                          << " pixels differ, the first at " << diff[0].x() << "," << diff[0].y() << " where Qt "
                          << ((qt.pixel(diff[0]) & 0xFFFFFF) ? "fills" : "leaves");
            return false;
        }
    }
    return true;
}

// The points the drawing code gives Qt: whole device pixels, shifted a hair
// short of half a pixel.
double centred(double v)
{
    return std::floor(v + 0.5) + (0.5 - 1.0 / 64);
}

// A closed figure through `points`, with cubic curves where `curve` says.
QPainterPath figure(const std::vector<QPointF>& points, const std::vector<bool>& curve = {})
{
    QPainterPath p;
    p.moveTo(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (i < curve.size() && curve[i] && i + 2 < points.size()) {
            p.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            p.lineTo(points[i]);
        }
    }
    p.closeSubpath();
    return p;
}

} // namespace

TEST(ScanFill, TheSamePixelsAsQtForOddOutlines)
{
    const QSize size(64, 48);
    const double big = double(1 << 28), cut = double((1 << 23) - 1);
    struct Case {
        const char* what;
        std::vector<QPointF> points;
        std::vector<bool> curve = {};
    };
    const std::vector<Case> cases = {
        {"a pixel-centred square", {{10.484375, 10.484375}, {20.484375, 10.484375}, {20.484375, 20.484375}, {10.484375, 20.484375}}},
        {"edges through pixel centres", {{10.5, 10.5}, {30.5, 30.5}, {10.5, 40.5}}},
        {"edges a hair either side of centres", {{10.49, 3.5}, {30.51, 3.49}, {30.5, 20.51}, {10.5, 20.5}}},
        {"horizontal edges and a bow tie", {{5.5, 5.5}, {40.5, 5.5}, {5.5, 30.5}, {40.5, 30.5}}},
        {"coincident points", {{8.5, 8.5}, {8.5, 8.5}, {30.5, 8.5}, {30.5, 8.5}, {30.5, 30.5}, {8.5, 8.5}}},
        {"a sliver thinner than a pixel", {{3.2, 2.1}, {60.7, 44.9}, {60.9, 45.0}}},
        {"a flat sliver", {{0.0, 10.3}, {63.0, 10.6}, {0.2, 10.7}}},
        {"a figure of two points", {{3.5, 3.5}, {40.5, 40.5}}},
        {"points off every side", {{-20.5, 24.5}, {32.5, -30.5}, {90.5, 24.5}, {32.5, 80.5}}},
        {"a point half way between 64ths, above the picture", {{67.794921875, -8.9921875}, {33.5, 13.296875}, {5.5, 40.5}}},
        {"a point at the clamp", {{centred(-big), 20.5}, {30.5, 5.5}, {40.5, 40.5}}},
        {"a tall spike beyond the cut limit", {{30.484375, -8388580.484375}, {40.484375, 30.484375}, {60.484375, 30.484375}}},
        {"a tall spike within the cut limit", {{30.484375, -8388520.484375}, {40.484375, 30.484375}, {60.484375, 30.484375}}},
        {"a wide spike just past the limit", {{-8388580.484375, -4000000.484375}, {30.484375, 10.484375}, {50.484375, 40.484375}}},
        {"a wide spike just short of it", {{-8388500.484375, -4000000.484375}, {30.484375, 10.484375}, {50.484375, 40.484375}}},
        {"points at both clamps", {{centred(-big), centred(-big)}, {centred(big), centred(-cut)}, {30.5, 30.5}, {centred(-cut), centred(big)}}},
        {"a curve through the picture",
         {{2.484375, 40.484375}, {10.484375, -20.484375}, {50.484375, 70.484375}, {60.484375, 5.484375}, {30.484375, 45.484375}},
         {false, true}},
        {"a curve wholly above the picture",
         {{30.484375, 30.484375}, {-5000000.484375, -900.484375}, {8000000.484375, -2834952.484375}, {2261559.484375, -2534901.484375},
          {-4.515625, -2.515625}, {41.484375, 0.484375}},
         {false, false, true}},
        {"a tiny curve", {{20.1, 20.2}, {20.9, 19.7}, {21.3, 20.8}, {20.6, 21.1}, {25.5, 30.5}}, {false, true}},
        {"a curve to far away", {{10.5, 10.5}, {3e6, 20.5}, {-3e6, 30.5}, {50.5, 40.5}}, {false, true}},
    };
    for (const Case& c : cases)
        samePixels(figure(c.points, c.curve), size, c.what);

    // Rectangles as the box fills give them, a ring of two figures, and a
    // figure after a lone move.
    QPainterPath rect;
    rect.addRect(QRectF(3, 4, 20, 30));
    samePixels(rect, size, "a rectangle");
    QPainterPath ring;
    ring.addRect(QRectF(5, 5, 40, 30));
    ring.addRect(QRectF(15, 12, 10, 10));
    samePixels(ring, size, "a ring");
    QPainterPath lone;
    lone.moveTo(3, 3);
    lone.moveTo(10.5, 10.5);
    lone.lineTo(40.5, 12.5);
    lone.lineTo(20.5, 40.5);
    samePixels(lone, size, "a figure after a lone move");
}

TEST(ScanFill, TheSamePixelsAsQtForRandomOutlines)
{
    // Figures of lines and curves with points on the drawing code's grid or
    // anywhere, within the picture, around it or far off, zig-zags among them.
    std::mt19937 rng(20261215);
    const QSize sizes[] = {QSize(64, 48), QSize(37, 71), QSize(130, 9)};
    int failures = 0;
    for (int round = 0; round < 1500 && failures < 5; ++round) {
        const QSize size = sizes[round % 3];
        const int kind = round % 5;
        std::uniform_real_distribution<double> near(-12, 1.2 * std::max(size.width(), size.height()));
        std::uniform_real_distribution<double> unit(0, 1);
        const double farOut = std::ldexp(1.0, 12 + int(rng() % 17)); // up to the clamp
        std::uniform_real_distribution<double> far(-farOut, farOut);
        auto point = [&] {
            QPointF p(near(rng), near(rng));
            if (kind == 3 && rng() % 3 == 0)
                p = QPointF(far(rng), far(rng));
            if (kind != 1)
                p = QPointF(centred(p.x()), centred(p.y()));
            return p;
        };
        QPainterPath path;
        const int figures = 1 + int(rng() % 3);
        for (int f = 0; f < figures; ++f) {
            std::vector<QPointF> points;
            std::vector<bool> curve;
            if (kind == 4) {
                // A zig-zag between two rows, its points bunched on a few columns.
                const int n = 4 + int(rng() % 60);
                const double top = near(rng), bottom = near(rng);
                for (int i = 0; i < n; ++i)
                    points.emplace_back(centred(size.width() * double(i) / n + 3 * unit(rng)), centred(i % 2 ? top : bottom));
            } else {
                const int n = 2 + int(rng() % 7);
                for (int i = 0; i < n; ++i) {
                    points.push_back(point());
                    curve.push_back(kind != 0 && rng() % 3 == 0);
                }
            }
            path.addPath(figure(points, curve));
        }
        if (!samePixels(path, size, "round " + std::to_string(round)))
            ++failures;
    }
}

TEST(ScanFill, RowsOfMoreCrossingsThanColumnsGetQtsPixelsInAnyWindow)
{
    // Zig-zags whose every edge spans the rows, hundreds a row on a picture
    // of few columns, some crossings far off either side: the whole picture
    // as Qt fills it, and windows of rows and columns scanned on their own
    // give the same pixels within them.
    std::mt19937 rng(29);
    const QSize size(40, 30);
    for (int round = 0; round < 12; ++round) {
        std::vector<QPointF> points;
        const int n = 100 + int(rng() % 400);
        for (int i = 0; i < n; ++i) {
            const double x = round % 3 == 2 && i % 7 == 0 ? (i % 2 ? -500.0 : 900.0) : double(rng() % 44) - 2;
            points.emplace_back(centred(x), centred(i % 2 ? 31 : double(rng() % 3) - 1));
        }
        QPainterPath path = figure(points);
        if (!samePixels(path, size, "round " + std::to_string(round)))
            continue;
        for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
            path.setFillRule(rule);
            const QImage whole = scanFill(path, size);
            ScanFill fill(size);
            fill.setPath(path);
            const QRect window(7 + round, 3 + round, 15, 11);
            Coverage runs;
            fill.scan(rule == Qt::WindingFill, window.top(), window.bottom() + 1, window.left(), window.right() + 1, runs);
            QImage part(size, QImage::Format_RGB32);
            part.fill(0xFF000000u);
            for (const Coverage::Run& r : runs.runs)
                for (int x = r.x0; x < r.x1; ++x) part.setPixel(x, r.y, 0xFFFFFFFFu);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    ASSERT_EQ(part.pixel(x, y), window.contains(x, y) ? whole.pixel(x, y) : 0xFF000000u)
                        << "round " << round << " rule " << rule << " at " << x << "," << y;
        }
    }
}

TEST(ScanFill, AFillPaysForItsCrossingsAsWellAsItsBox)
{
    // A zig-zag of 400 points across a 100 x 100 picture crosses every row
    // 400 times: a budget that covers its box three times but not its
    // crossings refuses it and paints nothing; a square in the same box fits.
    QImage img = dctest::whiteImage(100);
    RasterDC dc(&img);
    dc.select(Pen::null());
    dc.select(Brush::solid(0));
    std::vector<QPoint> zigzag;
    std::vector<unsigned char> types(400, pt::LineTo);
    types[0] = pt::MoveTo;
    for (int i = 0; i < 400; ++i) zigzag.emplace_back(i / 4, i % 2 ? 99 : 0);
    const std::vector<QPoint> square = {{0, 0}, {99, 0}, {99, 99}, {0, 99}};

    dc.setPaintBudget(3 * 100 * 100);
    EXPECT_TRUE(dc.polygon(square));
    EXPECT_GT(dc.paintBudget(), 0);

    img.fill(0xFFFFFFFFu);
    dc.setPaintBudget(3 * 100 * 100);
    EXPECT_FALSE(dc.fillPolyDraw(zigzag, types));
    EXPECT_EQ(dc.paintBudget(), 0);
    EXPECT_TRUE(dctest::changed(img, dctest::whiteImage(100)).empty());
}

TEST(ScanFill, RunsTooManyToKeepArePaintedAsTheyComeAndNotKept)
{
    // A zig-zag whose runs far outnumber its points and the rows paints what
    // a fill without a cache paints, and leaves nothing kept; a plain shape
    // keeps its runs.
    std::vector<QPoint> points;
    std::vector<unsigned char> types;
    for (int i = 0; i < 200; ++i) {
        points.emplace_back(i * 3 / 2, i % 2 ? 299 : 0);
        types.push_back(i ? pt::LineTo : pt::MoveTo);
    }
    types.back() |= pt::CloseFigure;
    QImage kept = dctest::whiteImage(300), plain = dctest::whiteImage(300);
    RasterDC dc(&kept);
    dc.select(Pen::null());
    dc.select(Brush::solid(0x0000FF));
    CoverageCache cache;
    ASSERT_TRUE(dc.fillPolyDraw(points, types, &cache));
    EXPECT_FALSE(cache.isValid());
    dc.setTarget(&plain);
    ASSERT_TRUE(dc.fillPolyDraw(points, types));
    EXPECT_EQ(kept, plain);
    EXPECT_GT(dctest::changed(kept, dctest::whiteImage(300)).size(), 20000u);

    const std::vector<QPoint> square = {{10, 10}, {200, 10}, {200, 200}, {10, 200}};
    const std::vector<unsigned char> squareTypes = {pt::MoveTo, pt::LineTo, pt::LineTo, pt::LineTo | pt::CloseFigure};
    ASSERT_TRUE(dc.fillPolyDraw(square, squareTypes, &cache));
    EXPECT_TRUE(cache.isValid());
}

namespace {

// A polyline that zig-zags from the top row of a `size` square picture to
// the bottom one and back, `n` points across: its wide outline meets every
// row 2n times, which is what makes Qt's stroke slow.
std::vector<QPoint> zigzagLine(int n, int size)
{
    std::vector<QPoint> points;
    for (int i = 0; i < n; ++i) points.emplace_back(i * (size - 1) / (n - 1), i % 2 ? size - 1 : 0);
    return points;
}

} // namespace

TEST(ScanFill, ACrowdedWideOutlineGetsQtsPixels)
{
    // Round ends and joins, as an ordinary wide pen has them: filled by scan
    // lines, they are Qt's stroke to the pixel.
    const int size = 300;
    const std::vector<QPoint> points = zigzagLine(600, size);
    for (int width : {3, 8}) {
        QImage ours = dctest::whiteImage(size);
        RasterDC dc(&ours);
        dc.select(Pen::create(ps::Solid, width, 0));
        ASSERT_TRUE(dc.polyline(points));

        QPainterPath path;
        const double shift = 0.5 - 1.0 / 64; // device pixels to Qt's pixel centres
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF p(points[i].x() + shift, points[i].y() + shift);
            if (i) path.lineTo(p);
            else path.moveTo(p);
        }
        QImage qt = dctest::whiteImage(size);
        QPainter p(&qt);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::black, width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
        p.end();
        const std::vector<QPoint> diff = dctest::changed(qt, ours);
        EXPECT_TRUE(diff.empty()) << "width " << width << ": " << diff.size() << " pixels differ";
    }
}

TEST(ScanFill, ACrowdedWideOutlinePaysForItsCrossings)
{
    // Three times its box is plenty for a wide outline of a few edges a row,
    // and far too little for one that meets every row a thousand times.
    const int size = 200;
    const std::vector<QPoint> vee = {{10, 10}, {100, 190}, {190, 10}};
    QImage img = dctest::whiteImage(size);
    RasterDC dc(&img);
    dc.select(Pen::create(ps::Solid, 5, 0));
    dc.setPaintBudget(3 * size * size);
    EXPECT_TRUE(dc.polyline(vee));
    EXPECT_GT(dc.paintBudget(), 0);

    img.fill(0xFFFFFFFFu);
    dc.setPaintBudget(3 * size * size);
    EXPECT_FALSE(dc.polyline(zigzagLine(500, size)));
    EXPECT_EQ(dc.paintBudget(), 0);
    EXPECT_TRUE(dctest::changed(img, dctest::whiteImage(size)).empty());
}

TEST(ScanFill, ACrowdedDashedOutlineRunningFarOffIsDrawnSolid)
{
    // Dashed, the zig-zag's last line would take tens of millions of dashes
    // on its way to 2^25 pixels off; it is drawn solid instead. A short one
    // keeps its dashes.
    const int size = 200;
    for (const int end : {1 << 25, 1000}) {
        std::vector<QPoint> points = zigzagLine(500, 100);
        for (QPoint& p : points) p.setY(p.y() * 2);
        points.emplace_back(end, points.back().y());
        ASSERT_EQ(points.back().y(), 198);
        QImage img = dctest::whiteImage(size);
        RasterDC dc(&img);
        dc.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::EndCapFlat, 3, 0, {4, 4}));
        ASSERT_TRUE(dc.polyline(points));
        int inked = 0;
        for (int x = 110; x < 190; ++x) inked += (img.pixel(x, 198) & 0xFFFFFF) == 0;
        if (end > 1000)
            EXPECT_EQ(inked, 80) << "solid";
        else
            EXPECT_NEAR(inked, 40, 4) << "dashed";
    }
}

TEST(ScanFill, ALongCrowdedOutlineStrokedInPiecesHasTheWholeOutlinesPixels)
{
    // Thousands of edges, stroked a piece at a time to keep the stroker's
    // outline small: the pieces' ends must hide within the whole outline,
    // whose pixels come out the same (and its overlaps painted once, as the
    // XOR pen shows). A walk of short sharp turns, joined to a zig-zag off
    // the picture to the right that crowds every row; open and closed,
    // curved, with each cap and join the pieces take, and one they do not
    // (square caps stroke whole).
    const int size = 600;
    struct Case {
        const char* name;
        int bits; // geometric pen style bits; -1: an ordinary solid pen
        Qt::PenCapStyle cap;
        Qt::PenJoinStyle join;
        bool closed, curved;
    };
    const Case cases[] = {
        {"round", -1, Qt::RoundCap, Qt::RoundJoin, false, false},
        {"round, closed", -1, Qt::RoundCap, Qt::RoundJoin, true, false},
        {"round, curved", -1, Qt::RoundCap, Qt::RoundJoin, false, true},
        {"flat, miter", ps::EndCapFlat | ps::JoinMiter, Qt::FlatCap, Qt::SvgMiterJoin, false, false},
        {"flat, miter, closed", ps::EndCapFlat | ps::JoinMiter, Qt::FlatCap, Qt::SvgMiterJoin, true, false},
        {"flat, bevel, closed, curved", ps::EndCapFlat | ps::JoinBevel, Qt::FlatCap, Qt::BevelJoin, true, true},
        {"square, bevel", ps::EndCapSquare | ps::JoinBevel, Qt::SquareCap, Qt::BevelJoin, false, false},
    };
    std::mt19937 rng(11);
    std::vector<QPoint> walk;
    QPoint at(300, 300);
    for (int i = 0; i < 4600; ++i) {
        at = QPoint(std::clamp(at.x() + int(rng() % 15) - 7, 20, 580), std::clamp(at.y() + int(rng() % 15) - 7, 20, 580));
        walk.push_back(at);
    }
    for (int i = 0; i < 600; ++i) walk.emplace_back(1000 + i, i % 2 ? size - 1 : 0);
    for (const Case& c : cases) {
        for (int width : {3, 6}) {
            if (width == 6 && (c.closed || c.curved)) continue;
            std::vector<QPoint> points = walk;
            if (c.curved) points.resize((points.size() - 1) / 3 * 3 + 1);
            if (c.closed && c.curved)
                points.back() = points.front(); // 3n + 1 points still
            else if (c.closed)
                points.push_back(points.front());
            QPen qpen(Qt::black, width);
            qpen.setCapStyle(c.cap);
            qpen.setJoinStyle(c.join);
            qpen.setMiterLimit(10);
            QPainterPath path;
            const QPointF shift(0.5 - 1.0 / 64, 0.5 - 1.0 / 64); // device pixels to Qt's pixel centres
            path.moveTo(points[0] + shift);
            for (std::size_t i = 1; i < points.size();) {
                if (c.curved) {
                    path.cubicTo(points[i] + shift, points[i + 1] + shift, points[i + 2] + shift);
                    i += 3;
                } else {
                    path.lineTo(points[i++] + shift);
                }
            }
            QPainterPath outline = QPainterPathStroker(qpen).createStroke(path);
            outline.setFillRule(Qt::WindingFill);
            const QImage whole = scanFill(outline, QSize(size, size));

            for (int rop : {r2::CopyPen, r2::XorPen}) {
                QImage ours = dctest::whiteImage(size);
                RasterDC dc(&ours);
                // White XOR white is black where painted once.
                const int colour = rop == r2::XorPen ? 0xFFFFFF : 0;
                dc.select(c.bits < 0 ? Pen::create(ps::Solid, width, colour) : Pen::ext(ps::Geometric | c.bits, width, colour));
                dc.setRop2(rop);
                ASSERT_TRUE(c.curved ? dc.polyBezier(points) : dc.polyline(points));
                int differ = 0, inked = 0;
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size; ++x) {
                        const bool ink = (ours.pixel(x, y) & 0xFFFFFF) == 0;
                        inked += ink;
                        differ += ink != ((whole.pixel(x, y) & 0xFFFFFF) != 0);
                    }
                }
                EXPECT_EQ(differ, 0) << c.name << ", width " << width << (rop == r2::XorPen ? ", XOR" : "") << ": " << inked
                                     << " inked";
            }
        }
    }
}
