// Node editing on the drawing surface (interaction mode 2): taking a shape
// into point editing, picking and dragging its nodes with the overlay drawn
// in invert mode, the node menu and its commands, and writing the node list
// back into the shape. The arithmetic on the list is NodeList's.
#include "canvas/DrawControl.h"

#include "canvas/NodeList.h"
#include "canvas/ViewFitting.h"
#include "model/Geometry.h"
#include "model/WorldMapping.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/rt/Conversions.h"
#include "platform/rt/RuntimeError.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Surface.h"

#include <algorithm>
#include <limits>
#include <span>

namespace NL = canvas::NodeList;

namespace {

constexpr short kLeft = 1;
constexpr short kRight = 2;
constexpr int kGreen = 0x00FF00;
constexpr int kRed = 0x0000FF;

// Locked shapes, pictures and ellipses are never node-edited.
bool RefusesNodeEditing(const Shape& shape)
{
    return shape.ObjLock() || shape.TypeDraw() == TypeDraw::Picture || shape.TypeDraw() == TypeDraw::Ellipse;
}

// Paths, free-hand lines and brush strokes have the node menu.
bool HasNodeMenu(int kind)
{
    return kind == TypeDraw::PolyDraw || kind == TypeDraw::Scribble || kind == TypeDraw::ClosedScribble;
}

// The kinds whose figures close by repeating their first point.
bool ClosesOnFirstPoint(int kind)
{
    switch (kind) {
    case TypeDraw::Polyline:
    case TypeDraw::FreePolygon:
    case TypeDraw::Polygon:
    case TypeDraw::RectAngle:
    case TypeDraw::PolyDraw:
    case TypeDraw::Curve: return true;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------- the node list

void DrawControl::LoadNodes(const Document::ShapePtr& shape)
{
    m_NodeShape = shape;
    m_NodeDragging = false;
    m_RingDrag = false;
    m_CurrentNode = 0;
    m_NodeCount = 0;
    if (!shape) return;
    // The transformation is baked into the points, so the shape looks the
    // same while its nodes are edited directly.
    shape->ReadTrPoint(m_NodeCount, m_NodeX, m_NodeY, m_NodeType);
    if (m_NodeCount > 0) shape->NewPoint(m_NodeCount, m_NodeX, m_NodeY, m_NodeType);
    m_NodeList = OneBasedArray<QPoint>(m_NodeCount);
    for (int i = 1; i <= m_NodeCount; ++i)
        m_NodeList(i) = QPoint(canvas::Nearest(m_NodeX(i)), canvas::Nearest(m_NodeY(i)));
    // Marks and picking follow the shape now in editing, not the last one.
    m_PickableNodes = NL::PickableNodes(shape->TypeDraw(), m_NodeCount);
}

void DrawControl::ForgetNodes()
{
    m_NodeCount = 0;
    m_NodeX = {};
    m_NodeY = {};
    m_NodeType = {};
    m_NodeList = {};
    m_NodeShape.reset();
    m_CurrentNode = 0;
    m_NodeDragging = false;
    m_RingDrag = false;
}

bool DrawControl::NodesBelongTo(const Document::ShapePtr& shape) const
{
    return shape && m_NodeShape.lock() == shape;
}

void DrawControl::SyncEditArrays()
{
    const int n = std::clamp(m_NodeCount, 0, m_NodeList.Count());
    m_NodeX.ReDim(n);
    m_NodeY.ReDim(n);
    for (int i = 1; i <= n; ++i) {
        m_NodeX(i) = float(m_NodeList(i).x());
        m_NodeY(i) = float(m_NodeList(i).y());
    }
}

void DrawControl::WriteBackNodes()
{
    // A shape is never left without points.
    if (!Obj || m_NodeCount < 1 || m_NodeList.Count() < m_NodeCount || m_NodeType.Count() < m_NodeCount) return;
    SyncEditArrays();
    Obj->NewPoint(m_NodeCount, m_NodeX, m_NodeY, m_NodeType);
    Obj->ReadTrPoint(m_NodeCount, m_NodeX, m_NodeY, m_NodeType);
    m_NodeList = OneBasedArray<QPoint>(m_NodeCount);
    for (int i = 1; i <= m_NodeCount; ++i)
        m_NodeList(i) = QPoint(canvas::Nearest(m_NodeX(i)), canvas::Nearest(m_NodeY(i)));
}

bool DrawControl::EditNodeList(const std::function<bool(NL::Path&)>& edit)
{
    NL::Path p{m_NodeCount, m_NodeList, m_NodeType};
    if (!edit(p)) return false;
    m_NodeCount = p.Count;
    m_NodeList = std::move(p.Points);
    m_NodeType = std::move(p.Types);
    SyncEditArrays();
    return true;
}

void DrawControl::SetNodePoint(int i, float x, float y)
{
    NL::Path p{m_NodeCount, m_NodeList, m_NodeType};
    NL::SetNodePoint(p, i, x, y);
    m_NodeList = std::move(p.Points);
}

void DrawControl::InsertNodeAt(float x, float y, QPoint& point)
{
    EditNodeList([&](NL::Path& p) { return NL::InsertNodeAt(p, x, y, point); });
}

// ---------------------------------------------------------------- node commands

void DrawControl::mDeleteNode()
{
    const int c = m_CurrentNode;
    EditNodeList([c](NL::Path& p) { return NL::DeleteNode(p, c); });
}

void DrawControl::mtoLine()
{
    const int c = m_CurrentNode;
    EditNodeList([c](NL::Path& p) { return NL::ToLine(p, c); });
}

void DrawControl::mtoCurve(int& mSelectPoint)
{
    const int c = m_CurrentNode;
    EditNodeList([&](NL::Path& p) { return NL::ToCurve(p, mSelectPoint, c); });
}

void DrawControl::mCloseNode()
{
    const int c = m_CurrentNode;
    EditNodeList([c](NL::Path& p) { return NL::CloseFigure(p, c); });
}

void DrawControl::mOpenNode()
{
    const int c = m_CurrentNode;
    EditNodeList([c](NL::Path& p) { return NL::OpenFigure(p, c); });
}

void DrawControl::mBreakNode()
{
    const int c = m_CurrentNode;
    EditNodeList([c](NL::Path& p) { return NL::BreakNode(p, c); });
}

int DrawControl::ShowNodeMenu()
{
    const NL::MenuState state = NL::NodeMenu(NL::Path{m_NodeCount, m_NodeList, m_NodeType}, m_CurrentNode);
    // On the last point of an open figure the commands work on the segment
    // that ends there.
    m_CurrentNode = state.Current;

    platform::PopupMenu menu;
    const auto item = [&](int code, const QString& text) { menu.addItem(code, text, {!state.enabled(code), false}); };
    item(NL::Command::AddNode, QStringLiteral("Add node(s)"));
    item(NL::Command::DeleteNode, QStringLiteral("Delete node(s)\t(Del)"));
    menu.addSeparator();
    item(NL::Command::ToLine, QStringLiteral("To Line"));
    item(NL::Command::ToCurve, QStringLiteral("To Curve"));
    menu.addSeparator();
    item(NL::Command::AutoClose, QStringLiteral("Auto Close"));
    item(NL::Command::AutoOpen, QStringLiteral("Auto Open"));
    menu.addSeparator();
    item(NL::Command::BreakNode, QStringLiteral("Break node"));
    item(NL::Command::BreakApart, QStringLiteral("Break Apart"));
    return menu.exec(m_PicCanvas);
}

bool DrawControl::RunNodeCommand(int code, float X, float Y)
{
    const NL::Path before{m_NodeCount, m_NodeList, m_NodeType};
    switch (code) {
    case NL::Command::AddNode: {
        QPoint inserted;
        InsertNodeAt(X, Y, inserted);
        break;
    }
    case NL::Command::DeleteNode: mDeleteNode(); break;
    case NL::Command::ToLine: mtoLine(); break;
    case NL::Command::ToCurve: {
        int s = 0;
        mtoCurve(s);
        break;
    }
    case NL::Command::AutoClose: mCloseNode(); break;
    case NL::Command::AutoOpen: mOpenNode(); break;
    case NL::Command::BreakNode: mBreakNode(); break;
    default: break;
    }
    return !(NL::Path{m_NodeCount, m_NodeList, m_NodeType} == before);
}

// ---------------------------------------------------------------- the overlay

void DrawControl::DrawEditPoints()
{
    // The marks go over the whole page: a paint of it under way ends first.
    FinishPaint();
    const int half = NL::MarkHalfSize(Document::ZoomFactor);
    const int n = std::min({m_NodeCount, m_NodeList.Count(), m_NodeType.Count()});
    if (n <= 0) return;
    platform::Surface& pic = *m_PicCanvas;

    if (m_CurrentNode > 0 && Obj && ClosesOnFirstPoint(Obj->TypeDraw())) {
        NL::Path p{m_NodeCount, m_NodeList, m_NodeType};
        NL::SnapClosingPoint(p, m_CurrentNode);
        m_NodeList = std::move(p.Points);
    }

    // The path through the nodes, in world units with the surface's own pen
    // and raster mode (the shapes drawn before may have left theirs).
    {
        const Document::MappingState held = Document::SetWorldMapping(pic);
        pic.SetDrawStyle(pic.DrawStyle());
        pic.SetDrawMode(pic.DrawMode());
        pic.hDC().polyDraw(std::span<const QPoint>(m_NodeList.data(), std::size_t(n)),
                           std::span<const unsigned char>(m_NodeType.data(), std::size_t(n)));
        Document::RestoreMapping(pic, held);
    }

    const short fillStyle = pic.FillStyle();
    const int fillColour = pic.FillColor();
    const short drawStyle = pic.DrawStyle();
    pic.SetFillStyle(0);
    pic.SetFillColor(kGreen);
    const float h = float(half);
    using Box = platform::Surface::LineBox;
    const auto square = [&](int j, int colour) {
        const float x = float(m_NodeList(j).x()), y = float(m_NodeList(j).y());
        pic.Line(x - h, y - h, x + h, y + h, colour, Box::BF);
        pic.Line(x - h, y - h, x + h, y + h, -1, Box::B);
    };
    const auto circle = [&](int j) {
        const float x = float(m_NodeList(j).x()), y = float(m_NodeList(j).y());
        pic.Circle(x, y, h, kGreen);
        pic.Circle(x, y, h);
    };

    // A square on every node, a circle on every control point: within a
    // group of three the end point is marked at the second control point's turn.
    int phase = 0;
    for (int i = 1; i <= n; ++i) {
        if (phase == 3) phase = 0;
        if (m_NodeType(i) == TypePoint::BezierTo) {
            ++phase;
            if (i > m_PickableNodes) continue;
            if (phase == 1)
                circle(i);
            else if (phase == 2 && i + 1 <= n)
                square(i + 1, kGreen);
            else if (phase == 3)
                circle(i - 1);
        } else if (i <= m_PickableNodes) {
            square(i, kGreen);
        }
    }
    if (m_CurrentNode >= 1 && m_CurrentNode <= n) {
        pic.SetFillColor(kRed);
        square(m_CurrentNode, kRed);
    }

    pic.SetDrawStyle(2);
    RefreshObjectPointList();
    // Dotted arms from each curve's nodes to their control points.
    phase = 0;
    for (int i = 1; i <= n; ++i) {
        if (phase == 3) phase = 0;
        if (m_NodeType(i) != TypePoint::BezierTo) continue;
        ++phase;
        if ((phase == 1 || phase == 3) && i > 1) {
            const QPoint a = m_NodeList(i - 1), b = m_NodeList(i);
            pic.Line(float(a.x()), float(a.y()), float(b.x()), float(b.y()));
        }
    }

    pic.SetFillStyle(fillStyle);
    pic.SetFillColor(fillColour);
    pic.SetDrawStyle(drawStyle);
}

// ---------------------------------------------------------------- mouse

bool DrawControl::EndPendingNodeDrag()
{
    if (!m_NodeDragging) return false;
    m_NodeDragging = false;
    m_RingDrag = false;
    m_PicCanvas->SetDrawMode(13);
    m_PicCanvas->SetDrawStyle(0);
    return true;
}

void DrawControl::NodeMouseDown(short Button, short Shift, float X, float Y)
{
    // A drag that no release ended goes with any press, so that nothing
    // moves a node the user no longer holds.
    const bool hadDrag = EndPendingNodeDrag();
    const auto refuse = [&] {
        // The page still shows the drag's last overlay.
        if (!hadDrag) return;
        Redraw();
        DrawEditPoints();
    };

    if (m_PicCanvas->ToolTipText().isEmpty() || (Obj && !NodesBelongTo(Obj))) {
        const Document::ShapePtr S = Document::FindObjectAt(X, Y);
        if (!S) {
            // A press on empty paper ends point editing.
            DeselectAll();
            ChangeMenu();
            Obj = nullptr;
            m_PicCanvas->SetToolTipText(QString());
            Redraw();
            return;
        }
        if (RefusesNodeEditing(*S)) {
            refuse();
            return;
        }
        Document::DeselectAll();
        if (S == Obj && NodesBelongTo(Obj)) {
            Document::SelectForEdit(Obj);
        } else {
            Obj = S;
            Document::SelectForEdit(S);
            LoadNodes(S);
        }
    } else {
        // The pointer rests on a node of the current shape.
        if (!Obj) return;
        if (RefusesNodeEditing(*Obj)) {
            refuse();
            return;
        }
        Document::SelectForEdit(Obj);
    }

    UpdateSelectionBox();
    const int kind = Obj->TypeDraw();
    m_PickableNodes = NL::PickableNodes(kind, m_NodeCount);
    m_PicCanvas->SetToolTipText(QString());
    m_CurrentNode = NL::NodeAt(NL::Path{m_NodeCount, m_NodeList, m_NodeType}, m_PickableNodes, X, Y,
                               NL::PickHalfSize(Document::ZoomFactor));
    if (m_CurrentNode > 0)
        m_PicCanvas->SetToolTipText(QStringLiteral("Select Point:") + platform::rt::str(m_CurrentNode));

    if (Button == kRight && m_CurrentNode > 0 && HasNodeMenu(kind)) {
        Redraw();
        const bool changed = RunNodeCommand(ShowNodeMenu(), X, Y);
        WriteBackNodes();
        m_CurrentNode = std::min(m_CurrentNode, m_NodeCount);
        // A node command is a change of the drawing, but no undo step of its own.
        if (changed) MarkModified();
        Redraw();
        return;
    }

    Redraw();
    m_NodeDragX = X;
    m_NodeDragY = Y;
    // Only the left button drags a node: the moves and the drop answer to it alone.
    if (m_CurrentNode > 0 && Button == kLeft && Shift == 0) {
        m_NodeDragging = true;
        m_PicCanvas->SetDrawMode(6);
        m_PicCanvas->SetDrawStyle(2);
        UpdateSelectionBox();
        m_RingDrag = false;
        NL::Path p{m_NodeCount, m_NodeList, m_NodeType};
        const int c = m_CurrentNode;
        if (kind == TypeDraw::Polygon && NL::IsRegularPolygonLayout(p, c)) {
            // The picked ring (vertices or edge midpoints) is made exactly
            // regular on the edge from the picked point to the next of its
            // ring; the moves then turn and scale it about the centre.
            try {
                float cx = 0, cy = 0;
                const QPoint a = p.Points(c), b = p.Points(c + 2);
                const Geometry::PointList ring = Geometry::RegularPolygonFromEdge(float(a.x()), float(a.y()), float(b.x()),
                                                                            float(b.y()), (p.Count - 1) / 2, cx, cy);
                NL::PlaceRing(p, c, ring);
                m_NodeList = std::move(p.Points);
                m_NodeDragX = cx;
                m_NodeDragY = cy;
                m_RingDrag = true;
            } catch (const platform::RuntimeError&) {
                // A degenerate polygon: its node moves on its own.
            }
        }
        if (!m_RingDrag) SetNodePoint(m_CurrentNode, m_NodeDragX, m_NodeDragY);
    }
    DrawEditPoints();
}

void DrawControl::PlaceDraggedNode(float X, float Y)
{
    NL::Path p{m_NodeCount, m_NodeList, m_NodeType};
    const int c = m_CurrentNode;
    if (m_RingDrag) {
        const int n = (p.Count - 1) / 2;
        if (n < 1 || n > std::numeric_limits<short>::max()) return;
        try {
            NL::PlaceRing(p, c, Geometry::RegularPolygon(m_NodeDragX, m_NodeDragY, X, Y, short(n)));
        } catch (const platform::RuntimeError&) {
            return;
        }
    } else {
        m_NodeDragX = X;
        m_NodeDragY = Y;
        NL::SetNodePoint(p, c, X, Y);
        if (Obj && Obj->TypeDraw() == TypeDraw::RectAngle) NL::FollowRectangleCorner(p, c, X, Y);
    }
    m_NodeList = std::move(p.Points);
}

void DrawControl::NodeMouseMove(short, short, float X, float Y)
{
    if (!m_NodeDragging) return;
    // The overlay drawn twice in invert mode is gone: erase, move, draw.
    DrawEditPoints();
    PlaceDraggedNode(X, Y);
    DrawEditPoints();
}

void DrawControl::NodeMouseUp(short, short, float X, float Y)
{
    if (!m_NodeDragging) return;
    // The shape went while its node was held: the drag ends with nothing to write.
    if (!Obj) {
        EndPendingNodeDrag();
        return;
    }
    m_PicCanvas->SetDrawMode(13);
    m_PicCanvas->SetDrawStyle(0);
    PlaceDraggedNode(X, Y);
    DrawEditPoints();
    m_NodeDragging = false;
    m_RingDrag = false;
    WriteBackNodes();
    Redraw();
    DrawEditPoints();
    Set_Dirty();
    m_PicCanvas->SetToolTipText(QString());
    emit MsgControl(m_PicCanvas->ToolTipText());
    m_CurrentNode = 0;
}
