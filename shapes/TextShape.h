#pragma once
// The text tool and the shape that stands for a text. A click on the surface
// opens the "Edit Text" dialog; on OK the text is traced into the outline of
// its glyphs, in surface pixels at the chosen font, and the outline is moved
// so that its top-left corner lies on the click point. The shape then keeps
// that outline as its path (kind 6, "Text") with the text and font as
// properties. A text frame (kind 11, "TextFrame") is a rectangle that only
// carries a text and a font; it comes from records alone.
//
// The anchor (CurrentX, CurrentY) and the character set live in this object,
// not in the path; the record carries them, and the alignment, after the
// path's record, so that a text read back from a drawing, a paste or an undo
// step is re-traced where it was placed.
#include "shapes/ShapeWrapper.h"

#include "model/OneBasedArray.h"

#include <QPoint>
#include <QString>
#include <QVector>

class TextShape : public ShapeWrapper {
public:
    TextShape();

    // "Text(" or "TextFrame(" by the path's kind, "  IsBox(..) ", the path's
    // record, the anchor, character set and alignment, ")"; an empty text for
    // any other kind.
    void AppendSerialization(RecordText& out) const override;
    // A new path from the first item of a path record name; "IsBox" and the
    // anchor, character set and alignment items; other items are skipped.
    void ReadSerialization(QStringView text) override;

    // Kept in the object.
    short Charset() const override { return m_Charset; }
    void SetCharset(short v) override
    {
        if (m_Charset == v) return;
        m_Charset = v;
        Touch();
    }
    float CurrentX() const override { return m_CurrentX; }
    void SetCurrentX(float v) override
    {
        if (m_CurrentX == v) return;
        m_CurrentX = v;
        Touch();
    }
    float CurrentY() const override { return m_CurrentY; }
    void SetCurrentY(float v) override
    {
        if (m_CurrentY == v) return;
        m_CurrentY = v;
        Touch();
    }

    // Empty members.
    int TypeFill() const override { return 0; }
    void SetTypeFill(int) override {}
    platform::Picture Picture() const override { return platform::Picture(); }
    void SetPicture(const platform::Picture&) override {}
    void ReadPoint(int&, OneBasedArray<float>&, OneBasedArray<float>&, OneBasedArray<unsigned char>&) override {}
    void NewTrPoint(int, const OneBasedArray<float>&, const OneBasedArray<float>&, const OneBasedArray<unsigned char>&) override {}
    void DrawPoint() override {}

    // The outline of a text printed on the surface in its current font with
    // its first line starting at (x, y) (scale units; each further line starts
    // at x, one line lower), read back in the device context's logical units.
    // Blank texts give no points.
    struct Outline {
        QVector<QPoint> points;
        QVector<unsigned char> types; // 6 move, 2 line, 4 Bezier, +1 closing
        int count() const { return int(points.size()); }
    };
    static Outline TextToPath(platform::Surface& Pic, const QString& text, float x, float y);

    // The outline moved so that its least x and least y fall on (x, y), as
    // 1-based arrays for NewPoint; returns the count (0: nothing filled). The
    // text tool places a new text this way, and re-tracing an edited text at
    // its anchor with the same call puts it back where it was.
    static int PlaceOutline(const Outline& outline, float x, float y, OneBasedArray<float>& X, OneBasedArray<float>& Y,
                            OneBasedArray<unsigned char>& T);

protected:
    struct TextTool : ToolBlock {
        float m_x0 = 0;
        float m_y0 = 0;
    };
    std::unique_ptr<ToolBlock> MakeToolBlock() const override { return std::make_unique<TextTool>(); }

    void MouseDown(short Button, short Shift, float X, float Y) override;

private:
    // Written into the record, so kept by the object itself rather than
    // with the tool's presets.
    float m_CurrentX = 0;
    float m_CurrentY = 0;
    short m_Charset = 0;
};
