// Tool selection: which shape tool a key arms, with which presets, pointer
// and status text, and the start of point editing.
#include "canvas/CanvasCursors.h"
#include "canvas/DrawControl.h"
#include "platform/rt/Conversions.h"
#include "platform/ui/Surface.h"
#include "shapes/EllipseShape.h"
#include "shapes/FreeHandShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectangleShape.h"
#include "shapes/RegularPolygonShape.h"
#include "shapes/TextShape.h"

#include <utility>

namespace {

// The status text each key shows.
QString ToolHint(short key)
{
    switch (key) {
    case 1: return QStringLiteral("Select object");
    case 3: return QStringLiteral("Draw Line or Polyline");
    case 4: return QStringLiteral("Draw free Polygon");
    case 5: return QStringLiteral("Draw free line");
    case 6: return QStringLiteral("Draw free line close");
    case 7: return QStringLiteral("Select 2 point to draw curve");
    case 8: return QStringLiteral("Press and Hold ''Ctrl'' Button to make a Cube");
    case 9: return QStringLiteral("Press and Hold ''Ctrl'' Button to make a Polygon");
    case 10: return QStringLiteral("Press and Hold ''Ctrl'' Button to make a Circle");
    case 11: return QStringLiteral("Select position for text");
    case 18: return QStringLiteral("Draw mouse on the windows ");
    case 19: return QStringLiteral("Select windows for zoom");
    case 20: return QStringLiteral("Select object");
    default: return QString();
    }
}

// The shape object a drawing key arms, with the presets every new shape
// starts with; nullptr for keys that arm no tool.
std::shared_ptr<ShapeWrapper> NewTool(short key)
{
    std::shared_ptr<ShapeWrapper> tool;
    switch (key) {
    case 3:
    case 4:
    case 7: {
        auto p = std::make_shared<PolylineShape>();
        p->IsClosed = key == 4;
        p->m_TypeDraw = key == 3 ? 0 : key == 4 ? 2 : 12;
        tool = p;
        break;
    }
    case 5:
    case 6: {
        auto s = std::make_shared<FreeHandShape>();
        s->IsClosed = false;
        s->m_TypeDraw = key == 5 ? 1 : 13;
        tool = s;
        break;
    }
    case 8:
    case 15:
        tool = std::make_shared<RectangleShape>();
        tool->IsBox = true;
        tool->m_TypeDraw = key == 8 ? 4 : 10;
        break;
    case 9:
        tool = std::make_shared<RegularPolygonShape>();
        tool->IsBox = true;
        tool->m_TypeDraw = 3;
        break;
    case 10:
        tool = std::make_shared<EllipseShape>();
        tool->m_TypeDraw = 5;
        break;
    case 11:
        tool = std::make_shared<TextShape>();
        tool->IsBox = true;
        tool->m_TypeDraw = 6;
        break;
    default: return nullptr;
    }
    tool->PresetsForSet().SetCanvasLook();
    return tool;
}

} // namespace

void DrawControl::SelectTool(short Key)
{
    // A shape half drawn is dropped without being committed. Showing the Pen
    // or Fill window leaves the mode as it is, and so the tool that draws in
    // it: a drawing mode without its tool would draw nothing.
    const bool showsWindow = Key == 12 || Key == 13;
    if (!showsWindow) {
        Document::ToolObject = nullptr;
        m_WaitingTool = nullptr;
    }
    if (Key != 1 && Key != 2) DeselectAll();

    std::shared_ptr<ShapeWrapper> tool;
    switch (Key) {
    case 1:
        DrawingMode = 1;
        SetToolCursor(1);
        if (Obj) {
            Obj->SetEditPoint(false);
            Document::SelectObject(Obj);
            Redraw();
        }
        ForgetNodes();
        break;
    case 2:
        // Refused silently: the mode, pointer and status text stay.
        if (!StartPointEditing()) return;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 15:
        tool = NewTool(Key);
        if (Key == 6) {
            // The brush stroke takes the current colours and blends them.
            ShapeWrapper::ToolPresets& presets = tool->PresetsForSet();
            presets.m_FillColor = m_FillColor;
            presets.m_ForeColor = m_ForeColor;
            presets.m_FillMode = 2;
            presets.m_Blend = 127;
            presets.m_FillStyle = 0;
        } else if (Key == 15) {
            // The picture tool places the file the import command chose.
            ShapeWrapper::ToolPresets& presets = tool->PresetsForSet();
            presets.m_DrawStyle = 5;
            presets.m_FillColor = 0;
            presets.m_FillStyle = 0;
            presets.m_FillMode = 0;
            presets.m_Pattern = m_Pattern;
            m_Pattern.clear();
        }
        DrawingMode = Key == 4 ? 3 : Key == 6 ? 5 : Key;
        m_ToolKey = Key;
        Document::ToolObject = tool;
        SetToolCursor(Key);
        break;
    case 12: SetShowPenProperty(true); break;
    case 13: SetShowFillProperty(true); break;
    case 18:
    case 19:
        m_PreviousMode = DrawingMode;
        DrawingMode = Key;
        SetToolCursor(Key);
        break;
    case 20: SetToolCursor(20); break;
    default: break;
    }
    if (tool) tool->SetCanvas(m_PicCanvas);
    emit MsgControl(ToolHint(Key));
}

