// The select tool: picking shapes (click, Shift, several at once), the marks
// of the selection box under the pointer, the rubber-band feedback of a
// drag, and applying the drag as a move, rotation, scale or skew.
#include "canvas/CanvasCursors.h"
#include "canvas/DrawControl.h"
#include "model/DrawUtil.h"
#include "model/Geometry.h"
#include "model/RectAngle.h"
#include "platform/rt/Conversions.h"
#include "platform/rt/Locale.h"
#include "platform/ui/Surface.h"

#include <cmath>

namespace {

// Converts the rotation angle from degrees to the radians that RotateAbout takes.
constexpr double kPi = 3.14159265358979;

// Formats status-bar numbers with one decimal in the user's locale; 2.46 shows as 2.5, with that
// locale's separator.
QString F(double v)
{
    return platform::rt::format(v, QStringLiteral("0.0"), platform::Locale::user());
}

// Both ends are inclusive, so a pointer exactly on a zone's edge counts as inside it.
bool within(float v, float lo, float hi)
{
    return lo <= v && v <= hi;
}

} // namespace

// ---------------------------------------------------------------- press

void DrawControl::SelectMouseDown(short Button, short Shift, float X, float Y)
{
    // Taken before the press changes Obj, so that a press on empty space repaints only when it
    // clears a current shape.
    const bool hadCurrent = Obj != nullptr;
    // The drag is decided by the mark under the press itself, not by where
    // the pointer rested last: a press that comes without a move before it
    // (a tap, a second press at the same spot) must not start a stale drag,
    // nor one that an earlier press armed.
    ClearDragFlags();
    // HoverTest arms a flag when the press lands on a mark of the current box, and the current
    // shape then stays. Otherwise the shape under the point, or null, becomes current.
    HoverTest(X, Y);
    if (!(m_MoveArmed || m_RotateArmed || m_ScaleArmed || m_SkewArmed)) Obj = Document::FindObjectAt(X, Y);

    // A press on empty space clears the selection, any armed drag and the lock state.
    if (!Obj) {
        DeselectAll();
        ClearDragFlags();
        SetLockObject(false);
        ChangeMenu();
        if (hadCurrent) {
            Redraw();
            emit EnableMenusForSelection();
        }
        return;
    }
    if (Button == 2) {
        // The right button picks the shape for the object menu; the
        // selection stays as it is.
        ViewMenu();
        return;
    }
    // With Shift (bit 1), the press toggles the shape in or out of the selection and keeps the
    // rest.
    if (Button == 1) {
        ChangeMenu();
        if (Shift & 1) {
            if (Obj->Selected()) {
                Document::DeselectObject(Obj);
                // Nothing armed may act on a shape that just left the selection.
                ClearDragFlags();
                ClearSelectionBox();
            } else {
                Document::SelectObject(Obj);
            }
        } else if (Document::Selection.Count() > 1) {
            m_MoveArmed = true;
            m_DragStartX = m_DragLastX = X;
            m_DragStartY = m_DragLastY = Y;
            return;
        } else {
            // A single selection hands the shape's lock, width, style and fill to the tool.
            Document::DeselectAll();
            Document::SelectObject(Obj);
            SetLockObject(Obj->ObjLock());
            SetDrawWidth(Obj->DrawWidth());
            SetDrawStyle(Obj->DrawStyle());
            SetFillStyle(Obj->FillStyle());
            m_DragStartX = m_DragLastX = X;
            m_DragStartY = m_DragLastY = Y;
            UpdateSelectionBox();
            // The box corners are kept relative to the press so the move outline follows the
            // pointer. With XminBox 100 and a press at 130 the offset is -30, so a pointer at 200
            // draws the outline's edge at 170.
            m_BoxOffsetXmin = XminBox - m_DragStartX;
            m_BoxOffsetYmin = YminBox - m_DragStartY;
            m_BoxOffsetXmax = XmaxBox - m_DragStartX;
            m_BoxOffsetYmax = YmaxBox - m_DragStartY;
        }
    }
    if (Obj) {
        // Colour slot 1 gets the fill colour and slot 2 the fore colour.
        emit ColorSelected(1, Obj->FillColor());
        emit ColorSelected(2, Obj->ForeColor());
    }
    Redraw();
    emit EnableMenusForSelection();
}

void DrawControl::ClearDragFlags()
{
    m_MoveArmed = m_RotateArmed = m_ScaleArmed = m_SkewArmed = false;
}

// ---------------------------------------------------------------- hover and drag feedback

