// View steps on a large drawing through the real canvas: a scroll-bar step
// at 200 %, a wheel notch, a zoom to 400 % and back, each timed with the
// paints it delivers, as the user waits for them.
//
// The canvas is the real DrawControl in a window, its drawing surface
// 1600 x 1000, rulers on, holding the 10,000-shape drawing of
// bench/BenchDrawing.h opened from a drawing file on disk into the
// program's own shape classes. Every group of steps starts from the drawing
// opened afresh (untimed), so that no shape keeps anything of an earlier
// group: each step meets views it has not drawn before ("cold"). The steps
// that come back to a view drawn a moment ago are named so.
//
// Usage: bench_view_steps [--shapes N] [--rounds N] [--tsv]
//   --tsv prints one line per step and round: step, milliseconds
//   (for bench/view_steps.sh, which pairs two builds round by round).
// Run it pinned (taskset -c N) for one core, or as it is for all cores.
// The exit code is 1 when a step does not repaint exactly once.
#include "bench/BenchCores.h"
#include "bench/BenchDrawing.h"
#include "bench/CanvasOpen.h"
#include "bench/BenchStats.h"
#include "canvas/DrawControl.h"
#include "canvas/DrawingFile.h"
#include "model/Document.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/text/Fonts.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/Surface.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using benchstats::Clock;
using benchstats::msSince;
using benchstats::spreadOf;

using canvasopen::flushPaints;
using canvasopen::kSurfaceH;
using canvasopen::kSurfaceW;
// The goals, milliseconds per step.
constexpr double kGoalAllCores = 100;
constexpr double kGoalOneCore = 400;


int intOption(int argc, char** argv, const char* name, int fallback, int least)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::max(least, std::atoi(argv[i + 1]));
    return fallback;
}

bool flag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

// One wheel notch over the surface at a page point: +1 away from the user.
void wheel(platform::Surface* surface, int direction, float x, float y)
{
    const QPointF p(surface->toPixel(x, y));
    QWheelEvent e(p, surface->mapToGlobal(p), QPoint(), QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &e);
}

