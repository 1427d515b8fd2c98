/*
 * Wraps the system clipboard so that each call does nothing, or returns empty text or false, when
 * no clipboard exists.
 */
#include "platform/sys/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::sys::Clipboard {

namespace {

QClipboard* board()
{
    // qobject_cast fails for a plain QCoreApplication or when there is no application at all, so
    // console runs and tests get nullptr.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

QString text()
{
    QClipboard* c = board();
    return c ? c->text() : QString();
}

void setText(const QString& text)
{
    if (QClipboard* c = board()) c->setText(text);
}

void clear()
{
    if (QClipboard* c = board()) c->clear();
}

void setImage(const QImage& image)
{
    if (QClipboard* c = board()) c->setImage(image);
}

bool hasImage()
{
    QClipboard* c = board();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    return data && data->hasImage();
}

}
