// Opening a large drawing as the user waits for it: the file on disk opened
// through the real canvas control (DrawControl::OpenDraw) in a window whose
// drawing surface is 1600 x 1000, until the page is shown (the repaint the
// open asks for, and the paint of the window that shows it, delivered).
// Each open runs in a FRESH process, started for it and pinned to one core,
// after the program's window is up: nothing of an earlier open (pattern
// files, glyphs, the allocator's memory) helps it. The drawings are the
// 10,000-shape mix of bench/BenchDrawing.h and the same mix of 100,000
// shapes, written by the program's own shape classes.
//
// For each drawing and round it prints the time of the open, the peak
// memory of the whole process (resident) and what the open added to the
// program's own peak before it. Then, in the same process, a click with the
// selection tool on a shape at the middle of the view (it selects the shape)
// and one on the desk at the view's top-left corner (it ends the selection),
// each until its repaint is done: what a user does far more often than
// opening. Then what the memory does when the drawing goes, as File > New
// does it: the resident memory after New against the window's at the
// start; a second open of the same file (its time, and its own peak: the
// process's peak is reset before it); the resident memory after a small
// drawing of 100 shapes is opened over it; and, after File > New once more,
// the resident memory once the program has sat idle for a while (its
// window's events running, no input), as a user leaves it: the allocator
// hands freed memory back in its own time, not on the way to the next step.
//
// Goals: 10,000 shapes within 300 ms, 100,000 shapes within 2 s and 500 MB,
// both in a fresh process; after New (once idle), within 50 MB of the start;
// the second open within 500 MB.
//
// Usage: bench_open_drawing [--rounds N] [--shapes 10000,100000] [--core N]
//        bench_open_drawing --write FOLDER  (writes the drawings and their
//                                          fill files there, with the dense
//                                          drawing of 100,000 large gradient
//                                          and blended fills, and stops)
//        bench_open_drawing --open FILE [SMALL] (one open in this process:
//                                          what a round runs, and what to
//                                          profile; QUORVEL_PROGRAM_DIR=
//                                          FOLDER/program; SMALL: the small
//                                          drawing opened last; --once after
//                                          FILE: the first open alone)
//        bench_open_drawing --zooms FILE [N] (the open, then the paints
//                                          at 200 % and on, doubling up to
//                                          3,200 % (N zooms, default 5):
//                                          until the window answers, until
//                                          the page is whole, and the page
//                                          faults on the way)
//        --idle S                         (before the others: the idle
//                                          wait after the last New, default
//                                          15 s)
#include "bench/BenchDrawing.h"
#include "bench/BenchStats.h"
#include "bench/CanvasOpen.h"
#include "canvas/DrawControl.h"
#include "canvas/DrawingFile.h"
#include "model/Document.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"
#include "platform/text/Fonts.h"
#include "shapes/ShapeFactory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchstats::spreadOf;

// The drawing file of `shapes` shapes of the mix, as the program saves it.
void writeDrawing(const QString& path, int shapes, const QString& pictureFile)
{
    QString scene = QStringLiteral("Scene(");
    for (int s = 0; s < shapes; ++s) scene += QStringLiteral("\r\n  ") + benchdrawing::shapeClassRecord(*benchdrawing::makeShape(s, pictureFile));
    scene += QStringLiteral("\r\n  )");
    DrawingFile::Contents contents;
    DrawingFile::Parse(DrawingFile::Compose(benchdrawing::kPageWidth, benchdrawing::kPageHeight, 0xFFFFFF, scene),
                       contents);
    ShapeGroup read;
    read.SetSerialization(contents.SceneValue);
    DrawingFile::Write(path, DrawingFile::Compose(benchdrawing::kPageWidth, benchdrawing::kPageHeight, 0xFFFFFF,
                                                  read.Serialization()));
}