struct Step {
    std::string name;
    std::function<void()> run;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QTemporaryDir home;
    qputenv("QUORVEL_PROGRAM_DIR", home.filePath(QStringLiteral("program")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    platform::text::installFonts();
    ShapeFactory::Install();
    // No message box may wait for a click in the middle of a timing.
    platform::testing::ScriptedPrompter prompter;
    const QString pictureFile = benchdrawing::writeFillFiles(home.filePath(QStringLiteral("program")));

    const int shapes = intOption(argc, argv, "--shapes", 10000, 0);
    const int rounds = intOption(argc, argv, "--rounds", 5, 1);
    const bool tsv = flag(argc, argv, "--tsv");

    QWidget window;
    DrawControl* canvas = canvasopen::showCanvas(window, benchdrawing::kPageWidth, benchdrawing::kPageHeight, "view_steps");
    if (!canvas) return 2;
    platform::Surface* surface = canvas->PicCanvas();

    // The drawing file, written once.
    const QString file = home.filePath(QStringLiteral("drawing.qrvl"));
    DrawingFile::Write(file, DrawingFile::Compose(benchdrawing::kPageWidth, benchdrawing::kPageHeight, 0xFFFFFF,
                                                  benchdrawing::drawingRecord(shapes, pictureFile)));
    canvas->SetDrawRuler(true);

    int firstCore = -1;
    const int cores = benchcores::allowedCores(firstCore);
    if (!tsv) {
        std::printf("view_steps: %d shapes opened from a drawing file, page %d x %d, drawing surface %d x %d, "
                    "rulers on; %d rounds; running on %d core%s%s\n",
                    shapes, benchdrawing::kPageWidth, benchdrawing::kPageHeight, kSurfaceW, kSurfaceH, rounds, cores,
                    cores == 1 ? "" : "s", cores == 1 ? " (pinned)" : "");
        std::printf("Each step is timed with the paints it delivers; milliseconds, median [fastest - slowest].\n"
                    "Every group starts from the drawing opened afresh; goals %g ms on all cores, %g ms on one.\n\n",
                    kGoalAllCores, kGoalOneCore);
    }

    const auto reopen = [&] {
        if (!canvas->OpenDraw(file, QStringLiteral("drawing.qrvl"))) {
            std::fprintf(stderr, "view_steps: the drawing file did not open\n");
            std::exit(2);
        }
        flushPaints();
    };
    const auto zoomTo = [&](float z) {
        // As the zoom box does it: the whole page, then the factor.
        canvas->SetScaleFull(false);
        canvas->SetScaleFactor(z);
    };
    const float midX = benchdrawing::kPageWidth / 2.0f, midY = benchdrawing::kPageHeight / 2.0f;
    const auto step = [](QScrollBar* bar, QAbstractSlider::SliderAction a) { bar->triggerAction(a); };

    struct Group {
        std::string name;
        std::function<void()> prepare; // untimed, after the drawing is opened
        std::vector<Step> steps;
    };
    const std::vector<Group> groups = {
        {"scroll at 200 %", [&] { zoomTo(2); },
         {{"scroll step down at 200 %", [&] { step(canvas->VScrollBar(), QAbstractSlider::SliderSingleStepAdd); }},
          {"scroll step right at 200 %", [&] { step(canvas->HScrollBar(), QAbstractSlider::SliderSingleStepAdd); }},
          {"scroll step down again", [&] { step(canvas->VScrollBar(), QAbstractSlider::SliderSingleStepAdd); }},
          {"scroll step right again", [&] { step(canvas->HScrollBar(), QAbstractSlider::SliderSingleStepAdd); }}}},
        // At 3.146 the view window is 800 x 500 units, two pixels a unit:
        // the only kind of view where a step moves the page by whole pixels
        // (at 200 % the window is 1258 units wide on 1600 pixels, and a step
        // of 126 units moves the page by 160.25 pixels).
        {"scroll at two pixels a unit", [&] { zoomTo(2517.0f / 800); },
         {{"scroll step down at 2 px a unit", [&] { step(canvas->VScrollBar(), QAbstractSlider::SliderSingleStepAdd); }},
          {"scroll step right at 2 px a unit", [&] { step(canvas->HScrollBar(), QAbstractSlider::SliderSingleStepAdd); }},
          {"scroll step down again, 2 px a unit", [&] { step(canvas->VScrollBar(), QAbstractSlider::SliderSingleStepAdd); }},
          {"scroll step right again, 2 px a unit",
           [&] { step(canvas->HScrollBar(), QAbstractSlider::SliderSingleStepAdd); }}}},
        {"wheel", [] {},
         {{"wheel notch in, fit to 1.5", [&] { wheel(surface, +1, midX, midY); }},
          {"wheel notch in, 1.5 to 2", [&] { wheel(surface, +1, midX, midY); }},
          {"wheel notch out, 2 to 1.5 (drawn before)", [&] { wheel(surface, -1, midX, midY); }}}},
        {"400 %", [] {},
         {{"zoom to 400 % from fit", [&] { zoomTo(4); }},
          {"back to fit (drawn before)", [&] { canvas->SetScaleFull(true); }}}},
    };

    std::map<std::string, std::vector<double>> took;
    std::vector<std::string> order;
    bool repaintsOk = true;
    for (int r = 0; r < rounds; ++r) {
        for (const Group& g : groups) {
            reopen();
            g.prepare();
            flushPaints();
            for (const Step& s : g.steps) {
                const int before = canvas->RedrawCount();
                const auto t = Clock::now();
                s.run();
                flushPaints();
                const double ms = msSince(t);
                if (canvas->RedrawCount() != before + 1) {
                    repaintsOk = false;
                    std::fprintf(stderr, "view_steps: %s repainted %d times\n", s.name.c_str(),
                                 canvas->RedrawCount() - before);
                }
                if (!took.count(s.name)) order.push_back(s.name);
                took[s.name].push_back(ms);
                if (tsv) std::printf("%s\t%.3f\n", s.name.c_str(), ms);
            }
        }
    }
    if (!tsv) {
        const double goal = cores == 1 ? kGoalOneCore : kGoalAllCores;
        std::printf("%-42s %-24s %s\n", "step", "ms", "goal");
        for (const std::string& name : order) {
            const benchstats::Spread s = spreadOf(took[name]);
            std::printf("%-42s %8.1f [%6.1f - %6.1f]  %s\n", name.c_str(), s.median, s.low, s.high,
                        s.median <= goal ? "meets" : "MISSES");
        }
    }
    Document::TheScene = nullptr;
    return repaintsOk ? 0 : 1;
}
