/*
 * Drags out an axis-aligned box, or a picture's frame, then lets its corners be moved before it
 * becomes a closed path. A press starts the band at m_x0,m_y0 and moves update m_x1,m_y1. The
 * release turns the two corners into five points, the last repeating the first, and enters the
 * corner-edit stage. A press away from every corner, or the loss of focus, commits. Band and
 * outline are drawn in pairs in invert mode, so a second draw erases the first. m_Committed
 * switches MoveCorner from keeping the box square to moving single points.
 */
#include "shapes/RectangleShape.h"

#include "model/PathShape.h"
#include "platform/Runtime.h"
#include "platform/dlg/Prompter.h"
#include "platform/ui/Surface.h"
#include "services/PictureLoader.h"
#include "shapes/ToolDrawing.h"

#include <cmath>

RectangleShape::RectangleShape() : ShapeWrapper(OnDown | OnMove | OnUp | OnPaintEvent | OnFocusLost) {}

// ---------------------------------------------------------------- records

void RectangleShape::AppendSerialization(RecordText& out) const
{
    // Rectangle, polygon and picture write the same wrapper record under different names; Polyline
    // is written under the picture's name.
    switch (m_TypeDraw) {
    case TypeDraw::RectAngle: WrapperRecord(QLatin1StringView("RectAngle("), out); break;
    // A regular polygon read back keeps the name it was written under.
    case TypeDraw::Polygon: WrapperRecord(QLatin1StringView("Polygon ("), out); break;
    case TypeDraw::Polyline:
    case TypeDraw::Picture: WrapperRecord(QLatin1StringView("Picture("), out); break;
    default: break;
    }
}

void RectangleShape::ReadSerialization(QStringView text)
{
    ReadWrapperRecord(text, ListB());
}

// ---------------------------------------------------------------- the tool

void RectangleShape::TakeDragPoint(short Shift, float X, float Y)
{
    RectangleTool& t = ToolAs<RectangleTool>();
    t.m_x1 = X;
    // With Shift equal to 2 the end lies on a diagonal, y1 = |X − x0| + y0. From (10,10), dragging
    // to (30,50) gives (30,30) and to (−10,50) gives (−10,30), so the end always lies at or below
    // the start.
    t.m_y1 = Shift == 2 ? std::abs(X - t.m_x0) + t.m_y0 : Y;
}

void RectangleShape::DrawRubberBand()
{
    RectangleTool& t = ToolAs<RectangleTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    // IsBox selects the box form; otherwise the line joins the two corners.
    pic->Line(t.m_x0, t.m_y0, t.m_x1, t.m_y1, -1, IsBox ? platform::Surface::LineBox::B : platform::Surface::LineBox::None);
}

void RectangleShape::MouseDown(short, short, float X, float Y)
{
    RectangleTool& t = ToolAs<RectangleTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (!t.m_DrawingEdit) {
        // A press while a box is being dragged starts it again; the old band goes first.
        if (t.m_DrawingStarted) DrawRubberBand();
        t.m_DrawingStarted = true;
        pic->SetDrawMode(6);
        pic->SetDrawStyle(2);
        // Both corners start at the press, so the first band is a single point.
        t.m_x0 = t.m_x1 = X;
        t.m_y0 = t.m_y1 = Y;
        DrawRubberBand();
        return;
    }
    // Corner-edit stage: a press within 2 units of a corner picks it (the
    // first in list order); anywhere else the box is done.
    t.m_Corner = 0;
    // The test is an inclusive 2-unit square. Point 5 repeats point 1, so a press there picks 1.
    for (int i = 1; i <= t.m_Count; ++i) {
        const float px = float(t.m_Points(i).x()), py = float(t.m_Points(i).y());
        if (px - 2 <= X && X <= px + 2 && py - 2 <= Y && Y <= py + 2) {
            t.m_Corner = i;
            break;
        }
    }
    if (t.m_Corner == 0) {
        Commit();
        return;
    }
    pic->SetDrawMode(6);
    pic->SetDrawStyle(2);
    // Outline and handles are drawn in invert mode, so the first draw on the next move removes
    // them.
    DrawEditPoints(false);
    t.m_CornerDrag = true;
}

