// Fills and outlines painted from kept runs of covered pixels: the runs are
// the pixels Qt covers when it fills or strokes the same outline into a plain
// mask over the surface, as the layer once did for every shape; kept runs
// paint what drawing anew paints, and any change of what they came from makes
// them anew.
#include "DcTestSupport.h"

#include "platform/gdi/Coverage.h"
#include "platform/gdi/RasterDC.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace platform::gdi;
using namespace dctest;

namespace {

constexpr int kW = 160, kH = 120;

QImage blank()
{
    QImage img(kW, kH, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    return img;
}

struct RandomShape {
    std::vector<QPoint> points;
    std::vector<unsigned char> types;
};

// A few figures of lines and curves, partly off the surface at times.
RandomShape randomShape(std::mt19937& rng)
{
    std::uniform_int_distribution<int> coord(-30, 110), count(1, 4), figures(1, 2), coin(0, 1);
    RandomShape s;
    const int nf = figures(rng);
    for (int f = 0; f < nf; ++f) {
        s.points.push_back({coord(rng), coord(rng)});
        s.types.push_back(pt::MoveTo);
        const int segments = count(rng);
        for (int k = 0; k < segments; ++k) {
            if (coin(rng)) {
                for (int c = 0; c < 3; ++c) {
                    s.points.push_back({coord(rng), coord(rng)});
                    s.types.push_back(pt::BezierTo);
                }
            } else {
                s.points.push_back({coord(rng), coord(rng)});
                s.types.push_back(pt::LineTo);
            }
        }
        if (coin(rng)) s.types.back() |= pt::CloseFigure;
    }
    return s;
}

// A random scale and offset, so that points land between pixels and widths
// and dashes scale.
void randomMapping(std::mt19937& rng, DeviceContext& dc)
{
    std::uniform_int_distribution<int> ext(2, 9), org(-15, 15);
    dc.setMapMode(mm::Anisotropic);
    dc.setWindowExt({4, 4});
    dc.setViewportExt({ext(rng), ext(rng)});
    dc.setViewportOrg({org(rng), org(rng)});
}

// The pixel-centre space the layer draws in.
QPainterPath centred(const QPainterPath& device)
{
    QPainterPath out;
    out.setFillRule(device.fillRule());
    auto at = [](QPointF p) {
        const double shift = 0.5 - 1.0 / 64;
        return QPointF(std::floor(p.x() + 0.5) + shift, std::floor(p.y() + 0.5) + shift);
    };
    for (int i = 0; i < device.elementCount(); ++i) {
        const QPainterPath::Element e = device.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(at(e));
        } else if (e.isLineTo()) {
            out.lineTo(at(e));
        } else if (e.isCurveTo() && i + 2 < device.elementCount()) {
            out.cubicTo(at(e), at(device.elementAt(i + 1)), at(device.elementAt(i + 2)));
            i += 2;
        }
    }
    return out;
}

// The path a poly-draw makes on the context, in device coordinates.
QPainterPath devicePathOf(RasterDC& dc, const RandomShape& s, bool closeAll)
{
    dc.beginPath();
    dc.polyDraw(s.points, s.types);
    dc.endPath();
    const QPainterPath p = dc.devicePath(closeAll);
    dc.abortPath();
    return p;
}

// Pixels Qt covers painting into a plain 8-bit mask over `bounds` grown by
// `grow` pixels left and up and `grow + 1` right and down, cut to the
// surface, as the layer did for every shape: the mask's own edges are where
// Qt clips.
QImage plainMask(const QRectF& bounds, int grow, const std::function<void(QPainter&)>& paint)
{
    QImage whole(kW, kH, QImage::Format_Alpha8);
    whole.fill(0);
    const double l = std::max<double>(std::floor(bounds.left()) - grow, 0);
    const double t = std::max<double>(std::floor(bounds.top()) - grow, 0);
    const double r = std::min<double>(std::ceil(bounds.right()) + grow + 1, kW);
    const double b = std::min<double>(std::ceil(bounds.bottom()) + grow + 1, kH);
    if (!(r > l && b > t)) return whole;
    const QRect area(int(l), int(t), int(r - l), int(b - t));
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.translate(-area.topLeft());
        paint(p);
    }
    QPainter w(&whole);
    w.drawImage(area.topLeft(), mask);
    return whole;
}

