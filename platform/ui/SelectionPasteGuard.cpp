#include "platform/ui/SelectionPasteGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform {

namespace {

// The text box whose viewport the pointer is over, when it takes typing.
bool isEditableTextViewport(QObject* watched)
{
    auto* viewport = qobject_cast<QWidget*>(watched);
    if (!viewport) return false;
    QWidget* box = viewport->parentWidget();
    if (auto* e = qobject_cast<QTextEdit*>(box)) return e->viewport() == viewport && !e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(box)) return e->viewport() == viewport && !e->isReadOnly();
    return false;
}

}

void SelectionPasteGuard::Install()
{
    static SelectionPasteGuard* guard = nullptr;
    if (guard || !qApp) return;
    guard = new SelectionPasteGuard;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

bool SelectionPasteGuard::Swallows(QObject* watched, QEvent* event, const QMimeData* selection)
{
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton) return false;
    if (!isEditableTextViewport(watched)) return false;
    return !selection || selection->formats().isEmpty();
}

bool SelectionPasteGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease) return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection()) return false;
    return Swallows(watched, event, clipboard->mimeData(QClipboard::Selection));
}

}
