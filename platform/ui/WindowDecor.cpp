/*
 * Paints caption bars and 3-D edges straight into a QImage in colours from sys::toQColor, and
 * moves windows for caption drags. Each edge ring is built from one-pixel lines clipped to the
 * image. A caption drag goes to the window system when it can; otherwise the single
 * application-wide DragFollower filters mouse events and moves the window with the pointer until
 * the left button is up.
 */
#include "platform/ui/WindowDecor.h"

#include "platform/sys/SysColors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

constexpr int kSys = int(0x80000000u);

QRgb sysRgb(int index)
{
    return sys::toQColor(kSys + index).rgb();
}

// Draws the half-open span [x1, x2) on row y, clipped to the image; a row outside the image draws
// nothing.
void hLine(QImage& img, int x1, int x2, int y, QRgb c)
{
    if (y < 0 || y >= img.height()) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, img.width());
    for (int x = x1; x < x2; ++x) img.setPixel(x, y, c);
}

void vLine(QImage& img, int x, int y1, int y2, QRgb c)
{
    if (x < 0 || x >= img.width()) return;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, img.height());
    for (int y = y1; y < y2; ++y) img.setPixel(x, y, c);
}

// One ring of an edge: top/left in one colour, bottom/right in the other.
void ring(QImage& img, const EdgeRect& r, int sides, QRgb topLeft, QRgb bottomRight)
{
    // Bottom and right lines sit at bottom - 1 and right - 1, because those edges of an EdgeRect
    // lie outside it: for (0,0,4,3) the bottom line is row 2 and the right line column 3.
    if (r.isEmpty()) return;
    if (sides & edge::Top) hLine(img, r.left, r.right, r.top, topLeft);
    if (sides & edge::Left) vLine(img, r.left, r.top, r.bottom, topLeft);
    if (sides & edge::Bottom) hLine(img, r.left, r.right, r.bottom - 1, bottomRight);
    if (sides & edge::Right) vLine(img, r.right - 1, r.top, r.bottom, bottomRight);
}

// Follows the pointer for a caption drag of a window the system cannot move.
class DragFollower : public QObject {
public:
    // Created on first use and parented to qApp, so one follower serves every drag and lives as
    // long as the application.
    static DragFollower& instance()
    {
        static DragFollower* follower = new DragFollower(qApp);
        return *follower;
    }

    // A second start during a drag only replaces the target and starting points; the filter is
    // installed once, guarded by active_.
    void start(QWidget* window, QPointF globalPos)
    {
        target_ = window;
        startGlobal_ = globalPos;
        startPos_ = window->pos();
        if (!active_) {
            qApp->installEventFilter(this);
            active_ = true;
        }
    }
    bool active() const { return active_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!(me->buttons() & Qt::LeftButton) || !target_) {
                stop();
                return false;
            }
            // The window keeps its offset from the pointer: a drag begun at global (100,100) with
            // the window at (10,20) puts it at (40,15) when the pointer reaches (130,95).
            // Returning true keeps the move from every widget.
            const QPointF d = me->globalPosition() - startGlobal_;
            target_->move(startPos_ + d.toPoint());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // buttons() on a release no longer lists the released button, so the drag ends once
            // the left button is up.
            if (!(me->buttons() & Qt::LeftButton)) stop();
        }
        return false;
    }

private:
    using QObject::QObject;
    void stop()
    {
        if (!active_) return;
        qApp->removeEventFilter(this);
        active_ = false;
        target_ = nullptr;
    }

    QPointer<QWidget> target_;
    QPointF startGlobal_;
    QPoint startPos_;
    bool active_ = false;
};

}

void drawCaption(QImage& target, const EdgeRect& rect, int flags, const QString& text, const QImage& icon)
{
    if (rect.isEmpty() || target.isNull()) return;
    const bool active = flags & dc::Active;
    const QColor from = sys::toQColor(kSys + (active ? 2 : 3));
    const QColor to = sys::toQColor(kSys + (active ? 27 : 28));
    QPainter p(&target);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QRect r(rect.left, rect.top, rect.width(), rect.height());
    // Column i gets t = i / (w - 1), rounded per channel: for w = 3 and red running from 0 to 255
    // the columns get 0, 128 and 255; a one-column bar takes the start colour.
    if (flags & dc::Gradient) {
        // One column at a time, so every column is one exact colour.
        const int w = r.width();
        for (int i = 0; i < w; ++i) {
            const double t = w > 1 ? double(i) / double(w - 1) : 0.0;
            const QColor c(int(from.red() + (to.red() - from.red()) * t + 0.5),
                           int(from.green() + (to.green() - from.green()) * t + 0.5),
                           int(from.blue() + (to.blue() - from.blue()) * t + 0.5));
            p.fillRect(QRect(r.left() + i, r.top(), 1, r.height()), c);
        }
    } else {
        p.fillRect(r, from);
    }
    // The icon square starts one pixel in with side height - 2 (at least 1), and text begins one
    // pixel after it: a bar 18 high gets a 16-pixel icon and text 19 pixels from its left.
    int textLeft = r.left() + 2;
    if ((flags & dc::Icon) && !icon.isNull()) {
        const int side = std::max(1, r.height() - 2);
        p.drawImage(QRect(r.left() + 1, r.top() + 1, side, side), icon);
        textLeft += side + 1;
    }
    if ((flags & dc::Text) && !text.isEmpty()) {
        QFont f = p.font();
        f.setBold(true);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(sys::toQColor(kSys + (active ? 9 : 19)));
        p.drawText(QRect(textLeft, r.top(), r.right() + 1 - textLeft, r.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void drawEdge(QImage& target, const EdgeRect& rect, int edgeKind, int sides)
{
    if (target.isNull()) return;
    const QRgb light = sysRgb(22), highlight = sysRgb(20), shadow = sysRgb(16), dark = sysRgb(21);
    if (edgeKind & (edge::RaisedOuter | edge::SunkenOuter)) {
        if (edgeKind & edge::RaisedOuter)
            ring(target, rect, sides, light, dark);
        else
            ring(target, rect, sides, shadow, highlight);
    }
    // The inner ring moves in by one pixel only on the sides being drawn: for rect (0,0,10,10)
    // with Left | Top it is (1,1,10,10).
    const EdgeRect inner{rect.left + ((sides & edge::Left) ? 1 : 0), rect.top + ((sides & edge::Top) ? 1 : 0),
                         rect.right - ((sides & edge::Right) ? 1 : 0), rect.bottom - ((sides & edge::Bottom) ? 1 : 0)};
    if (edgeKind & (edge::RaisedInner | edge::SunkenInner)) {
        if (edgeKind & edge::RaisedInner)
            ring(target, inner, sides, highlight, shadow);
        else
            ring(target, inner, sides, dark, light);
    }
}

void startCaptionDrag(QWidget* window, QPointF globalPos)
{
    if (!window) return;
    // startSystemMove is asked only for top-level widgets that have a windowHandle(); when it
    // returns true the window system runs the drag and nothing is followed here.
    if (window->isWindow() && window->windowHandle() && window->windowHandle()->startSystemMove()) return;
    DragFollower::instance().start(window, globalPos);
}

bool captionDragActive()
{
    return DragFollower::instance().active();
}

}
