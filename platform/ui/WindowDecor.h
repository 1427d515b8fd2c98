#pragma once
// Window decoration drawn by hand: the active caption bar and the 3-D edges of
// the classic desktop, and the caption drag by which tool windows move.
// Rectangles are (left, top, right, bottom) with the right and bottom edges
// outside, as the old window manager's rectangles are.
#include <QImage>
#include <QPointF>
#include <QString>

class QWidget;

namespace platform {

struct EdgeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const EdgeRect&) const = default;
};

// Caption flags.
namespace dc {
constexpr int Active = 0x01;
constexpr int SmallCap = 0x02;
constexpr int Icon = 0x04;
constexpr int Text = 0x08;
constexpr int InButton = 0x10;
constexpr int Gradient = 0x20;
}

// Edge kinds and sides.
namespace edge {
constexpr int RaisedOuter = 0x1;
constexpr int SunkenOuter = 0x2;
constexpr int RaisedInner = 0x4;
constexpr int SunkenInner = 0x8;
constexpr int Raised = RaisedOuter | RaisedInner;
constexpr int Sunken = SunkenOuter | SunkenInner;
constexpr int Etched = SunkenOuter | RaisedInner;
constexpr int Bump = RaisedOuter | SunkenInner;
constexpr int Left = 0x1;
constexpr int Top = 0x2;
constexpr int Right = 0x4;
constexpr int Bottom = 0x8;
constexpr int Rect = Left | Top | Right | Bottom;
}

// Paints a caption bar into rect of target: the active (or inactive) caption
// colour, with Gradient running to the caption's gradient colour from left to
// right; with Icon the icon at the left, scaled to the bar's height less
// two pixels; with Text the text in the caption-text colour, bold, after the icon.
void drawCaption(QImage& target, const EdgeRect& rect, int flags, const QString& text = QString(),
                 const QImage& icon = QImage());

// Draws the chosen sides of an edge inside rect: the outer ring first, the
// inner one pixel further in. Raised outer: 3-D light top/left, dark shadow
// bottom/right; raised inner: highlight top/left, shadow bottom/right; sunken
// swaps each pair.
void drawEdge(QImage& target, const EdgeRect& rect, int edgeKind, int sides);

// Starts moving window with the mouse until the buttons are released, as a
// press on its caption does. A top-level window asks the window system first;
// where that is not possible, and always for a child, the window follows the
// pointer's moves from globalPos (where the drag starts) on. The moves during
// the drag reach no widget.
void startCaptionDrag(QWidget* window, QPointF globalPos);
// True while startCaptionDrag's follow is running.
bool captionDragActive();

}
