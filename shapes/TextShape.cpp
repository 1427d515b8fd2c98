/*
 * Turns a click on the surface into a text shape, and writes and reads that shape's record. On a
 * mouse-down the tool asks the text dialog for a text and font and sets that font on the surface.
 * It traces the text into a glyph outline with TextToPath and moves the outline onto the click
 * point with PlaceOutline. It then fills a new closed inner path with the outline, copies the
 * presets through the object's own setters and commits the shape. The record wraps the inner
 * path's record and adds the anchor, character set and alignment, which ReadSerialization reads
 * back after making a new inner path.
 */
#include "shapes/TextShape.h"

#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/text/Fonts.h"
#include "platform/ui/Surface.h"
#include "shapes/EditTextDialog.h"

namespace {

constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;

// Splits on any kind of line break: "a\r\nb\rc" gives "a", "b", "c". CRLF is folded first so it
// does not yield an empty line in between, and a trailing break leaves an empty last line.
QStringList textLines(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

// Record numbers use the C locale, not the user's, so the decimal sign is the same on every
// machine.
QString singleText(float v)
{
    return platform::rt::generalFormat(v, platform::rt::NumberKind::Single, platform::Locale::c());
}

}

TextShape::TextShape() : ShapeWrapper(OnDown | OnMove | OnUp) {}

// ---------------------------------------------------------------- records

void TextShape::AppendSerialization(RecordText& out) const
{
    // Without an inner path the kind is -1, so nothing at all is appended.
    const int kind = m_Draw ? m_Draw->TypeDraw() : -1;
    QLatin1StringView name;
    if (kind == TypeDraw::Text)
        name = QLatin1StringView("Text(");
    else if (kind == TypeDraw::TextFrame)
        name = QLatin1StringView("TextFrame(");
    else
        return;

    // The wrapper's record, but with the text's own items before the closing ")".
    out.Append(name);
    out.Append(QLatin1StringView("  IsBox("));
    out.Append(IsBox ? QLatin1StringView("True") : QLatin1StringView("False"));
    out.Append(QLatin1StringView(") "));
    if (m_Draw) m_Draw->AppendSerialization(out);
    out.Append(QLatin1StringView(" CurrentX(") + singleText(m_CurrentX) + u')');
    out.Append(QLatin1StringView(" CurrentY(") + singleText(m_CurrentY) + u')');
    out.Append(QLatin1StringView(" Charset(") + QString::number(m_Charset) + u')');
    // The item is spelled AlingText here and ReadSerialization looks for the same spelling, so the
    // two must change together.
    out.Append(QLatin1StringView(" AlingText(") + QString::number(AlignText()) + u')');
    out.Append(u')');
}

void TextShape::ReadSerialization(QStringView text)
{
    // Any earlier inner path is replaced before the items are read, so every read starts from a
    // fresh path.
    PathShape& path = NewInnerPath();
    QStringView rest(text), name, value;
    QStringView align;
    bool hasAlign = false;
    while (!rest.isEmpty()) {
        // ParseToken takes one item off the front of rest on each pass, so the loop ends when the
        // text is used up; items with no matching name are skipped.
        RecordTokens::ParseToken(rest, name, value);
        if (name == u"IsBox") {
            IsBox = platform::rt::cbool(value.toString());
        } else if (InList(name, ListB())) {
            path.ReadRecord(value);
        } else if (name == u"CurrentX" || name == u"CurrentY" || name == u"Charset") {
            // These are given the object itself, not the path, because this class keeps the anchor
            // and character set in its own fields.
            RecordTokens::ReadStyleValue(*this, name, value);
        } else if (name == u"AlingText") {
            // Applied once the path is read, whatever the order of the items.
            align = value;
            hasAlign = true;
        }
    }
    // When several AlingText items appear, only the last one is applied.
    if (hasAlign)
        RecordTokens::ReadStyleValue(*this, u"AlingText", align);
}

// ---------------------------------------------------------------- tracing

TextShape::Outline TextShape::TextToPath(platform::Surface& Pic, const QString& text, float x, float y)
{
    Outline out;
    platform::gdi::DeviceContext& dc = Pic.hDC();
    // Between beginPath and endPath the printed lines are collected as a path on the device
    // context rather than shown.
    dc.beginPath();
    Pic.SetCurrentX(x);
    Pic.SetCurrentY(y);
    // Line by line, each from the anchor's x: the surface's own new line
    // would start at its left edge, far from the text.
    for (const QString& line : textLines(text)) {
        Pic.SetCurrentX(x);
        Pic.Print(line, true);
    }
    dc.endPath();
    // A first call with empty buffers gives only the point count; a second call fills the buffers
    // once they are sized to it.
    const int count = dc.getPath({}, {});
    if (count > 0) {
        out.points.resize(count);
        out.types.resize(count);
        // If the second call disagrees with the count, the outline is emptied rather than kept
        // half-filled, and the caller sees no points.
        if (dc.getPath(out.points, out.types) != count) {
            out.points.clear();
            out.types.clear();
        }
    }
    // The collected path is dropped from the device context whether or not it was read.
    dc.abortPath();
    return out;
}

int TextShape::PlaceOutline(const Outline& outline, float x, float y, OneBasedArray<float>& X, OneBasedArray<float>& Y,
                         OneBasedArray<unsigned char>& T)
{
    // An empty outline leaves X, Y and T as they were.
    const int count = outline.count();
    if (count <= 0)
        return 0;
    // The offset uses the least x and the least y over all points, which need not come from the
    // same point.
    float minX = float(outline.points[0].x());
    float minY = float(outline.points[0].y());
    for (const QPoint& p : outline.points) {
        if (float(p.x()) < minX)
            minX = float(p.x());
        if (float(p.y()) < minY)
            minY = float(p.y());
    }
    X.ReDim(count);
    Y.ReDim(count);
    T.ReDim(count);
    for (int i = 1; i <= count; ++i) {
        // Example: points (10,40) and (30,25) placed at (100,200) give minX 10 and minY 25, so X
        // becomes 100 and 120 and Y becomes 215 and 200.
        X(i) = float(outline.points[i - 1].x()) - (minX - x);
        Y(i) = float(outline.points[i - 1].y()) - (minY - y);
        T(i) = outline.types[i - 1];
    }
    return count;
}

// ---------------------------------------------------------------- the tool

void TextShape::MouseDown(short, short, float X, float Y)
{
    // The tool block is made here if needed, even when there is no surface and the click then does
    // nothing more.
    TextTool& t = ToolAs<TextTool>();
    ToolPresets& p = PresetsForSet();
    platform::Surface* pic = Pic();
    if (!pic)
        return;
    pic->SetDrawMode(13);
    NewInnerPath();
    t.m_x0 = X;
    t.m_y0 = Y;
    m_CurrentX = X;
    m_CurrentY = Y;
    IsBox = true;

    // The dialog always starts from this fixed font, not from the presets of an earlier text.
    platform::text::StdFont font;
    font.SetBold(false);
    font.SetCharset(0);
    font.SetItalic(false);
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(20);
    font.SetStrikethrough(false);
    font.SetUnderline(false);

    // A true result from the dialog stops listening to the surface and adds nothing.
    if (EditTextDialog::ShowForm(font, p.m_TextDraw, p.m_AlignText)) {
        SetCanvas(nullptr);
        return;
    }

    p.m_Bold = font.Bold();
    p.m_Charset = font.Charset();
    // The character set is also stored in the object itself, because the record writes it from
    // there.
    m_Charset = p.m_Charset;
    p.m_Italic = font.Italic();
    p.m_Name = font.Name();
    p.m_Size = platform::rt::cint(font.Size());
    p.m_Strikethrough = font.Strikethrough();
    p.m_Underline = font.Underline();
    p.m_Weight = font.Weight();

    // A text without glyphs has no outline to stand for it: nothing is added,
    // as after Cancel.
    if (p.m_TextDraw.trimmed().isEmpty()) {
        SetCanvas(nullptr);
        return;
    }

    // TextToPath prints in the surface's current font, so the chosen font must be set on the
    // surface first.
    platform::text::StdFont& surfaceFont = pic->Font();
    surfaceFont.SetBold(font.Bold());
    surfaceFont.SetCharset(font.Charset());
    surfaceFont.SetItalic(font.Italic());
    surfaceFont.SetName(font.Name());
    surfaceFont.SetSize(font.Size());
    surfaceFont.SetStrikethrough(font.Strikethrough());
    surfaceFont.SetUnderline(font.Underline());
    surfaceFont.SetWeight(font.Weight());

    m_CurrentX = t.m_x0;
    m_CurrentY = t.m_y0;
    const Outline outline = TextToPath(*pic, p.m_TextDraw, t.m_x0, t.m_y0);
    OneBasedArray<float> px, py;
    OneBasedArray<unsigned char> pt;
    const int count = PlaceOutline(outline, t.m_x0, t.m_y0, px, py, pt);
    // A text whose tracing yields no points adds no shape.
    if (count == 0) {
        SetCanvas(nullptr);
        return;
    }

    // The path must exist before the setters below, because without an inner path each set is
    // dropped.
    PathShape& path = NewInnerPath();
    path.IsClosed = true;
    path.SetNumPoints(count);
    for (int i = 1; i <= count; ++i) {
        path.SetX(i, px(i));
        path.SetY(i, py(i));
        path.SetTypePoint(i, pt(i));
    }

    SetCanvas(nullptr);

    SetDrawStyle(p.m_DrawStyle);
    SetDrawWidth(p.m_DrawWidth);
    // The fill and outline colours are fixed at white and black here, not taken from the presets.
    SetFillColor(kWhite);
    SetFillStyle(p.m_FillStyle);
    SetForeColor(kBlack);
    SetTextDraw(p.m_TextDraw);
    SetAlignText(p.m_AlignText);
    SetTypeDraw(m_TypeDraw);
    SetTypeFill(p.m_TypeFill);
    SetShade(p.m_Shade);
    CopyFontStyles(p);
    MakeTransformation();
    // AddToDrawing hands over this object itself, which is why it must be owned by a shared
    // pointer.
    AddToDrawing();
}
