// The undo history and record text, on the program's own shape classes and
// its own file reading:
//
//   records   writing and reading the record text of the 10,000-shape mixed
//             drawing and of a point-heavy one (2,000 general paths of 200
//             points), in megabytes per second of the file (one byte a
//             character); goal 150 MB/s each way.
//   open      a 100,000-shape drawing file opened as the canvas opens one:
//             read from disk, split, every shape read, and the first undo
//             snapshot taken; goal under 1 s.
//   picture   500 edits of a drawing holding a 4000 x 4000 picture and 20
//             shapes, each edit followed by its undo snapshot; goals 50 ms
//             per edit and 1 GB for the whole history.
//   shapes    500 edits of the 10,000-shape drawing; goal 500 MB.
//   window    the real main window, its drawing surface 1600 x 1000 at
//             fit, the 10,000-shape drawing opened from a file on disk:
//             the release that ends a move, a scale and a rotation of a
//             shape, and Undo and Redo of the move, each with the paints it
//             delivers; goals 50 ms a release and 100 ms an Undo or Redo.
//             Then a drawing of a 4000 x 4000 picture and 20 shapes: Undo
//             and Redo of a shape's move and of the picture's; goal 1 s.
//
// An edit is, in turn, moving a shape (every tenth move the picture), giving
// a shape another fill colour, and adding a rectangle. After the edits one
// step is undone as the main window undoes it, and one more edit follows. The memory of a
// history is the heap the edits and snapshots added (malloc's own count of
// bytes in use, mapped blocks included), measured the same way whatever holds
// the snapshots. Every case runs one untimed warm-up and then the rounds;
// each round starts from a drawing read afresh, so all rounds see the same
// memory conditions. Medians with the lowest and highest round are printed.
//
// Usage: bench_undo [--rounds N] [--cases records,open,picture,shapes,window]
//                   [--edits N] [--picture-edits N] [--picture-side N]
//                   [--tsv]   (one line per figure, for bench/undo.sh)
//
// The source also builds against the history that kept the whole text of
// every snapshot, so that bench/undo.sh can pair both builds round by round.
#include "app/MainWindow.h"
#include "bench/BenchStats.h"
#include "bench/BenchDrawing.h"
#include "canvas/DrawControl.h"
#include "canvas/DrawingFile.h"
#include "model/Document.h"
#include "model/PictureBlock.h"
#include "model/PathShape.h"
#include "model/ShapeGroup.h"
#include "model/RecordTokens.h"
#include "platform/gdi/Picture.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"
#include "shapes/ShapeFactory.h"

#if __has_include("model/UndoHistory.h")
#include "model/UndoHistory.h"
#define QUORVEL_SHARED_UNDO 1
#endif

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchstats::Clock;
using benchstats::msSince;
using benchstats::Spread;
using benchstats::spreadOf;


bool g_tsv = false;

// One figure: median (lowest-highest) and, in TSV mode, one line per round.
void report(const char* caseName, const char* figure, const char* unit, const std::vector<double>& rounds,
            const char* goal = "")
{
    const Spread s = spreadOf(rounds);
    if (g_tsv) {
        for (double v : rounds) std::printf("%s\t%s\t%s\t%.3f\n", caseName, figure, unit, v);
        return;
    }
    const int d = s.high < 10 ? 2 : 1;
    std::printf("  %-34s %10.*f %-5s (%.*f-%.*f)  %s\n", figure, d, s.median, unit, d, s.low, d, s.high, goal);
}

// Heap bytes in use, mapped blocks included.
double heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

void freshUndoList()
{
#ifdef QUORVEL_SHARED_UNDO
    Document::UndoList = std::make_shared<UndoHistory>();
    // The budget is not what is measured here: room for every step.
    Document::UndoList->SetBudget(qint64(1) << 40);
#else
    Document::UndoList = std::make_shared<Collection<QString>>();
#endif
    Document::UndoIndex = 0;
}

// ---------------------------------------------------------------- drawings


QString sceneText(const QStringList& records)
{
    QString out = QStringLiteral("Scene(");
    for (const QString& r : records) out += QStringLiteral("\r\n  ") + r;
    return out + QStringLiteral("\r\n  )");
}

// The mixed shapes of the drawing benchmarks, as shape-class records.
QStringList mixedRecords(int shapes, const QString& pictureFile)
{
    QStringList out;
    out.reserve(shapes);
    for (int s = 0; s < shapes; ++s) out << benchdrawing::shapeClassRecord(*benchdrawing::makeShape(s, pictureFile));
    return out;
}

