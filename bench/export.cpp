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
//
// --dense: the drawing of the issue, 100,000 rectangles and ellipses 60 to
// 300 units across on a 2000 x 1500 page, every one with a gradient fill and
// a quarter of them blended (bench/BenchDrawing.h), read from a file on disk
// and exported to PNG through the real canvas, as File > Export does (the
// real progress window included), each round in a FRESH process. For each
// round: the time of the export (the shapes drawn, then the file written),
// the process's resident peak and what the export added to it, and whether
// every shape is there: the PNG read back against a straight paint of the
// page, shape by shape without any pace, pixel for pixel, and every shape
// checked in with the export's progress.
//
// Usage: bench_export [--rounds N] [--shapes N]
//        bench_export --dense [--rounds N] [--core N] [--shapes N]
//        bench_export --dense-once FILE PNG  (one round in this process;
//                                            QUORVEL_PROGRAM_DIR set)
#include "canvas/DrawControl.h"
#include "canvas/DrawingFile.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "model/WorldMapping.h"
#include "platform/dlg/Progress.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/ui/PropertyBag.h"
#include "shapes/RectangleShape.h"
#include "shapes/ShapeFactory.h"

#include "bench/BenchDrawing.h"
#include "bench/BenchStats.h"
#include "bench/CanvasOpen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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


// ---------------------------------------------------------------- the dense drawing

// The real progress, and when each stage began and how many steps it took.
class TimedProgress : public platform::Progress {
public:
    struct Stage {
        QString text;
        qint64 steps = 0, calls = 0;
        double startMs = 0;
    };
    std::vector<Stage> stages;
    benchstats::Clock::time_point start = benchstats::Clock::now();

    std::unique_ptr<platform::ProgressTask> begin(const QString& title, QWidget* owner) override
    {
        class Task : public platform::ProgressTask {
        public:
            Task(TimedProgress& owner, std::unique_ptr<platform::ProgressTask> real) : m_owner(owner), m_real(std::move(real)) {}
            void stage(const QString& text, qint64 steps) override
            {
                m_owner.stages.push_back({text, steps, 0, benchstats::msSince(m_owner.start)});
                m_real->stage(text, steps);
            }
            bool step(qint64 done) override
            {
                if (!m_owner.stages.empty()) ++m_owner.stages.back().calls;
                return m_real->step(done);
            }
            bool cancelled() const override { return m_real->cancelled(); }

        private:
            TimedProgress& m_owner;
            std::unique_ptr<platform::ProgressTask> m_real;
        };
        return std::make_unique<Task>(*this, qt.begin(title, owner));
    }

private:
    platform::QtProgress qt;
};

// The page as a paint straight through draws it: every shape in turn on a
// surface of its own, with no pace, the page's white and its frame under
// them (as the export lays them).
QImage straightPaint(int w, int h)
{
    platform::Surface pic;
    pic.SetAutoRedraw(true);
    pic.resize(w, h);
    pic.SetScaleMode(0);
    pic.SetScaleLeft(0);
    pic.SetScaleTop(0);
    pic.SetScaleWidth(float(w));
    pic.SetScaleHeight(float(h));
    using Box = platform::Surface::LineBox;
    pic.Line(0, 0, float(w), float(h), 0xFFFFFF, Box::BF);
    pic.SetFillStyle(1);
    pic.Line(0, 0, float(w), float(h), 0, Box::B);
    Document::ViewXmin = 0;
    Document::ViewXmax = w;
    Document::ViewYmin = 0;
    Document::ViewYmax = h;
    const Document::MappingState mapping = Document::SetWorldMapping(pic);
    for (const Document::ShapePtr& s : Document::TheScene->SceneObjects) s->Draw(&pic, true);
    Document::RestoreMapping(pic, mapping);
    return pic.image().convertToFormat(QImage::Format_RGB32);
}

// One round in this process: the program's window, the drawing opened from
// the file, then the export to PNG; one line of figures, tab-separated.
int denseOnce(int argc, char** argv, const QString& file, const QString& png)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    platform::text::installFonts();
    ShapeFactory::Install();
    canvasopen::Window window;
    const canvasopen::Opened opened = canvasopen::open(window, file);
    if (!opened.ok) return 1;
    TimedProgress progress;
    platform::Progress::install(&progress);
    const long before = canvasopen::peakKb();
    progress.start = benchstats::Clock::now();
    const bool saved = window.canvas().FileExportBitmap(png);
    const double ms = benchstats::msSince(progress.start);
    const long peak = canvasopen::peakKb();
    platform::Progress::install(nullptr);
    const TimedProgress::Stage* drawing = progress.stages.size() > 0 ? &progress.stages[0] : nullptr;
    const TimedProgress::Stage* writing = progress.stages.size() > 1 ? &progress.stages[1] : nullptr;

    // Every shape: each checked in with the export, and the file's pixels
    // those of a straight paint of the page.
    const QImage written = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage straight = straightPaint(window.canvas().CanvasWidth(), window.canvas().CanvasHeight());
    qint64 differing = written.size() == straight.size() ? 0 : -1;
    for (int y = 0; differing >= 0 && y < written.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(written.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < written.width(); ++x) differing += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
    }
    std::printf("%d\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%lld\t%lld\t%lld\t%d\t%.1f\n", saved ? 1 : 0, ms,
                writing ? writing->startMs - drawing->startMs : 0.0, writing ? ms - writing->startMs : 0.0,
                peak / 1024.0, (peak - before) / 1024.0, drawing ? drawing->calls : 0LL,
                drawing ? drawing->steps : 0LL, differing, opened.shapes, QFileInfo(png).size() / 1e6);
    std::fflush(stdout);
    std::_Exit(0); // the drawing's teardown is not what is measured
}