void DrawControl::SelectMouseMove(short Button, short, float X, float Y)
{
    // A locked current shape can never be dragged: any armed flag is dropped and the plain tool
    // cursor shows.
    if (Obj && Obj->ObjLock()) {
        ClearDragFlags();
        SetToolCursor(1);
        return;
    }
    // The armed flags show a drag only while the left button is held.
    if (Obj && Button == 1 && (m_MoveArmed || m_ScaleArmed || m_SkewArmed || m_RotateArmed)) {
        DragFeedback(X, Y);
        return;
    }
    // With a button held the press has decided the drag already: a pointer
    // passing over a handle on its way must not turn it into a scale or skew.
    if (Button != 0) return;
    HoverTest(X, Y);
}

void DrawControl::HoverTest(float X, float Y)
{
    if (!Obj) return;
    if (Obj->ObjLock()) {
        ClearDragFlags();
        SetToolCursor(1);
        return;
    }
    HoverMarks(X, Y);
}

// Each zone is tested in turn and the first match wins. Odd handle codes scale from a corner; even
// codes skew from an edge's midpoint, numbered clockwise from (XminBox, YminBox). On a box 18
// units wide or less, the corner zone of handle 1 covers part of the skew zone of handle 2 and
// takes precedence.
void DrawControl::HoverMarks(float X, float Y)
{
    const float w = XmaxBox - XminBox, h = YmaxBox - YminBox;
    const float cx = XminBox + w / 2, cy = YminBox + h / 2;
    auto arm = [this](bool& flag) {
        ClearDragFlags();
        flag = true;
    };
    auto handle = [this, &arm](bool& flag, short code) {
        arm(flag);
        m_ActiveHandle = code;
    };
    if (within(X, cx - 6, cx + 6) && within(Y, cy - 3, cy + 3)) {
        arm(m_MoveArmed);
        SetCursorPicture(19);
    } else if (within(X, XmaxBox + 18, XmaxBox + 22) && within(Y, cy - 3, cy + 3)) {
        arm(m_RotateArmed);
        SetCursorPicture(12);
    } else if (within(X, XminBox - 6, XminBox + 6) && within(Y, YminBox - 6, YminBox + 6)) {
        handle(m_ScaleArmed, 1);
        m_PicCanvas->SetMousePointer(8);
    } else if (within(X, cx - 3, cx + 3) && within(Y, YminBox - 6, YminBox)) {
        handle(m_SkewArmed, 2);
        SetCursorPicture(13);
    } else if (within(X, XmaxBox - 6, XmaxBox + 6) && within(Y, YminBox - 6, YminBox + 6)) {
        handle(m_ScaleArmed, 3);
        m_PicCanvas->SetMousePointer(6);
    } else if (within(X, XmaxBox - 6, XmaxBox + 6) && within(Y, cy - 3, cy + 3)) {
        handle(m_SkewArmed, 4);
        SetCursorPicture(14);
    } else if (within(X, XmaxBox, XmaxBox + 6) && within(Y, YmaxBox, YmaxBox + 6)) {
        handle(m_ScaleArmed, 5);
        m_PicCanvas->SetMousePointer(8);
    } else if (within(X, cx - 3, cx + 3) && within(Y, YmaxBox, YmaxBox + 6)) {
        handle(m_SkewArmed, 6);
        SetCursorPicture(13);
    } else if (within(X, XminBox - 6, XminBox + 6) && within(Y, YmaxBox - 6, YmaxBox + 6)) {
        handle(m_ScaleArmed, 7);
        m_PicCanvas->SetMousePointer(6);
    } else if (within(X, XminBox - 6, XminBox + 6) && within(Y, cy - 3, cy + 3)) {
        handle(m_SkewArmed, 8);
        SetCursorPicture(14);
    } else {
        ClearDragFlags();
        SetToolCursor(1);
    }
}

void DrawControl::SetCursorPicture(int element)
{
    // Pointer 99 selects the custom icon just set; m_CursorImage records which one it is.
    m_CursorImage = element;
    m_PicCanvas->SetMouseIcon(CanvasCursors::ImageMouse(element), CanvasCursors::Hotspot(element));
    m_PicCanvas->SetMousePointer(99);
}

void DrawControl::DragFeedback(float X, float Y)
{
    const float w = XmaxBox - XminBox, h = YmaxBox - YminBox;
    // A skew divides by the other extent of the box: without one there is nothing to show.
    if (!m_MoveArmed && m_SkewArmed && !m_ScaleArmed) {
        const bool horizontal = m_ActiveHandle == 2 || m_ActiveHandle == 6;
        if ((horizontal && !(w > 0)) || (!horizontal && !(h > 0))) return;
    }
    // Mode 6 inverts the pixels, so drawing the same outline twice restores them. The first call
    // below erases the previous outline and the second draws the new one.
    m_PicCanvas->SetDrawMode(6);
    m_PicCanvas->SetDrawStyle(2);
    // Tells SelectMouseUp that an outline is on the page and needs a repaint to go.
    m_FeedbackShown = true;
    DrawDragOutline();
    m_DragLastX = X;
    m_DragLastY = Y;
    DrawDragOutline();
    // A rotation reports its angle from DrawRotateFeedback instead of sending this message.
    if (m_RotateArmed && !m_MoveArmed && !m_ScaleArmed && !m_SkewArmed) return;
    const QString prefix = m_MoveArmed    ? QStringLiteral("Move X:")
                           : m_ScaleArmed ? QStringLiteral("Scale X:")
                                          : QStringLiteral("Skew X:");
    // The message shows the start point and the current point, not their difference.
    emit MsgControl(prefix + F(m_DragStartX) + QStringLiteral(" Y:") + F(m_DragStartY) + QStringLiteral(" DX:") +
                    F(m_DragLastX) + QStringLiteral(" DY:") + F(m_DragLastY));
}

