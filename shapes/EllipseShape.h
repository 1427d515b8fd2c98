#pragma once
// The ellipse tool (kind 5) and the shape that stands for an ellipse. The
// user drags a box; an inverted box and the ellipse inscribed in it follow the
// mouse, Ctrl alone makes it a circle, and the release commits a closed path
// of four Bezier arcs (14 points).
//
// The ellipse keeps no font or text: those members are empty. Its Shade and
// TypeFill live in the object, not in the path, so no record carries them.
#include "shapes/ShapeWrapper.h"

#include <QPoint>
#include <QVariant>
#include <vector>

class EllipseShape : public ShapeWrapper {
public:
    EllipseShape();

    // Stored in the tool block, used by nothing.
    void MaxPoint(short nMaxPoint) { ToolAs<EllipseTool>().m_MaxPoints = nMaxPoint; }
    // A copy of varTrue when the condition holds, else of varFalse.
    static QVariant varIIf(bool blnCondition, const QVariant& varTrue, const QVariant& varFalse);

    // Points 0..N of the closed Bezier ellipse in the box with first corner
    // (X, Y) and signed size W x H, turned about (X, Y) by -Angle degrees:
    // the middles of the sides (0, 3, 6, 9, 12) and the arcs' control points.
    // N is at most 12; a negative or larger N raises error 9.
    static std::vector<QPoint> EllipsePoints(float X, float Y, float W, float H, float Angle, int N);

    // "Ellipse(  IsBox(False) " + the inner path's record + ")".
    void AppendSerialization(RecordText& out) const override;
    void ReadSerialization(QStringView text) override;
    // Its record around the inner path holds IsBox alone.
    bool SameOwnRecord(const ShapeWrapper& other) const override
    {
        return IsBox == other.IsBox;
    }

    // Empty members.
    QString TextDraw() const override { return QString(); }
    void SetTextDraw(const QString&) override {}
    short AlignText() const override { return 0; }
    void SetAlignText(short) override {}
    bool Bold() const override { return false; }
    void SetBold(bool) override {}
    bool Italic() const override { return false; }
    void SetItalic(bool) override {}
    QString Name() const override { return QString(); }
    void SetName(const QString&) override {}
    short Size() const override { return 0; }
    void SetSize(short) override {}
    bool Strikethrough() const override { return false; }
    void SetStrikethrough(bool) override {}
    bool Underline() const override { return false; }
    void SetUnderline(bool) override {}
    short Weight() const override { return 0; }
    void SetWeight(short) override {}
    float CurrentX() const override { return 0; }
    void SetCurrentX(float) override {}
    float CurrentY() const override { return 0; }
    void SetCurrentY(float) override {}
    platform::Picture Picture() const override { return platform::Picture(); }
    void SetPicture(const platform::Picture&) override {}
    void DrawPoint() override {}

    // Kept in the object, with the presets: a value a new tool has makes
    // no block.
    int TypeFill() const override { return Presets().m_TypeFill; }
    void SetTypeFill(int v) override
    {
        if (Presets().m_TypeFill != v) PresetsForSet().m_TypeFill = v;
    }
    bool Shade() const override { return Presets().m_Shade; }
    void SetShade(bool v) override
    {
        if (Presets().m_Shade != v) PresetsForSet().m_Shade = v;
    }

protected:
    struct EllipseTool : ToolBlock {
        bool m_Started = false;
        float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
        bool m_DrawingEdit = false; // kept for the common pattern; unused here
        short m_MovePoints = 0;     // stored, used by nothing
        short m_MaxPoints = 10;     // stored, used by nothing
    };
    std::unique_ptr<ToolBlock> MakeToolBlock() const override { return std::make_unique<EllipseTool>(); }

    void MouseDown(short Button, short Shift, float X, float Y) override;
    void MouseMove(short Button, short Shift, float X, float Y) override;
    void MouseUp(short Button, short Shift, float X, float Y) override;

private:
    // The box and, when it has a width, its ellipse, in the current draw mode.
    void DrawPreview();
    void TakeCorner(short Shift, float X, float Y);
};
