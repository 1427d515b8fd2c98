#pragma once
// The canvas's paint, a slice at a time. A paint runs on a stack of its own
// (platform::rt::Fiber): it starts at once and, when a slice's time is up,
// pauses between two shapes and lets the event loop run; it goes on from a
// timer, so the whole picture follows without the window ever freezing. The
// page shown meanwhile is the one before (the surface's updates are held
// back by the paint).
//
// Nothing may see the drawing half painted: before the program handles any
// input (a key, a click, the wheel, a menu, closing, a resize of the canvas)
// the paint under way is given up, quickly, passing over what is left, and
// the owner paints again once that input is handled (Owed). Pointer moves
// over the canvas without a button held are kept back until the paint ends,
// so that a moving pointer does not keep a long paint from ever ending.
#include "platform/gdi/PaintPace.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QEvent;
class QTimer;
class QWidget;

namespace platform::rt {
class Fiber;
}

namespace canvas {

class PaintSlices : public QObject, public platform::gdi::PaintPace {
    Q_OBJECT
public:
    // `canvas`: the widget whose own events (and its children's) the paint
    // may not outlive.
    explicit PaintSlices(QWidget* canvas);
    ~PaintSlices() override;

    // Starts a paint; a paint under way is given up first. The first slice
    // runs before this returns: a paint that fits in it is over by then.
    // What the paint throws in that slice comes out here.
    void Start(std::function<void()> paint);
    // The paint under way, if any, runs to its end at once.
    void Finish();
    // The paint under way, if any, is given up: it passes over whatever it
    // has not drawn yet and ends; true when there was one.
    bool GiveUp();

    // A paint started and not ended.
    bool Running() const;
    // True inside the paint's own code.
    bool InsidePaint() const;
    // Inside the paint: it has been given up, its pixels are not whole.
    bool GivenUp() const override { return m_givenUp; }

    // How long a slice runs before the event loop gets its turn; 0 or less
    // (the default) paints every paint through at once, as a host that
    // looks at the page right after asking for a paint needs.
    static void SetSliceMilliseconds(int ms);
    static int SliceMilliseconds();

    // platform::gdi::PaintPace: pauses when the slice's time is up.
    bool Step() override;

signals:
    // A paint was given up for input and nothing has painted since: the
    // page is not whole until the owner paints again.
    void Owed();
    // A paint ended (whole or given up), outside its own code.
    void Ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;
    // Runs the paint on until it pauses or ends.
    void RunSlice();
    void AfterEnd();
    // What an event means for the paint under way.
    enum class Verdict { Pass, KeepBack, GiveUp };
    Verdict Judge(QObject* watched, QEvent* event) const;
    bool OnCanvas(QObject* watched) const;
    void DeliverKeptBack();
    void CheckOwed();

    QPointer<QWidget> m_canvas;
    std::unique_ptr<platform::rt::Fiber> m_fiber;
    QTimer* m_next = nullptr;
    Clock::time_point m_sliceStart;
    bool m_givenUp = false;
    bool m_throughNow = false;
    bool m_filtering = false;
    bool m_owed = false;
    // The last pointer move kept back, and the object it was for.
    QPointer<QObject> m_keptFor;
    std::unique_ptr<QEvent> m_keptMove;
};

}