// General paths of `points` points each, as the free-hand and curve tools
// leave them.
QStringList heavyRecords(int shapes, int points)
{
    QStringList out;
    out.reserve(shapes);
    for (int s = 0; s < shapes; ++s) {
        PathShape p;
        p.SetTypeDraw(TypeDraw::PolyDraw);
        p.SetNumPoints(points);
        for (int i = 1; i <= points; ++i) {
            p.SetX(i, float((s * 17 + i * 3) % 1500));
            p.SetY(i, float((s * 29 + i * 7) % 2100 - 40));
            p.SetTypePoint(i, i == 1 ? 6 : 2);
        }
        p.SetFillStyle(short(s % 3));
        out << p.Serialization();
    }
    return out;
}

// A picture shape of side x side pixels (gradients and a pattern, so that
// the block is no run of one letter) at (20, 20).
QString pictureRecord(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < side; ++x) row[x] = qRgb(x * 255 / side, y * 255 / side, ((x ^ y) & 63) * 4);
    }
    PathShape p;
    p.SetTypeDraw(TypeDraw::Picture);
    const int e = 20 + side;
    benchdrawing::setPoints(p, {{{20, 20}, 6}, {{e, 20}, 2}, {{e, e}, 2}, {{20, e}, 2}, {{20, 20}, 3}});
    p.SetPicture(platform::gdi::Picture::fromImage(img));
    return benchdrawing::shapeClassRecord(p);
}

// The inner text of a scene record, as a file's reader hands it on.
QString innerOf(const QString& scene)
{
    DrawingFile::Contents contents;
    DrawingFile::Parse(DrawingFile::Compose(100, 100, 0xFFFFFF, scene), contents);
    return contents.SceneValue;
}

std::shared_ptr<ShapeGroup> readScene(const QString& inner)
{
    auto scene = std::make_shared<ShapeGroup>();
    scene->SetSerialization(inner);
    return scene;
}

// ---------------------------------------------------------------- cases

struct Options {
    int rounds = 5;
    int edits = 500;
    int pictureEdits = 500;
    int pictureSide = 4000;
    QStringList cases{QStringLiteral("records"), QStringLiteral("open"), QStringLiteral("picture"),
                      QStringLiteral("shapes"), QStringLiteral("window")};
};

void recordsCase(const Options& o, const QString& pictureFile)
{
    struct Drawing {
        const char* name;
        QString file; // a whole drawing file's text as the program writes it
    };
    std::vector<Drawing> drawings;
    for (int k = 0; k < 2; ++k) {
        const QString scene =
            sceneText(k == 0 ? mixedRecords(10000, pictureFile) : heavyRecords(2000, 200));
        // Written once by the program's own classes, so that the text read is
        // the one they write.
        const QString canonical = readScene(innerOf(scene))->Serialization();
        drawings.push_back({k == 0 ? "mixed 10,000 shapes" : "2,000 paths x 200 points",
                            DrawingFile::Compose(794, 1123, 0xFFFFFF, canonical)});
    }
    for (const Drawing& d : drawings) {
        const double mb = double(d.file.size()) / 1e6;
        std::vector<double> writeMs, readMs, writeRate, readRate;
        for (int r = -1; r < o.rounds; ++r) { // round -1 warms up
            DrawingFile::Contents contents;
            // The text as a file's reading leaves it: a string of its own.
            QString file(d.file.constData(), d.file.size());
            Clock::time_point t = Clock::now();
            DrawingFile::Parse(std::move(file), contents);
            auto scene = std::make_shared<ShapeGroup>();
            scene->SetSerialization(contents.SceneValue);
            const double read = msSince(t);
            t = Clock::now();
            const QString written = DrawingFile::Compose(794, 1123, 0xFFFFFF, scene->Serialization());
            const double write = msSince(t);
            if (written != d.file) {
                std::printf("  %s: the text written differs from the text read\n", d.name);
                std::exit(2);
            }
            if (r < 0) continue;
            writeMs.push_back(write);
            readMs.push_back(read);
            writeRate.push_back(mb / (write / 1000));
            readRate.push_back(mb / (read / 1000));
        }
        if (!g_tsv) std::printf("%s, %.1f MB of record text\n", d.name, mb);
        const std::string tag = std::string("records ") + d.name;
        report(tag.c_str(), "write", "ms", writeMs);
        report(tag.c_str(), "write rate", "MB/s", writeRate, "goal 150");
        report(tag.c_str(), "read", "ms", readMs);
        report(tag.c_str(), "read rate", "MB/s", readRate, "goal 150");
    }
}