// The process's peak resident memory starts again from what it holds now
// (0 where the system does not allow it).
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Page faults of the process so far (minor: pages the system hands over
// without reading them from disk).
long pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// File > New, its page dialog left as it is, until its paint is shown.
void fileNew(canvasopen::Window& window)
{
    window.canvas().NewDraw(false);
    window.canvas().SetScaleFull(true);
    window.canvas().PrepareToEdit();
    canvasopen::flushPaints();
}

// One process: the program's window, then the open; then New, a second
// open, a small drawing opened over it, New again and an idle wait (all
// unless `once`).
int openOnce(int argc, char** argv, const QString& file, const QString& small, bool once, int idleSeconds)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    platform::text::installFonts();
    ShapeFactory::Install();
    canvasopen::Window window;
    const long startKb = canvasopen::residentKb();
    const canvasopen::Opened cold = canvasopen::open(window, file);
    const canvasopen::Clicked onShape =
        canvasopen::click(window, QPoint(canvasopen::kSurfaceW / 2, canvasopen::kSurfaceH / 2));
    const int picked = Document::Selection.Count();
    const canvasopen::Clicked onDesk = canvasopen::click(window, QPoint(4, 4));
    // Figures of clicks that did not select and deselect describe nothing.
    const bool clicked = picked == 1 && Document::Selection.Count() == 0;
    double afterNew = -1, second = 0, secondPeak = -1, afterSecond = -1, afterSmall = -1, afterIdle = -1;
    long secondFaults = -1;
    if (!once) {
        fileNew(window);
        afterNew = canvasopen::residentKb() / 1024.0;
        const bool reset = resetPeak();
        const long faults = pageFaults();
        const canvasopen::Opened again = canvasopen::open(window, file);
        secondFaults = pageFaults() - faults;
        second = again.ok ? again.ms : -1;
        secondPeak = reset ? again.peakKb / 1024.0 : -1;
        afterSecond = canvasopen::residentKb() / 1024.0;
        if (!small.isEmpty() && canvasopen::open(window, small).ok) afterSmall = canvasopen::residentKb() / 1024.0;
        // New again, and the window left alone with its events running.
        fileNew(window);
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < idleSeconds * 1000LL)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
        afterIdle = canvasopen::residentKb() / 1024.0;
    }
    std::printf("%d\t%.1f\t%.1f\t%.1f\t%d\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%ld\t%.1f\n",
                cold.ok ? 1 : 0, cold.ms, cold.peakKb / 1024.0, cold.addedKb / 1024.0, cold.shapes,
                clicked ? onShape.ms : -1.0, clicked ? onDesk.ms : -1.0, startKb / 1024.0, afterNew, second,
                secondPeak, afterSecond, afterSmall, secondFaults, afterIdle);
    std::fflush(stdout);
    std::_Exit(0); // the drawing's teardown is not what is measured
}

// The open and the paints after a zoom to 200 % and each doubling up to
// 3,200 % (the first `zooms` of them), each until the window answers input
// again and until the whole page is shown, with the page faults on the way.
int zoomsOnce(int argc, char** argv, const QString& file, int zooms)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    platform::text::installFonts();
    ShapeFactory::Install();
    canvasopen::Window window;
    long faults = pageFaults();
    const canvasopen::Opened o = canvasopen::open(window, file);
    if (!o.ok) return 1;
    const auto line = [&](const char* view, double answerMs, double ms) {
        const long now = pageFaults();
        std::printf("%-6s answers after %8.0f ms, whole after %8.0f ms, %8ld page faults\n", view, answerMs, ms,
                    now - faults);
        faults = now;
    };
    std::printf("%d shapes\n", o.shapes);
    line("fit", o.answerMs, o.ms);
    // Each zoom doubles the one before, about the page's middle.
    for (const char* view : {"200 %", "400 %", "800 %", "1600 %", "3200 %"}) {
        if (zooms-- <= 0) break;
        QElapsedTimer t;
        t.start();
        window.canvas().SetScaleFactor(2.0f);
        const double answer = double(t.nsecsElapsed()) / 1e6;
        canvasopen::flushPaints();
        line(view, answer, double(t.nsecsElapsed()) / 1e6);
    }
    std::fflush(stdout);
    std::_Exit(0);
}

struct Figures {
    std::vector<double> cold, peak, added, clickShape, clickDesk, start, afterNew, second, secondPeak, afterSecond,
        afterSmall, secondFaults, afterIdle;
    int shapes = 0;
};

bool runChild(const char* self, const QString& file, const QString& small, int core, int idleSeconds, Figures& f)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args{QString::fromLocal8Bit(self), QStringLiteral("--idle"), QString::number(idleSeconds),
                     QStringLiteral("--open"), file, small};
    if (core >= 0) args.prepend(QString::number(core)), args.prepend(QStringLiteral("-c"));
    p.start(core >= 0 ? QStringLiteral("taskset") : args.takeFirst(), args);
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split('\t');
    if (v.size() != 15 || v[0] != "1") {
        std::fprintf(stderr, "open failed: %s\n%s\n", p.readAllStandardError().constData(), v.join(' ').constData());
        return false;
    }
    f.cold.push_back(v[1].toDouble());
    f.peak.push_back(v[2].toDouble());
    f.added.push_back(v[3].toDouble());
    f.shapes = v[4].toInt();
    f.clickShape.push_back(v[5].toDouble());
    f.clickDesk.push_back(v[6].toDouble());
    for (auto [column, into] : {std::pair{7, &f.start}, {8, &f.afterNew}, {9, &f.second}, {10, &f.secondPeak},
                                {11, &f.afterSecond}, {12, &f.afterSmall}, {13, &f.secondFaults}, {14, &f.afterIdle}})
        into->push_back(v[column].toDouble());
    return true;
}

