#include "app/ToolbarImages.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace ToolbarImages {

namespace {

constexpr int S = ImageSize;

// One small palette for every picture, so that the four bars read as a set.
const QColor kBack(Background & 0xFF, (Background >> 8) & 0xFF, (Background >> 16) & 0xFF);
const QColor kInk(40, 44, 56); // outlines
const QColor kWhite(255, 255, 255);
const QColor kGrey(120, 126, 138);
const QColor kLight(198, 204, 212);
const QColor kBlue(44, 102, 196);
const QColor kSky(156, 196, 242); // shape bodies, lenses
const QColor kYellow(246, 206, 84);
const QColor kOchre(196, 146, 42);
const QColor kRed(214, 44, 38);
const QColor kDarkRed(140, 24, 20);
const QColor kGreen(46, 156, 66);
const QColor kDarkGreen(24, 96, 36);
const QColor kWood(166, 110, 56);

using Draw = std::function<void(QPainter&)>;
using Inside = std::function<bool(double x, double y)>;

// ---- Pixel tools -----------------------------------------------------------
// Every shape is laid on whole pixels with smoothing off: at 16 x 16 a
// blended edge looks blurred, and on a bar whose face colour is not the
// strip's background it would leave a fringe around the picture.

void dot(QPainter& p, int x, int y, const QColor& c)
{
    p.fillRect(x, y, 1, 1, c);
}

// Corners included, in either order.
void fill(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c)
{
    p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))), c);
}

// A box with a one-pixel edge, corners included.
void box(QPainter& p, int x1, int y1, int x2, int y2, const QColor& edge, const QColor& body)
{
    fill(p, x1, y1, x2, y2, edge);
    if (x2 - x1 > 1 && y2 - y1 > 1) fill(p, x1 + 1, y1 + 1, x2 - 1, y2 - 1, body);
}

// Bresenham, both ends included; a width above 1 stamps a square per step.
void line(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c, int width = 1)
{
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    const int back = (width - 1) / 2;
    int err = dx + dy;
    for (;;) {
        p.fillRect(x1 - back, y1 - back, width, width, c);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void polyline(QPainter& p, std::initializer_list<QPoint> points, const QColor& c, int width = 1)
{
    const QPoint* prev = nullptr;
    for (const QPoint& pt : points) {
        if (prev) line(p, prev->x(), prev->y(), pt.x(), pt.y(), c, width);
        prev = &pt;
    }
}

// A marquee: `on` pixels drawn, as many left out, all the way round.
void dashedFrame(QPainter& p, int x1, int y1, int x2, int y2, const QColor& c, int on = 2)
{
    std::vector<QPoint> ring;
    for (int x = x1; x < x2; ++x) ring.emplace_back(x, y1);
    for (int y = y1; y < y2; ++y) ring.emplace_back(x2, y);
    for (int x = x2; x > x1; --x) ring.emplace_back(x, y2);
    for (int y = y2; y > y1; --y) ring.emplace_back(x1, y);
    const int period = 2 * std::max(on, 1);
    for (std::size_t k = 0; k < ring.size(); ++k)
        if (int(k) % period < period / 2) dot(p, ring[k].x(), ring[k].y(), c);
}

// A cubic curve through whole pixels.
void curve(QPainter& p, QPointF a, QPointF c1, QPointF c2, QPointF b, const QColor& c, int width = 1)
{
    QPoint prev = a.toPoint();
    constexpr int kSteps = 40;
    for (int i = 1; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        const double u = 1 - t;
        const QPointF pt = u * u * u * a + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * b;
        const QPoint q = pt.toPoint();
        if (q == prev) continue;
        line(p, prev.x(), prev.y(), q.x(), q.y(), c, width);
        prev = q;
    }
}

// Paints the pixels whose centre `inside` takes in (pixel (x, y) has its
// centre at (x, y)): those with a side neighbour outside in `edge`, the rest
// in `body`. Judging by side neighbours keeps outlines one pixel thin at any
// slope.
void area(QPainter& p, const Inside& inside, const QColor& edge, const QColor& body)
{
    const QRect r = p.clipBoundingRect().toAlignedRect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!inside(x, y)) continue;
            const bool onRim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            dot(p, x, y, onRim ? edge : body);
        }
}

