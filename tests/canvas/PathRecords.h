#pragma once
// Paths built point by point for canvas tests, and the record a shape class
// writes around a path's own record, so that a drawing made of them is read
// into the program's shape classes.
#include "model/PathShape.h"

#include <QString>
#include <vector>

namespace canvastest {

inline QString classRecord(const PathShape& p)
{
    const QString inner = p.Serialization();
    switch (p.TypeDraw()) {
    case TypeDraw::PolyDraw: return inner;
    case TypeDraw::RectAngle: return QStringLiteral("RectAngle(  IsBox(False) ") + inner + u')';
    case TypeDraw::Ellipse: return QStringLiteral("Ellipse(  IsBox(False) ") + inner + u')';
    case TypeDraw::Scribble: return QStringLiteral("Scribble(  IsBox(False) ") + inner + u')';
    case TypeDraw::Text:
        return QStringLiteral("Text(  IsBox(False) ") + inner +
               QStringLiteral(" CurrentX(0) CurrentY(0) Charset(0) AlingText(0))");
    default: return QStringLiteral("Picture(  IsBox(False) ") + inner + u')';
    }
}

struct Pt {
    int x, y, type;
};

inline PathShape path(int typeDraw, const std::vector<Pt>& pts)
{
    PathShape p;
    p.SetTypeDraw(typeDraw);
    p.SetNumPoints(int(pts.size()));
    for (int i = 1; i <= int(pts.size()); ++i) {
        p.SetX(i, float(pts[i - 1].x));
        p.SetY(i, float(pts[i - 1].y));
        p.SetTypePoint(i, short(pts[i - 1].type));
    }
    return p;
}

inline std::vector<Pt> box(int x1, int y1, int x2, int y2)
{
    return {{x1, y1, 6}, {x2, y1, 2}, {x2, y2, 2}, {x1, y2, 2}, {x1, y1, 3}};
}

// Four Bezier quarters and a closing point.
inline std::vector<Pt> oval(int x1, int y1, int x2, int y2)
{
    const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    const int k = rx / 2, l = ry / 2;
    return {{cx + rx, cy, 6},     {cx + rx, cy + l, 4}, {cx + k, cy + ry, 4}, {cx, cy + ry, 4},
            {cx - k, cy + ry, 4}, {cx - rx, cy + l, 4}, {cx - rx, cy, 4},     {cx - rx, cy - l, 4},
            {cx - k, cy - ry, 4}, {cx, cy - ry, 4},     {cx + k, cy - ry, 4}, {cx + rx, cy - l, 4},
            {cx + rx, cy, 4},     {cx + rx, cy, 3}};
}

// A letter-like text outline, solid, in colours of its own that it leaves on
// the surface (later marks take their pen from them).
inline PathShape textOutline()
{
    PathShape text = path(TypeDraw::Text, {{60, 110, 6}, {100, 110, 2}, {100, 120, 2}, {85, 120, 2}, {85, 170, 2},
                                         {75, 170, 2}, {75, 120, 2}, {60, 120, 3}});
    text.SetFillStyle(FillStyle::Solid);
    text.SetFillColor(0x800080);
    text.SetForeColor(0x0000FF);
    return text;
}

} // namespace canvastest
