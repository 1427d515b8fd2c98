// Export of a large drawing beside one full repaint of the canvas: 10,000
// filled and outlined rectangles on an A4 page, written as a PNG file at page
// size and as a Windows metafile. An export may cost at most three repaints.
//
// The three measurements are paired and interleaved: each round times one
// repaint, one PNG export and one metafile export, in an order that turns
// from round to round, so drift of the machine falls on all three alike. The
// figures are medians over the rounds with their spread (fastest to slowest),
// and each export's ratio is the median of its per-round ratios to the repaint
// of the same round.
#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/PropertyBag.h"
#include "shapes/RectangleShape.h"
#include "shapes/ShapeFactory.h"

#include "bench/BenchStats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using benchstats::Spread;
using benchstats::spreadOf;

constexpr int kPageWidth = 794;
constexpr int kPageHeight = 1123;
constexpr double kLimit = 3.0; // repaints an export may cost

void addShapes(int count)
{
    for (int i = 0; i < count; ++i) {
        const int x = (i * 37) % (kPageWidth - 120) + 5;
        const int y = (i * 53) % (kPageHeight - 120) + 5;
        const int w = 10 + (i * 7) % 100, h = 10 + (i * 11) % 100;
        auto s = std::make_shared<RectangleShape>();
        s->m_TypeDraw = 4;
        s->SetSerialization(QStringLiteral("IsBox(True) RectAngle( DrawWidth(%6) ForeColor(0) FillStyle(0) FillColor(%5) "
                                           "TypeDraw(4) IsClosed(True) NumPoints(5) X(%1) Y(%2) P(6) X(%3) Y(%2) P(2) "
                                           "X(%3) Y(%4) P(2) X(%1) Y(%4) P(2) X(%1) Y(%2) P(3))")
                                .arg(x)
                                .arg(y)
                                .arg(x + w)
                                .arg(y + h)
                                .arg((i * 2654435761u) & 0xFFFFFF)
                                .arg(1 + i % 3));
        s->MakeTransformation();
        Document::TheScene->SceneObjects.Add(s);
    }
}


} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rounds = 9;
    int shapes = 10000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--shapes")) shapes = std::max(1, std::atoi(argv[i + 1]));
    }

    ShapeFactory::Install();
    platform::testing::ScriptedPrompter prompter;
    prompter.strict = false; // the exports' "Saved OK!" boxes
    DrawControl canvas;
    // The whole page in view: it fits at zoom 0.48 (about a quarter of the
    // pixels the export renders at one pixel a page unit), so pens of two and
    // three units are one pixel on the canvas and wide on the page.
    canvas.resize(1100, 1500);
    platform::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("CanvasWidth"), kPageWidth, 794);
    bag.WriteProperty(QStringLiteral("CanvasHeight"), kPageHeight, 1124);
    canvas.ReadProperties(bag);
    canvas.show();
    canvas.SetScaleFull(false);
    addShapes(shapes);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    const QString wmf = dir.filePath(QStringLiteral("page.wmf"));

    // One of each first, so that caches and fonts are warm.
    canvas.Redraw();
    bool ok = canvas.FileExportBitmap(png) && canvas.FileExport(wmf);
    if (!ok) {
        std::printf("an export failed\n");
        return 1;
    }

    std::vector<double> repaint, toPng, toWmf, pngRatio, wmfRatio;
    for (int r = 0; r < rounds; ++r) {
        std::array<double, 3> ms{};
        for (int k = 0; k < 3; ++k) {
            const int which = (k + r) % 3;
            QElapsedTimer t;
            t.start();
            // A whole repaint: an unchanged page is otherwise taken from the last one.
            if (which == 0) canvas.RedrawWhole();
            else if (which == 1) ok &= canvas.FileExportBitmap(png);
            else ok &= canvas.FileExport(wmf);
            ms[std::size_t(which)] = double(t.nsecsElapsed()) / 1e6;
        }
        repaint.push_back(ms[0]);
        toPng.push_back(ms[1]);
        toWmf.push_back(ms[2]);
        pngRatio.push_back(ms[1] / ms[0]);
        wmfRatio.push_back(ms[2] / ms[0]);
    }

    std::printf("%d shapes on a %d x %d page, %d rounds (PNG %lld bytes, metafile %lld bytes)\n", shapes, kPageWidth,
                kPageHeight, rounds, QFileInfo(png).size(), QFileInfo(wmf).size());
    std::printf("%-18s %10s %10s %10s %14s\n", "", "median ms", "fastest", "slowest", "repaints");
    const auto row = [](const char* name, const Spread& s, const Spread* ratio) {
        std::printf("%-18s %10.1f %10.1f %10.1f", name, s.median, s.low, s.high);
        if (ratio)
            std::printf(" %5.2f (%.2f-%.2f)\n", ratio->median, ratio->low, ratio->high);
        else
            std::printf("\n");
    };
    const Spread pr = spreadOf(pngRatio), wr = spreadOf(wmfRatio);
    row("full repaint", spreadOf(repaint), nullptr);
    row("export PNG", spreadOf(toPng), &pr);
    row("export metafile", spreadOf(toWmf), &wr);
    std::printf("limit: an export costs at most %.0f repaints\n", kLimit);
    std::printf("  PNG:      %s (%.2f)\n", pr.median <= kLimit ? "meets" : "MISSES", pr.median);
    std::printf("  metafile: %s (%.2f)\n", wr.median <= kLimit ? "meets" : "MISSES", wr.median);
    if (!ok) std::printf("an export failed during the rounds\n");
    return ok ? 0 : 1;
}
