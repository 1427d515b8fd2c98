/*
 * Maps the toolkit's pointer codes to Qt cursor shapes, builds custom cursors from pictures and
 * shows the wait cursor while a guard lives.
 */
#include "platform/ui/Cursors.h"

#include <QGuiApplication>
#include <QPixmap>

namespace platform {

bool isPointerCode(short code)
{
    return (code >= pointer::Default && code <= pointer::SizeAll) || code == pointer::Custom;
}

Qt::CursorShape cursorShape(short code)
{
    // Default, Arrow, Icon, Custom and any unknown code fall to the arrow; Size and SizeAll share
    // one shape.
    switch (code) {
    case pointer::Cross: return Qt::CrossCursor;
    case pointer::IBeam: return Qt::IBeamCursor;
    case pointer::Size:
    case pointer::SizeAll: return Qt::SizeAllCursor;
    case pointer::SizeNESW: return Qt::SizeBDiagCursor;
    case pointer::SizeNS: return Qt::SizeVerCursor;
    case pointer::SizeNWSE: return Qt::SizeFDiagCursor;
    case pointer::SizeWE: return Qt::SizeHorCursor;
    case pointer::UpArrow: return Qt::UpArrowCursor;
    case pointer::Hourglass: return Qt::WaitCursor;
    case pointer::NoDrop: return Qt::ForbiddenCursor;
    case pointer::ArrowHourglass: return Qt::BusyCursor;
    case pointer::ArrowQuestion: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

QCursor customCursor(const QImage& picture, QPoint hotspot)
{
    if (picture.isNull())
        return QCursor(Qt::ArrowCursor);
    if (hotspot == QPoint(-1, -1))
        hotspot = QPoint(picture.width() / 2, picture.height() / 2);
    return QCursor(QPixmap::fromImage(picture), hotspot.x(), hotspot.y());
}

HourglassGuard::HourglassGuard()
{
    // Qt keeps override cursors on a stack, so each guard pushes one and its destructor pops one;
    // guards must end in reverse order.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassGuard::~HourglassGuard()
{
    QGuiApplication::restoreOverrideCursor();
}

}