double segmentDistance(QPointF c, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(c - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = c - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

// A polygon whose corners are pixel centres: its edges' pixels belong to it.
Inside polygon(std::initializer_list<QPointF> corners)
{
    const QPolygonF poly{QList<QPointF>(corners)};
    return [poly](double x, double y) {
        const QPointF c(x, y);
        if (poly.containsPoint(c, Qt::OddEvenFill)) return true;
        for (qsizetype i = 0; i < poly.size(); ++i)
            if (segmentDistance(c, poly[i], poly[(i + 1) % poly.size()]) <= 0.5) return true;
        return false;
    };
}

// The ellipse filling the box of pixels x1..x2, y1..y2.
Inside ellipse(double x1, double y1, double x2, double y2)
{
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = (x2 - x1) / 2 + 0.45, ry = (y2 - y1) / 2 + 0.45;
    return [=](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
}

// A stroke of half-width `half` along a segment, round at both ends.
Inside stroke(QPointF a, QPointF b, double half)
{
    return [=](double x, double y) { return segmentDistance(QPointF(x, y), a, b) <= half; };
}

Inside rect(double x1, double y1, double x2, double y2)
{
    return [=](double x, double y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
}

Inside either(std::initializer_list<Inside> parts)
{
    std::vector<Inside> all(parts);
    return [all](double x, double y) {
        return std::any_of(all.begin(), all.end(), [&](const Inside& f) { return f(x, y); });
    };
}

// ---- Common parts ------------------------------------------------------------

// A sheet with its top right corner folded down.
void page(QPainter& p, int x1, int y1, int x2, int y2, int fold)
{
    area(p, polygon({{double(x1), double(y1)}, {double(x2 - fold), double(y1)}, {double(x2), double(y1 + fold)}, {double(x2), double(y2)}, {double(x1), double(y2)}}), kInk, kWhite);
    polyline(p, {{x2 - fold, y1}, {x2 - fold, y1 + fold}, {x2, y1 + fold}}, kInk);
}

// Lines of text on a sheet.
void textLines(QPainter& p, int x1, int x2, std::initializer_list<int> rows, const QColor& c = kGrey)
{
    for (int y : rows) fill(p, x1, y, x2, y, c);
}

// The magnifier of the zoom buttons: a lens at the top left with room for a
// sign in it, the handle towards the bottom right.
void magnifier(QPainter& p)
{
    area(p, stroke({10.5, 10.5}, {13.5, 13.5}, 1.6), kInk, kInk);
    area(p, ellipse(1, 1, 11, 11), kInk, kSky);
    dot(p, 4, 3, kWhite); // glint
    dot(p, 3, 4, kWhite);
}

// Placed along an axis: `along` from `origin` in direction (ux, uy) and
// `across` at right angles to it, for pictures drawn at a slant.
struct Axis {
    QPointF origin;
    QPointF u;
    QPointF at(double along, double across) const { return origin + along * u + across * QPointF(-u.y(), u.x()); }
};

// ---- Tool palette ------------------------------------------------------------

void toolArrow(QPainter& p)
{
    area(p, polygon({{4, 1}, {4, 13}, {7, 10}, {9, 14}, {11, 13}, {9, 9}, {13, 9}}), kInk, kInk);
}

// The node editor: an open arrow and the node it drags.
void toolPoint(QPainter& p)
{
    area(p, polygon({{2, 1}, {2, 11}, {4.5, 8.5}, {6, 12}, {8, 11}, {6.5, 7.5}, {10, 7.5}}), kInk, kWhite);
    curve(p, {1, 15}, {6, 15}, {9, 9}, {15, 8}, kGrey);
    box(p, 10, 9, 14, 13, kInk, kBlue);
}

void toolPolyline(QPainter& p)
{
    polyline(p, {{1, 13}, {5, 4}, {10, 11}, {14, 2}}, kInk);
    for (const QPoint& n : {QPoint(1, 13), QPoint(5, 4), QPoint(10, 11), QPoint(14, 2)})
        fill(p, n.x() - 1, n.y() - 1, n.x() + 1, n.y() + 1, kBlue);
}

void toolFreePolygon(QPainter& p)
{
    area(p, polygon({{1, 6}, {6, 1}, {9, 6}, {14, 3}, {13, 13}, {6, 14}, {3, 10}}), kInk, kSky);
}

// A pencil and the wavy line it leaves.
void toolFreeLine(QPainter& p)
{
    curve(p, {1, 14}, {3, 8}, {6, 16}, {6, 10}, kInk);
    const Axis a{{6, 10}, {0.7071, -0.7071}};
    area(p, polygon({a.at(0, 0), a.at(3.5, 2), a.at(3.5, -2)}), kInk, kWood);
    area(p, polygon({a.at(3.5, 2), a.at(9.5, 2), a.at(9.5, -2), a.at(3.5, -2)}), kInk, kYellow);
    area(p, polygon({a.at(9.5, 2), a.at(11.5, 2), a.at(11.5, -2), a.at(9.5, -2)}), kInk, kRed);
    dot(p, 6, 10, kInk);
}

// A brush and its thick-and-thin stroke.
void toolCalligraphy(QPainter& p)
{
    area(p, polygon({{0, 14}, {3, 12}, {7, 12.5}, {11, 11}, {15, 12}, {11, 13.5}, {7, 15}, {3, 14.5}}), kInk, kBlue);
    const Axis a{{4, 10}, {0.7071, -0.7071}};
    area(p, stroke(a.at(6.5, 0), a.at(13, 0), 1.1), kInk, kWood);
    area(p, polygon({a.at(4, 2), a.at(6.5, 2), a.at(6.5, -2), a.at(4, -2)}), kInk, kLight);
    area(p, polygon({a.at(0, 0), a.at(1.5, 2), a.at(4, 2), a.at(4, -2), a.at(1.5, -2)}), kInk, kBlue);
}

// A Bezier curve with its two handles.
void toolCurve(QPainter& p)
{
    line(p, 1, 14, 3, 5, kGrey);
    line(p, 14, 1, 12, 10, kGrey);
    curve(p, {1, 14}, {3, 3}, {12, 12}, {14, 1}, kInk);
    for (const QPoint& n : {QPoint(3, 5), QPoint(12, 10)}) {
        fill(p, n.x() - 1, n.y() - 1, n.x() + 1, n.y() + 1, kInk);
        dot(p, n.x(), n.y(), kWhite);
    }
    for (const QPoint& n : {QPoint(1, 14), QPoint(14, 1)})
        fill(p, n.x() - 1, n.y() - 1, n.x() + 1, n.y() + 1, kBlue);
}

void toolRectangle(QPainter& p)
{
    box(p, 1, 3, 14, 12, kInk, kSky);
}

void toolPolygon(QPainter& p)
{
    area(p, polygon({{7.5, 1}, {13.5, 4.5}, {13.5, 10.5}, {7.5, 14}, {1.5, 10.5}, {1.5, 4.5}}), kInk, kSky);
}

void toolEllipse(QPainter& p)
{
    area(p, ellipse(0, 2, 15, 13), kInk, kSky);
}

// A bold serif "A", drawn rather than typeset so that it looks the same
// whatever fonts the system has.
void toolText(QPainter& p)
{
    area(p, either({stroke({7, 1.5}, {3.5, 13}, 0.9), stroke({8, 1.5}, {11.5, 13}, 1.1), rect(6.5, 1, 8.5, 2), rect(5, 9, 10, 10)}), kInk, kInk);
    fill(p, 1, 14, 6, 14, kInk);
    fill(p, 9, 14, 14, 14, kInk);
}

// A fountain-pen nib, tip at the bottom left.
void toolPen(QPainter& p)
{
    const Axis a{{1.5, 14.5}, {0.7071, -0.7071}};
    area(p, polygon({a.at(0, 0), a.at(5, 3.2), a.at(8, 3.2), a.at(8, -3.2), a.at(5, -3.2)}), kInk, kLight);
    const QPointF slitEnd = a.at(5, 0);
    line(p, 2, 13, int(std::lround(slitEnd.x())), int(std::lround(slitEnd.y())), kInk);
    const QPointF hole = a.at(5.5, 0);
    dot(p, int(std::lround(hole.x())), int(std::lround(hole.y())), kInk);
    area(p, polygon({a.at(8.5, 2.6), a.at(18, 2.6), a.at(18, -2.6), a.at(8.5, -2.6)}), kInk, kBlue);
}

// A paint bucket, full, with paint running down its side.
void toolFill(QPainter& p)
{
    curve(p, {2, 6}, {1, -2}, {14, -2}, {13, 6}, kInk); // handle, behind
    area(p, polygon({{1, 6}, {14, 6}, {12, 14}, {3, 14}}), kInk, kWhite);
    // The paint and its run in one piece, so no line parts them.
    area(p, either({ellipse(1, 3, 14, 8), rect(9, 7, 10, 10), ellipse(9, 9, 11, 12)}), kInk, kBlue);
}

// ---- File and edit -------------------------------------------------------------

void fileNew(QPainter& p)
{
    page(p, 3, 1, 13, 14, 4);
}

void fileOpen(QPainter& p)
{
    area(p, polygon({{1, 2}, {5, 2}, {6, 3}, {12, 3}, {12, 13}, {1, 13}}), kInk, kOchre);
    area(p, polygon({{4, 7}, {15, 7}, {12, 13}, {1, 13}}), kInk, kYellow);
}

// A floppy disk: shutter at the top, label below.
void fileSave(QPainter& p)
{
    area(p, polygon({{1, 1}, {13, 1}, {14, 2}, {14, 14}, {1, 14}}), kInk, kBlue);
    box(p, 4, 1, 11, 5, kInk, kLight);
    fill(p, 9, 2, 10, 4, kInk);
    box(p, 3, 8, 12, 14, kInk, kWhite);
    textLines(p, 5, 10, {10, 12});
}

// A sheet and an arrow leaving it.
void fileExport(QPainter& p)
{
    page(p, 1, 1, 10, 14, 3);
    textLines(p, 3, 6, {6, 9, 12});
    area(p, polygon({{6, 6}, {10, 6}, {10, 3}, {15, 8}, {10, 13}, {10, 10}, {6, 10}}), kDarkGreen, kGreen);
}

void filePrint(QPainter& p)
{
    box(p, 4, 1, 11, 6, kInk, kWhite);
    box(p, 1, 5, 14, 11, kInk, kLight);
    box(p, 3, 9, 12, 14, kInk, kWhite);
    textLines(p, 5, 10, {11, 13});
    dot(p, 12, 7, kGreen);
}

void editCut(QPainter& p)
{
    line(p, 4, 1, 9, 10, kGrey);
    line(p, 5, 1, 10, 10, kInk);
    line(p, 11, 1, 6, 10, kGrey);
    line(p, 10, 1, 5, 10, kInk);
    for (const QPointF c : {QPointF(3.5, 12.5), QPointF(11.5, 12.5)}) {
        const Inside ring = [c](double x, double y) {
            const double d = std::hypot(x - c.x(), y - c.y());
            return d >= 1.2 && d <= 2.8;
        };
        area(p, ring, kRed, kRed);
    }
}

void editCopy(QPainter& p)
{
    page(p, 1, 1, 9, 11, 3);
    textLines(p, 3, 5, {5, 7});
    page(p, 6, 4, 14, 14, 3);
    textLines(p, 8, 12, {9, 11, 13}, kBlue);
}

void editPaste(QPainter& p)
{
    box(p, 1, 2, 12, 15, kInk, kWood);
    box(p, 4, 0, 9, 3, kInk, kLight);
    page(p, 6, 6, 14, 15, 2);
    textLines(p, 8, 12, {10, 12, 14}, kBlue);
}

// A bent arrow turning back to the left; redo is its mirror image.
void editUndo(QPainter& p)
{
    const QPointF c(9, 8.5);
    const Inside bend = [c](double x, double y) {
        const double d = std::hypot(x - c.x(), y - c.y());
        return x >= c.x() && d >= 2.5 && d <= 5.5;
    };
    area(p, either({bend, rect(5, 3, 9, 6), rect(4, 11, 9, 14), polygon({{0, 4.5}, {5, 0}, {5, 9}})}), kInk, kBlue);
}

void editRedo(QPainter& p)
{
    QImage undo(S, S, QImage::Format_RGB32);
    undo.fill(kBack);
    {
        QPainter q(&undo);
        q.setClipRect(0, 0, S, S);
        editUndo(q);
    }
    p.drawImage(0, 0, undo.mirrored(true, false));
}

void editDelete(QPainter& p)
{
    area(p, either({stroke({3, 3}, {12, 12}, 1.6), stroke({12, 3}, {3, 12}, 1.6)}), kDarkRed, kRed);
}

// A five-pointed star.
void editSymbol(QPainter& p)
{
    QPolygonF star;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 == 0 ? 8.0 : 3.9;
        const double t = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        star << QPointF(7.5 + r * std::cos(t), 8.6 + r * std::sin(t));
    }
    area(p, [star](double x, double y) { return star.containsPoint(QPointF(x, y), Qt::OddEvenFill); }, kInk, kYellow);
}

// An object in its frame of handles.
void editTransform(QPainter& p)
{
    polyline(p, {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}}, kGrey);
    area(p, polygon({{4, 10}, {7, 4}, {10, 10}}), kInk, kSky);
    for (int y : {1, 6, 11})
        for (int x : {1, 6, 11})
            if (x != 6 || y != 6) box(p, x, y, x + 2, y + 2, kInk, kWhite);
}

// ---- Arrange -------------------------------------------------------------------

// Two small shapes that the selection and grouping buttons act on.
void twoShapes(QPainter& p, int dx, int dy, const QColor& square, const QColor& round)
{
    box(p, 2 + dx, 7 + dy, 8 + dx, 13 + dy, kInk, square);
    area(p, ellipse(7 + dx, 2 + dy, 13 + dx, 8 + dy), kInk, round);
}

void arrangeSelectAll(QPainter& p)
{
    twoShapes(p, 0, 0, kBlue, kSky);
    dashedFrame(p, 0, 0, 15, 15, kInk);
}

// The same shapes, plain, with nothing around them.
void arrangeUnselectAll(QPainter& p)
{
    twoShapes(p, 0, 0, kWhite, kWhite);
    dashedFrame(p, 0, 0, 15, 15, kLight);
}

// Stacked sheets, the selected (blue) one on top or at the bottom, with an
// arrow telling which way it goes: three sheets for all the way, two for one
// step.
void stack(QPainter& p, int sheets, int blue, bool up)
{
    const int step = sheets == 3 ? 3 : 4;
    const int side = 7;
    const int x0 = sheets == 3 ? 0 : 1;
    const int y0 = 15 - side - (sheets - 1) * step;
    for (int k = 0; k < sheets; ++k) {
        const int x = x0 + k * step;
        const int y = y0 + k * step;
        box(p, x, y, x + side, y + side, kInk, k == blue ? kBlue : kWhite);
    }
    // Arrow in the free corner at the top right.
    const Inside head = up ? polygon({{12, 0}, {15, 3}, {9, 3}}) : polygon({{9, 3}, {15, 3}, {12, 6}});
    const Inside shaft = up ? rect(11, 3, 13, 6) : rect(11, 0, 13, 3);
    area(p, either({head, shaft}), kDarkGreen, kGreen);
}

void arrangeBringToFront(QPainter& p) { stack(p, 3, 0, true); }
void arrangeSendToBack(QPainter& p) { stack(p, 3, 2, false); }
void arrangeBringForward(QPainter& p) { stack(p, 2, 0, true); }
void arrangeSendBackward(QPainter& p) { stack(p, 2, 1, false); }

void arrangeLock(QPainter& p)
{
    const QPointF c(7.5, 5);
    const Inside shackle = [c](double x, double y) {
        const double d = std::hypot(x - c.x(), y - c.y());
        return (y <= c.y() && d >= 2.9 && d <= 4.6) || (y > c.y() && y <= 8 && ((x >= 3 && x <= 4) || (x >= 11 && x <= 12)));
    };
    area(p, shackle, kInk, kInk);
    box(p, 2, 7, 13, 14, kInk, kYellow);
    fill(p, 7, 9, 8, 10, kInk);
    fill(p, 7, 11, 8, 12, kInk);
}

// The two shapes in one frame with its corner handles.
void arrangeGroup(QPainter& p)
{
    box(p, 1, 1, 14, 14, kGrey, kBack);
    twoShapes(p, 0, 0, kBlue, kSky);
    for (int y : {0, 13})
        for (int x : {0, 13}) fill(p, x, y, x + 2, y + 2, kInk);
}

// The two shapes apart, each with its own dashed frame.
void arrangeUngroup(QPainter& p)
{
    box(p, 2, 10, 6, 14, kInk, kBlue);
    dashedFrame(p, 0, 8, 8, 15, kGrey, 1);
    area(p, ellipse(9, 1, 13, 5), kInk, kSky);
    dashedFrame(p, 7, 0, 15, 6, kGrey, 1);
}

// ---- Zoom ----------------------------------------------------------------------

void zoomWindow(QPainter& p)
{
    magnifier(p);
    // The corners of the box to be dragged.
    polyline(p, {{4, 5}, {4, 4}, {5, 4}}, kInk);
    polyline(p, {{7, 4}, {8, 4}, {8, 5}}, kInk);
    polyline(p, {{8, 7}, {8, 8}, {7, 8}}, kInk);
    polyline(p, {{5, 8}, {4, 8}, {4, 7}}, kInk);
}

void zoomAll(QPainter& p)
{
    magnifier(p);
    page(p, 3, 2, 8, 9, 2);
}

void zoomOut(QPainter& p)
{
    magnifier(p);
    fill(p, 3, 5, 8, 6, kInk);
}

void zoomIn(QPainter& p)
{
    magnifier(p);
    fill(p, 3, 5, 8, 6, kInk);
    fill(p, 5, 3, 6, 8, kInk);
}

void zoomObject(QPainter& p)
{
    magnifier(p);
    box(p, 4, 4, 8, 8, kInk, kBlue);
}

// Under the zoom box: nothing shows.
void blank(QPainter&) {}

// An open hand, as for dragging the page.
void pan(QPainter& p)
{
    const Inside hand = either({
        rect(4, 3, 6, 8),   // little finger side
        rect(6, 1, 8, 8),
        rect(8, 1, 10, 8),
        rect(10, 3, 12, 8),
        rect(4, 8, 12, 13),
        rect(5, 13, 11, 14),
        stroke({1.5, 7}, {4, 11}, 1.3), // thumb
    });
    area(p, hand, kInk, kWhite);
    for (int x : {6, 8, 10}) line(p, x, 2, x, 7, kInk);
}

// ---- Strips --------------------------------------------------------------------

QImage strip(std::initializer_list<Draw> pictures)
{
    QImage img(int(pictures.size()) * S, S, QImage::Format_RGB32);
    img.fill(kBack);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    int k = 0;
    for (const Draw& draw : pictures) {
        p.save();
        p.translate(k * S, 0);
        p.setClipRect(0, 0, S, S); // a picture never spills into its neighbour
        draw(p);
        p.restore();
        ++k;
    }
    return img;
}

// ---- Program icon ----------------------------------------------------------------

// A sheet with a drawing on it and the pen that drew it.
QImage programImage(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipRect(0, 0, size, size);
    if (size >= 32) {
        page(p, 2, 1, 23, 30, 6);
        area(p, ellipse(5, 11, 15, 21), kInk, kSky);
        box(p, 10, 6, 19, 15, kInk, kYellow);
        curve(p, {5, 26}, {9, 21}, {13, 29}, {17, 24}, kBlue, 2);
        const Axis a{{17.5, 24.5}, {0.7071, -0.7071}};
        area(p, polygon({a.at(0, 0), a.at(5, 3.2), a.at(8, 3.2), a.at(8, -3.2), a.at(5, -3.2)}), kInk, kLight);
        line(p, 18, 24, 21, 21, kInk);
        area(p, polygon({a.at(8.5, 2.8), a.at(19, 2.8), a.at(19, -2.8), a.at(8.5, -2.8)}), kInk, kBlue);
    } else {
        page(p, 1, 0, 13, 15, 4);
        area(p, ellipse(3, 7, 9, 13), kInk, kSky);
        box(p, 6, 4, 11, 9, kInk, kYellow);
    }
    return img;
}

}

QImage PicTools()
{
    static const QImage img = strip({toolArrow, toolPoint, toolPolyline, toolFreePolygon, toolFreeLine, toolCalligraphy, toolCurve,
                                     toolRectangle, toolPolygon, toolEllipse, toolText, toolPen, toolFill});
    return img;
}

QImage PicEditToolbar()
{
    static const QImage img = strip({fileNew, fileOpen, fileSave, fileExport, filePrint, editCut, editCopy, editPaste, editUndo,
                                     editRedo, editDelete, editSymbol, toolPen, toolFill, editTransform});
    return img;
}

QImage PicArrangeToolbar()
{
    static const QImage img = strip({arrangeSelectAll, arrangeUnselectAll, arrangeBringToFront, arrangeSendToBack,
                                     arrangeBringForward, arrangeSendBackward, arrangeLock, arrangeGroup, arrangeUngroup});
    return img;
}

QImage PicZoomToolbar()
{
    static const QImage img = strip({zoomWindow, zoomAll, zoomOut, zoomIn, zoomObject, blank, blank, blank, pan});
    return img;
}

QIcon ProgramIcon()
{
    // The images are kept, not the icon: a pixmap must not outlive the
    // application object, and a static QIcon would.
    static const QImage large = programImage(32);
    static const QImage small = programImage(16);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(large));
    icon.addPixmap(QPixmap::fromImage(small));
    return icon;
}

}
