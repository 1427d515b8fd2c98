/*
 * An application-wide event filter that swallows paste requests aimed at editable QTextEdit and
 * QPlainTextEdit boxes while the source they would read holds no format. PasteFrom decides which
 * source an event pastes from. Only then does eventFilter ask the clipboard, and returning true
 * keeps the event from the box.
 */
#include "platform/ui/SelectionPasteGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

namespace {

// An editable multi-line text box that is the widget, or has it as viewport.
bool isEditableTextBox(QObject* watched, bool viewport)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    // A middle click lands on the box's viewport. With viewport set, the box is the parent, and it
    // must own that widget as its viewport.
    QWidget* box = viewport ? widget->parentWidget() : widget;
    if (auto* e = qobject_cast<QTextEdit*>(box)) return (!viewport || e->viewport() == widget) && !e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(box))
        return (!viewport || e->viewport() == widget) && !e->isReadOnly();
    return false;
}

}

void SelectionPasteGuard::Install()
{
    static SelectionPasteGuard* guard = nullptr;
    // The guard is created only once and is parented to the application; a call made before the
    // application exists does nothing.
    if (guard || !qApp) return;
    guard = new SelectionPasteGuard;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

std::optional<QClipboard::Mode> SelectionPasteGuard::PasteFrom(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
        isEditableTextBox(watched, false))
        return QClipboard::Clipboard;
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && isEditableTextBox(watched, true))
        return QClipboard::Selection;
    return std::nullopt;
}

bool SelectionPasteGuard::HoldsNothing(const QMimeData* data)
{
    // A null pointer and data with no formats both count as empty.
    return !data || data->formats().isEmpty();
}

bool SelectionPasteGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease) return false;
    const std::optional<QClipboard::Mode> mode = PasteFrom(watched, event);
    // The clipboard is asked only for a paste: asking the window system costs a round trip.
    if (!mode) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the window system has no selection, the middle click is let through unchecked.
    if (!clipboard || (*mode == QClipboard::Selection && !clipboard->supportsSelection())) return false;
    return HoldsNothing(clipboard->mimeData(*mode));
}

}