// Where a black drawing on white landed, as a mask of the same kind.
void expectSamePixels(const QImage& drawn, const QImage& mask, int round)
{
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(colourAt(drawn, x, y) == 0, mask.constScanLine(y)[x] != 0)
                << "round " << round << " at " << x << "," << y;
}

// A geometric pen as the shapes use them: caps, joins and a dash table.
Pen randomPen(std::mt19937& rng)
{
    std::uniform_int_distribution<int> width(2, 9), style(0, 2), cap(0, 2), join(0, 2), dash(0, 7);
    const int caps[] = {ps::EndCapRound, ps::EndCapSquare, ps::EndCapFlat};
    const int joins[] = {ps::JoinRound, ps::JoinBevel, ps::JoinMiter};
    const int w = width(rng);
    QVector<int> dashes;
    if (style(rng) == 1) dashes = {dash(rng) + 1, dash(rng) + 1};
    if (style(rng) == 2) dashes = {dash(rng), dash(rng), dash(rng) + 1, 3};
    return Pen::ext(ps::Geometric | ps::UserStyle | caps[cap(rng)] | joins[join(rng)], w, 0, dashes);
}

// The Qt pen the layer strokes such a pen's outlines with.
QPen qtPenOf(const Pen& pen, const DeviceContext& dc)
{
    const int dw = dc.deviceWidth(pen.width());
    QPen q(Qt::black, dw);
    q.setCapStyle(pen.endCap() == ps::EndCapFlat ? Qt::FlatCap : pen.endCap() == ps::EndCapSquare ? Qt::SquareCap : Qt::RoundCap);
    if (pen.join() == ps::JoinMiter) {
        q.setJoinStyle(Qt::SvgMiterJoin);
        q.setMiterLimit(dc.miterLimit());
    } else {
        q.setJoinStyle(pen.join() == ps::JoinBevel ? Qt::BevelJoin : Qt::RoundJoin);
    }
    QVector<double> dashes;
    bool anyGap = false;
    for (int i = 0; i < pen.dashes().size(); ++i) {
        dashes.append(pen.dashes()[i] * std::abs(dc.scaleX()));
        if (i % 2) anyGap = anyGap || dashes.last() > 0;
    }
    if (anyGap) {
        QVector<qreal> pattern;
        for (double d : dashes) pattern.append(d > 0 ? std::max(d, 1.0) / dw : 0.0);
        if (pattern.size() % 2) pattern += pattern;
        q.setDashPattern(pattern);
    }
    return q;
}

} // namespace

TEST(Coverage, FillsCoverWhatAPlainQtMaskCoversAndKeptRunsPaintTheSame)
{
    std::mt19937 rng(20261214);
    for (int round = 0; round < 150; ++round) {
        const RandomShape s = randomShape(rng);
        QImage first = blank(), again = blank();
        QImage scratch = blank();
        RasterDC dc(&first);
        randomMapping(rng, dc);
        dc.setPolyFillMode(rng() % 2 ? fill::Winding : fill::Alternate);
        dc.select(Pen::null());
        dc.select(Brush::solid(0));
        const QPainterPath device = devicePathOf(dc, s, true);
        const QPainterPath qp = centred(device);
        const QImage mask = plainMask(qp.boundingRect(), 1, [&](QPainter& p) { p.fillPath(qp, Qt::black); });

        CoverageCache cache;
        dc.fillPolyDraw(s.points, s.types, &cache);
        expectSamePixels(first, mask, round);
        ASSERT_TRUE(cache.isValid());
        // Another shape through the same context in between, then the kept runs.
        dc.setTarget(&scratch);
        const RandomShape other = randomShape(rng);
        dc.fillPolyDraw(other.points, other.types);
        dc.setTarget(&again);
        dc.fillPolyDraw(s.points, s.types, &cache);
        ASSERT_EQ(again, first) << "round " << round;
        ASSERT_EQ(dc.currentPosition(), s.points.back());
    }
}

