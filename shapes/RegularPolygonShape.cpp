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
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    ShapeWrapper::NewTrPoint(NumPoints, X, Y, TPoint);
    t.m_Vertices = t.m_Count;
}

void RegularPolygonShape::TakeDragPoint(short Shift, float X, float Y)
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    t.m_px = X;
    t.m_py = Shift == 2 ? std::abs(X - t.m_cx) + t.m_cy : Y;
}

void RegularPolygonShape::DrawLine()
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    if (platform::Surface* pic = Pic()) pic->Line(t.m_cx, t.m_cy, t.m_px, t.m_py);
}

void RegularPolygonShape::DrawPreview()
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (t.m_Vertices == 0) t.m_Vertices = 6;
    t.m_Points = Geometry::RegularPolygon(t.m_cx, t.m_cy, t.m_px, t.m_py, short(t.m_Vertices));
    t.m_Count = t.m_Points.Count();
    {
        ToolDrawing::WorldMapping mapping(*pic);
        pic->hDC().polygon(std::span<const QPoint>(t.m_Points.data(), std::size_t(t.m_Count)));
    }
    const float h = ToolDrawing::HandleHalfSize();
    for (int i = 1; i <= 4 && i <= t.m_Count; ++i)
        ToolDrawing::DrawHandle(*pic, float(t.m_Points(i).x()), float(t.m_Points(i).y()), h, ToolDrawing::HandleGreen);
}

void RegularPolygonShape::MouseDown(short, short, float X, float Y)
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    // A press during a drag starts it again from the new point; what the old
    // drag showed goes first.
    if (t.m_DrawingStarted) {
        DrawLine();
        if (t.m_PreviewShown) DrawPreview();
    }
    t.m_PreviewShown = false;
    t.m_DrawingStarted = true;
    pic->SetDrawMode(6);
    pic->SetDrawStyle(2);
    t.m_cx = t.m_px = X;
    t.m_cy = t.m_py = Y;
    DrawLine();
}

// Erases the line and the preview, takes the new drag point and draws both
// again. Only a preview that is on the surface is drawn again to remove it:
// the press showed the line alone.
void RegularPolygonShape::MovePreview(short Shift, float X, float Y)
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    DrawLine();
    if (t.m_PreviewShown) DrawPreview();
    TakeDragPoint(Shift, X, Y);
    DrawLine();
    DrawPreview();
    t.m_PreviewShown = true;
}

void RegularPolygonShape::MouseMove(short, short Shift, float X, float Y)
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    if (!t.m_DrawingStarted) return;
    MovePreview(Shift, X, Y);
}

void RegularPolygonShape::MouseUp(short, short Shift, float X, float Y)
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    if (!t.m_DrawingStarted) return;
    // The line and preview stay until the drawing is repainted after the commit.
    MovePreview(Shift, X, Y);
    t.m_Vertices = 6;
    t.m_DrawingStarted = false;
    Commit();
}

void RegularPolygonShape::Paint()
{
    PaintScene();
}

void RegularPolygonShape::LostFocus()
{
    // Only a drag in progress has a polygon to commit; otherwise the tool
    // stays armed for the next one.
    if (!ToolFieldsAs<RegularPolygonTool>().m_DrawingStarted) return;
    Commit();
}

void RegularPolygonShape::Commit()
{
    RegularPolygonTool& t = ToolAs<RegularPolygonTool>();
    if (platform::Surface* pic = Pic()) pic->SetDrawMode(13);
    SetCanvas(nullptr);
    if (t.m_Vertices == 0) {
        EndWithoutShape();
        return;
    }

    const int n = t.m_Vertices;
    const Geometry::PointList v = Geometry::RegularPolygon(t.m_cx, t.m_cy, t.m_px, t.m_py, short(n));
    // Each vertex, then the midpoint of the edge to the next (the first after the last).
    Geometry::PointList outline(2 * n);
    for (int k = 1; k <= n; ++k) {
        const QPoint a = v(k), b = v(k == n ? 1 : k + 1);
        outline(2 * k - 1) = a;
        outline(2 * k) = RecordTokens::Midpoint(float(a.x()), float(a.y()), float(b.x()), float(b.y()));
    }
    t.m_Points = outline;
    t.m_Count = 2 * n;

    PathShape& path = NewInnerPath();
    path.SetCurrentX(t.m_cx);
    path.SetCurrentY(t.m_cy);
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
