#include "canvas/PaintSlices.h"

#include "platform/rt/Fiber.h"

#include <QAbstractSlider>
#include <QLoggingCategory>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace canvas {

namespace {

// QT_LOGGING_RULES="quorvel.paint.info=true" tells what gives paints up.
Q_LOGGING_CATEGORY(paintLog, "quorvel.paint", QtWarningMsg)

// Through at once unless the program asks for slices (see ProgramStart).
int g_sliceMilliseconds = 0;

// The stack a paint runs on: deep groups recurse, a level some hundreds of
// bytes (several times more with the sanitizers).
constexpr std::size_t kPaintStack = std::size_t(16) << 20;

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::Quit:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

PaintSlices::PaintSlices(QWidget* canvas) : QObject(canvas), m_canvas(canvas)
{
    m_next = new QTimer(this);
    m_next->setSingleShot(true);
    m_next->setInterval(0);
    connect(m_next, &QTimer::timeout, this, [this] {
        if (!Running()) return;
        m_sliceStart = Clock::now();
        try {
            RunSlice();
        } catch (...) {
            // The paint failed where nobody waits for it: the page stays as
            // it was, and the next paint starts afresh.
            AfterEnd();
        }
    });
}

PaintSlices::~PaintSlices()
{
    try {
        GiveUp();
    } catch (...) {
    }
    if (m_filtering) qApp->removeEventFilter(this);
}

void PaintSlices::SetSliceMilliseconds(int ms)
{
    g_sliceMilliseconds = ms;
}

int PaintSlices::SliceMilliseconds()
{
    return g_sliceMilliseconds;
}

bool PaintSlices::Running() const
{
    return m_fiber != nullptr;
}

bool PaintSlices::InsidePaint() const
{
    return m_fiber && platform::rt::Fiber::Current() == m_fiber.get();
}

void PaintSlices::Start(std::function<void()> paint)
{
    if (InsidePaint()) return;
    GiveUp();
    m_givenUp = false;
    m_throughNow = g_sliceMilliseconds <= 0;
    m_owed = false;
    m_fiber = std::make_unique<platform::rt::Fiber>(
        [this, paint = std::move(paint)] {
            const platform::gdi::PaintPace::Scope pace(this);
            paint();
        },
        kPaintStack);
    m_sliceStart = Clock::now();
    try {
        RunSlice();
    } catch (...) {
        AfterEnd();
        throw;
    }
    qCInfo(paintLog) << "first slice" << std::chrono::duration<double, std::milli>(Clock::now() - m_sliceStart).count()
                     << "ms";
}

void PaintSlices::RunSlice()
{
    if (!m_fiber) return;
    bool ended = true;
    try {
        ended = m_fiber->Resume();
    } catch (...) {
        m_fiber.reset();
        throw;
    }
    if (ended) {
        m_fiber.reset();
        AfterEnd();
        return;
    }
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    m_next->start();
}

void PaintSlices::AfterEnd()
{
    m_next->stop();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    DeliverKeptBack();
    emit Ended();
}

void PaintSlices::Finish()
{
    if (!Running() || InsidePaint()) return;
    m_throughNow = true;
    while (Running()) RunSlice();
}

bool PaintSlices::GiveUp()
{
    if (!Running()) return false;
    m_givenUp = true;
    if (InsidePaint()) return true;
    m_throughNow = true;
    const Clock::time_point start = Clock::now();
    try {
        while (Running()) RunSlice();
    } catch (...) {
        // What a paint given up threw is of no one's concern any more.
    }
    qCInfo(paintLog) << "given up in" << std::chrono::duration<double, std::milli>(Clock::now() - start).count() << "ms";
    return true;
}

bool PaintSlices::Step()
{
    if (m_givenUp) return false;
    if (m_throughNow) return true;
    if (Clock::now() - m_sliceStart < std::chrono::milliseconds(g_sliceMilliseconds)) return true;
    platform::rt::Fiber::Pause();
    return !m_givenUp;
}

bool PaintSlices::OnCanvas(QObject* watched) const
{
    if (!m_canvas || !watched || !watched->isWidgetType()) return false;
    const QWidget* w = static_cast<const QWidget*>(watched);
    return w == m_canvas || m_canvas->isAncestorOf(w);
}

PaintSlices::Verdict PaintSlices::Judge(QObject* watched, QEvent* event) const
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() != Qt::NoButton) return Verdict::GiveUp;
        return OnCanvas(watched) ? Verdict::KeepBack : Verdict::Pass;
    }
    if (IsUserInput(type)) return Verdict::GiveUp;
    if (!OnCanvas(watched)) return Verdict::Pass;
    switch (type) {
    // What only shows the canvas or passes over it.
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::ToolTip:
    case QEvent::StatusTip:
    case QEvent::WhatsThis:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::ChildPolished:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::CursorChange:
    case QEvent::ToolTipChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::LayoutRequest:
    case QEvent::DynamicPropertyChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
        return Verdict::Pass;
    case QEvent::Timer:
        // A scroll bar's repeat scrolls; other timers (a text box's
        // blinking cursor) leave the drawing alone.
        return qobject_cast<QAbstractSlider*>(watched) ? Verdict::GiveUp : Verdict::Pass;
    default:
        // A resize, the focus coming or going, a child shown or hidden:
        // the canvas acts on these, and not on a half-painted page.
        return Verdict::GiveUp;
    }
}

bool PaintSlices::eventFilter(QObject* watched, QEvent* event)
{
    if (!Running() || InsidePaint()) return false;
    switch (Judge(watched, event)) {
    case Verdict::Pass:
        return false;
    case Verdict::KeepBack:
        m_keptFor = watched;
        m_keptMove.reset(event->clone());
        return true;
    case Verdict::GiveUp:
        qCInfo(paintLog) << "paint given up for" << event->type() << watched;
        break;
    }
    // Whatever the input does, it finds the page as the last whole paint
    // left it; pointer moves kept back come first, as they came first.
    while (Running()) {
        GiveUp();
        DeliverKeptBack();
    }
    m_owed = true;
    QTimer::singleShot(0, this, &PaintSlices::CheckOwed);
    return false;
}

void PaintSlices::DeliverKeptBack()
{
    if (!m_keptMove) return;
    std::unique_ptr<QEvent> move = std::move(m_keptMove);
    const QPointer<QObject> to = m_keptFor;
    m_keptFor.clear();
    if (to) QCoreApplication::sendEvent(to, move.get());
}

void PaintSlices::CheckOwed()
{
    if (!m_owed || Running()) return;
    // Not under a modal window, nor while a button is held (a drag draws its
    // outline over the page as it stands): the page waits for them to go.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        QApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(50, this, &PaintSlices::CheckOwed);
        return;
    }
    m_owed = false;
    emit Owed();
}

}
