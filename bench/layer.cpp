// Polygon fill throughput of our graphics layer against plain QPainter.
//
// The same random closed polygons (fixed seed, 3-12 vertices, a few pixels to
// a few hundred across, some reaching past the edges) are drawn onto a
// 2000x2000 RGB32 image once through RasterDC and once through a QPainter
// with antialiasing off, for each fill kind: solid, hatch (gaps left
// untouched in both), 8x8 colour pattern and horizontal gradient. Each shape
// gets a one-pixel outline in both.
//
// The layer's gradient is built the way the shape drawing builds it: the
// gradient painted into a bitmap of the shape's box, which becomes a pattern
// brush anchored at the box, so only the polygon's pixels receive it.
//
// Usage: bench_layer [--shapes N] [--rounds N] [--kinds solid,hatch,...]
//                    [--only layer|raw] [--save FOLDER]
// Defaults: 10000 shapes per kind, 3 rounds, all kinds, both renderers.
// --kinds and --only narrow a run down for a profiler; --save writes the last
// round's pictures as PNG files (layer-<kind>.png, raw-<kind>.png) to be
// looked at side by side.
//
// Each kind is timed in alternating rounds (layer, QPainter) and the fastest
// round of each counts, which keeps other load on the machine out of the
// figures as far as possible.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/GradientFill.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/RasterDC.h"
#include "platform/rt/Random.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <vector>

using namespace platform::gdi;