TEST(Coverage, WideOutlinesCoverWhatQtStrokesIntoAPlainMask)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 150; ++round) {
        const RandomShape s = randomShape(rng);
        QImage first = blank(), again = blank();
        RasterDC dc(&first);
        randomMapping(rng, dc);
        const Pen pen = randomPen(rng);
        dc.select(pen);
        const QPainterPath device = devicePathOf(dc, s, false);
        if (dc.deviceWidth(pen.width()) < 2) continue;
        const QPainterPath qp = centred(device);
        const QPen qpen = qtPenOf(pen, dc);
        const double reach = qpen.widthF() / 2 * (qpen.joinStyle() == Qt::SvgMiterJoin ? qpen.miterLimit() : 1.5);
        const QImage mask =
            plainMask(qp.boundingRect(), int(std::ceil(reach)) + 2, [&](QPainter& p) { p.strokePath(qp, qpen); });

        CoverageCache cache;
        dc.strokePolyDraw(s.points, s.types, &cache);
        expectSamePixels(first, mask, round);
        dc.setTarget(&again);
        dc.strokePolyDraw(s.points, s.types, &cache);
        ASSERT_EQ(again, first) << "round " << round;
    }
}

TEST(Coverage, KeptRunsPaintWhatThePathBracketPaintsInEveryModeAndBrush)
{
    std::mt19937 rng(99);
    const QImage tile = noiseImage(8, 3);
    for (int round = 0; round < 200; ++round) {
        const RandomShape s = randomShape(rng);
        QImage viaBracket = noiseImage(kW, 11), viaCache = viaBracket;
        RasterDC a(&viaBracket), b(&viaCache);
        std::mt19937 same = rng;
        randomMapping(same, a);
        randomMapping(rng, b);
        const int rop = 1 + int(rng() % 16);
        const int kind = int(rng() % 4);
        const Brush brush = kind == 0   ? Brush::solid(0x3366CC)
                            : kind == 1 ? Brush::hatch(int(rng() % 6), 0x10A040)
                            : kind == 2 ? Brush::pattern(tile)
                                        : Brush::solid(0xFFFFFF);
        const bool curvedThin = rng() % 2;
        const Pen pen = curvedThin ? Pen::create(int(rng() % 5), 1, 0x2040FF) : randomPen(rng);
        const int bk = rng() % 2 ? bk::Opaque : bk::Transparent;
        for (DeviceContext* dc : {static_cast<DeviceContext*>(&a), static_cast<DeviceContext*>(&b)}) {
            dc->setRop2(rop);
            dc->setBkMode(bk);
            dc->setBkColor(0x808000);
            dc->setTextColor(0x0000FF);
            dc->setBrushOrg({int(round % 8), 3});
            dc->select(brush);
            dc->select(pen);
        }
        a.beginPath();
        a.polyDraw(s.points, s.types);
        a.endPath();
        a.fillPath();
        a.polyDraw(s.points, s.types);

        CoverageCache fill, outline;
        for (int twice = 0; twice < 2; ++twice) {
            if (twice) viaCache = noiseImage(kW, 11);
            b.moveTo({0, 0});
            b.fillPolyDraw(s.points, s.types, &fill);
            b.strokePolyDraw(s.points, s.types, &outline);
            ASSERT_EQ(viaCache, viaBracket) << "round " << round << " pass " << twice;
        }
    }
}

