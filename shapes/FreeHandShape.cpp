#include "shapes/FreeHandShape.h"

#include "model/PathShape.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Surface.h"
#include "shapes/ToolDrawing.h"

#include <cmath>
#include <vector>

FreeHandShape::FreeHandShape() : ShapeWrapper(OnDown | OnMove | OnUp | OnKey | OnPaintEvent | OnFocusLost) {}

// ---------------------------------------------------------------- records

void FreeHandShape::AppendSerialization(RecordText& out) const
{
    WrapperRecord(QLatin1StringView("Scribble("), out);
}

void FreeHandShape::ReadSerialization(QStringView text)
{
    ReadWrapperRecord(text, ListA());
}

// ---------------------------------------------------------------- capture

void FreeHandShape::AddPoint(int n, float x, float y)
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    if (n == 1) {
        t.m_Points.ReDim(1);
        t.m_Types.ReDim(1);
        if (IsBrush()) t.m_Right.ReDim(1);
    } else {
        t.m_Points.ReDimPreserve(n);
        t.m_Types.ReDimPreserve(n);
        if (IsBrush()) t.m_Right.ReDimPreserve(n);
    }
    if (IsBrush()) {
        if (t.m_W == 0) t.m_W = 10;
        // Offset along x only: the band is narrower where the stroke slants.
        t.m_Points(n) = ToolDrawing::RoundPoint(x - t.m_W / 2, y);
        t.m_Right(n) = ToolDrawing::RoundPoint(x + t.m_W / 2, y);
    } else {
        t.m_Points(n) = ToolDrawing::RoundPoint(x, y);
    }
}

void FreeHandShape::MouseDown(short, short, float X, float Y)
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (t.m_DrawingEdit) {
        // Point-edit stage: pick the first point within 2 units, or finish.
        t.m_Picked = 0;
        for (int i = 1; i <= t.m_Count; ++i) {
            const QPoint p = t.m_Points(i);
            if (std::abs(X - float(p.x())) <= 2 && std::abs(Y - float(p.y())) <= 2) {
                t.m_Picked = i;
                break;
            }
        }
        if (t.m_Picked == 0) {
            Commit();
            return;
        }
        t.m_PressX = X;
        t.m_PressY = Y;
        pic->SetDrawMode(6);
        pic->SetDrawStyle(2);
        DrawEditPoints(false);
        t.m_Dragging = true;
        return;
    }
    // A press during a capture starts it again from here.
    t.m_LastX = X;
    t.m_LastY = Y;
    t.m_Count = 1;
    AddPoint(1, X, Y);
    pic->SetCurrentX(X);
    pic->SetCurrentY(Y);
    t.m_Capturing = true;
}

void FreeHandShape::MouseMove(short, short, float X, float Y)
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (t.m_Capturing) {
        if (X == t.m_LastX && Y == t.m_LastY) return;
        t.m_LastX = X;
        t.m_LastY = Y;
        AddPoint(t.m_Count + 1, X, Y);
        ++t.m_Count;
        pic->LineTo(X, Y);
    } else if (t.m_Dragging) {
        DrawEditPoints(false);
        t.m_LastX = X;
        t.m_LastY = Y;
        SetPoint(t.m_Picked, X, Y);
        DrawEditPoints(false);
    }
}

void FreeHandShape::MouseUp(short, short Shift, float X, float Y)
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (t.m_Capturing) {
        FinishCapture();
    } else if (t.m_Dragging) {
        DrawEditPoints(false);
        pic->SetDrawMode(13);
        pic->SetDrawStyle(0);
        // Ctrl alone drops the point on a diagonal from where it was picked up.
        const float y = Shift == 2 ? std::abs(X - t.m_PressX) + t.m_PressY : Y;
        PaintScene();
        SetPoint(t.m_Picked, X, y);
        DrawEditPoints(false);
        t.m_Dragging = false;
    }
}

void FreeHandShape::FinishCapture()
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    if (IsBrush()) {
        // The outline: the left edge as captured, the right edge back, and
        // the first point again.
        const int n = t.m_Count;
        t.m_Points.ReDimPreserve(2 * n + 1);
        for (int i = 1; i <= n; ++i) t.m_Points(n + i) = t.m_Right(n + 1 - i);
        t.m_Points(2 * n + 1) = t.m_Points(1);
        t.m_Count = 2 * n + 1;
        t.m_Types.ReDimPreserve(t.m_Count);
    }
    DrawEditPoints(false);
    t.m_Capturing = false;
    t.m_DrawingEdit = true;
    if (!IsBrush() && t.m_Count < 3) {
        // A click without a stroke.
        SetCanvas(nullptr);
        EndWithoutShape();
        return;
    }
    SmoothToBezier();
    DrawEditPoints(false);
    Commit();
}

