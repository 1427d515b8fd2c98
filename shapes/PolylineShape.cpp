/*
 * Collects clicked points into a general path for the polyline, free polygon and curve kinds, and
 * writes and reads the shape's record. The tool block holds the points with their path types, the
 * picked index and a band from the last click to the mouse. MouseDown adds points and MouseMove
 * moves the band, while DrawEditPoints, KeyUp and ShowHeldWork redraw the work. Drawing in invert
 * mode is done in pairs, so a band drawn twice leaves the surface as it was. Commit copies the
 * points into the inner path, closes the path when IsClosed asks, and adds it to the drawing as a
 * general path.
 */
#include "shapes/PolylineShape.h"

#include "model/DrawUtil.h"
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Surface.h"
#include "shapes/ToolDrawing.h"

PolylineShape::PolylineShape() : ShapeWrapper(OnDown | OnMove | OnUp | OnKey | OnPaintEvent | OnFocusLost) {}

// ---------------------------------------------------------------- records

void PolylineShape::AppendSerialization(RecordText& out) const
{
    // name stays empty for other kinds; the PolyDraw and default branches return before it is
    // used.
    QLatin1StringView name;
    switch (m_TypeDraw) {
    case TypeDraw::Polyline: name = QLatin1StringView("Polyline("); break;
    case TypeDraw::FreePolygon: name = QLatin1StringView("FreePolygon("); break;
    // A general path writes only the inner path's record, with no wrapper of its own.
    case TypeDraw::PolyDraw:
        if (m_Draw) m_Draw->AppendSerialization(out);
        return;
    default: return;
    }
    out.Append(name);
    // The record reads like "Polyline( IsClosed(True)" followed by the inner record and a closing
    // parenthesis.
    out.Append(QLatin1StringView(" IsClosed("));
    out.Append(IsClosed ? QLatin1StringView("True") : QLatin1StringView("False"));
    out.Append(u')');
    if (m_Draw) m_Draw->AppendSerialization(out);
    out.Append(u')');
}

void PolylineShape::ReadSerialization(QStringView text)
{
    // A fresh inner path receives every path token; its kind changes only when the token names
    // PolyDraw or Curve.
    PathShape& path = NewInnerPath();
    QStringView rest = text, name, value;
    while (!rest.isEmpty()) {
        // The loop relies on ParseToken shortening rest each time it is called.
        RecordTokens::ParseToken(rest, name, value);
        if (name == u"IsClosed") {
            // IsClosed and IsBox are the wrapper's own tokens; any name in ListB, or Curve,
            // belongs to the path.
            IsClosed = platform::rt::cbool(value.toString());
        } else if (name == u"IsBox") {
            IsBox = platform::rt::cbool(value.toString());
        } else if (InList(name, ListB()) || name == u"Curve") {
            // A general path or a curve is a general path from now on.
            if (name == u"PolyDraw" || name == u"Curve") {
                path.SetTypeDraw(TypeDraw::PolyDraw);
                m_TypeDraw = TypeDraw::PolyDraw;
            }
            path.ReadRecord(value);
        }
    }
}

// ---------------------------------------------------------------- the tool

void PolylineShape::PolyPoints(short& nPoint, float& cx, float& cy)
{
    PolylineTool& t = ToolAs<PolylineTool>();
    // Indices are 1-based, as in every point list here.
    if (nPoint > 0 && nPoint <= t.m_Count) t.m_Points(nPoint) = ToolDrawing::RoundPoint(cx, cy);
}

void PolylineShape::AddOwnPoint(QPoint p, unsigned char type)
{
    PolylineTool& t = ToolAs<PolylineTool>();
    // The count grows first and both arrays are resized to it with their earlier entries kept, so
    // each point and its type share an index.
    ++t.m_Count;
    t.m_Points.ReDimPreserve(t.m_Count);
    t.m_Types.ReDimPreserve(t.m_Count);
    t.m_Points(t.m_Count) = p;
    t.m_Types(t.m_Count) = type;
}

void PolylineShape::DrawBand()
{
    PolylineTool& t = ToolAs<PolylineTool>();
    // In invert mode a second identical call erases the first, so callers draw the band, change an
    // end, and draw it again.
    if (platform::Surface* pic = Pic()) pic->Line(t.m_BandStart.x, t.m_BandStart.y, t.m_BandEnd.x, t.m_BandEnd.y);
}

