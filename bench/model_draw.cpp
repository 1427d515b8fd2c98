// A large drawing of mixed shapes and fills: one full redraw through the
// group on a drawing surface, and its record text written and read back.
// Writing and reading must grow linearly with the drawing (1,000 against
// 10,000 shapes), and an undo snapshot must cost no more than one write.
#include "bench/BenchDrawing.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using benchdrawing::BenchPath;
using benchdrawing::kPageHeight;
using benchdrawing::kPageWidth;
using benchdrawing::makeDrawing;

// Best of a few runs, in milliseconds.
double bestOf(int runs, const std::function<void()>& work)
{
    // Starts far above any real time so the first run always replaces it; the smallest of the runs
    // is kept.
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        // Nanoseconds over 1e6 give milliseconds, e.g. 2,500,000 ns becomes 2.5 ms.
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Times are in milliseconds; chars is the length of the record text, and readBack is the shape
// count of the last read, which main checks.
struct RecordTimes {
    double write = 0, read = 0, snapshot = 0;
    qsizetype chars = 0;
    int readBack = 0;
};

RecordTimes measureRecords(int shapes, const QString& pictureFile)
{
    RecordTimes out;
    auto scene = makeDrawing(shapes, pictureFile);
    QString text;
    out.write = bestOf(5, [&] {
        // The previous run's text is dropped inside the timed work, so each run after the first
        // also pays for releasing it.
        text.clear();
        text = scene->Serialization();
    });
    out.chars = text.size();
    // Drops the six characters of the leading wrapper and the closing parenthesis: a 100-character
    // text leaves 93 characters from index 6. The text must start with that wrapper and end with
    // ")".
    const QString inner = text.mid(6, text.size() - 7); // inside "Scene(" ... ")"
    out.read = bestOf(5, [&] {
        // A fresh group for each run, so every read starts empty and its teardown falls inside the
        // timing.
        ShapeGroup back;
        back.SetSerialization(inner);
        out.readBack = back.SceneObjects.Count();
    });
    // Each push starts from a fresh history, made (and the last one freed)
    // outside the timing.
    Document::TheScene = scene;
    out.snapshot = 1e300;
    for (int r = 0; r < 5; ++r) {
        // The history and index are made before the timer starts, and replacing the previous
        // history happens here too, so neither is timed.
        Document::UndoList = std::make_shared<UndoHistory>();
        Document::UndoIndex = 0;
        QElapsedTimer t;
        t.start();
        Document::SaveUndoState();
        out.snapshot = std::min(out.snapshot, t.nsecsElapsed() / 1e6);
    }
    // Dropping the document's references lets the drawing go once `scene` leaves scope, before the
    // next size is measured.
    Document::UndoList.reset();
    Document::TheScene.reset();
    return out;
}

double mbPerSecond(qsizetype chars, double ms)
{
    // Characters are counted as bytes: 5,000,000 characters in 250 ms give 20 MB/s. A zero time
    // gives 0 rather than dividing by it.
    return ms > 0 ? chars / 1e6 / (ms / 1e3) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Pattern bitmaps and the picture fill come from a folder of our own.
    QTemporaryDir program;
    // The folder is named before the application is made; the temporary folder is removed when
    // main returns.
    qputenv("QUORVEL_PROGRAM_DIR", program.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QString pictureFile = benchdrawing::writeFillFiles(program.path());

    // Every shape name read back is built as a BenchPath.
    ShapeGroup::SetShapeFactory([](QStringView) -> ShapeGroup::ShapePtr { return std::make_shared<BenchPath>(); });
    // A 1:1 view covering exactly the page.
    Document::ZoomFactor = 1;
    Document::ViewXmin = 0;
    Document::ViewYmin = 0;
    Document::ViewXmax = kPageWidth;
    Document::ViewYmax = kPageHeight;

    // ---- Redraw
    constexpr int shapes = 10000;
    auto scene = makeDrawing(shapes, pictureFile);
    platform::Surface pic;
    pic.resize(kPageWidth, kPageHeight);
    pic.SetAutoRedraw(true);
    pic.SetBackColor(0xFFFFFF);
    pic.Scale(0, 0, kPageWidth, kPageHeight);
    // Each run clears the surface first, so every redraw starts from a blank page.
    const double redraw = bestOf(3, [&] {
        pic.Cls();
        scene->Draw(&pic, true);
    });
    std::printf("model_draw: %d shapes (rectangles, ellipses, general paths, polygons, free-hand lines;\n"
                "            every fill style, every tenth shape blended)\n",
                shapes);
    std::printf("  redraw through ShapeGroup::Draw  %9.1f ms  (%.1f us per shape)\n", redraw, redraw * 1e3 / shapes);

    // ---- Record text
    const RecordTimes small = measureRecords(1000, pictureFile);
    const RecordTimes large = measureRecords(shapes, pictureFile);
    const RecordTimes larger = measureRecords(2 * shapes, pictureFile);
    std::printf("  record text                    %9.2f MB (%lld characters)\n", large.chars / 1e6,
                static_cast<long long>(large.chars));
    std::printf("  write                          %9.1f ms  %8.1f MB/s\n", large.write,
                mbPerSecond(large.chars, large.write));
    std::printf("  read                           %9.1f ms  %8.1f MB/s  (%d shapes back)\n", large.read,
                mbPerSecond(large.chars, large.read), large.readBack);
    std::printf("  undo snapshot                  %9.1f ms  (%.2f x one write)\n", large.snapshot,
                large.write > 0 ? large.snapshot / large.write : 0);
    // Write times of 4 ms and 40 ms print x10.00, the linear figure.
    std::printf("  10,000 vs 1,000 shapes         write x%.2f  read x%.2f  (text x%.2f; linear is x10)\n",
                small.write > 0 ? large.write / small.write : 0, small.read > 0 ? large.read / small.read : 0,
                small.chars > 0 ? double(large.chars) / small.chars : 0);

    std::printf("  20,000 vs 10,000 shapes        write x%.2f  read x%.2f  (text x%.2f; linear is x2)\n",
                large.write > 0 ? larger.write / large.write : 0, large.read > 0 ? larger.read / large.read : 0,
                large.chars > 0 ? double(larger.chars) / large.chars : 0);

    // Only the read-back counts decide the exit code; slow timings never fail the run.
    const bool ok = large.readBack == shapes && small.readBack == 1000 && larger.readBack == 2 * shapes;
    return ok ? 0 : 1;
}
