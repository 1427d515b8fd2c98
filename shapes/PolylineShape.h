#pragma once
// The click-per-point tool for the polyline (kind 0), the free polygon (2)
// and the curve (12), and the shape that stands for any general path (9).
// Each left click adds a point (a curve: a straight Bezier segment to the
// click) while a dotted band follows the mouse from the last point; any
// other button, or the loss of focus, ends the shape. Every kind commits as
// a general path.
#include "shapes/ShapeWrapper.h"

#include "model/Geometry.h"

class PolylineShape : public ShapeWrapper {
public:
    PolylineShape();

    // Whether a line is being drawn, and whether the tool is in its
    // point-edit stage.
    bool DrawingStarted() const { return ToolFieldsAs<PolylineTool>().m_DrawingStarted; }
    bool DrawingEdit() const { return ToolFieldsAs<PolylineTool>().m_DrawingEdit; }

    // Own point nPoint becomes (cx, cy) rounded; nothing for an index that
    // is not positive or beyond the points held.
    void PolyPoints(short& nPoint, float& cx, float& cy);

    // By m_TypeDraw: 0 "Polyline( IsClosed(..)" + inner record + ")", 2 the
    // same under "FreePolygon(", 9 the inner record alone, else empty.
    void AppendSerialization(RecordText& out) const override;
    void ReadSerialization(QStringView text) override;
    // Its record around the inner path holds the name its kind gives and IsClosed.
    bool SameOwnRecord(const ShapeWrapper& other) const override
    {
        return m_TypeDraw == other.m_TypeDraw && IsClosed == static_cast<const PolylineShape&>(other).IsClosed;
    }
    // Enters the point-edit stage on the surface the tool holds; nothing
    // without one.
    void DrawPoint() override;

    // The path so far under the world mapping, the point handles and the
    // control arms; with no point it runs the commit instead.
    void DrawEditPoints(bool refresh);
    // The lines between the points clicked so far (not a curve's, which
    // shows more than its lines); the band comes back at the next move.
    void ShowHeldWork() override;

protected:
    struct PolylineTool : ToolBlock {
        bool m_DrawingStarted = false;
        bool m_DrawingEdit = false;
        int m_Picked = 0;
        Geometry::PointSingle m_BandStart, m_BandEnd;
    };
    std::unique_ptr<ToolBlock> MakeToolBlock() const override { return std::make_unique<PolylineTool>(); }

    void MouseDown(short Button, short Shift, float X, float Y) override;
    void MouseMove(short Button, short Shift, float X, float Y) override;
    void KeyUp(short& KeyCode, short Shift) override;
    void Paint() override;
    void LostFocus() override;

private:
    void Commit();
    void DrawBand();
    // Between events the surface is left in copy mode, so that a repaint
    // of the page in the meantime paints it as it is.
    void LeaveCopyMode();
    void AddOwnPoint(QPoint p, unsigned char type);
};
