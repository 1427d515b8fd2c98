#pragma once
// Builds path figures the way a path bracket records them; shared by the
// raster context and the metafile recorder, which keeps its own bracket.
#include "platform/gdi/DeviceContext.h"

#include <QPainterPath>
#include <QPointF>
#include <QVector>

namespace platform::gdi {

// The point list of a primitive, built the way a path records it: a figure
// starts lazily at the current position, closing marks the last point.
struct FigureBuilder {
    QVector<DeviceContext::PathPoint>* out;
    bool* newFigure;
    QPointF cp;

    void push(QPointF p, unsigned char t) { out->append({p, t}); }
    void ensure()
    {
        if (*newFigure) {
            push(cp, pt::MoveTo);
            *newFigure = false;
        }
    }
    void moveTo(QPointF p)
    {
        cp = p;
        *newFigure = true;
    }
    void lineTo(QPointF p)
    {
        ensure();
        push(p, pt::LineTo);
        cp = p;
    }
    void bezierTo(QPointF c1, QPointF c2, QPointF e)
    {
        ensure();
        push(c1, pt::BezierTo);
        push(c2, pt::BezierTo);
        push(e, pt::BezierTo);
        cp = e;
    }
    void close()
    {
        if (!*newFigure && !out->isEmpty())
            out->last().type |= pt::CloseFigure;
        *newFigure = true;
    }
    void polygon(const QVector<QPointF>& pts)
    {
        if (pts.isEmpty())
            return;
        moveTo(pts[0]);
        ensure();
        for (int i = 1; i < pts.size(); ++i)
            lineTo(pts[i]);
        close();
    }
    // Outlines of a Qt path: MoveTo -> 6, LineTo -> 2, CurveTo with its two
    // data points -> 4, 4, 4; a contour that ends on its start is closed there.
    void painterPath(const QPainterPath& pp)
    {
        int contourStart = -1;
        auto finish = [&] {
            if (contourStart >= 0 && out->size() - 1 > contourStart && out->last().p == (*out)[contourStart].p)
                out->last().type |= pt::CloseFigure;
            contourStart = -1;
            *newFigure = true;
        };
        const int n = pp.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = pp.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                finish();
                moveTo(e);
                ensure();
                contourStart = int(out->size()) - 1;
                break;
            case QPainterPath::LineToElement:
                lineTo(e);
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 < n) {
                    bezierTo(e, pp.elementAt(i + 1), pp.elementAt(i + 2));
                    i += 2;
                }
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        finish();
    }
};

}
