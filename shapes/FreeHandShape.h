#pragma once
// The free-hand line (kind 1) and brush-stroke (kind 13) tool, and the shape
// that stands for either. The tool records the mouse positions while a button
// is down, shows the captured centre line, and on release smooths the capture
// into a chain of Bezier segments through every other point and commits it.
// A brush stroke is the closed outline of a band 10 units wide (measured
// across x) around the captured line.
#include "shapes/ShapeWrapper.h"

class FreeHandShape : public ShapeWrapper {
public:
    FreeHandShape();

    // Whether the tool is in its point-edit stage.
    bool DrawingEdit() const { return ToolFieldsAs<FreeHandTool>().m_DrawingEdit; }

    // "Scribble(  IsBox(...) " + the inner path's record + ")".
    void AppendSerialization(RecordText& out) const override;
    void ReadSerialization(QStringView text) override;
    // Its record around the inner path holds IsBox alone.
    bool SameOwnRecord(const ShapeWrapper& other) const override
    {
        return IsBox == other.IsBox;
    }
    // Enters the point-edit stage on the surface the tool holds; nothing
    // without one.
    void DrawPoint() override;

    // The path held so far under the world mapping and a handle per point;
    // with refresh the common block is taken back from the inner path.
    void DrawEditPoints(bool refresh);

protected:
    struct FreeHandTool : ToolBlock {
        bool m_DrawingEdit = false;
        bool m_Capturing = false;
        bool m_Dragging = false;
        int m_Picked = 0;
        Geometry::PointList m_Right; // brush stroke: right edge points
        float m_W = 0;               // band width, 10 from the first brush point on
        float m_LastX = 0, m_LastY = 0;
        float m_PressX = 0, m_PressY = 0; // anchor of a Ctrl drop in the point-edit stage
    };
    std::unique_ptr<ToolBlock> MakeToolBlock() const override { return std::make_unique<FreeHandTool>(); }

    void MouseDown(short Button, short Shift, float X, float Y) override;
    void MouseMove(short Button, short Shift, float X, float Y) override;
    void MouseUp(short Button, short Shift, float X, float Y) override;
    void KeyUp(short& KeyCode, short Shift) override;
    void Paint() override;
    void LostFocus() override;

private:
    bool IsBrush() const { return m_TypeDraw == TypeDraw::ClosedScribble; }
    // Stores captured point n (a brush stroke: its left and right edge points).
    void AddPoint(int n, float x, float y);
    // Ends a capture: the brush outline, the smoothing and the commit; a
    // free-hand line too short to smooth into a visible path adds nothing.
    void FinishCapture();
    // Every other point becomes a point of a Bezier chain (1 + 3m points).
    void SmoothToBezier();
    void SetPoint(int i, float x, float y);
    void Commit();
};