TEST(Coverage, AnyChangeOfWhatTheRunsCameFromMakesThemAnew)
{
    // A five-pointed star drawn in one stroke: its middle is wound twice, so
    // the two fill rules fill it differently, and its sharp points meet the
    // miter limit.
    const std::vector<QPoint> points = {{40, 4}, {62, 70}, {6, 28}, {74, 28}, {18, 70}};
    const std::vector<unsigned char> types = {pt::MoveTo, pt::LineTo, pt::LineTo, pt::LineTo,
                                              pt::LineTo | pt::CloseFigure};
    struct Change {
        const char* what;
        std::function<void(RasterDC&, std::vector<QPoint>&, QImage&)> apply;
        QSize startSize = {kW, kH};
    };
    const std::vector<Change> changes = {
        {"point", [](RasterDC&, std::vector<QPoint>& p, QImage&) { p[2].rx() += 9; }},
        {"window origin", [](RasterDC& dc, std::vector<QPoint>&, QImage&) { dc.setWindowOrg({5, -3}); }},
        {"viewport origin", [](RasterDC& dc, std::vector<QPoint>&, QImage&) { dc.setViewportOrg({-7, 4}); }},
        {"scale", [](RasterDC& dc, std::vector<QPoint>&, QImage&) { dc.setViewportExt({3, 2}); }},
        // Runs made on a surface that cuts the star stop at its edge.
        {"surface size", [](RasterDC&, std::vector<QPoint>&, QImage& img) { img = blank(); }, {60, 60}},
        {"fill rule", [](RasterDC& dc, std::vector<QPoint>&, QImage&) { dc.setPolyFillMode(fill::Winding); }},
        {"pen width", [](RasterDC& dc, std::vector<QPoint>&, QImage&) {
             dc.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::JoinMiter, 5, 0x0000FF, {}));
         }},
        {"dashes", [](RasterDC& dc, std::vector<QPoint>&, QImage&) {
             dc.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::JoinMiter, 3, 0x0000FF, {4, 2}));
         }},
        {"miter limit", [](RasterDC& dc, std::vector<QPoint>&, QImage&) { dc.setMiterLimit(1.0f); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        QImage img(change.startSize, QImage::Format_RGB32);
        img.fill(0xFFFFFFFFu);
        RasterDC dc(&img);
        dc.setMapMode(mm::Anisotropic);
        dc.setWindowExt({2, 2});
        dc.setViewportExt({3, 3});
        dc.select(Brush::hatch(hs::Cross, 0xFF0000));
        dc.select(Pen::ext(ps::Geometric | ps::UserStyle | ps::JoinMiter, 3, 0x0000FF, {}));
        std::vector<QPoint> p = points;
        CoverageCache fill, outline;
        ASSERT_TRUE(dc.fillPolyDraw(p, types, &fill));
        ASSERT_TRUE(dc.strokePolyDraw(p, types, &outline));
        ASSERT_TRUE(fill.isValid() && outline.isValid()) << "the runs are kept";
        const QImage before = img;

        change.apply(dc, p, img);
        img.fill(0xFFFFFFFFu);
        dc.setTarget(&img);
        dc.fillPolyDraw(p, types, &fill);
        dc.strokePolyDraw(p, types, &outline);
        QImage fresh = img;
        fresh.fill(0xFFFFFFFFu);
        dc.setTarget(&fresh);
        dc.fillPolyDraw(p, types);
        dc.strokePolyDraw(p, types);
        // The runs kept from before, painted again, would not do: the
        // change shows on the surface as it is now.
        QImage stale(fresh.size(), QImage::Format_RGB32);
        stale.fill(0xFFFFFFFFu);
        QPainter(&stale).drawImage(0, 0, before);
        EXPECT_NE(fresh, stale) << "the change shows";
        EXPECT_EQ(img, fresh);
    }
}