namespace {

constexpr int kSide = 2000;

enum Kind { Solid, Hatch, Pattern, Gradient, KindCount };
const char* const kKindNames[KindCount] = {"solid", "hatch", "pattern", "gradient"};

struct Shape {
    std::vector<QPoint> points;
    QRect box; // inclusive corners of the points
    int pen = 0; // colours as 0x00BBGGRR
    int fill = 0;
    int fill2 = 0;
    int hatch = 0;
    int pattern = 0;
};

QColor qcolour(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::uint16_t channel16(int c, int shift)
{
    return std::uint16_t(((c >> shift) & 0xFF) << 8);
}

// Star-shaped polygons around a random centre: sorted angles keep most of
// them simple, uneven radii make them concave. Radii are spread evenly on a
// log scale so small and large shapes both weigh in.
std::vector<Shape> makeShapes(int count)
{
    platform::Random rng; // the toolkit generator from its fixed start seed
    auto uniform = [&](int lo, int hi) { return lo + std::min(hi - lo, int(rng.rnd() * float(hi - lo + 1))); };
    auto colour = [&] { return uniform(0, 255) | (uniform(0, 255) << 8) | (uniform(0, 255) << 16); };
    std::vector<Shape> shapes(std::size_t(std::max(count, 0)));
    for (Shape& s : shapes) {
        const int n = uniform(3, 12);
        const double radius = 2.0 * std::pow(100.0, double(rng.rnd())); // 2 .. 200 px
        const int cx = uniform(0, kSide - 1), cy = uniform(0, kSide - 1);
        std::vector<double> angles(static_cast<std::size_t>(n));
        for (double& a : angles)
            a = double(rng.rnd()) * 2 * std::numbers::pi;
        std::sort(angles.begin(), angles.end());
        for (double a : angles) {
            const double r = radius * (0.4 + 0.6 * double(rng.rnd()));
            s.points.emplace_back(cx + int(std::lround(r * std::cos(a))), cy + int(std::lround(r * std::sin(a))));
        }
        int l = std::numeric_limits<int>::max(), t = l, r = std::numeric_limits<int>::min(), b = r;
        for (const QPoint& p : s.points) {
            l = std::min(l, p.x());
            r = std::max(r, p.x());
            t = std::min(t, p.y());
            b = std::max(b, p.y());
        }
        s.box = QRect(QPoint(l, t), QPoint(r, b));
        s.pen = colour();
        s.fill = colour();
        s.fill2 = colour();
        s.hatch = uniform(hs::Horizontal, hs::DiagCross);
        s.pattern = uniform(0, 3);
    }
    return shapes;
}

// Four 8x8 colour tiles: checker, stripes, a dot and noise.
std::vector<QImage> makePatterns()
{
    platform::Random rng;
    std::vector<QImage> tiles;
    for (int k = 0; k < 4; ++k) {
        QImage img(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool on = false;
                switch (k) {
                case 0: on = (x / 2 + y / 2) % 2; break;
                case 1: on = (x + y) % 4 < 2; break;
                case 2: on = x >= 3 && x <= 4 && y >= 3 && y <= 4; break;
                default: on = rng.rnd() < 0.5f; break;
                }
                img.setPixel(x, y, on ? qRgb(40 * k, 200, 255 - 50 * k) : qRgb(250, 240 - 30 * k, 20 * k));
            }
        }
        tiles.push_back(img);
    }
    return tiles;
}

// ---- The two renderers ------------------------------------------------------

void drawLayer(QImage& target, const std::vector<Shape>& shapes, Kind kind, const std::vector<Bitmap>& patterns)
{
    RasterDC dc(&target);
    dc.setBkMode(bk::Transparent); // hatch gaps untouched, as QPainter leaves them
    for (const Shape& s : shapes) {
        dc.select(Pen::create(ps::Solid, 1, s.pen));
        switch (kind) {
        case Solid:
            dc.select(Brush::solid(s.fill));
            break;
        case Hatch:
            dc.select(Brush::hatch(s.hatch, s.fill));
            break;
        case Pattern:
            dc.select(Brush::pattern(patterns[std::size_t(s.pattern)]));
            break;
        case Gradient: {
            const int w = s.box.width(), h = s.box.height();
            Bitmap bmp = Bitmap::compatible(w, h);
            MemoryDC mem;
            mem.select(bmp);
            const TriVertex v[] = {{0, 0, channel16(s.fill, 0), channel16(s.fill, 8), channel16(s.fill, 16), 0},
                                   {w, h, channel16(s.fill2, 0), channel16(s.fill2, 8), channel16(s.fill2, 16), 0}};
            const GradientRect mesh[] = {{0, 1}};
            gradientFill(mem, v, mesh, gradient::RectH);
            dc.setBrushOrg(s.box.topLeft());
            dc.select(Brush::pattern(bmp));
            break;
        }
        case KindCount:
            break;
        }
        dc.polygon(s.points);
    }
}

void drawQt(QImage& target, const std::vector<Shape>& shapes, Kind kind, const std::vector<QImage>& patterns)
{
    static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Shape& s : shapes) {
        p.setPen(QPen(qcolour(s.pen), 1));
        switch (kind) {
        case Solid:
            p.setBrush(qcolour(s.fill));
            break;
        case Hatch:
            p.setBrush(QBrush(qcolour(s.fill), hatches[s.hatch]));
            break;
        case Pattern:
            p.setBrush(QBrush(patterns[std::size_t(s.pattern)]));
            break;
        case Gradient: {
            QLinearGradient g(s.box.left(), 0, s.box.right() + 1, 0);
            g.setColorAt(0, qcolour(s.fill));
            g.setColorAt(1, qcolour(s.fill2));
            p.setBrush(g);
            break;
        }
        case KindCount:
            break;
        }
        p.drawPolygon(s.points.data(), int(s.points.size()));
    }
}

template <class Fn>
double seconds(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Share of pixels that differ by more than two levels in a channel between
// the two pictures: a check that both renderers drew the same scene, not a
// quality figure (hatch phases and edge pixels differ by design, gradient
// steps by rounding).
double differing(const QImage& a, const QImage& b)
{
    auto far = [](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 || std::abs(qBlue(p) - qBlue(q)) > 2;
    };
    long long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += far(ra[x], rb[x]);
    }
    return 100.0 * double(n) / (double(a.width()) * a.height());
}