void RectangleShape::MouseMove(short, short Shift, float X, float Y)
{
    RectangleTool& t = ToolAs<RectangleTool>();
    if (t.m_DrawingStarted) {
        DrawRubberBand();
        TakeDragPoint(Shift, X, Y);
        DrawRubberBand();
    } else if (t.m_DrawingEdit && t.m_CornerDrag && t.m_Corner > 0) {
        DrawEditPoints(false);
        TakeDragPoint(Shift, X, Y);
        // The drag point is used rather than the raw mouse point, so the diagonal rule applies to
        // corners too.
        MoveCorner(t.m_Corner, t.m_x1, t.m_y1);
        DrawEditPoints(false);
    }
}

void RectangleShape::MouseUp(short, short Shift, float X, float Y)
{
    RectangleTool& t = ToolAs<RectangleTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    if (t.m_DrawingStarted) {
        // The band is erased in invert mode and then drawn once more in copy mode at the final
        // point, so it stays on the surface.
        DrawRubberBand();
        pic->SetDrawMode(13);
        pic->SetDrawStyle(0);
        TakeDragPoint(Shift, X, Y);
        DrawRubberBand();
        const QPoint a = ToolDrawing::RoundPoint(t.m_x0, t.m_y0);
        const QPoint b = ToolDrawing::RoundPoint(t.m_x1, t.m_y1);
        // A (0,0) and b (20,10) give (0,0), (20,0), (20,10), (0,10) and (0,0) again.
        t.m_Points.ReDim(5);
        t.m_Points(1) = a;
        t.m_Points(2) = QPoint(b.x(), a.y());
        t.m_Points(3) = b;
        t.m_Points(4) = QPoint(a.x(), b.y());
        t.m_Points(5) = a;
        t.m_Count = 5;
        DrawEditPoints(false);
        t.m_DrawingStarted = false;
        t.m_DrawingEdit = true;
    } else if (t.m_DrawingEdit && t.m_CornerDrag) {
        DrawEditPoints(false);
        pic->SetDrawMode(13);
        pic->SetDrawStyle(0);
        TakeDragPoint(Shift, X, Y);
        // The scene is repainted before the corner moves, so the final outline is drawn on a fresh
        // surface.
        PaintScene();
        MoveCorner(t.m_Corner, t.m_x1, t.m_y1);
        DrawEditPoints(false);
        t.m_CornerDrag = false;
    }
    // A picture never stays for corner editing.
    if (m_TypeDraw == TypeDraw::Picture && t.m_Count > 0) Commit();
}

void RectangleShape::Paint()
{
    PaintScene();
}

void RectangleShape::LostFocus()
{
    // A tool with no box begun has nothing to commit: it stays armed, so
    // that the next drag on the page still draws.
    const RectangleTool& t = ToolFieldsAs<RectangleTool>();
    if (!t.m_DrawingStarted && !t.m_DrawingEdit && t.m_Count == 0) return;
    Commit();
}

void RectangleShape::ShowHeldWork()
{
    const RectangleTool& t = ToolFieldsAs<RectangleTool>();
    platform::Surface* pic = Pic();
    // Only a settled box in the corner-edit stage is redrawn; during a corner drag the inverted
    // outline belongs to the drag.
    if (!pic || !t.m_DrawingEdit || t.m_CornerDrag || t.m_Count == 0) return;
    const short mode = pic->DrawMode(), style = pic->DrawStyle();
    pic->SetDrawMode(13);
    pic->SetDrawStyle(0);
    DrawEditPoints(false);
    pic->SetDrawMode(mode);
    pic->SetDrawStyle(style);
    pic->Refresh();
}

