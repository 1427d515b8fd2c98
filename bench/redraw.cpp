// A full redraw of the 10,000-shape drawing of bench/BenchDrawing.h through
// ShapeGroup::Draw, paired with a plain QPainter drawing the same primitives on
// the same surface: the same device points as move, line and curve elements,
// the same pen widths and dash tables, solid, hatch, pattern, gradient and
// picture brushes, the blended shapes at the same opacity, antialiasing off.
//
// Rounds are paired and interleaved (ours, raw; then raw, ours; ...), after
// one untimed warm-up of each. Both draw onto the surface's own image, cleared
// to white outside the timing, with whatever each keeps between redraws
// (our caches, the raw side's brush images loaded once) reused: a redraw of a
// drawing that did not change, which is what a repaint is. The figures are
// wall-clock medians with the fastest and slowest round; the ratio is taken
// round by round. Run it pinned to one core (taskset -c N): Qt's raster
// engine hands large span fills to worker threads, which then share that
// core, so their time counts.
//
// Goals: at most 100 ms a redraw, and at most 1.5 times the raw drawing.
// Each round also times a redraw right after the view moved by one page unit
// (scrolled), which finds nothing kept that applies: the cost of drawing
// anew, set beside the raw drawing of the same round.
// And each round times the first paint of the drawing just read: its record
// text read afresh into new shapes, as Open and Undo do (the reading outside
// the timing), then painted once. That paint makes everything a shape makes
// on first use: transformed points, kept drawings, pens and brushes, the fill
// files looked up, gradient bitmaps. The raw side draws the same primitives
// from shapes of its own whose points it already holds, with its brush
// images loaded once at the start; our fill files are read from disk in the
// first round and afterwards only checked for a change, once a reading.
//
// Usage: bench_redraw [--rounds N] [--shapes N] [--zoom Z] [--only ours|raw|scrolled|read]
// --only times one side, or only the redraws after a scroll, or only the
// first paints of a drawing just read (for a profiler); --zoom draws the
// page at Z device pixels a page unit.
#include "bench/BenchStats.h"
#include "bench/BenchCores.h"
#include "bench/BenchDrawing.h"
#include "model/DrawUtil.h"
#include "model/FillFiles.h"
#include "model/Document.h"
#include "model/WorldMapping.h"
#include "model/ShapeGroup.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Surface.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using benchstats::Spread;
using benchstats::spreadOf;

using benchdrawing::kPageHeight;
using benchdrawing::kPageWidth;


double timeMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