bool DrawControl::StartPointEditing()
{
    // Locked shapes, pictures and ellipses have no nodes to edit.
    if (Obj && (Obj->ObjLock() || Obj->TypeDraw() == 10 || Obj->TypeDraw() == 5)) return false;
    DrawingMode = 2;
    SetToolCursor(2);
    Document::SaveUndoState();
    if (Obj) {
        Obj->SetSelected(false);
        Obj->SetEditPoint(true);
        // In the selection, so that the pen and fill reach it and leaving
        // the mode takes its marks away.
        if (!Document::Selection.Contains(Obj)) Document::Selection.Add(Obj);
        LoadNodes(Obj);
        Redraw();
        DrawEditPoints();
    }
    return true;
}

void DrawControl::FinishToolShape()
{
    // A shape held by a tool that waits for a dropper's pick is committed too.
    if (m_WaitingTool && m_WaitingTool->OwnPointCount() > 0) {
        Document::ToolObject = std::exchange(m_WaitingTool, nullptr);
        Document::ToolObject->SetCanvas(m_PicCanvas);
    }
    const auto tool = std::dynamic_pointer_cast<ShapeWrapper>(Document::ToolObject);
    if (tool && tool->Canvas() == m_PicCanvas) tool->FinishAsOnFocusLoss();
}

void DrawControl::RestartTool()
{
    const auto tool = std::dynamic_pointer_cast<ShapeWrapper>(Document::ToolObject);
    if (!tool) return;
    // The picture tool's file was taken from Pattern when it was armed.
    if (m_ToolKey == 15) m_Pattern = tool->Presets().m_Pattern;
    const ShapeWrapper::ToolPresets given = tool->Presets();
    SelectTool(m_ToolKey);
    // What the user gave the tool stays: only the shape half drawn goes.
    StyleToTool([&](ShapeWrapper& fresh) {
        ShapeWrapper::ToolPresets& p = fresh.PresetsForSet();
        p.m_DrawWidth = given.m_DrawWidth;
        p.m_DrawStyle = given.m_DrawStyle;
        p.m_ForeColor = given.m_ForeColor;
        p.m_FillColor = given.m_FillColor;
        p.m_FillColor2 = given.m_FillColor2;
        p.m_FillStyle = given.m_FillStyle;
        p.m_Gradient = given.m_Gradient;
        p.m_Pattern = given.m_Pattern;
        p.m_Blend = given.m_Blend;
    });
}

void DrawControl::ShowHeldShape()
{
    // It goes over the whole page: a paint under way shows it as it ends.
    if (Painting()) return;
    if (m_RedrawCount == m_HeldShownAt) return;
    m_HeldShownAt = m_RedrawCount;
    const auto tool = std::dynamic_pointer_cast<ShapeWrapper>(Document::ToolObject);
    if (tool && tool->Canvas() == m_PicCanvas) tool->ShowHeldWork();
}

void DrawControl::StyleToTool(const std::function<void(ShapeWrapper&)>& set)
{
    if (const auto tool = std::dynamic_pointer_cast<ShapeWrapper>(Document::ToolObject)) set(*tool);
    if (m_WaitingTool) set(*m_WaitingTool);
}

bool DrawControl::ResumeWaitingTool(short key)
{
    std::shared_ptr<ShapeWrapper> tool = std::exchange(m_WaitingTool, nullptr);
    if (!tool || key != m_ToolKey) return false;
    DrawingMode = key == 4 ? 3 : key == 6 ? 5 : key;
    Document::ToolObject = tool;
    SetToolCursor(key);
    tool->SetCanvas(m_PicCanvas);
    emit MsgControl(ToolHint(key));
    return true;
}

void DrawControl::SetToolCursor(short code)
{
    static constexpr struct {
        short code;
        int element;
    } table[] = {{1, 0},  {2, 21}, {3, 1},  {4, 3},  {5, 2},  {6, 2},   {7, 6},   {8, 5},
                 {9, 4},  {10, 6}, {11, 7}, {15, 5}, {18, 8}, {19, 20}, {20, 11}, {22, 22}};
    for (const auto& row : table) {
        if (row.code != code) continue;
        m_CursorImage = row.element;
        m_PicCanvas->SetMouseIcon(CanvasCursors::ImageMouse(row.element), CanvasCursors::Hotspot(row.element));
        break;
    }
    // A code outside the table keeps the icon it had.
    m_PicCanvas->SetMousePointer(99);
}
