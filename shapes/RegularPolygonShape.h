#pragma once
// The regular-polygon tool (kind 3). The user presses at the centre and
// drags to the first vertex; a line from the centre and the hexagon's outline
// follow the mouse inverted, Ctrl alone puts the vertex on a diagonal, and the
// release commits. The committed path lists each vertex followed by the
// midpoint of the edge to the next one and repeats the first vertex at the
// end (13 points), the layout the canvas's node editor relies on.
//
// Read back from record text a regular polygon becomes a RectangleShape; this class
// only ever stands for a polygon drawn since the drawing was last read.
#include "shapes/ShapeWrapper.h"

class RegularPolygonShape : public ShapeWrapper {
public:
    RegularPolygonShape();

    // Whether a drag is in progress.
    bool DrawingStarted() const { return ToolFieldsAs<RegularPolygonTool>().m_DrawingStarted; }

    // "Polygon (  IsBox(...) " + the inner path's record + ")".
    void AppendSerialization(RecordText& out) const override;
    void ReadSerialization(QStringView text) override;
    // Its record around the inner path holds IsBox alone.
    bool SameOwnRecord(const ShapeWrapper& other) const override
    {
        return IsBox == other.IsBox;
    }
    void DrawPoint() override {}
    // As every wrapper, and the count becomes the vertex count.
    void NewTrPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint) override;

    // The preview outline for the current centre and drag point (vertex
    // marks on the first four vertices), in the surface's current draw mode.
    void DrawPreview();
    int VertexCount() const { return ToolFieldsAs<RegularPolygonTool>().m_Vertices; }

protected:
    struct RegularPolygonTool : ToolBlock {
        bool m_DrawingStarted = false; // a drag is in progress
        float m_cx = 0, m_cy = 0;      // centre
        float m_px = 0, m_py = 0;      // first vertex as dragged
        int m_Vertices = 0;            // 0 until the first preview, then 6
        bool m_PreviewShown = false;
    };
    std::unique_ptr<ToolBlock> MakeToolBlock() const override { return std::make_unique<RegularPolygonTool>(); }

    void MouseDown(short Button, short Shift, float X, float Y) override;
    void MouseMove(short Button, short Shift, float X, float Y) override;
    void MouseUp(short Button, short Shift, float X, float Y) override;
    void Paint() override;
    void LostFocus() override;

private:
    void Commit();
    void DrawLine();
    void TakeDragPoint(short Shift, float X, float Y);
    void MovePreview(short Shift, float X, float Y);
};
