/*
 * Installs itself as an event filter on one widget from construction to destruction, turns each
 * wheel event there into a direction for the callback, swallows the event and sends the widget a
 * buttonless mouse move at the wheel's position.
 */
#include "platform/ui/WheelHook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace platform {

WheelHook::WheelHook(QWidget* widget, std::function<void(short)> onStep)
    : widget_(widget), onStep_(std::move(onStep))
{
    if (widget_)
        widget_->installEventFilter(this);
}

WheelHook::~WheelHook()
{
    if (widget_)
        widget_->removeEventFilter(this);
}

bool WheelHook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget_ || event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Only the vertical sign counts: a delta of 120 reports 1, while -120, 0 and purely horizontal
    // turns report -1.
    const short direction = wheel->angleDelta().y() > 0 ? 1 : -1;
    const QPointF pos = wheel->position();
    const QPointF global = wheel->globalPosition();
    // The callback may delete this hook; keep what the move needs.
    QPointer<QWidget> target = widget_;
    if (auto step = onStep_)
        step(direction);
    if (target) {
        QMouseEvent move(QEvent::MouseMove, pos, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    return true;
}

}