void PolylineShape::MouseDown(short Button, short, float X, float Y)
{
    PolylineTool& t = ToolAs<PolylineTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    // hadPoints is read before anything changes: it decides whether there is an old band to erase
    // and whether a non-left press can commit.
    const bool hadPoints = t.m_Count > 0;
    if (!hadPoints) t.m_DrawingStarted = true;
    // The point-edit stage ignores presses, but m_DrawingStarted has already been set if the tool
    // had no points.
    if (t.m_DrawingEdit) return;
    // The band and the marks go on and off in invert mode.
    pic->SetDrawMode(6);
    pic->SetDrawStyle(2);
    if (hadPoints) DrawBand(); // removes it

    // Any button other than the left one ends the shape.
    if (Button != 1) {
        pic->SetDrawMode(13);
        pic->SetDrawStyle(0);
        // With no point this drawing runs the commit itself, once.
        DrawEditPoints(false);
        if (!hadPoints) return;
        // The flag is cleared before Commit so that later moves draw no band.
        t.m_DrawingStarted = false;
        Commit();
        t.m_DrawingEdit = false;
        return;
    }

    const QPoint p = ToolDrawing::RoundPoint(X, Y);
    switch (m_TypeDraw) {
    case TypeDraw::Polyline:
    case TypeDraw::FreePolygon:
    case TypeDraw::PolyDraw:
        // The first click is a MoveTo and every later one a LineTo; Commit sets point 1 to MoveTo
        // in any case.
        AddOwnPoint(p, t.m_Count == 0 ? TypePoint::MoveTo : TypePoint::LineTo);
        break;
    case TypeDraw::Curve:
        if (t.m_Count == 0) {
            // Typed at the commit.
            AddOwnPoint(p, 0);
        } else {
            // A straight Bezier segment from the last point: its control
            // points at one and three quarters of the way.
            const QPoint last = t.m_Points(t.m_Count);
            float ax, ay, bx, by;
            // E.g. last point (0,0) and a click at (40,0) give controls at (10,0) and (30,0), then
            // the click itself, so each segment adds three BezierTo points.
            RecordTokens::QuarterPoints(float(last.x()), float(last.y()), X, Y, ax, ay, bx, by);
            AddOwnPoint(ToolDrawing::RoundPoint(ax, ay), TypePoint::BezierTo);
            AddOwnPoint(ToolDrawing::RoundPoint(bx, by), TypePoint::BezierTo);
            AddOwnPoint(p, TypePoint::BezierTo);
        }
        // A curve shows its path and control arms right away, still in invert mode.
        DrawEditPoints(false);
        break;
    default:
        break;
    }

    // The band as it last stood stays on the surface as the new segment.
    pic->SetDrawMode(13);
    pic->SetDrawStyle(0);
    DrawBand();
    pic->SetDrawMode(6);
    pic->SetDrawStyle(2);
    // The new band starts and ends at the click, so it has no length until the mouse moves.
    t.m_BandStart = t.m_BandEnd = Geometry::PointSingle{X, Y};
    DrawBand();
    LeaveCopyMode();
}

void PolylineShape::LeaveCopyMode()
{
    if (platform::Surface* pic = Pic()) {
        pic->SetDrawMode(13);
        pic->SetDrawStyle(0);
    }
}

void PolylineShape::MouseMove(short, short, float X, float Y)
{
    PolylineTool& t = ToolAs<PolylineTool>();
    platform::Surface* pic = Pic();
    // With no drawing in progress there is no band to move.
    if (!t.m_DrawingStarted || !pic) return;
    pic->SetDrawMode(6);
    pic->SetDrawStyle(2);
    // The band is erased at its old end and drawn to the new one, both times in invert mode.
    DrawBand();
    t.m_BandEnd = Geometry::PointSingle{X, Y};
    DrawBand();
    LeaveCopyMode();
}

void PolylineShape::KeyUp(short& KeyCode, short)
{
    PolylineTool& t = ToolAs<PolylineTool>();
    // Right and Down step the picked point; Delete, Left and Up do nothing.
    if (KeyCode != 39 && KeyCode != 40) return;
    ++t.m_Picked;
    // The pick wraps to 1 after the last point: with 3 points, 3 steps to 1. With no points it
    // also becomes 1.
    if (t.m_Picked > t.m_Count) t.m_Picked = 1;
    // While points are being clicked the marks go on and off in invert mode.
    const bool collecting = t.m_DrawingStarted && !t.m_DrawingEdit;
    if (collecting && Pic()) {
        Pic()->SetDrawMode(6);
        Pic()->SetDrawStyle(2);
    }
    // With no points this redraw runs the commit.
    DrawEditPoints(false);
    if (collecting) LeaveCopyMode();
}

void PolylineShape::Paint()
{
    PaintScene();
}

void PolylineShape::LostFocus()
{
    // No point clicked yet: nothing to commit, and the tool stays armed.
    if (ToolFieldsAs<PolylineTool>().m_Count == 0) return;
    Commit();
}