void openCase(const Options& o, const QString& pictureFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.qrvl"));
    {
        const QString canonical = readScene(innerOf(sceneText(mixedRecords(100000, pictureFile))))->Serialization();
        DrawingFile::Write(path, DrawingFile::Compose(794, 1123, 0xFFFFFF, canonical));
    }
    std::vector<double> ms, fileMs, splitMs, shapesMs, snapshotMs;
    int shapes = 0;
    for (int r = -1; r < o.rounds; ++r) {
        Document::TheScene.reset();
        Document::UndoList.reset();
        const Clock::time_point t = Clock::now();
        QString text = DrawingFile::Read(path);
        const double file = msSince(t);
        DrawingFile::Contents contents;
        DrawingFile::Parse(std::move(text), contents);
        const double split = msSince(t);
        auto scene = std::make_shared<ShapeGroup>();
        scene->SetSerialization(contents.SceneValue);
        const double read = msSince(t);
        Document::TheScene = scene;
        freshUndoList();
        Document::SaveUndoState();
        const double took = msSince(t);
        shapes = scene->SceneObjects.Count();
        if (r < 0) continue;
        ms.push_back(took);
        fileMs.push_back(file);
        splitMs.push_back(split - file);
        shapesMs.push_back(read - split);
        snapshotMs.push_back(took - read);
    }
    if (!g_tsv)
        std::printf("open a 100,000-shape drawing file (%.1f MB, %d shapes read)\n",
                    double(QFileInfo(path).size()) / 1e6, shapes);
    report("open 100,000 shapes", "open", "ms", ms, "goal 1000");
    report("open 100,000 shapes", "of which reading the file", "ms", fileMs);
    report("open 100,000 shapes", "of which splitting it", "ms", splitMs);
    report("open 100,000 shapes", "of which reading the shapes", "ms", shapesMs);
    report("open 100,000 shapes", "of which the first snapshot", "ms", snapshotMs);
    Document::TheScene.reset();
    Document::UndoList.reset();
}

// Edit k of a series: move, recolour or add, on the drawing's shapes in turn.
void edit(ShapeGroup& scene, int k, const QString& rectangle)
{
    const int n = scene.SceneObjects.Count();
    switch (k % 3) {
    case 0: { // a move; every tenth the first shape (the picture, where there is one)
        const int i = (k / 3) % 10 == 0 ? 1 : 1 + (k * 7919) % n;
        Geometry::TransformMatrix m;
        Geometry::SetIdentity(m);
        Geometry::Translate(m, 3, 2);
        scene.SceneObjects.Item(i)->AddTransformation(m);
        scene.SceneObjects.Item(i)->MakeTransformation();
        break;
    }
    case 1: {
        const int i = 1 + (k * 104729) % n;
        scene.SceneObjects.Item(i)->SetFillColor((k * 0x10101) & 0xFFFFFF);
        break;
    }
    default: {
        auto shape = std::make_shared<ShapeGroup>();
        shape->SetSerialization(rectangle);
        for (const auto& c : shape->SceneObjects) scene.SceneObjects.Add(c);
        break;
    }
    }
}

// Makes the drawing step `index` as the main window's Undo does: the records
// that differ read back, where the drawing can; else the whole text read.
template <class Scene>
void restoreStep(Scene& scene, int index)
{
    if constexpr (requires { scene.RestoreSnapshot(*Document::UndoList, index); }) {
        scene.RestoreSnapshot(*Document::UndoList, index);
    } else {
        QString text = Document::UndoList->Item(index), name, value;
        RecordTokens::ParseToken(text, name, value);
        scene.SetSerialization(value);
    }
}