TEST(Coverage, RoundEndedOutlinesOnOrNearTheSurfaceAreQtsStrokeToThePixel)
{
    // Outlines with round ends, solid or dashed, on the surface or running
    // off it a little, each drawn through the layer and stroked by Qt into
    // a plain mask: the same pixels, whether the layer rasterises the stroke
    // or fills the stroker's outline by scan lines.
    const auto drawnLikeQt = [](const RandomShape& s, const Pen& pen, QSize ext, QPoint org, const std::string& what,
                                bool onSurface = true) {
        QImage drawn = blank();
        RasterDC dc(&drawn);
        dc.setMapMode(mm::Anisotropic);
        dc.setWindowExt({4, 4});
        dc.setViewportExt(ext);
        dc.setViewportOrg(org);
        dc.select(pen);
        const int dw = dc.deviceWidth(pen.width());
        const QPainterPath qp = centred(devicePathOf(dc, s, false));
        const QRectF box = qp.boundingRect();
        const int margin = int(std::ceil(dw * 0.75 * (pen.join() == ps::JoinMiter ? dc.miterLimit() : 1.0))) + 3;
        if (dw < 2 || (onSurface && (box.left() - margin < 0 || box.top() - margin < 0 || box.right() + margin >= kW
                                     || box.bottom() + margin >= kH)))
            return false;
        QImage mask(kW, kH, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.strokePath(qp, qtPenOf(pen, dc));
        }
        dc.strokePolyDraw(s.points, s.types);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                EXPECT_EQ(colourAt(drawn, x, y) == 0, mask.constScanLine(y)[x] != 0) << what << " at " << x << "," << y;
        return true;
    };
    const std::vector<std::pair<const char*, Pen>> pens = {
        {"plain", Pen::create(ps::Solid, 3, 0)},
        {"plain wide", Pen::create(ps::Solid, 11, 0)},
        {"solid round", Pen::ext(ps::Geometric | ps::UserStyle, 4, 0, {10, 0})},
        {"dashed, bevel joins", Pen::ext(ps::Geometric | ps::UserStyle | ps::JoinBevel, 4, 0, {18, 6})},
        {"dash dot", Pen::ext(ps::Geometric | ps::UserStyle, 6, 0, {9, 6, 3, 6})},
        {"dash dot dot, miter joins", Pen::ext(ps::Geometric | ps::UserStyle | ps::JoinMiter, 4, 0, {9, 3, 3, 3, 3, 3})},
        {"short dashes", Pen::ext(ps::Geometric | ps::UserStyle, 3, 0, {1, 2})},
    };
    // Free-hand steps, a figure that doubles back, a point, curves closed and open.
    std::vector<RandomShape> table;
    RandomShape freehand;
    for (int i = 0; i < 60; ++i) {
        freehand.points.push_back({40 + i * 2, 50 + int(12 * std::sin(i * 0.4)) + (i % 3)});
        freehand.types.push_back(i ? pt::LineTo : pt::MoveTo);
    }
    table.push_back(freehand);
    table.push_back({{{40, 40}, {150, 45}, {60, 50}, {160, 120}}, {pt::MoveTo, pt::LineTo, pt::LineTo, pt::LineTo}});
    table.push_back({{{80, 80}, {80, 80}}, {pt::MoveTo, pt::LineTo}});
    table.push_back({{{40, 40}, {180, 20}, {190, 180}, {60, 170}},
                     {pt::MoveTo, pt::BezierTo, pt::BezierTo, pt::BezierTo | pt::CloseFigure}});
    table.push_back({{{50, 60}, {52, 40}, {90, 130}, {120, 61}, {140, 100}},
                     {pt::MoveTo, pt::BezierTo, pt::BezierTo, pt::BezierTo, pt::LineTo | pt::CloseFigure}});
    int drawn = 0;
    for (const auto& [name, pen] : pens) {
        for (std::size_t k = 0; k < table.size(); ++k)
            drawn += drawnLikeQt(table[k], pen, {2, 2}, {0, 0}, std::string(name) + ", shape " + std::to_string(k));
    }
    EXPECT_EQ(drawn, int(pens.size() * table.size()));
    // Dashes that run off the right and the top edge by a few pixels.
    const std::vector<RandomShape> leaving = {
        {{{200, 120}, {340, 130}}, {pt::MoveTo, pt::LineTo}},
        {{{100, 60}, {140, -20}, {220, -10}, {260, 80}}, {pt::MoveTo, pt::BezierTo, pt::BezierTo, pt::BezierTo}},
    };
    for (const auto& [name, pen] : {pens[3], pens[4], pens[5]}) {
        for (std::size_t k = 0; k < leaving.size(); ++k)
            EXPECT_TRUE(drawnLikeQt(leaving[k], pen, {2, 2}, {0, 0}, std::string(name) + ", leaving " + std::to_string(k), false));
    }
    // Random figures at random scales.
    std::mt19937 rng(424242);
    std::uniform_int_distribution<int> ext(2, 6), org(0, 20), pick(0, int(pens.size()) - 1);
    int random = 0;
    for (int round = 0; round < 3000 && random < 250; ++round) {
        const RandomShape s = randomShape(rng);
        const auto& [name, pen] = pens[std::size_t(pick(rng))];
        random += drawnLikeQt(s, pen, {ext(rng), ext(rng)}, {org(rng), org(rng)}, std::string(name) + ", round " + std::to_string(round));
        if (HasFailure()) return;
    }
    EXPECT_EQ(random, 250);
}