void DrawControl::DrawDragOutline()
{
    using Box = platform::Surface::LineBox;
    const float x = m_DragLastX, y = m_DragLastY;
    const float w = XmaxBox - XminBox, h = YmaxBox - YminBox;
    const short fill = m_PicCanvas->FillStyle();
    // Fill style 1 is set for the outlines and the caller's style is restored at the end.
    m_PicCanvas->SetFillStyle(1);
    if (m_MoveArmed) {
        m_PicCanvas->Line(x + m_BoxOffsetXmin, y + m_BoxOffsetYmin, x + m_BoxOffsetXmax, y + m_BoxOffsetYmax, -1, Box::B);
    } else if (m_ScaleArmed) {
        switch (m_ActiveHandle) {
        // A scale outline keeps the corner opposite the handle fixed and puts the other corner
        // under the pointer.
        case 1: m_PicCanvas->Line(x, y, XmaxBox, YmaxBox, -1, Box::B); break;
        case 3: m_PicCanvas->Line(XminBox, YmaxBox, x, y, -1, Box::B); break;
        case 5: m_PicCanvas->Line(XminBox, YminBox, x + m_BoxOffsetXmax, y + m_BoxOffsetYmax, -1, Box::B); break;
        case 7: m_PicCanvas->Line(x, y, XmaxBox, YminBox, -1, Box::B); break;
        default: break;
        }
    } else if (m_SkewArmed) {
        // 100 percent leaves an axis unskewed. With handle 2 on a box 200 wide, a drag 50 to the
        // right gives px = 125.
        float px = 100, py = 100;
        switch (m_ActiveHandle) {
        case 2: px = 100 + 100 * (x - m_DragStartX) / w; break;
        case 4: py = 100 + 100 * (m_DragStartY - y) / h; break;
        case 6: px = 100 + 100 * (m_DragStartX - x) / w; break;
        case 8: py = 100 + 100 * (y - m_DragStartY) / h; break;
        default: break;
        }
        DrawSkewFeedback(px, py);
    } else if (m_RotateArmed) {
        DrawRotateFeedback(x, y);
    }
    m_PicCanvas->SetFillStyle(fill);
}

// Draws a closed four-corner outline in the surface's current mode and style.
void DrawControl::DrawOutline(const RectAngle& outline)
{
    // Starts at corner 1 and draws through corners 2, 3, 4 and back to 1 to close the outline.
    m_PicCanvas->PSet(outline.X(1), outline.Y(1));
    m_PicCanvas->SetCurrentX(outline.X(1));
    m_PicCanvas->SetCurrentY(outline.Y(1));
    for (short i : {2, 3, 4, 1}) m_PicCanvas->LineTo(outline.X(i), outline.Y(i));
}

namespace {

RectAngle BoxOutline(float xmin, float ymin, float xmax, float ymax)
{
    // The corners go (xmin,ymin), (xmax,ymin), (xmax,ymax), (xmin,ymax), the order DrawOutline
    // follows.
    RectAngle r;
    r.SetNumPoints(4);
    r.SetX(1, xmin);
    r.SetY(1, ymin);
    r.SetX(2, xmax);
    r.SetY(2, ymin);
    r.SetX(3, xmax);
    r.SetY(3, ymax);
    r.SetX(4, xmin);
    r.SetY(4, ymax);
    return r;
}

} // namespace

void DrawControl::DrawRotateFeedback(float x, float y)
{
    RectAngle outline = BoxOutline(XminBox, YminBox, XmaxBox, YmaxBox);
    // The angle is taken at the box centre, between the rotate mark's start (XmaxBox and the
    // press's Y) and the pointer. The status line shows 360 minus it, so 90 reads 270.0.
    const float a = Geometry::AngleOfThreePoints((XminBox + XmaxBox) / 2, (YminBox + YmaxBox) / 2, XmaxBox, m_DragStartY, x, y);
    emit MsgControl(QStringLiteral("Rotate Angle:") + F(360 - a));
    // A zero angle shows only the message, with no outline.
    if (a == 0) return;
    Geometry::TransformMatrix m;
    Geometry::RotateAbout(m, float(a * kPi / 180), (XmaxBox + XminBox) / 2, (YmaxBox + YminBox) / 2);
    // If the transform fails, this frame's outline is skipped instead of stopping the drag.
    try {
        outline.Transform(m);
    } catch (const platform::RuntimeError&) {
        return;
    }
    DrawOutline(outline);
}

