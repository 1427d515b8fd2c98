// What the drawing canvas adds to the drawing on a full repaint: the real
// canvas control in a window, with the 10,000-shape drawing the model
// benchmark draws, repainted whole (desk, page shadow, page, drawing and, when
// on, the rulers) beside the drawing alone on the same surface with the same
// view. The canvas may add at most 10 % to the drawing's own time.
//
// Each case runs paired rounds in one process: the canvas's repaint, then the
// drawing alone, alternating, on the same surface and the same drawing, so
// that both see the same memory and the same machine load. Medians with the
// fastest and slowest round are printed, and the ratio is taken round by
// round. Posted paint events are delivered between the timed calls, outside
// the timing, so that neither side pays for the other's. Each round also
// repaints the canvas with an empty drawing: the canvas's own part, which
// stays steady where the pair's gap drowns in the machine's noise.
//
// Wheel notches and pan gestures (real events sent to the drawing surface)
// must each repaint the page exactly once; each step is timed, paired with
// the drawing alone at the view the step left, and once more with the empty
// drawing for what the step costs besides the drawing.
//
// Usage: bench_canvas [--shapes N] [--rounds N]   (defaults 10000 and 7)
// The exit code is 1 when a step does not repaint exactly once.
#include "bench/BenchStats.h"
#include "bench/BenchDrawing.h"
#include "bench/CanvasOpen.h"
#include "canvas/DrawControl.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/text/Fonts.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/Surface.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchstats::Clock;
using benchstats::msSince;
using benchstats::Spread;
using benchstats::spreadOf;

// The drawing surface's size; the control's sunken frame adds two pixels on
// each side.
using canvasopen::kSurfaceH;
using canvasopen::kSurfaceW;
constexpr double kGoalRatio = 1.10;


std::string msText(const Spread& s)
{
    char buf[64];
    if (s.high < 100)
        std::snprintf(buf, sizeof buf, "%7.2f [%5.2f-%5.2f]", s.median, s.low, s.high);
    else
        std::snprintf(buf, sizeof buf, "%7.1f [%5.0f-%5.0f]", s.median, s.low, s.high);
    return buf;
}

std::string ratioText(const Spread& s)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%5.3f [%4.2f-%4.2f]", s.median, s.low, s.high);
    return buf;
}

// Delivers the paints that drawing posted, so that they land outside the
// next timed call.
using canvasopen::flushPaints;

int intOption(int argc, char** argv, const char* name, int fallback, int least)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::max(least, std::atoi(argv[i + 1]));
    return fallback;
}

// A user's hand on the drawing surface, at page points.
class Hand {
public:
    explicit Hand(platform::Surface* surface) : surface_(surface) {}

