// How soon the window answers input while a long paint of the page goes on.
//
// A drawing file is opened through the real canvas (1600 x 1000 surface, the
// slices the program paints in) in a fresh process; while its page paints,
// input arrives at set moments: a key, a wheel notch over the page (a zoom)
// and a step of the horizontal scroll bar, in turn. Each is timed from the
// moment it was due (a timer in the event loop, which runs between two
// slices of the paint) until its handler returned: the wait for the slice
// under way, the giving up of the paint, the handler and the first slice of
// the paint it asks for. The paint then goes on and the next input follows.
//
// Goal: every input answered within 100 ms.
//
// Usage: bench_respond FILE [--inputs N] [--every MS]
//        (QUORVEL_PROGRAM_DIR=FOLDER/program for the fill files of the
//        drawings bench_open_drawing --write FOLDER makes)
#include "bench/CanvasOpen.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct Kind {
    const char* name;
    std::vector<double> ms;
    int whilePainting = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_respond FILE [--inputs N] [--every MS]\n");
        return 2;
    }
    int inputs = 30, every = 300;
    for (int i = 2; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--inputs") inputs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--every") every = std::max(1, std::atoi(argv[++i]));
    }
    QApplication app(argc, argv);
    platform::text::installFonts();
    ShapeFactory::Install();
    canvasopen::Window window;
    DrawControl& canvas = window.canvas();
    const QString file = QString::fromLocal8Bit(argv[1]);

    const auto opening = Clock::now();
    if (!canvas.OpenDraw(file, QFileInfo(file).fileName())) return 1;
    std::printf("%s: opened, the window answers after %.0f ms; %d shapes\n", argv[1], msSince(opening),
                Document::TheScene ? Document::TheScene->SceneObjects.Count() : 0);

    QWidget* surface = canvas.PicCanvas();
    const QPoint middle(surface->width() / 2, surface->height() / 2);
    Kind kinds[] = {{"key", {}}, {"wheel notch", {}}, {"scroll step", {}}};
    int sent = 0;
    Clock::time_point due;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        Kind& k = kinds[sent % 3];
        const bool painting = canvas.Painting();
        switch (sent % 3) {
        case 0: {
            // A letter no command takes: the key reaches the canvas and
            // changes nothing.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
            QCoreApplication::sendEvent(surface, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
            QCoreApplication::sendEvent(surface, &release);
            break;
        }
        case 1: {
            // In and out in turn, so that the view stays about the same.
            const int direction = (sent / 3) % 2 ? -1 : 1;
            QWheelEvent wheel(QPointF(middle), surface->mapToGlobal(QPointF(middle)), QPoint(), QPoint(0, 120 * direction),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(surface, &wheel);
            break;
        }
        default:
            canvas.HScrollBar()->triggerAction((sent / 3) % 2 ? QAbstractSlider::SliderSingleStepSub
                                                             : QAbstractSlider::SliderSingleStepAdd);
            break;
        }
        k.ms.push_back(msSince(due));
        if (painting) ++k.whilePainting;
        ++sent;
        if (sent < inputs) {
            due = Clock::now() + std::chrono::milliseconds(every);
            timer.start(every);
        }
    });
    due = Clock::now() + std::chrono::milliseconds(every);
    timer.start(every);
    while (sent < inputs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto last = Clock::now();
    canvasopen::flushPaints();
    const double whole = msSince(last);

    std::printf("%d inputs, one every %d ms (while the page painted: the count in brackets)\n", inputs, every);
    for (Kind& k : kinds) {
        if (k.ms.empty()) continue;
        std::sort(k.ms.begin(), k.ms.end());
        std::printf("  %-12s median %6.1f ms, slowest %6.1f ms, %zu inputs (%d)\n", k.name, k.ms[k.ms.size() / 2],
                    k.ms.back(), k.ms.size(), k.whilePainting);
    }
    std::printf("the page whole %.0f ms after the last input\n", whole);
    std::fflush(stdout);
    std::_Exit(0);
}