void DrawControl::DrawSkewFeedback(float& px, float& py)
{
    RectAngle outline = BoxOutline(XminBox, YminBox, XmaxBox, YmaxBox);
    emit MsgControl(QStringLiteral("Skew X:") + F(px) + QStringLiteral(" Y:") + F(py));
    // Percent becomes a factor: 125 becomes 1.25. The caller's variables change with it, because
    // they are passed by reference.
    px /= 100;
    py /= 100;
    // An empty selection gives the message but no outline.
    if (Document::Selection.IsEmpty()) return;
    float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    // The skew anchors on the selection's bounds, at the side opposite the dragged edge.
    RecordTokens::BoundFromRegion(Document::Selection, xmin, ymin, xmax, ymax);
    float ax = 0, ay = 0;
    switch (m_ActiveHandle) {
    case 2: ax = xmin, ay = ymax; break;
    case 4:
    case 6: ax = xmin, ay = ymin; break;
    case 8: ax = xmax, ay = ymin; break;
    default: return;
    }
    Geometry::TransformMatrix m;
    Geometry::SkewAbout(m, px, py, ax, ay);
    try {
        outline.Transform(m);
    } catch (const platform::RuntimeError&) {
        return;
    }
    DrawOutline(outline);
}

// ---------------------------------------------------------------- release

void DrawControl::SelectMouseUp(short, short, float X, float Y)
{
    if (!Obj) {
        // A release with no current shape goes back to tool 1.
        SelectTool(1);
    } else if (!Obj->ObjLock()) {
        // The change repaints, and so does the end of the drag: one repaint.
        RedrawBatch batch(*this);
        // Copy mode is restored so that the change paints normally, not inverted.
        m_PicCanvas->SetDrawMode(13);
        const float w = XmaxBox - XminBox, h = YmaxBox - YminBox;
        // A drag that ends where it started, or a click on a mark, changes nothing.
        const bool moved = X != m_DragStartX || Y != m_DragStartY;
        if (m_MoveArmed) {
            const float dx = X - m_DragStartX, dy = Y - m_DragStartY;
            if (moved) {
                MoveSelection(dx, dy);
                emit MsgControl(QStringLiteral("Move X:") + F(dx) + QStringLiteral(" Y:") + F(dy));
            }
        } else if (m_RotateArmed) {
            m_DragLastX = X;
            m_DragLastY = Y;
            if (moved) {
                const float angle =
                    Geometry::AngleOfThreePoints(XminBox + w / 2, YminBox + h / 2, XmaxBox, m_DragStartY, X, Y);
                RotateSelection(angle, XminBox, YminBox, XmaxBox, YmaxBox);
                emit MsgControl(QStringLiteral("Rotate angle:") + F(angle));
            }
        } else if ((m_ScaleArmed || m_SkewArmed) && w != 0 && h != 0 && moved) {
            const float sx = m_DragStartX, sy = m_DragStartY;
            float px = 100, py = 100;
            switch (m_ActiveHandle) {
            // Handle 1 grows the box as the pointer moves toward smaller coordinates, which is why
            // start minus release is used.
            case 1: px = 100 + 100 * (sx - X) / w, py = 100 + 100 * (sy - Y) / h; ScaleSelection(px, py); break;
            case 3: px = 100 + 100 * (X - sx) / w, py = 100 + 100 * (sy - Y) / h; ScaleSelection(px, py); break;
            case 5: px = 100 + 100 * (X - sx) / w, py = 100 + 100 * (Y - sy) / h; ScaleSelection(px, py); break;
            case 7: px = 100 + 100 * (sx - X) / w, py = 100 + 100 * (Y - sy) / h; ScaleSelection(px, py); break;
            case 2: px = 100 + 100 * (X - sx) / w; SkewSelection(px, py); break;
            case 4: py = 100 + 100 * (sy - Y) / h; SkewSelection(px, py); break;
            case 6: px = 100 + 100 * (sx - X) / w; SkewSelection(px, py); break;
            case 8: py = 100 + 100 * (Y - sy) / h; SkewSelection(px, py); break;
            default: break;
            }
        }
        // A change repaints by itself; a click that changed nothing leaves
        // the page as its press painted it, unless a drag outline is on it.
        if (m_FeedbackShown) Redraw();
    }
    // The flags clear after every release, so the next press must arm its drag again. The box is
    // then recomputed for the changed shape.
    ClearDragFlags();
    if (Obj) UpdateSelectionBox();
}