// One line of the table; a renderer that did not run (infinite time) shows "-".
void printRow(const char* name, int shapes, double layerSeconds, double rawSeconds, double differ)
{
    auto rate = [shapes](double t) { return std::isfinite(t) ? QByteArray::number(shapes / t, 'f', 0) : QByteArray("-"); };
    const bool both = std::isfinite(layerSeconds) && std::isfinite(rawSeconds);
    const QByteArray ratio = both ? QByteArray::number(layerSeconds / rawSeconds, 'f', 2) + "x" : QByteArray("-");
    const QByteArray share = differ >= 0 ? QByteArray::number(differ, 'f', 2) + "%" : QByteArray();
    std::printf("%-9s %16s %16s %12s %14s\n", name, rate(layerSeconds).constData(), rate(rawSeconds).constData(),
                ratio.constData(), share.constData());
}

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int count = 10000, rounds = 3;
    QString dumpFolder;
    bool wanted[KindCount] = {true, true, true, true};
    bool runLayer = true, runRaw = true;
    for (int i = 1; i < argc; i += 2) {
        const QByteArray option = argv[i], value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--shapes") {
            count = std::max(1, value.toInt());
        } else if (option == "--rounds") {
            rounds = std::max(1, value.toInt());
        } else if (option == "--save") {
            dumpFolder = QString::fromLocal8Bit(value);
        } else if (option == "--only" && (value == "layer" || value == "raw")) {
            runLayer = value == "layer";
            runRaw = !runLayer;
        } else if (option == "--kinds") {
            const QList<QByteArray> names = value.split(',');
            for (int k = 0; k < KindCount; ++k)
                wanted[k] = names.contains(kKindNames[k]);
        } else {
            std::fprintf(stderr, "unknown option or value: %s %s\n", option.constData(), value.constData());
            return 2;
        }
    }

    const std::vector<Shape> shapes = makeShapes(count);
    const std::vector<QImage> tiles = makePatterns();
    std::vector<Bitmap> bitmaps;
    for (const QImage& t : tiles)
        bitmaps.emplace_back(t);
    long long boxPixels = 0;
    for (const Shape& s : shapes)
        boxPixels += (long long)s.box.width() * s.box.height();

    std::printf("Polygon fills: %d shapes per kind on %dx%d RGB32, fastest of %d rounds\n", count, kSide, kSide, rounds);
    std::printf("(mean bounding box %.0f px; outline 1 px; layer = RasterDC, raw = QPainter, antialiasing off)\n\n",
                double(boxPixels) / count);
    std::printf("%-9s %16s %16s %12s %14s\n", "kind", "layer shapes/s", "raw shapes/s", "layer/raw", "pixels differ");

    QImage layerImage(kSide, kSide, QImage::Format_RGB32), qtImage(kSide, kSide, QImage::Format_RGB32);
    double layerTotal = 0, qtTotal = 0;
    int kinds = 0;
    for (int k = 0; k < KindCount; ++k) {
        if (!wanted[k])
            continue;
        ++kinds;
        const Kind kind = Kind(k);
        double bestLayer = std::numeric_limits<double>::infinity(), bestQt = bestLayer;
        for (int r = 0; r < rounds; ++r) {
            layerImage.fill(0xFFFFFFFFu);
            qtImage.fill(0xFFFFFFFFu);
            if (runLayer)
                bestLayer = std::min(bestLayer, seconds([&] { drawLayer(layerImage, shapes, kind, bitmaps); }));
            if (runRaw)
                bestQt = std::min(bestQt, seconds([&] { drawQt(qtImage, shapes, kind, tiles); }));
        }
        if (!dumpFolder.isEmpty()) {
            layerImage.save(dumpFolder + "/layer-" + kKindNames[k] + ".png");
            qtImage.save(dumpFolder + "/raw-" + kKindNames[k] + ".png");
        }
        layerTotal += bestLayer;
        qtTotal += bestQt;
        printRow(kKindNames[k], count, bestLayer, bestQt, runLayer && runRaw ? differing(layerImage, qtImage) : -1);
    }
    printRow("overall", count * kinds, layerTotal, qtTotal, -1);
    std::printf("\nlayer/raw: how many times longer the layer takes than QPainter for the same shapes.\n");
    return 0;
}