    void move(float x, float y) { send(QEvent::MouseMove, x, y, Qt::NoButton); }
    void press(float x, float y)
    {
        buttons_ |= Qt::LeftButton;
        time_ += 1000;
        send(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    }
    void release(float x, float y)
    {
        buttons_ &= ~Qt::LeftButton;
        send(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
    }
    // One wheel notch: +1 away from the user, -1 toward.
    void wheel(int direction, float x, float y)
    {
        const QPointF p(surface_->toPixel(x, y));
        QWheelEvent e(p, surface_->mapToGlobal(p), QPoint(), QPoint(0, 120 * direction), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface_, &e);
    }

private:
    void send(QEvent::Type type, float x, float y, Qt::MouseButton button)
    {
        const QPointF p(surface_->toPixel(x, y));
        QMouseEvent e(type, p, surface_->mapToGlobal(p), button, buttons_, Qt::NoModifier);
        e.setTimestamp(time_);
        QApplication::sendEvent(surface_, &e);
    }

    platform::Surface* surface_;
    Qt::MouseButtons buttons_;
    quint64 time_ = 1000;
};

// The middle of the view window, in page units.
float viewMidX()
{
    return float(Document::ViewXmin + Document::ViewXmax) / 2;
}

float viewMidY()
{
    return float(Document::ViewYmin + Document::ViewYmax) / 2;
}

struct Outcome {
    std::string name;
    bool met = false;
    std::string detail;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // One surface pixel per device pixel, whatever the screen says.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Fill files, and the settings the ruler switch writes, in a folder of
    // our own rather than the user's.
    QTemporaryDir home;
    qputenv("QUORVEL_PROGRAM_DIR", home.filePath(QStringLiteral("program")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    platform::text::installFonts();
    ShapeFactory::Install();
    const QString pictureFile = benchdrawing::writeFillFiles(home.filePath(QStringLiteral("program")));

    const int shapes = intOption(argc, argv, "--shapes", 10000, 0);
    const int rounds = intOption(argc, argv, "--rounds", 7, 1);

    // The canvas as the main window holds it, on a page the drawing's size.
    QWidget window;
    DrawControl* canvas = canvasopen::showCanvas(window, benchdrawing::kPageWidth, benchdrawing::kPageHeight, "canvas");
    if (!canvas) return 2;
    platform::Surface* surface = canvas->PicCanvas();
    Document::TheScene = benchdrawing::makeDrawing(shapes, pictureFile);

    std::printf("canvas: %d shapes on a %d x %d page; drawing surface %d x %d (control %d x %d); %d rounds\n", shapes,
                benchdrawing::kPageWidth, benchdrawing::kPageHeight, kSurfaceW, kSurfaceH, kSurfaceW + 4,
                kSurfaceH + 4, rounds);
    std::printf("Each round: the canvas's full repaint (DrawControl::Redraw), then the drawing alone\n"
                "(TheScene->Draw on the same surface, same view). Milliseconds, median [fastest - slowest];\n"
                "the ratio is taken round by round. Goal: the canvas adds at most 10 %% (ratio <= %.2f).\n\n",
                kGoalRatio);

    std::vector<Outcome> outcomes;
    bool repaintsOk = true;

    // ---- Full repaints
    // Besides the pair, each round repaints the canvas once more with an empty
    // drawing at the same view: the canvas's own part (desk, shadow, page,
    // rulers) alone, a small and steady figure where the pair's difference is
    // the small gap between two large and noisy ones.
    const auto emptyDrawing = std::make_shared<ShapeGroup>();
    struct Case {
        const char* view;
        float zoom; // 0: fit to window
        bool rulers;
    };
    const Case cases[] = {{"fit", 0, false}, {"fit", 0, true}, {"400 %", 4, false}, {"400 %", 4, true}};
    std::printf("%-5s %-5s %-6s  %-19s  %-19s  %-17s  %-19s %-6s  %-8s %s\n", "view", "zoom", "rulers",
                "canvas repaint ms", "drawing alone ms", "canvas / drawing", "canvas's own ms", "share", "repaints",
                "goal");
    for (const Case& c : cases) {
        canvas->SetDrawRuler(c.rulers);
        if (c.zoom > 0) {
            canvas->SetScaleFull(false);
            canvas->SetScaleFactor(c.zoom);
        } else {
            canvas->SetScaleFull(true);
        }
        flushPaints();
        // Warm both paths (pattern and picture files, glyphs) once.
        canvas->RedrawWhole();
        flushPaints();
        Document::TheScene->Draw(surface, true);
        flushPaints();

        std::vector<double> repaint, alone, ratio, own, share;
        bool once = true;
        for (int r = 0; r < rounds; ++r) {
            const int before = canvas->RedrawCount();
            auto t = Clock::now();
            // Whole: a repaint of an unchanged page would take the last one's pixels.
            canvas->RedrawWhole();
            repaint.push_back(msSince(t));
            once = once && canvas->RedrawCount() == before + 1;
            flushPaints();
            t = Clock::now();
            Document::TheScene->Draw(surface, true);
            alone.push_back(msSince(t));
            flushPaints();
            ratio.push_back(alone.back() > 0 ? repaint.back() / alone.back() : 0);

            const std::shared_ptr<ShapeGroup> drawing = Document::TheScene;
            Document::TheScene = emptyDrawing;
            t = Clock::now();
            canvas->RedrawWhole();
            own.push_back(msSince(t));
            Document::TheScene = drawing;
            flushPaints();
            share.push_back(alone.back() > 0 ? own.back() / alone.back() : 0);
        }
        const Spread rs = spreadOf(ratio);
        const Spread ss = spreadOf(share);
        const bool met = rs.median <= kGoalRatio && once;
        repaintsOk = repaintsOk && once;
        char shareText[16];
        std::snprintf(shareText, sizeof shareText, "%5.2f%%", ss.median * 100);
        std::printf("%-5s %-5.2f %-6s  %s  %s  %s  %s %-6s  %-8s %s\n", c.view, double(Document::ZoomFactor),
                    c.rulers ? "on" : "off", msText(spreadOf(repaint)).c_str(), msText(spreadOf(alone)).c_str(),
                    ratioText(rs).c_str(), msText(spreadOf(own)).c_str(), shareText, once ? "1 each" : "WRONG",
                    met ? "meets" : "MISSES");
        char detail[128];
        std::snprintf(detail, sizeof detail, "paired: canvas adds %+.1f %%; its own part alone: %.2f %%",
                      (rs.median - 1) * 100, ss.median * 100);
        outcomes.push_back({std::string("repaint at ") + c.view + ", rulers " + (c.rulers ? "on" : "off"), met, detail});
    }
    std::printf("(share: the canvas's own part against the drawing alone, median of the rounds)\n");

    // ---- Steps: wheel notches and pan gestures
    std::printf("\n%-36s %-19s  %-19s  %-17s  %-19s %-6s  %s\n", "step (rulers on)", "step ms", "drawing alone ms",
                "step / drawing", "step's own ms", "share", "repaints (goal: 1 per step)");
    canvas->SetDrawRuler(true);
    Hand hand(surface);
    // Each round takes every step in turn, each followed by the drawing alone
    // at the view the step left; then every step once more with the empty
    // drawing, for what the step costs besides the drawing. The steps of a
    // list bring the view back to where the list started.
    struct Step {
        Step(std::string n, std::function<void()> r) : name(std::move(n)), run(std::move(r)) {}
        std::string name;
        std::function<void()> run;
        std::vector<double> took, alone, ratio, own, share;
        std::vector<int> repaints;
    };
    const auto runSteps = [&](std::vector<Step> steps) {
        flushPaints();
        for (int r = 0; r < rounds; ++r) {
            for (Step& s : steps) {
                const int before = canvas->RedrawCount();
                auto t = Clock::now();
                s.run();
                s.took.push_back(msSince(t));
                s.repaints.push_back(canvas->RedrawCount() - before);
                flushPaints();
                t = Clock::now();
                Document::TheScene->Draw(surface, true);
                s.alone.push_back(msSince(t));
                flushPaints();
                s.ratio.push_back(s.alone.back() > 0 ? s.took.back() / s.alone.back() : 0);
            }
            const std::shared_ptr<ShapeGroup> drawing = Document::TheScene;
            Document::TheScene = emptyDrawing;
            for (Step& s : steps) {
                const auto t = Clock::now();
                s.run();
                s.own.push_back(msSince(t));
                flushPaints();
                s.share.push_back(s.alone.back() > 0 ? s.own.back() / s.alone.back() : 0);
            }
            Document::TheScene = drawing;
        }
        for (const Step& s : steps) {
            const bool once = std::all_of(s.repaints.begin(), s.repaints.end(), [](int n) { return n == 1; });
            std::string counts;
            for (int n : s.repaints) {
                if (!counts.empty()) counts += ' ';
                counts += std::to_string(n);
            }
            char shareText[16];
            std::snprintf(shareText, sizeof shareText, "%5.2f%%", spreadOf(s.share).median * 100);
            std::printf("%-36s %s  %s  %s  %s %-6s  %s\n", s.name.c_str(), msText(spreadOf(s.took)).c_str(),
                        msText(spreadOf(s.alone)).c_str(), ratioText(spreadOf(s.ratio)).c_str(),
                        msText(spreadOf(s.own)).c_str(), shareText,
                        once ? "1 each" : ("WRONG: " + counts).c_str());
            repaintsOk = repaintsOk && once;
            outcomes.push_back({s.name, once, once ? "one repaint per step" : "repaints per step: " + counts});
        }
    };

    // A notch away from the user and one back, over the page's middle.
    canvas->SetScaleFull(true);
    flushPaints();
    const double fitZoom = Document::ZoomFactor;
    const float pageMidX = benchdrawing::kPageWidth / 2.0f, pageMidY = benchdrawing::kPageHeight / 2.0f;
    char wheelIn[64], wheelOut[64];
    std::snprintf(wheelIn, sizeof wheelIn, "wheel notch in (zoom %.2f to %.2f)", fitZoom, fitZoom + 0.5);
    std::snprintf(wheelOut, sizeof wheelOut, "wheel notch out (zoom %.2f to %.2f)", fitZoom + 0.5, fitZoom);
    runSteps({{wheelIn, [&] { hand.wheel(+1, pageMidX, pageMidY); }},
              {wheelOut, [&] { hand.wheel(-1, pageMidX, pageMidY); }}});

    // Pan drags at 400 %, one way and back, so the view stays clear of the
    // page extents' edges. Pressing and dragging must not repaint; the release
    // moves the view and repaints once.
    canvas->SetScaleFull(false);
    canvas->SetScaleFactor(4);
    flushPaints();
    const float dragX = float(Document::ViewXmax - Document::ViewXmin) / 10;
    const float dragY = float(Document::ViewYmax - Document::ViewYmin) / 10;
    int earlyRepaints = 0;
    const auto pan = [&](float sign) {
        canvas->SelectTool(18);
        const float x = viewMidX(), y = viewMidY();
        const int before = canvas->RedrawCount();
        hand.move(x, y);
        hand.press(x, y);
        hand.move(x + sign * dragX / 2, y + sign * dragY / 2);
        hand.move(x + sign * dragX, y + sign * dragY);
        earlyRepaints += canvas->RedrawCount() - before;
        hand.release(x + sign * dragX, y + sign * dragY);
    };
    char panOut[64], panBack[64];
    std::snprintf(panOut, sizeof panOut, "pan drag at 400 %% (%.0f, %.0f)", double(dragX), double(dragY));
    std::snprintf(panBack, sizeof panBack, "pan drag at 400 %% (%.0f, %.0f)", double(-dragX), double(-dragY));
    runSteps({{panOut, [&] { pan(1); }}, {panBack, [&] { pan(-1); }}});
    if (earlyRepaints != 0) {
        std::printf("  the pan repainted %d times before a release\n", earlyRepaints);
        repaintsOk = false;
        for (std::size_t i = outcomes.size() - 2; i < outcomes.size(); ++i) {
            outcomes[i].met = false;
            outcomes[i].detail += "; repainted before the release";
        }
    }

    std::printf("\nMeets its goal:\n");
    for (const Outcome& o : outcomes)
        if (o.met) std::printf("  %-38s %s\n", o.name.c_str(), o.detail.c_str());
    std::printf("Misses its goal:\n");
    bool anyMissed = false;
    for (const Outcome& o : outcomes)
        if (!o.met) {
            std::printf("  %-38s %s\n", o.name.c_str(), o.detail.c_str());
            anyMissed = true;
        }
    if (!anyMissed) std::printf("  none\n");

    Document::TheScene = nullptr;
    return repaintsOk ? 0 : 1;
}
