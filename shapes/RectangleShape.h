#pragma once
// The rectangle (kind 4) and picture (kind 10) tool, and the shape that
// stands for a rectangle, a picture or any regular polygon read back from
// record text. The user drags a box; on release the rectangle tool keeps a
// closed five-point outline with a handle on each corner, whose corners can
// be dragged while the box stays axis-aligned; a click away from the corners
// or the loss of focus commits. The picture tool commits on release and
// loads its image file (the Pattern preset) into the shape.
#include "shapes/ShapeWrapper.h"

class RectangleShape : public ShapeWrapper {
public:
    RectangleShape();

    // Whether a box is being dragged, and whether the tool is in its
    // corner-edit stage.
    bool DrawingStarted() const { return ToolFieldsAs<RectangleTool>().m_DrawingStarted; }
    bool DrawingEdit() const { return ToolFieldsAs<RectangleTool>().m_DrawingEdit; }

    // By m_TypeDraw: "RectAngle(" for 4, "Polygon (" for 3 (a regular
    // polygon read back), "Picture(" for 0 and 10, else an empty text. The
    // shape factory sets the kind of the name a shape was read under.
    void AppendSerialization(RecordText& out) const override;
    void ReadSerialization(QStringView text) override;
    // Its record around the inner path holds the name its kind gives and IsBox.
    bool SameOwnRecord(const ShapeWrapper& other) const override
    {
        return m_TypeDraw == other.m_TypeDraw && IsBox == other.IsBox;
    }
    // Enters the corner-edit stage on the surface the tool holds; nothing
    // without one.
    void DrawPoint() override;

    // Moves corner i (rounded). Before the commit the box stays axis-aligned
    // and only corners 1-4 move; afterwards any point of the list moves alone.
    void MoveCorner(int i, float x, float y);
    // The outline and the corner handles; with refresh the common block is
    // taken back from the inner path.
    void DrawEditPoints(bool refresh);
    void ShowHeldWork() override;

protected:
    struct RectangleTool : ToolBlock {
        bool m_DrawingStarted = false; // a box is being dragged
        bool m_DrawingEdit = false;    // the corner-edit stage
        float m_x0 = 0, m_y0 = 0;      // anchor
        float m_x1 = 0, m_y1 = 0;      // drag point
        int m_Corner = 0;              // selected corner, 0 = none
        bool m_CornerDrag = false;
        bool m_Committed = false;
    };
    std::unique_ptr<ToolBlock> MakeToolBlock() const override { return std::make_unique<RectangleTool>(); }

    void MouseDown(short Button, short Shift, float X, float Y) override;
    void MouseMove(short Button, short Shift, float X, float Y) override;
    void MouseUp(short Button, short Shift, float X, float Y) override;
    void Paint() override;
    void LostFocus() override;

private:
    void Commit();
    void DrawRubberBand();
    // The drag point from the mouse: Ctrl alone squares the box toward larger y.
    void TakeDragPoint(short Shift, float X, float Y);
};
