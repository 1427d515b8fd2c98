#include "canvas/CanvasCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QTransform>

#include <array>
#include <functional>
#include <initializer_list>

namespace CanvasCursors {

namespace {

constexpr int kSize = 32;
const QRgb kBlack = qRgba(0, 0, 0, 255);
const QRgb kWhite = qRgba(255, 255, 255, 255);

// Where each element points. Drawing tools share the cross-hair at (8, 8) so
// that the glyph beside it never hides the point being placed.
constexpr QPoint kCross(8, 8);
constexpr QPoint kArrowTip(0, 0);
constexpr QPoint kPalm(16, 16);
constexpr QPoint kDropperTip(1, 30);
constexpr QPoint kLens(11, 11);
constexpr QPoint kPreciseCross(15, 15);

QImage blank()
{
    QImage img(kSize, kSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

// Crisp pixels: a pointer is read at its actual size, and blended edges
// would turn grey on either background.
void crisp(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
}

// White shapes with a black outline.
void outlined(QPainter& p)
{
    p.setPen(QPen(QColor(kBlack), 1));
    p.setBrush(QColor(kWhite));
}

// Thin marks (lines, arcs, small arrowheads) are drawn black and then given a
// one-pixel white rim, which keeps them visible on black or grey.
void haloed(QImage& target, const std::function<void(QPainter&)>& draw)
{
    QImage layer = blank();
    {
        QPainter p(&layer);
        crisp(p);
        p.setPen(QPen(QColor(kBlack), 1));
        p.setBrush(QColor(kBlack));
        draw(p);
    }
    QImage rimmed = layer.copy();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (qAlpha(layer.pixel(x, y)) != 0)
                continue;
            bool nearMark = false;
            for (int dy = -1; dy <= 1 && !nearMark; ++dy)
                for (int dx = -1; dx <= 1 && !nearMark; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    nearMark = nx >= 0 && ny >= 0 && nx < kSize && ny < kSize && qAlpha(layer.pixel(nx, ny)) != 0;
                }
            if (nearMark)
                rimmed.setPixel(x, y, kWhite);
        }
    QPainter p(&target);
    p.drawImage(0, 0, rimmed);
}

QPolygon polygon(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// ---- Pointers and badges ----------------------------------------------------

// The classic pointer, tip at (0, 0). The node editor's pointers are the same
// arrow in black, so that the mode shows at a glance.
void arrow(QImage& img, bool black = false)
{
    QPainter p(&img);
    crisp(p);
    p.setPen(QPen(QColor(black ? kWhite : kBlack), 1));
    p.setBrush(QColor(black ? kBlack : kWhite));
    p.drawPolygon(polygon({{0, 0}, {0, 16}, {4, 12}, {7, 19}, {10, 18}, {7, 11}, {12, 11}}));
}

// The small cross-hair of the drawing tools, centred on the hotspot.
void crossHair(QImage& img, QPoint c, int arm)
{
    haloed(img, [&](QPainter& p) {
        p.drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
        p.drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
    });
}

// A filled arrowhead at `tip`, pointing along (dx, dy) (one of the eight
// compass directions), `len` pixels long.
QPolygon head(QPoint tip, int dx, int dy, int len)
{
    const QPoint back(tip.x() - dx * len, tip.y() - dy * len);
    // Perpendicular of the direction.
    const int px = -dy;
    const int py = dx;
    // A diagonal perpendicular is longer by the square root of two.
    const int half = (dx != 0 && dy != 0) ? len / 2 + 1 : len - 1;
    return polygon({tip, QPoint(back.x() + px * half, back.y() + py * half),
                    QPoint(back.x() - px * half, back.y() - py * half)});
}

// A line with an arrowhead on both ends.
void doubleArrow(QPainter& p, QPoint a, QPoint b)
{
    p.drawLine(a, b);
    const int dx = (b.x() > a.x()) - (b.x() < a.x());
    const int dy = (b.y() > a.y()) - (b.y() < a.y());
    p.drawPolygon(head(b, dx, dy, 3));
    p.drawPolygon(head(a, -dx, -dy, 3));
}

// The move badge: arrows to all four sides, as the centre mark drags.
void moveBadge(QImage& img)
{
    const QPoint c(23, 23);
    haloed(img, [&](QPainter& p) {
        doubleArrow(p, QPoint(c.x() - 7, c.y()), QPoint(c.x() + 7, c.y()));
        doubleArrow(p, QPoint(c.x(), c.y() - 7), QPoint(c.x(), c.y() + 7));
    });
}

// The rotate badge: three quarters of a circle ending in an arrowhead.
void rotateBadge(QImage& img)
{
    haloed(img, [&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        // From three o'clock round over the top to six o'clock.
        p.drawArc(QRect(17, 16, 12, 12), 0, 270 * 16);
        p.setBrush(QColor(kBlack));
        p.drawPolygon(polygon({{23, 24}, {27, 28}, {23, 30}}));
    });
}

// The skew badges: a sheared box and the direction it shears in.
void skewAcrossBadge(QImage& img)
{
    {
        QPainter p(&img);
        crisp(p);
        outlined(p);
        p.drawPolygon(polygon({{16, 29}, {20, 23}, {30, 23}, {26, 29}}));
    }
    haloed(img, [&](QPainter& p) { doubleArrow(p, QPoint(17, 18), QPoint(29, 18)); });
}

void skewUpDownBadge(QImage& img)
{
    {
        QPainter p(&img);
        crisp(p);
        outlined(p);
        p.drawPolygon(polygon({{22, 15}, {29, 19}, {29, 30}, {22, 26}}));
    }
    haloed(img, [&](QPainter& p) { doubleArrow(p, QPoint(17, 16), QPoint(17, 29)); });
}

void scaleBadge(QImage& img, bool fromTopLeft)
{
    haloed(img, [&](QPainter& p) {
        if (fromTopLeft)
            doubleArrow(p, QPoint(17, 17), QPoint(29, 29));
        else
            doubleArrow(p, QPoint(29, 17), QPoint(17, 29));
        // The corner being pulled, as a reminder that this scales.
        p.setBrush(Qt::NoBrush);
        p.drawRect(fromTopLeft ? QRect(25, 16, 4, 4) : QRect(16, 16, 4, 4));
    });
}

// A node square of the node editor; a filled one is the node in hand.
void nodeSquare(QPainter& p, QPoint centre, bool filled)
{
    p.setPen(QPen(QColor(kBlack), 1));
    p.setBrush(QColor(filled ? kBlack : kWhite));
    p.drawRect(centre.x() - 2, centre.y() - 2, 4, 4);
}

void nodeEditBadge(QImage& img)
{
    haloed(img, [&](QPainter& p) {
        QPainterPath path(QPointF(17, 28));
        path.cubicTo(QPointF(17, 18), QPointF(27, 28), QPointF(28, 17));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    });
    QPainter p(&img);
    crisp(p);
    nodeSquare(p, QPoint(17, 28), false);
    nodeSquare(p, QPoint(28, 17), false);
}

void nodeDragBadge(QImage& img)
{
    moveBadge(img);
    QPainter p(&img);
    crisp(p);
    nodeSquare(p, QPoint(23, 23), true);
    // A white rim so the filled square stands off the arrows.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(kWhite), 1));
    p.drawRect(20, 20, 6, 6);
}

void signBadge(QImage& img, bool plus)
{
    QPainter p(&img);
    crisp(p);
    outlined(p);
    p.drawEllipse(QRect(17, 17, 12, 12));
    p.setBrush(QColor(kBlack));
    p.setPen(Qt::NoPen);
    p.drawRect(19, 22, 9, 3);
    if (plus)
        p.drawRect(22, 19, 3, 9);
}

// ---- Glyphs of the drawing tools (beside the cross-hair) --------------------

void polylineGlyph(QImage& img)
{
    const QPoint pts[] = {{16, 29}, {20, 18}, {25, 25}, {29, 16}};
    haloed(img, [&](QPainter& p) {
        p.drawPolyline(pts, 4);
        for (const QPoint& v : pts)
            p.drawRect(v.x() - 1, v.y() - 1, 2, 2);
    });
}

void pencilGlyph(QImage& img)
{
    QPainter p(&img);
    crisp(p);
    outlined(p);
    // Body, tip towards the bottom left.
    p.drawPolygon(polygon({{16, 30}, {18, 24}, {26, 16}, {30, 20}, {22, 28}}));
    p.drawLine(18, 24, 22, 28);
    p.drawLine(24, 18, 28, 22);
    p.setBrush(QColor(kBlack));
    p.drawPolygon(polygon({{16, 30}, {17, 27}, {19, 29}}));
}

void freePolygonGlyph(QImage& img)
{
    QPainter p(&img);
    crisp(p);
    outlined(p);
    p.drawPolygon(polygon({{16, 21}, {23, 16}, {30, 20}, {26, 30}, {22, 24}, {17, 29}}));
}

void hexagonGlyph(QImage& img)
{
    QPainter p(&img);
    crisp(p);
    outlined(p);
    p.drawPolygon(polygon({{16, 23}, {20, 16}, {27, 16}, {30, 23}, {27, 30}, {20, 30}}));
}

void rectangleGlyph(QImage& img)
{
    QPainter p(&img);
    crisp(p);
    outlined(p);
    p.drawRect(16, 18, 13, 10);
}

void ellipseGlyph(QImage& img)
{
    QPainter p(&img);
    crisp(p);
    outlined(p);
    p.drawEllipse(QRect(16, 18, 14, 11));
}

// A capital A drawn as a shape, so it looks the same whatever fonts exist.
void letterGlyph(QImage& img)
{
    QPainterPath a;
    a.setFillRule(Qt::OddEvenFill);
    a.addPolygon(QPolygonF(polygon({{15, 30}, {21, 15}, {25, 15}, {31, 30}, {27, 30}, {26, 27}, {20, 27}, {19, 30}, {15, 30}})));
    a.addPolygon(QPolygonF(polygon({{21, 24}, {23, 19}, {25, 24}, {21, 24}})));
    QPainter p(&img);
    crisp(p);
    outlined(p);
    p.drawPath(a);
}

// ---- Whole pictures -----------------------------------------------------------

void drawingTool(QImage& img, void (*glyph)(QImage&))
{
    glyph(img);
    crossHair(img, kCross, 7);
}

// An open hand (pan) or a gripping one (pan while dragging).
void hand(QImage& img, bool closed)
{
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    if (closed) {
        for (int i = 0; i < 4; ++i)
            shape.addRoundedRect(QRectF(8 + 4 * i, 10, 4, 8), 2, 2);
        shape.addRoundedRect(QRectF(7, 13, 18, 14), 4, 4);
    } else {
        const int tops[] = {5, 3, 4, 7};
        for (int i = 0; i < 4; ++i)
            shape.addRoundedRect(QRectF(8 + 4 * i, tops[i], 4, 16), 2, 2);
        shape.addRoundedRect(QRectF(7, 14, 18, 14), 4, 4);
        shape.addPolygon(QPolygonF(polygon({{3, 14}, {6, 12}, {11, 19}, {8, 23}, {3, 14}})));
    }
    const QPainterPath outline = shape.simplified();
    QPainter p(&img);
    crisp(p);
    outlined(p);
    p.drawPath(outline);
    // The gaps between the fingers.
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i < 4; ++i) {
        const int x = 8 + 4 * i;
        if (closed)
            p.drawLine(x, 12, x, 16);
        else
            p.drawLine(x, 9, x, 18);
    }
    if (closed)
        p.drawLine(9, 19, 17, 19); // the thumb folded over the fingers
}

void dropper(QImage& img)
{
    QPainter p(&img);
    crisp(p);
    outlined(p);
    // Drawn upright with the tip at the origin, then laid on the diagonal so
    // the tip sits in the bottom-left corner.
    p.setTransform(QTransform().translate(kDropperTip.x(), kDropperTip.y()).rotate(45));
    p.drawPolygon(polygon({{0, 0}, {-2, -5}, {-2, -21}, {2, -21}, {2, -5}}));
    p.drawRect(-4, -24, 8, 3);
    p.drawRoundedRect(QRect(-3, -33, 6, 9), 3, 3);
    p.setBrush(QColor(kBlack));
    p.drawPolygon(polygon({{0, 0}, {-2, -5}, {2, -5}}));
}

void magnifier(QImage& img)
{
    {
        QPainter p(&img);
        crisp(p);
        outlined(p);
        p.drawPolygon(polygon({{17, 15}, {30, 27}, {27, 30}, {15, 17}}));
        p.drawEllipse(kLens, 9, 9);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(kLens, 7, 7);
    }
    haloed(img, [&](QPainter& p) {
        p.drawLine(kLens.x() - 3, kLens.y(), kLens.x() + 3, kLens.y());
        p.drawLine(kLens.x(), kLens.y() - 3, kLens.x(), kLens.y() + 3);
    });
}

QImage build(int index)
{
    QImage img = blank();
    switch (index) {
    case 0: arrow(img); break;
    case 1: drawingTool(img, polylineGlyph); break;
    case 2: drawingTool(img, pencilGlyph); break;
    case 3: drawingTool(img, freePolygonGlyph); break;
    case 4: drawingTool(img, hexagonGlyph); break;
    case 5: drawingTool(img, rectangleGlyph); break;
    case 6: drawingTool(img, ellipseGlyph); break;
    case 7: drawingTool(img, letterGlyph); break;
    case 8: hand(img, false); break;
    case 9: arrow(img); scaleBadge(img, true); break;
    case 10: arrow(img); scaleBadge(img, false); break;
    case 11: dropper(img); break;
    case 12: arrow(img); rotateBadge(img); break;
    case 13: arrow(img); skewAcrossBadge(img); break;
    case 14: arrow(img); skewUpDownBadge(img); break;
    case 15: arrow(img, true); nodeDragBadge(img); break;
    case 16: crossHair(img, kPreciseCross, 12); break;
    case 17: arrow(img, true); signBadge(img, true); break;
    case 18: arrow(img, true); signBadge(img, false); break;
    case 19: arrow(img); moveBadge(img); break;
    case 20: magnifier(img); break;
    case 21: arrow(img, true); nodeEditBadge(img); break;
    case 22: hand(img, true); break;
    default: break;
    }
    return img;
}

const std::array<QImage, Count>& pictures()
{
    static const std::array<QImage, Count> all = [] {
        std::array<QImage, Count> made;
        for (int i = 0; i < Count; ++i)
            made[size_t(i)] = build(i);
        return made;
    }();
    return all;
}

}

QImage ImageMouse(int index)
{
    if (index < 0 || index >= Count)
        return QImage();
    return pictures()[size_t(index)];
}

QPoint Hotspot(int index)
{
    switch (index) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: return kCross;
    case 8: case 22: return kPalm;
    case 11: return kDropperTip;
    case 16: return kPreciseCross;
    case 20: return kLens;
    case 0: case 9: case 10: case 12: case 13: case 14: case 15: case 17: case 18: case 19: case 21:
        return kArrowTip;
    default: return QPoint(0, 0);
    }
}

}
