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
    if (n == 1) {
        m_Points.ReDim(1);
        m_Types.ReDim(1);
        if (IsBrush()) m_Right.ReDim(1);
    } else {
        m_Points.ReDimPreserve(n);
        m_Types.ReDimPreserve(n);
        if (IsBrush()) m_Right.ReDimPreserve(n);
    }
    if (IsBrush()) {
        if (m_W == 0) m_W = 10;
        // Offset along x only: the band is narrower where the stroke slants.
        m_Points(n) = ToolDrawing::RoundPoint(x - m_W / 2, y);
        m_Right(n) = ToolDrawing::RoundPoint(x + m_W / 2, y);
    } else {
        m_Points(n) = ToolDrawing::RoundPoint(x, y);
    }
}

void FreeHandShape::MouseDown(short, short, float X, float Y)
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (m_DrawingEdit) {
        // Point-edit stage: pick the first point within 2 units, or finish.
        m_Picked = 0;
        for (int i = 1; i <= m_Count; ++i) {
            const QPoint p = m_Points(i);
            if (std::abs(X - float(p.x())) <= 2 && std::abs(Y - float(p.y())) <= 2) {
                m_Picked = i;
                break;
            }
        }
        if (m_Picked == 0) {
            Commit();
            return;
        }
        m_PressX = X;
        m_PressY = Y;
        pic->SetDrawMode(6);
        pic->SetDrawStyle(2);
        DrawEditPoints(false);
        m_Dragging = true;
        return;
    }
    // A press during a capture starts it again from here.
    m_LastX = X;
    m_LastY = Y;
    m_Count = 1;
    AddPoint(1, X, Y);
    pic->SetCurrentX(X);
    pic->SetCurrentY(Y);
    m_Capturing = true;
}

void FreeHandShape::MouseMove(short, short, float X, float Y)
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (m_Capturing) {
        if (X == m_LastX && Y == m_LastY) return;
        m_LastX = X;
        m_LastY = Y;
        AddPoint(m_Count + 1, X, Y);
        ++m_Count;
        pic->LineTo(X, Y);
    } else if (m_Dragging) {
        DrawEditPoints(false);
        m_LastX = X;
        m_LastY = Y;
        SetPoint(m_Picked, X, Y);
        DrawEditPoints(false);
    }
}

void FreeHandShape::MouseUp(short, short Shift, float X, float Y)
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (m_Capturing) {
        FinishCapture();
    } else if (m_Dragging) {
        DrawEditPoints(false);
        pic->SetDrawMode(13);
        pic->SetDrawStyle(0);
        // Ctrl alone drops the point on a diagonal from where it was picked up.
        const float y = Shift == 2 ? std::abs(X - m_PressX) + m_PressY : Y;
        PaintScene();
        SetPoint(m_Picked, X, y);
        DrawEditPoints(false);
        m_Dragging = false;
    }
}

void FreeHandShape::FinishCapture()
{
    if (IsBrush()) {
        // The outline: the left edge as captured, the right edge back, and
        // the first point again.
        const int n = m_Count;
        m_Points.ReDimPreserve(2 * n + 1);
        for (int i = 1; i <= n; ++i) m_Points(n + i) = m_Right(n + 1 - i);
        m_Points(2 * n + 1) = m_Points(1);
        m_Count = 2 * n + 1;
        m_Types.ReDimPreserve(m_Count);
    }
    DrawEditPoints(false);
    m_Capturing = false;
    m_DrawingEdit = true;
    if (!IsBrush() && m_Count < 3) {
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
    std::vector<QPoint> kept;
    for (int i = 1; i <= m_Count - 2; i += 2) kept.push_back(m_Points(i));
    if (kept.empty()) return;
    // 1 + 3m points: a chain of m Bezier segments.
    switch (kept.size() % 3) {
    case 0: kept.push_back(kept.back()); break;
    case 2: kept.pop_back(); break;
    default: break;
    }
    if (IsBrush()) kept.push_back(kept.front());

    m_Count = int(kept.size());
    m_Points.ReDim(m_Count);
    m_Types.ReDim(m_Count);
    for (int i = 1; i <= m_Count; ++i) {
        m_Points(i) = kept[std::size_t(i - 1)];
        m_Types(i) = TypePoint::BezierTo;
    }
    m_Types(1) = TypePoint::MoveTo;
    // The brush outline closes with a straight line back to its start.
    if (IsBrush()) m_Types(m_Count) = TypePoint::LineToClose;
    DrawEditPoints(false);
}

void FreeHandShape::SetPoint(int i, float x, float y)
{
    if (i > 0 && i <= m_Count) m_Points(i) = ToolDrawing::RoundPoint(x, y);
}

// ---------------------------------------------------------------- keys, paint, focus

void FreeHandShape::KeyUp(short& KeyCode, short)
{
    if (KeyCode != 46) return;
    if (m_Count > 3 && m_Picked >= 1 && m_Picked <= m_Count) {
        // The point goes; the types stay where they are, position by position.
        m_Points.vector().erase(m_Points.vector().begin() + (m_Picked - 1));
        --m_Count;
        m_Types.ReDimPreserve(m_Count);
    }
    DrawEditPoints(false);
}

void FreeHandShape::Paint()
{
    PaintScene();
}

void FreeHandShape::LostFocus()
{
    // A stroke in progress is finished as a release would; without one there
    // is nothing to add.
    if (m_Capturing) {
        FinishCapture();
    } else if (m_DrawingEdit) {
        Commit();
    } else {
        SetCanvas(nullptr);
        EndWithoutShape();
    }
}

// ---------------------------------------------------------------- handles and commit

void FreeHandShape::DrawEditPoints(bool refresh)
{
    platform::Surface* pic = Pic();
    if (pic && m_Count > 0) {
        const std::size_t n = std::size_t(std::min({m_Count, m_Points.Count(), m_Types.Count()}));
        {
            ToolDrawing::WorldMapping mapping(*pic);
            // Unset types (during a capture) draw no path, only the handles.
            pic->hDC().polyDraw(std::span<const QPoint>(m_Points.data(), n),
                                std::span<const unsigned char>(m_Types.data(), n));
        }
        DrawPointHandles(m_Count, m_Picked);
    }
    if (refresh) RefreshCommonBlock();
}

void FreeHandShape::DrawPoint()
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    m_Capturing = false;
    m_DrawingEdit = true;
    pic->SetMousePointer(2);
    DrawEditPoints(true);
}

void FreeHandShape::Commit()
{
    // Only a drawable path is added: at least two points whose types make a
    // valid sequence (a stroke smoothed to a single point, or one with
    // unset types, is dropped).
    const bool drawable = m_Count >= 2 && m_Types.Count() >= m_Count &&
                          platform::gdi::DeviceContext::validPolyDraw(
                              std::span<const unsigned char>(m_Types.data(), std::size_t(m_Count)));
    if (!drawable) {
        SetCanvas(nullptr);
        EndWithoutShape();
        return;
    }
    PathShape& path = NewInnerPath();
    path.IsClosed = IsClosed;
    path.SetNumPoints(m_Count);
    for (int i = 1; i <= m_Count; ++i) {
        path.SetX(i, float(m_Points(i).x()));
        path.SetY(i, float(m_Points(i).y()));
        path.SetTypePoint(i, m_Types(i));
    }
    SetCanvas(nullptr);
    CopyStyles(m_TypeDraw);
    MakeTransformation();
    AddToDrawing();
}