QColor qcolour(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The raw side: the shape's points through the surface's mapping, as a
// QPainter would get them from a program that keeps its own shapes.
class RawDrawing {
public:
    RawDrawing(const QString& patternFile, const QString& pictureFile)
        : pattern_(QImage(patternFile).convertToFormat(QImage::Format_RGB32)),
          picture_(QImage(pictureFile).convertToFormat(QImage::Format_RGB32))
    {
    }

    void draw(ShapeGroup& scene, platform::Surface& pic)
    {
        const Document::MappingState held = Document::SetWorldMapping(pic);
        platform::gdi::DeviceContext& dc = pic.hDC();
        QPainter p(dc.surface());
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const auto& shape : scene.SceneObjects) {
            auto* path = dynamic_cast<PathShape*>(shape.get());
            if (path) drawPath(p, dc, *path);
        }
        p.end();
        Document::RestoreMapping(pic, held);
    }

private:
    void drawPath(QPainter& p, const platform::gdi::DeviceContext& dc, PathShape& s)
    {
        const int n = s.NumPoints();
        if (n < 2) return;
        const Geometry::PointList& pts = s.TrPoints();
        const OneBasedArray<unsigned char>& types = s.Types();
        if (pts.Count() < n) return;
        QPainterPath qp;
        qp.setFillRule(s.m_FillMode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
        auto at = [&](int i) { return QPointF(dc.toDeviceF(QPointF(pts(i)))) + QPointF(0.5, 0.5); };
        for (int i = 1; i <= n; ++i) {
            const unsigned char t = types(i) & ~TypePoint::CloseFigure;
            if (t == TypePoint::MoveTo) {
                qp.moveTo(at(i));
            } else if (t == TypePoint::BezierTo && i + 2 <= n) {
                qp.cubicTo(at(i), at(i + 1), at(i + 2));
                i += 2;
            } else {
                qp.lineTo(at(i));
            }
            if (types(i) & TypePoint::CloseFigure) qp.closeSubpath();
        }
        const bool closed = types(n) == TypePoint::LineToClose;
        p.setBrush(closed ? brushOf(s, qp.boundingRect()) : QBrush());
        p.setPen(penOf(s, dc));
        p.setOpacity(s.m_Blend >= 1 && s.m_Blend <= 254 ? s.m_Blend / 255.0 : 1.0);
        p.drawPath(qp);
    }

    QPen penOf(const PathShape& s, const platform::gdi::DeviceContext& dc) const
    {
        if (s.m_DrawStyle == DrawStyle::Invisible) return Qt::NoPen;
        const int width = std::max(1, dc.deviceWidth(s.m_DrawWidth));
        QPen pen(qcolour(s.m_ForeColor), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const short style = s.m_DrawStyle >= 1 && s.m_DrawStyle <= 4 ? s.m_DrawStyle : 0;
        if (style) {
            QVector<qreal> dashes;
            for (int d : RecordTokens::StyleDashes(style, s.m_DrawWidth)) dashes.append(std::max(1, d) / double(s.m_DrawWidth));
            pen.setDashPattern(dashes);
        }
        return pen;
    }

    QBrush brushOf(const PathShape& s, const QRectF& box) const
    {
        static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                     Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        switch (s.m_FillStyle) {
        case FillStyle::Solid:
            return qcolour(s.m_FillColor);
        case FillStyle::PatternBitmap: {
            QBrush b(pattern_);
            b.setTransform(QTransform::fromTranslate(box.left(), box.top()));
            return b;
        }
        case FillStyle::GradientFill: {
            QLinearGradient g(box.left(), 0, box.right(), 0);
            g.setColorAt(0, qcolour(s.m_FillColor));
            g.setColorAt(1, qcolour(s.m_FillColor2));
            return g;
        }
        case FillStyle::PictureFill: {
            QBrush b(picture_);
            b.setTransform(QTransform::fromTranslate(box.left(), box.top()));
            return b;
        }
        default:
            if (s.m_FillStyle >= FillStyle::FirstHatch && s.m_FillStyle <= FillStyle::LastHatch)
                return QBrush(qcolour(s.m_FillColor), hatches[s.m_FillStyle - FillStyle::FirstHatch]);
            return QBrush();
        }
    }

    QImage pattern_;
    QImage picture_;
};

// Share of pixels whose channels differ by more than two levels.
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return 1;
    long long differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > 2 || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > 2 ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > 2)
                ++differ;
        }
    }
    return double(differ) / (double(a.width()) * a.height());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir program;
    qputenv("QUORVEL_PROGRAM_DIR", program.path().toLocal8Bit());
    QApplication app(argc, argv);

    int rounds = 7, shapes = 10000;
    double zoom = 1;
    const char* only = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(5, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--shapes")) shapes = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--zoom")) zoom = std::clamp(std::atof(argv[i + 1]), 0.1, 8.0);
        if (!std::strcmp(argv[i], "--only")) only = argv[i + 1];
    }
    const bool scrolledOnly = only && !std::strcmp(only, "scrolled");
    const bool readOnly = only && !std::strcmp(only, "read");
    const bool runOurs = !only || !std::strcmp(only, "ours") || scrolledOnly || readOnly;
    const bool runRaw = !only || !std::strcmp(only, "raw");

    int firstCore = -1;
    const int cores = benchcores::allowedCores(firstCore);
    if (cores == 1)
        std::printf("Pinned to core %d.\n", firstCore);
    else
        std::printf("NOT pinned: %d cores allowed; run under `taskset -c N` for figures worth comparing.\n", cores);

    const QString pictureFile = benchdrawing::writeFillFiles(program.path());
    // A drawing read anew comes back in the program's own shape classes.
    ShapeFactory::Install();
    Document::ZoomFactor = float(zoom);
    Document::ViewXmin = 0;
    Document::ViewYmin = 0;
    Document::ViewXmax = kPageWidth;
    Document::ViewYmax = kPageHeight;

    auto scene = benchdrawing::makeDrawing(shapes, pictureFile);
    // The drawing as a file holds it, in shape-class records: what a
    // just-read paint reads back.
    const QString sceneText = [&] {
        const QString text = benchdrawing::drawingRecord(shapes, pictureFile);
        return text.mid(6, text.size() - 7); // inside "Scene(" ... ")"
    }();
    platform::Surface pic;
    const int width = int(std::lround(kPageWidth * zoom)), height = int(std::lround(kPageHeight * zoom));
    pic.resize(width, height);
    pic.SetAutoRedraw(true);
    pic.SetBackColor(0xFFFFFF);
    pic.Scale(0, 0, kPageWidth, kPageHeight);
    RawDrawing raw(QDir(program.path()).filePath(QStringLiteral("Pattern/bench.bmp")), pictureFile);

    auto ours = [&] { scene->Draw(&pic, true); };
    auto plain = [&] { raw.draw(*scene, pic); };

    // Warm-up, which also keeps one picture of each for the comparison.
    pic.Cls();
    if (runOurs) ours();
    const QImage oursImage = pic.image().copy();
    pic.Cls();
    if (runRaw) plain();
    const QImage rawImage = pic.image().copy();

    // A redraw after the view moved by one page unit: nothing device-bound
    // that the shapes keep applies, so this is the cost of drawing anew.
    auto scrolled = [&](int r) {
        const int step = r % 2 ? -1 : 1;
        Document::ViewXmin += step;
        Document::ViewXmax += step;
        pic.Cls();
        return timeMs(ours);
    };
    // The first paint of the drawing read anew, at the view where the round
    // is. The shapes read last are let go and the new ones read outside the
    // timing, as is the clearing. The fill files are forgotten first, so
    // that the paint reads them from disk as in a freshly started program.
    std::shared_ptr<ShapeGroup> fresh;
    auto justRead = [&] {
        fresh.reset();
        fresh = std::make_shared<ShapeGroup>();
        fresh->SetSerialization(sceneText);
        FillFiles::Clear();
        pic.Cls();
        return timeMs([&] { fresh->Draw(&pic, true); });
    };
    // Untimed, at the view of the warm-up: its pixels are compared with it.
    QImage readImage;
    if (runOurs) {
        justRead();
        readImage = pic.image().copy();
        if (qEnvironmentVariableIsSet("BENCH_REDRAW_SAVE")) {
            readImage.save(QStringLiteral("/tmp/fp_read.png"));
            oursImage.save(QStringLiteral("/tmp/fp_ours.png"));
        }
    }
    std::vector<double> tOurs, tRaw, ratio, tScrolled, scrolledRatio, tRead, readRatio;
    if (readOnly) {
        for (int r = 0; r < rounds; ++r) tRead.push_back(justRead());
        const auto s = spreadOf(tRead);
        std::printf("first paint just read: median %.1f ms (%.1f-%.1f), %d rounds\n", s.median, s.low, s.high, rounds);
        return 0;
    }
    if (scrolledOnly) {
        for (int r = 0; r < rounds; ++r) tScrolled.push_back(scrolled(r));
        const auto s = spreadOf(tScrolled);
        std::printf("after a one-unit scroll: median %.1f ms (%.1f-%.1f), %d rounds\n", s.median, s.low, s.high, rounds);
        return 0;
    }
    for (int r = 0; r < rounds; ++r) {
        double a = 0, b = 0;
        for (int k = 0; k < 2; ++k) {
            const bool oursNow = (k == 0) == (r % 2 == 0);
            if (oursNow ? !runOurs : !runRaw) continue;
            pic.Cls();
            (oursNow ? a : b) = timeMs(oursNow ? std::function<void()>(ours) : std::function<void()>(plain));
        }
        if (runOurs) tOurs.push_back(a);
        if (runRaw) tRaw.push_back(b);
        if (runOurs && runRaw && b > 0) ratio.push_back(a / b);
        if (runOurs && runRaw) {
            const double c = scrolled(r);
            tScrolled.push_back(c);
            if (b > 0) scrolledRatio.push_back(c / b);
            const double d = justRead();
            tRead.push_back(d);
            if (b > 0) readRatio.push_back(d / b);
        }
    }

    std::printf("redraw: %d shapes on a %d x %d surface (zoom %.2f), %d paired rounds, wall-clock ms\n", shapes, width,
                height, zoom, rounds);
    std::printf("%-28s %10s %10s %10s\n", "", "median", "fastest", "slowest");
    const auto row = [](const char* name, const Spread& s) {
        std::printf("%-28s %10.1f %10.1f %10.1f\n", name, s.median, s.low, s.high);
    };
    const Spread so = spreadOf(tOurs), sr = spreadOf(tRaw), sq = spreadOf(ratio);
    if (runOurs) row("ShapeGroup::Draw", so);
    if (runRaw) row("raw QPainter, same primitives", sr);
    if (runOurs && runRaw) {
        std::printf("%-28s %10.2f %10.2f %10.2f\n", "ratio ours / raw", sq.median, sq.low, sq.high);
        const Spread ss = spreadOf(tScrolled), ssq = spreadOf(scrolledRatio);
        row("after a one-unit scroll", ss);
        std::printf("%-28s %10.2f %10.2f %10.2f\n", "ratio scrolled / raw", ssq.median, ssq.low, ssq.high);
        const Spread sd = spreadOf(tRead), sdq = spreadOf(readRatio);
        row("first paint just read", sd);
        std::printf("%-28s %10.2f %10.2f %10.2f\n", "ratio just read / raw", sdq.median, sdq.low, sdq.high);
        std::printf("just-read paint equals the kept redraw: %s\n",
                    readImage == oursImage ? "yes" : "NO, pixels differ");
        std::printf("pixels differing by more than 2 levels: %.1f %% (dash phases, hatch and gradient kinds, blends)\n",
                    100 * differingShare(oursImage, rawImage));
        std::printf("goal: at most 100 ms: %s (%.1f ms)\n", so.median <= 100 ? "meets" : "MISSES", so.median);
        std::printf("goal: at most 1.5 x raw: %s (%.2f)\n", sq.median <= 1.5 ? "meets" : "MISSES", sq.median);
    }
    return 0;
}