int denseRounds(const char* self, int rounds, int core, int shapes)
{
    QTemporaryDir temporary;
    const QDir home(temporary.path());
    qputenv("QUORVEL_PROGRAM_DIR", home.filePath(QStringLiteral("program")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
    const QString file = home.filePath(QStringLiteral("dense-%1.qrvl").arg(shapes));
    DrawingFile::Write(file, benchdrawing::denseDrawingFileText(shapes));
    const QString png = home.filePath(QStringLiteral("dense.png"));

    std::printf("export of the dense drawing (%d gradient fills, a quarter blended, %d x %d page) to PNG through "
                "DrawControl::FileExportBitmap, a fresh process per round%s, %d rounds\n",
                shapes, benchdrawing::kDensePageWidth, benchdrawing::kDensePageHeight,
                core >= 0 ? qPrintable(QStringLiteral(", pinned to core %1").arg(core)) : "", rounds);
    std::vector<double> total, drawing, writing, peak, added;
    QString whole;
    for (int r = 0; r < rounds; ++r) {
        QProcess p;
        QStringList args{QString::fromLocal8Bit(self), QStringLiteral("--dense-once"), file, png};
        if (core >= 0) args.prepend(QString::number(core)), args.prepend(QStringLiteral("-c"));
        p.start(core >= 0 ? QStringLiteral("taskset") : args.takeFirst(), args);
        if (!p.waitForFinished(3600000)) {
            p.kill();
            p.waitForFinished();
            std::fprintf(stderr, "a round took more than an hour\n");
            return 1;
        }
        const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split('\t');
        if (v.size() != 11 || v[0] != "1") {
            std::fprintf(stderr, "the export failed: %s\n%s\n", p.readAllStandardError().constData(), v.join(' ').constData());
            return 1;
        }
        total.push_back(v[1].toDouble());
        drawing.push_back(v[2].toDouble());
        writing.push_back(v[3].toDouble());
        peak.push_back(v[4].toDouble());
        added.push_back(v[5].toDouble());
        const bool every = v[6] == v[7] && v[7].toInt() == v[9].toInt() && v[8] == "0";
        std::printf("round %d: %.0f ms (shapes %.0f, file %.0f), peak %.0f MB (+%.0f), %s of %s shapes checked in, "
                    "%s pixels differ from a straight paint, %.1f MB of PNG: %s\n",
                    r + 1, total.back(), drawing.back(), writing.back(), peak.back(), added.back(), v[6].constData(),
                    v[7].constData(), v[8].constData(), v[10].toDouble(), every ? "every shape" : "SHAPES MISSING");
        std::fflush(stdout);
        if (!every) whole = QStringLiteral("no");
    }
    const auto line = [](const char* name, const std::vector<double>& v, const char* unit) {
        const Spread s = spreadOf(v);
        std::printf("%-24s %8.0f %s (%.0f-%.0f)\n", name, s.median, unit, s.low, s.high);
    };
    line("export, fresh process", total, "ms");
    line("  drawing the shapes", drawing, "ms");
    line("  writing the file", writing, "ms");
    line("peak memory", peak, "MB");
    line("added by the export", added, "MB");
    std::printf("every shape in every round: %s\n", whole.isEmpty() ? "yes" : "NO");
    return whole.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dense-once") && i + 2 < argc) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
            return denseOnce(argc, argv, QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2]));
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dense")) continue;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        int rounds = 3, core = -1, shapes = 100000;
        for (int k = 1; k + 1 < argc; ++k) {
            if (!std::strcmp(argv[k], "--rounds")) rounds = std::max(1, std::atoi(argv[k + 1]));
            if (!std::strcmp(argv[k], "--core")) core = std::atoi(argv[k + 1]);
            if (!std::strcmp(argv[k], "--shapes")) shapes = std::max(1, std::atoi(argv[k + 1]));
        }
        QApplication app(argc, argv);
        return denseRounds(argv[0], rounds, core, shapes);
    }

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