void FreeHandShape::SmoothToBezier()
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    std::vector<QPoint> kept;
    for (int i = 1; i <= t.m_Count - 2; i += 2) kept.push_back(t.m_Points(i));
    if (kept.empty()) return;
    // 1 + 3m points: a chain of m Bezier segments.
    switch (kept.size() % 3) {
    case 0: kept.push_back(kept.back()); break;
    case 2: kept.pop_back(); break;
    default: break;
    }
    if (IsBrush()) kept.push_back(kept.front());

    t.m_Count = int(kept.size());
    t.m_Points.ReDim(t.m_Count);
    t.m_Types.ReDim(t.m_Count);
    for (int i = 1; i <= t.m_Count; ++i) {
        t.m_Points(i) = kept[std::size_t(i - 1)];
        t.m_Types(i) = TypePoint::BezierTo;
    }
    t.m_Types(1) = TypePoint::MoveTo;
    // The brush outline closes with a straight line back to its start.
    if (IsBrush()) t.m_Types(t.m_Count) = TypePoint::LineToClose;
    DrawEditPoints(false);
}

void FreeHandShape::SetPoint(int i, float x, float y)
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    if (i > 0 && i <= t.m_Count) t.m_Points(i) = ToolDrawing::RoundPoint(x, y);
}

// ---------------------------------------------------------------- keys, paint, focus

void FreeHandShape::KeyUp(short& KeyCode, short)
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    if (KeyCode != 46) return;
    if (t.m_Count > 3 && t.m_Picked >= 1 && t.m_Picked <= t.m_Count) {
        // The point goes; the types stay where they are, position by position.
        t.m_Points.vector().erase(t.m_Points.vector().begin() + (t.m_Picked - 1));
        --t.m_Count;
        t.m_Types.ReDimPreserve(t.m_Count);
    }
    DrawEditPoints(false);
}

void FreeHandShape::Paint()
{
    PaintScene();
}

void FreeHandShape::LostFocus()
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    // A stroke in progress is finished as a release would; without one there
    // is nothing to add, and the tool stays armed for the next stroke.
    if (t.m_Capturing)
        FinishCapture();
    else if (t.m_DrawingEdit)
        Commit();
}

// ---------------------------------------------------------------- handles and commit

void FreeHandShape::DrawEditPoints(bool refresh)
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    platform::Surface* pic = Pic();
    if (pic && t.m_Count > 0) {
        const std::size_t n = std::size_t(std::min({t.m_Count, t.m_Points.Count(), t.m_Types.Count()}));
        {
            ToolDrawing::WorldMapping mapping(*pic);
            // Unset types (during a capture) draw no path, only the handles.
            pic->hDC().polyDraw(std::span<const QPoint>(t.m_Points.data(), n),
                                std::span<const unsigned char>(t.m_Types.data(), n));
        }
        DrawPointHandles(t.m_Count, t.m_Picked);
    }
    if (refresh) RefreshCommonBlock();
}

void FreeHandShape::DrawPoint()
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    t.m_Capturing = false;
    t.m_DrawingEdit = true;
    pic->SetMousePointer(2);
    DrawEditPoints(true);
}

void FreeHandShape::Commit()
{
    FreeHandTool& t = ToolAs<FreeHandTool>();
    // Only a drawable path is added: at least two points whose types make a
    // valid sequence (a stroke smoothed to a single point, or one with
    // unset types, is dropped).
    const bool drawable = t.m_Count >= 2 && t.m_Types.Count() >= t.m_Count &&
                          platform::gdi::DeviceContext::validPolyDraw(
                              std::span<const unsigned char>(t.m_Types.data(), std::size_t(t.m_Count)));
    if (!drawable) {
        SetCanvas(nullptr);
        EndWithoutShape();
        return;
    }
    PathShape& path = NewInnerPath();
    path.IsClosed = IsClosed;
    path.SetNumPoints(t.m_Count);
    for (int i = 1; i <= t.m_Count; ++i) {
        path.SetX(i, float(t.m_Points(i).x()));
        path.SetY(i, float(t.m_Points(i).y()));
        path.SetTypePoint(i, t.m_Types(i));
    }
    SetCanvas(nullptr);
    CopyStyles(m_TypeDraw);
    MakeTransformation();
    AddToDrawing();
}