void RectangleShape::MoveCorner(int i, float x, float y)
{
    RectangleTool& t = ToolAs<RectangleTool>();
    const QPoint p = ToolDrawing::RoundPoint(x, y);
    // Once committed, each point moves on its own and the box need not stay rectangular.
    if (t.m_Committed) {
        if (i >= 1 && i <= t.m_Count) t.m_Points(i) = p;
        return;
    }
    // Point 5, any index outside 1 to 4, and a list with fewer than five points are all refused;
    // DrawEditPoints copies point 1 onto point 5.
    if (i < 1 || i > 4 || t.m_Count < 5) return;
    t.m_Points(i) = p;
    // The neighbours follow, so the box stays axis-aligned.
    switch (i) {
    // Moving corner 1 of (0,0), (20,0), (20,10), (0,10) to (5,2) makes point 2 (20,2) and point 4
    // (5,10).
    case 1:
        t.m_Points(2).setY(p.y());
        t.m_Points(4).setX(p.x());
        break;
    case 2:
        t.m_Points(1).setY(p.y());
        t.m_Points(3).setX(p.x());
        break;
    case 3:
        t.m_Points(2).setX(p.x());
        t.m_Points(4).setY(p.y());
        break;
    case 4:
        t.m_Points(1).setX(p.x());
        t.m_Points(3).setY(p.y());
        break;
    }
}

void RectangleShape::DrawEditPoints(bool refresh)
{
    RectangleTool& t = ToolAs<RectangleTool>();
    platform::Surface* pic = Pic();
    if (pic && t.m_Count > 0) {
        // The last point is reset to the first before every draw, so the outline stays closed
        // after point 1 moves.
        t.m_Points(t.m_Count) = t.m_Points(1);
        {
            ToolDrawing::WorldMapping mapping(*pic);
            pic->hDC().polygon(std::span<const QPoint>(t.m_Points.data(), std::size_t(t.m_Count)));
        }
        DrawPointHandles(t.m_Count, t.m_Corner);
    }
    if (refresh) RefreshCommonBlock();
}

void RectangleShape::DrawPoint()
{
    RectangleTool& t = ToolAs<RectangleTool>();
    platform::Surface* pic = Pic();
    if (!pic) return;
    t.m_DrawingStarted = false;
    t.m_DrawingEdit = true;
    pic->SetMousePointer(2);
    // From here on each point moves singly.
    t.m_Committed = true;
    DrawEditPoints(true);
}

void RectangleShape::Commit()
{
    RectangleTool& t = ToolAs<RectangleTool>();
    if (platform::Surface* pic = Pic()) pic->SetDrawMode(13);
    // No box was ever dragged, so there is nothing to add.
    if (t.m_Count == 0) {
        SetCanvas(nullptr);
        EndWithoutShape();
        return;
    }

    // The picture first: a file that cannot be loaded is reported and adds
    // nothing, rather than an empty black box.
    platform::Picture picture;
    if (m_TypeDraw == TypeDraw::Picture) {
        try {
            int width = -1, height = -1;
            picture = PictureLoader::LoadImageAsPicture(Presets().m_Pattern, width, height, 0xFFFFFF, false);
        } catch (const platform::RuntimeError& e) {
            // A loading error ends the tool before any path exists, then shows the error's
            // description.
            SetCanvas(nullptr);
            EndWithoutShape();
            platform::Prompter::instance().msgBox(e.description, platform::mb::OKOnly + platform::mb::Exclamation);
            return;
        }
        // The loader has told the user why there is none.
        if (picture.isNull()) {
            SetCanvas(nullptr);
            EndWithoutShape();
            return;
        }
    }

    PathShape& path = NewInnerPath();
    // The path's current position is the first corner of the drag.
    path.SetCurrentX(t.m_x0);
    path.SetCurrentY(t.m_y0);
    t.m_Committed = true;
    path.SetNumPoints(t.m_Count);
    for (int i = 1; i <= t.m_Count; ++i) {
        path.SetX(i, float(t.m_Points(i).x()));
        path.SetY(i, float(t.m_Points(i).y()));
        // All points are LineTo, then the first becomes MoveTo and the last LineToClose, giving a
        // closed outline.
        path.SetTypePoint(i, TypePoint::LineTo);
    }
    path.SetTypePoint(1, TypePoint::MoveTo);
    path.SetTypePoint(t.m_Count, TypePoint::LineToClose);
    path.IsClosed = true;
    // The picture loaded above is attached only now that the path exists.
    if (m_TypeDraw == TypeDraw::Picture) SetPicture(picture);
    CopyStyles(m_TypeDraw);
    MakeTransformation();
    SetCanvas(nullptr);
    AddToDrawing();
}
