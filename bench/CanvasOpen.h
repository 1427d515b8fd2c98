#pragma once
// A drawing file opened as the user opens one: through the real canvas
// control (DrawControl::OpenDraw) in a window whose drawing surface is
// 1600 x 1000, painting in slices as the program does, until the window
// answers input again and until the whole page is shown (the repaint the
// open asks for and the paint of the window delivered). The open and
// benchmarks of large files share it, so that their figures describe the
// same work.
#include "canvas/DrawControl.h"
#include "canvas/PaintSlices.h"
#include "model/Document.h"
#include "model/ShapeGroup.h"
#include "platform/testing/ScriptedPrompter.h"
#include "platform/text/Fonts.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/Surface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace canvasopen {

inline constexpr int kSurfaceW = 1600;
inline constexpr int kSurfaceH = 1000;

// The process's resident peak and its resident size now, in kB, read from
// /proc rather than getrusage, whose peak a started program inherits from
// the process that started it.
inline long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(qstrlen(key))).trimmed().split(' ').front().toLong();
    return 0;
}
inline long peakKb() { return statusKb("VmHWM:"); }
inline long residentKb() { return statusKb("VmRSS:"); }

// Processor time of the process so far, in milliseconds.
inline double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The slice the program paints in (ProgramStart).
inline constexpr int kSliceMs = 30;

// True while a canvas paints.
inline bool painting()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* c = qobject_cast<DrawControl*>(w); c && c->Painting()) return true;
    return false;
}

// Until every paint asked for is over and shown.
inline void flushPaints()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    while (painting()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The canvas as the main window holds it, with a page of the given size, in
// the given window, shown and with the keyboard focus on its surface. Null,
// with a message naming the benchmark, where the surface did not come out
// 1600 x 1000 (figures of another size would not compare).
inline DrawControl* showCanvas(QWidget& window, int pageWidth, int pageHeight, const char* benchmark)
{
    canvas::PaintSlices::SetSliceMilliseconds(kSliceMs);
    Document::UnitScaleMode = 3;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new DrawControl;
    canvas->setObjectName(QStringLiteral("Canvas"));
    canvas->setFixedSize(kSurfaceW + 4, kSurfaceH + 4);
    layout->addWidget(canvas);
    platform::PropertyBag bag;
    bag.WriteProperty(QStringLiteral("CanvasWidth"), pageWidth, 794);
    bag.WriteProperty(QStringLiteral("CanvasHeight"), pageHeight, 1124);
    canvas->ReadProperties(bag);
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    flushPaints();
    platform::Surface* surface = canvas->PicCanvas();
    surface->setFocus(Qt::OtherFocusReason);
    if (surface->innerSize() != QSize(kSurfaceW, kSurfaceH)) {
        std::fprintf(stderr, "%s: the drawing surface is %d x %d, not %d x %d\n", benchmark,
                     surface->innerSize().width(), surface->innerSize().height(), kSurfaceW, kSurfaceH);
        return nullptr;
    }
    return canvas;
}

// The program's window with its canvas, shown, an empty drawing open. A
// message box it shows (a drawing that could not be read whole, shapes too
// complex to show) is answered at once and kept, never waited for.
class Window {
public:
    Window()
    {
        canvas::PaintSlices::SetSliceMilliseconds(kSliceMs);
        prompter_.strict = false;
        Document::UnitScaleMode = 3;
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        canvas_ = new DrawControl;
        canvas_->setObjectName(QStringLiteral("Canvas"));
        canvas_->setFixedSize(kSurfaceW + 4, kSurfaceH + 4);
        layout->addWidget(canvas_);
        window_.show();
        QElapsedTimer exposing;
        exposing.start();
        while (!(window_.windowHandle() && window_.windowHandle()->isExposed()) && exposing.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        flushPaints();
        canvas_->NewDraw(false);
        flushPaints();
    }
    DrawControl& canvas() { return *canvas_; }
    // The message boxes shown so far.
    const platform::testing::ScriptedPrompter& messages() const { return prompter_; }

private:
    platform::testing::ScriptedPrompter prompter_;
    QWidget window_;
    DrawControl* canvas_ = nullptr;
};

struct Opened {
    bool ok = false;
    // Until the window answers input again (the drawing read and the first
    // slice of its paint), and until the whole page is shown.
    double answerMs = 0, ms = 0, cpuMs = 0;
    long peakKb = 0;  // the process's resident peak after the open
    long addedKb = 0; // above the process's peak before it
    int shapes = 0;
};

// Opens the file on the window's canvas and waits until the page is shown.
inline Opened open(Window& w, const QString& file)
{
    Opened o;
    const long before = peakKb();
    const double cpu = cpuMs();
    const auto t = std::chrono::steady_clock::now();
    o.ok = w.canvas().OpenDraw(file, QFileInfo(file).fileName());
    o.answerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    flushPaints();
    o.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    o.cpuMs = cpuMs() - cpu;
    o.peakKb = peakKb();
    o.addedKb = o.peakKb - before;
    o.shapes = Document::TheScene ? Document::TheScene->SceneObjects.Count() : 0;
    return o;
}

struct Clicked {
    double ms = 0;
    long addedKb = 0; // above the process's peak before it
};

// A click of the left button at a point of the drawing surface with the
// selection tool (taken first), as it takes it (the shapes under it asked from the top), until
// the repaints it asks for are done.
inline Clicked click(Window& w, QPoint at)
{
    Clicked c;
    const long before = peakKb();
    const auto t = std::chrono::steady_clock::now();
    w.canvas().SelectTool(1);
    QWidget* surface = w.canvas().PicCanvas();
    const QPointF global = surface->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &release);
    flushPaints();
    c.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    c.addedKb = peakKb() - before;
    return c;
}

} // namespace canvasopen