void PolylineShape::ShowHeldWork()
{
    PolylineTool& t = ToolAs<PolylineTool>();
    platform::Surface* pic = Pic();
    if (!pic || !t.m_DrawingStarted || t.m_DrawingEdit || t.m_Count == 0) return;
    // The repaint took the band off: the next move draws it anew, and has
    // none to take off first.
    t.m_BandEnd = t.m_BandStart;
    if (m_TypeDraw == TypeDraw::Curve) return;
    // The current mode and style are saved and put back, so an event in progress keeps its drawing
    // mode.
    const short mode = pic->DrawMode(), style = pic->DrawStyle();
    pic->SetDrawMode(13);
    pic->SetDrawStyle(0);
    for (int i = 2; i <= t.m_Count; ++i) {
        const QPoint a = t.m_Points(i - 1), b = t.m_Points(i);
        pic->Line(float(a.x()), float(a.y()), float(b.x()), float(b.y()));
    }
    pic->SetDrawMode(mode);
    pic->SetDrawStyle(style);
    pic->Refresh();
}

void PolylineShape::DrawEditPoints(bool refresh)
{
    PolylineTool& t = ToolAs<PolylineTool>();
    // With nothing to draw this commits, which ends the tool without a shape because Commit needs
    // at least two points.
    if (t.m_Count == 0) {
        Commit();
        return;
    }
    // A closing point is kept on top of point 1, so moving the first point also moves the closing
    // point.
    if (t.m_Types(t.m_Count) == TypePoint::LineToClose) t.m_Points(t.m_Count) = t.m_Points(1);

    if (platform::Surface* pic = Pic()) {
        {
            // The mapping applies only inside this block, so the handles below are drawn without
            // it.
            ToolDrawing::WorldMapping mapping(*pic);
            pic->hDC().polyDraw(std::span<const QPoint>(t.m_Points.data(), std::size_t(t.m_Count)),
                                std::span<const unsigned char>(t.m_Types.data(), std::size_t(t.m_Count)));
        }
        DrawPointHandles(t.m_Count, t.m_Picked);
        // The picked point gets a red handle over its normal one.
        if (t.m_Picked >= 1 && t.m_Picked <= t.m_Count) {
            const QPoint p = t.m_Points(t.m_Picked);
            ToolDrawing::DrawHandle(*pic, float(p.x()), float(p.y()), ToolDrawing::HandleHalfSize(),
                                    ToolDrawing::HandleRed);
        }
        // Control arms: from a Bezier triple's start to its first control
        // point, and from its second control point to its end.
        int k = 0;
        // k counts positions within each BezierTo triple and restarts after 3; other types do not
        // reset it. For M,B,B,B,B,B,B, arms are drawn into points 2, 4, 5 and 7.
        for (int i = 1; i <= t.m_Count; ++i) {
            if (t.m_Types(i) != TypePoint::BezierTo) continue;
            if (k == 3) k = 0;
            ++k;
            if ((k == 1 || k == 3) && i > 1) {
                const QPoint a = t.m_Points(i - 1), b = t.m_Points(i);
                pic->Line(float(a.x()), float(a.y()), float(b.x()), float(b.y()), ToolDrawing::HandleRed);
            }
        }
        pic->Refresh();
    }
    if (refresh) RefreshCommonBlock();
}

void PolylineShape::DrawPoint()
{
    PolylineTool& t = ToolAs<PolylineTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    // Leaving the drawing stage stops moves from drawing a band and presses from adding points.
    t.m_DrawingStarted = false;
    t.m_DrawingEdit = true;
    pic->SetMousePointer(2);
    DrawEditPoints(true);
}

void PolylineShape::Commit()
{
    PolylineTool& t = ToolAs<PolylineTool>();
    // A new inner path replaces any earlier one before the count is checked; with fewer than two
    // points it is dropped again.
    NewInnerPath();
    t.m_DrawingEdit = false;
    if (platform::Surface* pic = Pic()) pic->SetDrawMode(13);
    SetCanvas(nullptr);
    if (t.m_Count < 2) {
        m_Draw.reset();
        EndWithoutShape();
        return;
    }
    // Point 1 becomes MoveTo whatever it was stored with; a curve's first point was stored with
    // type 0.
    t.m_Types(1) = TypePoint::MoveTo;
    // A closed shape gets one extra LineToClose point back at point 1, unless its last point
    // already closes it. AddOwnPoint raises m_Count, so the copy below includes that point.
    if (IsClosed && t.m_Types(t.m_Count) != TypePoint::LineToClose) AddOwnPoint(t.m_Points(1), TypePoint::LineToClose);

    PathShape& path = *m_Draw;
    path.SetNumPoints(t.m_Count);
    for (int i = 1; i <= t.m_Count; ++i) {
        path.SetX(i, float(t.m_Points(i).x()));
        path.SetY(i, float(t.m_Points(i).y()));
        path.SetTypePoint(i, t.m_Types(i));
    }
    path.IsClosed = IsClosed;
    // From here on every kind is recorded as a general path, which writes only the inner record.
    m_TypeDraw = TypeDraw::PolyDraw;
    CopyStyles(TypeDraw::PolyDraw);
    MakeTransformation();
    AddToDrawing();
}
