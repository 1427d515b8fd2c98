/*
 * Watches every key event in the application and reports those aimed at the focused control inside
 * one container as KeyDown, KeyPress and KeyUp. It always returns false, so each event still
 * reaches the control.
 */
#include "platform/ui/KeyPreview.h"

#include "platform/ui/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>

namespace platform {

KeyPreview::KeyPreview(QWidget* container) : container_(container)
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !container_ || !watched->isWidgetType())
        return false;
    // Only the first delivery, to the control that has the focus; a key an
    // unhandled control passes up to its parents is not seen twice.
    auto* target = static_cast<QWidget*>(watched);
    if (target != QApplication::focusWidget() || (target != container_ && !container_->isAncestorOf(target)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const short shift = shiftState(key->modifiers());
    if (type == QEvent::KeyPress) {
        short code = virtualKeyCode(*key);
        short ascii = keyAscii(*key);
        // A KeyDown handler may destroy the preview; the guard then keeps KeyPress from being
        // emitted.
        QPointer<KeyPreview> self(this);
        if (code != 0)
            emit KeyDown(code, shift);
        if (self && ascii != 0)
            emit KeyPress(ascii);
    } else if (!key->isAutoRepeat()) {
        // Auto-repeated releases are skipped above, so a held key gives repeated KeyDowns and one
        // KeyUp.
        short code = virtualKeyCode(*key);
        if (code != 0)
            emit KeyUp(code, shift);
    }
    return false;
}

}
