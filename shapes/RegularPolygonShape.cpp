#include "shapes/RegularPolygonShape.h"

#include "model/Geometry.h"
#include "model/DrawUtil.h"
#include "model/PathShape.h"
#include "platform/ui/Surface.h"
#include "shapes/ToolDrawing.h"

#include <cmath>

RegularPolygonShape::RegularPolygonShape() : ShapeWrapper(OnDown | OnMove | OnUp | OnPaintEvent | OnFocusLost) {}

void RegularPolygonShape::AppendSerialization(RecordText& out) const
{
    WrapperRecord(QLatin1StringView("Polygon ("), out);
}

void RegularPolygonShape::ReadSerialization(QStringView text)
{
    ReadWrapperRecord(text, ListB());
}

void RegularPolygonShape::NewTrPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint)
{
    ShapeWrapper::NewTrPoint(NumPoints, X, Y, TPoint);
    m_Vertices = m_Count;
}

void RegularPolygonShape::TakeDragPoint(short Shift, float X, float Y)
{
    m_px = X;
    m_py = Shift == 2 ? std::abs(X - m_cx) + m_cy : Y;
}

void RegularPolygonShape::DrawLine()
{
    if (platform::Surface* pic = Pic()) pic->Line(m_cx, m_cy, m_px, m_py);
}

void RegularPolygonShape::DrawPreview()
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (m_Vertices == 0) m_Vertices = 6;
    m_Points = Geometry::RegularPolygon(m_cx, m_cy, m_px, m_py, short(m_Vertices));
    m_Count = m_Points.Count();
    {
        ToolDrawing::WorldMapping mapping(*pic);
        pic->hDC().polygon(std::span<const QPoint>(m_Points.data(), std::size_t(m_Count)));
    }
    const float h = ToolDrawing::HandleHalfSize();
    for (int i = 1; i <= 4 && i <= m_Count; ++i)
        ToolDrawing::DrawHandle(*pic, float(m_Points(i).x()), float(m_Points(i).y()), h, ToolDrawing::HandleGreen);
}

void RegularPolygonShape::MouseDown(short, short, float X, float Y)
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    // A press during a drag starts it again from the new point; what the old
    // drag showed goes first.
    if (m_DrawingStarted) {
        DrawLine();
        if (m_PreviewShown) DrawPreview();
    }
    m_PreviewShown = false;
    m_DrawingStarted = true;
    pic->SetDrawMode(6);
    pic->SetDrawStyle(2);
    m_cx = m_px = X;
    m_cy = m_py = Y;
    DrawLine();
}

// Erases the line and the preview, takes the new drag point and draws both
// again. Only a preview that is on the surface is drawn again to remove it:
// the press showed the line alone.
void RegularPolygonShape::MovePreview(short Shift, float X, float Y)
{
    DrawLine();
    if (m_PreviewShown) DrawPreview();
    TakeDragPoint(Shift, X, Y);
    DrawLine();
    DrawPreview();
    m_PreviewShown = true;
}

void RegularPolygonShape::MouseMove(short, short Shift, float X, float Y)
{
    if (!m_DrawingStarted) return;
    MovePreview(Shift, X, Y);
}

void RegularPolygonShape::MouseUp(short, short Shift, float X, float Y)
{
    if (!m_DrawingStarted) return;
    // The line and preview stay until the drawing is repainted after the commit.
    MovePreview(Shift, X, Y);
    m_Vertices = 6;
    m_DrawingStarted = false;
    Commit();
}

void RegularPolygonShape::Paint()
{
    PaintScene();
}

void RegularPolygonShape::LostFocus()
{
    Commit();
}

void RegularPolygonShape::Commit()
{
    if (platform::Surface* pic = Pic()) pic->SetDrawMode(13);
    SetCanvas(nullptr);
    if (m_Vertices == 0) {
        EndWithoutShape();
        return;
    }

    const int n = m_Vertices;
    const Geometry::PointList v = Geometry::RegularPolygon(m_cx, m_cy, m_px, m_py, short(n));
    // Each vertex, then the midpoint of the edge to the next (the first after the last).
    Geometry::PointList outline(2 * n);
    for (int k = 1; k <= n; ++k) {
        const QPoint a = v(k), b = v(k == n ? 1 : k + 1);
        outline(2 * k - 1) = a;
        outline(2 * k) = RecordTokens::Midpoint(float(a.x()), float(a.y()), float(b.x()), float(b.y()));
    }
    m_Points = outline;
    m_Count = 2 * n;

    PathShape& path = NewInnerPath();
    path.SetCurrentX(m_cx);
    path.SetCurrentY(m_cy);
    path.SetNumPoints(2 * n + 1);
    for (int i = 1; i <= 2 * n; ++i) {
        path.SetX(i, float(outline(i).x()));
        path.SetY(i, float(outline(i).y()));
        path.SetTypePoint(i, TypePoint::LineTo);
    }
    path.SetX(2 * n + 1, float(outline(1).x()));
    path.SetY(2 * n + 1, float(outline(1).y()));
    path.SetTypePoint(1, TypePoint::MoveTo);
    path.SetTypePoint(2 * n + 1, TypePoint::LineToClose);
    path.IsClosed = true;
    CopyStyles(m_TypeDraw);
    MakeTransformation();
    AddToDrawing();
}