void historyCase(const char* caseName, const QString& inner, int edits, const Options& o, double goalMs,
                 double goalMB)
{
    // One rectangle, read by its shape class for every "add".
    const QString rectangle = innerOf(sceneText({benchdrawing::shapeClassRecord(*benchdrawing::makeShape(0, QString()))}));
    std::vector<double> editMedian, editMax, heapMB, historyMB, kept, undoMs, afterUndoMs, undoMB;
    for (int r = -1; r < o.rounds; ++r) {
        Document::TheScene.reset();
        Document::UndoList.reset();
        Document::TheScene = readScene(inner);
        freshUndoList();
        Document::SaveUndoState();
        const double before = heapBytes();
        std::vector<double> each;
        each.reserve(edits);
        for (int k = 0; k < edits; ++k) {
            const Clock::time_point t = Clock::now();
            edit(*Document::TheScene, k, rectangle);
            Document::SaveUndoState();
            each.push_back(msSince(t));
        }
        const double added = heapBytes() - before;
        // One step undone as the main window undoes it, then one more edit.
        const double beforeUndo = heapBytes();
        Clock::time_point t = Clock::now();
        --Document::UndoIndex;
        restoreStep(*Document::TheScene, Document::UndoIndex);
        const double undo = msSince(t);
        t = Clock::now();
        edit(*Document::TheScene, 1, rectangle);
        Document::SaveUndoState();
        const double editAfter = msSince(t);
        const double undoAdded = heapBytes() - beforeUndo;
        if (r < 0) continue;
        undoMs.push_back(undo);
        afterUndoMs.push_back(editAfter);
        undoMB.push_back(undoAdded / 1e6);
        const Spread s = spreadOf(each);
        editMedian.push_back(s.median);
        editMax.push_back(s.high);
        heapMB.push_back(added / 1e6);
        kept.push_back(Document::UndoList->Count());
#ifdef QUORVEL_SHARED_UNDO
        historyMB.push_back(double(Document::UndoList->Bytes()) / 1e6);
#endif
    }
    const std::string goalEdit = "goal " + std::to_string(int(goalMs));
    const std::string goalMem = "goal " + std::to_string(int(goalMB));
    report(caseName, "edit + snapshot, median", "ms", editMedian, goalMs > 0 ? goalEdit.c_str() : "");
    report(caseName, "edit + snapshot, slowest", "ms", editMax, goalMs > 0 ? goalEdit.c_str() : "");
    report(caseName, "heap added by the edits", "MB", heapMB, goalMem.c_str());
    if (!historyMB.empty()) report(caseName, "history's own count", "MB", historyMB);
    report(caseName, "snapshots kept", "", kept);
    report(caseName, "undo of one step", "ms", undoMs);
    report(caseName, "the edit after it + snapshot", "ms", afterUndoMs, goalMs > 0 ? goalEdit.c_str() : "");
    report(caseName, "heap added by the undo and edit", "MB", undoMB);
    Document::TheScene.reset();
    Document::UndoList.reset();
}

// ---------------------------------------------------------------- the main window

// Delivers the paints and other events a step posted.
void flushEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A user's hand on the drawing surface, at page points.
class Hand {
public:
    explicit Hand(platform::Surface* surface) : surface_(surface) {}
    void move(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton); }
    void press(QPointF p)
    {
        buttons_ |= Qt::LeftButton;
        time_ += 1000;
        send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    }
    void release(QPointF p)
    {
        buttons_ &= ~Qt::LeftButton;
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton);
    }
    void click(QPointF p)
    {
        move(p);
        press(p);
        release(p);
    }

private:
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button)
    {
        const QPointF p(surface_->toPixel(float(at.x()), float(at.y())));
        QMouseEvent e(type, p, surface_->mapToGlobal(p), button, buttons_, Qt::NoModifier);
        e.setTimestamp(time_);
        QApplication::sendEvent(surface_, &e);
    }
    platform::Surface* surface_;
    Qt::MouseButtons buttons_;
    quint64 time_ = 1000;
};

// The main window as the program shows it, its drawing surface w x h.
struct Window {
    std::unique_ptr<MainWindow> w;
    platform::Surface* surface = nullptr;

