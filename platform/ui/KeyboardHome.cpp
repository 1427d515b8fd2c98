#include "platform/ui/KeyboardHome.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace platform {

KeyboardHome::KeyboardHome(QWidget* home) : QObject(home), home_(home)
{
    qApp->installEventFilter(this);
}

KeyboardHome::~KeyboardHome()
{
    qApp->removeEventFilter(this);
}

bool KeyboardHome::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
    const auto* window = static_cast<QWidget*>(watched);
    // A dialog or tool window of the program (modal or not, the about box
    // is one) that closes; not a menu or a tool tip, which never held the
    // keyboard.
    const Qt::WindowType type = window->windowType();
    if (window->isWindow() && window != home_ && (type == Qt::Dialog || type == Qt::Tool))
        // Once the closing is done: the window manager, where there is one,
        // has then had its turn.
        QTimer::singleShot(0, this, &KeyboardHome::giveBack);
    return false;
}

void KeyboardHome::giveBack()
{
    if (!home_ || !home_->isVisible() || QApplication::activeWindow()) return;
    // A dialog still open under the one that closed keeps the keyboard.
    QWidget* next = QApplication::activeModalWidget();
    if (!next || !next->isVisible()) next = home_;
    next->activateWindow();
}

}