std::string spread(const std::vector<double>& v, const char* unit)
{
    const benchstats::Spread s = spreadOf(v);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%7.0f %s (%.0f-%.0f)", s.median, unit, s.low, s.high);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 5;
    int core = QThread::idealThreadCount() - 1;
    QList<int> sizes{10000, 100000};
    QString keep;
    int idleSeconds = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--open" && more) {
            const bool once = i + 2 < argc && std::string(argv[i + 2]) == "--once";
            const QString small = !once && i + 2 < argc ? QString::fromLocal8Bit(argv[i + 2]) : QString();
            return openOnce(argc, argv, QString::fromLocal8Bit(argv[i + 1]), small, once, idleSeconds);
        }
        if (a == "--zooms" && more)
            return zoomsOnce(argc, argv, QString::fromLocal8Bit(argv[i + 1]), i + 2 < argc ? std::atoi(argv[i + 2]) : 5);
        if (a == "--idle" && more) idleSeconds = std::max(0, std::atoi(argv[++i]));
        else if (a == "--rounds" && more) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--core" && more) core = std::atoi(argv[++i]);
        else if (a == "--write" && more) keep = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--shapes" && more) {
            sizes.clear();
            for (const QString& n : QString::fromLocal8Bit(argv[++i]).split(u',')) sizes << std::max(1, n.toInt());
        } else {
            std::fprintf(stderr, "usage: bench_open_drawing [--idle S] [--rounds N] [--shapes 10000,100000] [--core N] | --open "
                                 "FILE | --zooms FILE [N]\n");
            return 2;
        }
    }

    // The fill files in a program folder of our own, which every child reads.
    QTemporaryDir temporary;
    const QDir home(keep.isEmpty() ? temporary.path() : keep);
    QDir().mkpath(home.path());
    const QString program = home.filePath(QStringLiteral("program"));
    qputenv("QUORVEL_PROGRAM_DIR", program.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
    QStringList files;
    // The small drawing opened over the large one at the end of a round.
    const QString small = home.filePath(QStringLiteral("drawing-small.qrvl"));
    {
        QApplication app(argc, argv);
        ShapeFactory::Install();
        const QString pictureFile = benchdrawing::writeFillFiles(program);
        for (int n : sizes) {
            files << home.filePath(QStringLiteral("drawing-%1.qrvl").arg(n));
            writeDrawing(files.back(), n, pictureFile);
        }
        writeDrawing(small, 100, pictureFile);
    }
    if (!keep.isEmpty()) {
        // With them, the dense drawing of large gradient and blended fills.
        files << home.filePath(QStringLiteral("dense-100000.qrvl"));
        DrawingFile::Write(files.back(), benchdrawing::denseDrawingFileText(100000));
        for (const QString& f : files) std::printf("%s\n", qPrintable(f));
        return 0;
    }
    std::printf("open and show a drawing through DrawControl (surface %d x %d), a fresh process per open, "
                "pinned to core %d, %d rounds\n",
                canvasopen::kSurfaceW, canvasopen::kSurfaceH, core, rounds);
    std::printf("%-15s %10s  %-24s %-24s %-24s %-24s %-24s\n", "drawing", "file", "open, fresh process",
                "peak memory", "added by the open", "then a click on a shape", "then one on the desk");
    std::vector<Figures> all;
    for (int k = 0; k < files.size(); ++k) {
        Figures f;
        for (int r = 0; r < rounds; ++r)
            if (!runChild(argv[0], files[k], small, core, idleSeconds, f)) return 1;
        char name[32];
        std::snprintf(name, sizeof name, "%d shapes", f.shapes);
        std::printf("%-15s %7.1f MB  %-24s %-24s %-24s %-24s %-24s\n", name,
                    double(QFileInfo(files[k]).size()) / 1e6, spread(f.cold, "ms").c_str(), spread(f.peak, "MB").c_str(),
                    spread(f.added, "MB").c_str(), spread(f.clickShape, "ms").c_str(), spread(f.clickDesk, "ms").c_str());
        std::fflush(stdout);
        all.push_back(std::move(f));
    }
    // What stays of a drawing once it is gone, and the second open.
    std::printf("\nresident memory (MB) at the start, at once after New, and after a small drawing is opened over "
                "the large one; the second open of the same file at once after New, its time, page faults and own "
                "peak (goal 500 MB); New again and %d s idle (goal: within 50 MB of the start)\n",
                idleSeconds);
    std::printf("%-15s %-20s %-20s %-20s %-24s %-20s %-20s %-20s %-20s\n", "drawing", "at the start", "after New",
                "second open", "its page faults", "its peak", "after it", "after a small open", "New, idle");
    for (const Figures& f : all) {
        char name[32];
        std::snprintf(name, sizeof name, "%d shapes", f.shapes);
        std::printf("%-15s %-20s %-20s %-20s %-24s %-20s %-20s %-20s %-20s\n", name, spread(f.start, "MB").c_str(),
                    spread(f.afterNew, "MB").c_str(), spread(f.second, "ms").c_str(),
                    spread(f.secondFaults, "faults").c_str(), spread(f.secondPeak, "MB").c_str(),
                    spread(f.afterSecond, "MB").c_str(), spread(f.afterSmall, "MB").c_str(),
                    spread(f.afterIdle, "MB").c_str());
    }
    std::fflush(stdout);
    return 0;
}
