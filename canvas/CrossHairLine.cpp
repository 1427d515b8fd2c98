/*
 * Draws one cross-hair line as a child widget, one pixel thick, that spans its parent and lies
 * over the drawing. placeAt sizes the line from the parent, and paintEvent blacks out every other
 * pixel, leaving the gaps unpainted.
 */
#include "canvas/CrossHairLine.h"

#include <QPainter>

namespace canvas {

CrossHairLine::CrossHairLine(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation)
{
    // Mouse events pass through to the surface beneath, so the line never takes a click or a move
    // from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no background filled before painting, the unpainted gaps show the drawing beneath.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CrossHairLine::placeAt(int at)
{
    const QWidget* p = parentWidget();
    const int length = p ? (orientation_ == Qt::Horizontal ? p->width() : p->height()) : 0;
    // std::max keeps at least one pixel of length when there is no parent or it has no size; a
    // horizontal line with a parent 300 wide at row 40 gets (0, 40, 300, 1).
    if (orientation_ == Qt::Horizontal)
        setGeometry(0, at, std::max(1, length), 1);
    else
        setGeometry(at, 0, 1, std::max(1, length));
}

void CrossHairLine::paintEvent(QPaintEvent*)
{
    // Every other pixel black; the gaps show the drawing beneath.
    QPainter p(this);
    const int length = orientation_ == Qt::Horizontal ? width() : height();
    for (int i = 0; i < length; i += 2) {
        if (orientation_ == Qt::Horizontal)
            p.fillRect(i, 0, 1, 1, Qt::black);
        else
            p.fillRect(0, i, 1, 1, Qt::black);
    }
}

}