    bool open(int width, int height)
    {
        w = std::make_unique<MainWindow>();
        w->SetupMainWindow();
        w->resize(width + 200, height + 200);
        w->show();
        QElapsedTimer exposing;
        exposing.start();
        while (!(w->windowHandle() && w->windowHandle()->isExposed()) && exposing.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        surface = w->TheCanvas->PicCanvas();
        // The window around the surface takes what the surface lacks.
        for (int k = 0; k < 4 && surface->innerSize() != QSize(width, height); ++k) {
            const QSize is = surface->innerSize();
            w->resize(w->width() + width - is.width(), w->height() + height - is.height());
            flushEvents();
        }
        surface->setFocus(Qt::OtherFocusReason);
        return surface->innerSize() == QSize(width, height);
    }
    void trigger(const char* item) { w->MenuItem(QString::fromLatin1(item))->trigger(); }
};

// A step's time with the events it posted delivered.
template <class F>
double timed(F&& step)
{
    const Clock::time_point t = Clock::now();
    step();
    flushEvents();
    return msSince(t);
}

// The first point of a shape as drawn now.
QPointF firstPoint(Shape& s)
{
    int n = 0;
    OneBasedArray<float> x, y;
    OneBasedArray<unsigned char> t;
    s.ReadTrPoint(n, x, y, t);
    return n > 0 ? QPointF(x(1), y(1)) : QPointF();
}

// Paints the whole page again, not reusing a page the canvas kept.
template <class Canvas>
void repaintWhole(Canvas& canvas)
{
    if constexpr (requires { canvas.RedrawWhole(); })
        canvas.RedrawWhole();
    else
        canvas.Redraw();
}

void windowCase(const Options& o, const QString& pictureFile)
{
    constexpr int kW = 1600, kH = 1000;
    Window win;
    if (!win.open(kW, kH)) {
        std::printf("window: the drawing surface is %d x %d, not %d x %d\n", win.surface->innerSize().width(),
                    win.surface->innerSize().height(), kW, kH);
        std::exit(2);
    }
    Hand hand(win.surface);
    DrawControl& canvas = *win.w->TheCanvas;
    QTemporaryDir dir;

    // The drawings as the program saves them, once shown: open, save, and
    // every round opens the saved file afresh.
    const auto saved = [&](const QString& scene, const char* name) {
        const QString written = dir.filePath(QStringLiteral("written.qrvl"));
        DrawingFile::Write(written, DrawingFile::Compose(794, 1123, 0xFFFFFF, scene));
        win.w->OpenDraw(written, QStringLiteral("written.qrvl"));
        flushEvents();
        const QString path = dir.filePath(QString::fromLatin1(name));
        canvas.SaveDraw(path, QString::fromLatin1(name));
        return path;
    };
    const QString shapesFile = saved(sceneText(mixedRecords(10000, pictureFile)), "shapes.qrvl");
    QStringList pictureRecords{pictureRecord(o.pictureSide)};
    pictureRecords << mixedRecords(20, pictureFile);
    const QString pictureDrawing = saved(sceneText(pictureRecords), "picture.qrvl");

    const auto open = [&](const QString& path) {
        win.w->OpenDraw(path, QFileInfo(path).fileName());
        flushEvents();
    };
    // The shape at a point made the current one with the arrow tool.
    const auto pick = [&](QPointF at) {
        hand.click(at);
        flushEvents();
        return canvas.Obj;
    };
    const auto box = [&] { return QRectF(QPointF(canvas.XminBox, canvas.YminBox), QPointF(canvas.XmaxBox, canvas.YmaxBox)); };
    // Presses on a mark of the current shape's box and drags by `by`; the
    // release, with what it paints, is timed.
    const auto dragMark = [&](QPointF mark, QPointF by) {
        hand.move(mark);
        hand.press(mark);
        hand.move(mark + by / 2);
        hand.move(mark + by);
        flushEvents();
        return timed([&] { hand.release(mark + by); });
    };
    const auto undo = [&] { return timed([&] { win.trigger("mnuEditUndo"); }); };
    const auto redo = [&] { return timed([&] { win.trigger("mnuEditRedo"); }); };

    std::vector<double> repaintMs, moveMs, scaleMs, rotateMs, undoMs, redoMs, pUndoMs, pRedoMs, mUndoMs, mRedoMs;
    int shapes = 0;
    for (int r = -1; r < o.rounds; ++r) {
        open(shapesFile);
        shapes = Document::TheScene->SceneObjects.Count();
        // What a step costs at least while the whole page is painted again.
        const double repaint = timed([&] { repaintWhole(canvas); });
        // The shape on top, where its outline starts.
        const QPointF at = firstPoint(*Document::TheScene->SceneObjects.Item(shapes));
        if (!pick(at)) {
            std::printf("window: no shape at the point picked\n");
            std::exit(2);
        }
        QRectF b = box();
        const double moved = dragMark(b.center(), {24, 16});
        const double undone = undo();
        const double redone = redo();
        pick(firstPoint(*Document::TheScene->SceneObjects.Item(shapes)));
        b = box();
        const double scaled = dragMark(QPointF(b.right() + 3, b.bottom() + 3), {20, 14});
        b = box();
        const double rotated = dragMark(QPointF(b.right() + 20, b.center().y()), {0, 30});

        open(pictureDrawing);
        const int n = Document::TheScene->SceneObjects.Count();
        pick(firstPoint(*Document::TheScene->SceneObjects.Item(n)));
        dragMark(box().center(), {24, 16});
        const double pUndo = undo(), pRedo = redo();
        // The picture itself: picked where no other shape lies over it.
        bool found = false;
        for (int y = 1100; y > 20 && !found; y -= 37)
            for (int x = 780; x > 20 && !found; x -= 41)
                found = Document::FindObjectAt(float(x), float(y)) == Document::TheScene->SceneObjects.Item(1) &&
                        pick(QPointF(x, y)) == Document::TheScene->SceneObjects.Item(1);
        if (!found) {
            std::printf("window: no point shows the picture alone\n");
            std::exit(2);
        }
        dragMark(box().center(), {24, 16});
        const double mUndo = undo(), mRedo = redo();
        if (r < 0) continue;
        repaintMs.push_back(repaint);
        moveMs.push_back(moved);
        scaleMs.push_back(scaled);
        rotateMs.push_back(rotated);
        undoMs.push_back(undone);
        redoMs.push_back(redone);
        pUndoMs.push_back(pUndo);
        pRedoMs.push_back(pRedo);
        mUndoMs.push_back(mUndo);
        mRedoMs.push_back(mRedo);
    }
    if (!g_tsv)
        std::printf("main window, drawing surface %d x %d at fit, %d shapes opened from a file; with the paints\n", kW,
                    kH, shapes);
    report("window 10,000 shapes", "a repaint of the page", "ms", repaintMs, "");
    report("window 10,000 shapes", "release of a move", "ms", moveMs, "goal 50");
    report("window 10,000 shapes", "release of a scale", "ms", scaleMs, "goal 50");
    report("window 10,000 shapes", "release of a rotation", "ms", rotateMs, "goal 50");
    report("window 10,000 shapes", "undo of the move", "ms", undoMs, "goal 100");
    report("window 10,000 shapes", "redo of the move", "ms", redoMs, "goal 100");
    if (!g_tsv)
        std::printf("main window, a %d x %d picture and 20 shapes opened from a file\n", o.pictureSide, o.pictureSide);
    report("window picture", "undo of a shape's move", "ms", pUndoMs, "goal 1000");
    report("window picture", "redo of a shape's move", "ms", pRedoMs, "goal 1000");
    report("window picture", "undo of the picture's move", "ms", mUndoMs, "goal 1000");
    report("window picture", "redo of the picture's move", "ms", mRedoMs, "goal 1000");
    Document::IsDirty = false;
    win.w.reset();
    Document::TheScene.reset();
    Document::UndoList.reset();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // One surface pixel per device pixel, whatever the screen says; the
    // window's settings in a folder of our own.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    platform::text::installFonts();
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--rounds" && more) o.rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--edits" && more) o.edits = std::max(1, std::atoi(argv[++i]));
        else if (a == "--picture-edits" && more) o.pictureEdits = std::max(1, std::atoi(argv[++i]));
        else if (a == "--picture-side" && more) o.pictureSide = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cases" && more) o.cases = QString::fromLocal8Bit(argv[++i]).split(u',');
        else if (a == "--tsv") g_tsv = true;
        else {
            std::fprintf(stderr, "usage: bench_undo [--rounds N] [--cases records,open,picture,shapes,window] [--edits N] "
                                 "[--picture-edits N] [--picture-side N] [--tsv]\n");
            return 2;
        }
    }
    ShapeFactory::Install();
    QTemporaryDir program;
    qputenv("QUORVEL_PROGRAM_DIR", program.path().toLocal8Bit());
    const QString pictureFile = benchdrawing::writeFillFiles(program.path());

    if (o.cases.contains(QStringLiteral("records"))) recordsCase(o, pictureFile);
    if (o.cases.contains(QStringLiteral("open"))) openCase(o, pictureFile);
    if (o.cases.contains(QStringLiteral("picture"))) {
        QStringList records{pictureRecord(o.pictureSide)};
        records << mixedRecords(20, pictureFile);
        if (!g_tsv)
            std::printf("%d edits of a drawing with a %d x %d picture and 20 shapes\n", o.pictureEdits,
                        o.pictureSide, o.pictureSide);
        historyCase("picture", innerOf(sceneText(records)), o.pictureEdits, o, 50, 1000);
    }
    if (o.cases.contains(QStringLiteral("shapes"))) {
        if (!g_tsv) std::printf("%d edits of the 10,000-shape drawing\n", o.edits);
        historyCase("shapes", innerOf(sceneText(mixedRecords(10000, pictureFile))), o.edits, o, 0, 500);
    }
    if (o.cases.contains(QStringLiteral("window"))) windowCase(o, pictureFile);
    return 0;
}
