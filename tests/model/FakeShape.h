/*
 * Implements every Shape accessor as a direct read or write of a public field, so a test can set
 * state through the interface or straight on the field, as the bound test does with region and
 * typeDraw. Drawing, selection, transformation and metafile calls do nothing. Bounds are zero,
 * IsAt is false and point reads report no points, so routines under test see a shape with no
 * geometry. Subclasses override only what a test needs, as BoxShape does with Bound and
 * StartBound.
 */
#pragma once
// A plain shape that only stores what it is given, for testing the record
// routines that work through the shape interface before the real path exists.
#include "model/Shape.h"

#include "platform/gdi/Picture.h"
#include "platform/gdi/Region.h"

// A value passed to a setter comes back unchanged from the matching getter; nothing is checked,
// clamped or converted on the way.
class FakeShape : public Shape {
public:
    QString Serialization() const override { return serialization; }
    void SetSerialization(const QString& t) override { serialization = t; }
    short DrawWidth() const override { return drawWidth; }
    void SetDrawWidth(short v) override { drawWidth = v; }
    short DrawStyle() const override { return drawStyle; }
    void SetDrawStyle(short v) override { drawStyle = v; }
    int ForeColor() const override { return foreColor; }
    void SetForeColor(int v) override { foreColor = v; }
    int FillColor() const override { return fillColor; }
    void SetFillColor(int v) override { fillColor = v; }
    int FillColor2() const override { return fillColor2; }
    void SetFillColor2(int v) override { fillColor2 = v; }
    int FillMode() const override { return fillMode; }
    void SetFillMode(int v) override { fillMode = v; }
    QString Pattern() const override { return pattern; }
    void SetPattern(const QString& v) override { pattern = v; }
    short Gradient() const override { return gradient; }
    void SetGradient(short v) override { gradient = v; }
    short FillStyle() const override { return fillStyle; }
    void SetFillStyle(short v) override { fillStyle = v; }
    // Stored as a plain int, so a test can assign TypeDraw values such as RectAngle or PolyDraw to
    // typeDraw directly.
    int TypeDraw() const override { return typeDraw; }
    void SetTypeDraw(int v) override { typeDraw = v; }
    QString TextDraw() const override { return textDraw; }
    void SetTextDraw(const QString& v) override { textDraw = v; }
    short AlignText() const override { return alingText; }
    void SetAlignText(short v) override { alingText = v; }
    int TypeFill() const override { return typeFill; }
    void SetTypeFill(int v) override { typeFill = v; }
    bool Shade() const override { return shade; }
    void SetShade(bool v) override { shade = v; }
    bool ObjLock() const override { return objLock; }
    void SetObjLock(bool v) override { objLock = v; }
    short Blend() const override { return blend; }
    void SetBlend(short v) override { blend = v; }
    float Angle() const override { return angle; }
    void SetAngle(float v) override { angle = v; }
    bool Bold() const override { return bold; }
    void SetBold(bool v) override { bold = v; }
    short Charset() const override { return charset; }
    void SetCharset(short v) override { charset = v; }
    bool Italic() const override { return italic; }
    void SetItalic(bool v) override { italic = v; }
    QString Name() const override { return name; }
    void SetName(const QString& v) override { name = v; }
    short Size() const override { return size; }
    void SetSize(short v) override { size = v; }
    bool Strikethrough() const override { return strikethrough; }
    void SetStrikethrough(bool v) override { strikethrough = v; }
    bool Underline() const override { return underline; }
    void SetUnderline(bool v) override { underline = v; }
    short Weight() const override { return weight; }
    void SetWeight(short v) override { weight = v; }
    float CurrentX() const override { return currentX; }
    void SetCurrentX(float v) override { currentX = v; }
    float CurrentY() const override { return currentY; }
    void SetCurrentY(float v) override { currentY = v; }
    // Returned as stored, which is a default-constructed region until a test assigns one.
    platform::Region hRegion() const override { return region; }
    void SethRegion(const platform::Region& v) override { region = v; }
    platform::Picture Picture() const override { return picture; }
    void SetPicture(const platform::Picture& v) override { picture = v; }
    bool EditPoint() const override { return editPoint; }
    void SetEditPoint(bool v) override { editPoint = v; }
    bool Selected() const override { return selected; }
    void SetSelected(bool v) override { selected = v; }
    // No canvas is ever held: Canvas gives nullptr and SetCanvas discards its argument, so any
    // routine reaching the shape's surface gets nullptr.
    platform::Surface* Canvas() const override { return nullptr; }
    void SetCanvas(platform::Surface*) override {}

    void ClearTransformation() override {}
    void AddTransformation(const Geometry::TransformMatrix&) override {}
    void MakeTransformation() override {}
    // Drawing leaves every surface untouched, so tests of record routines see no pixels from this
    // shape.
    void Draw(platform::Surface*, bool) override {}
    void DrawSelect(platform::Surface*) override {}
    // Both bounds collapse to the origin unless a subclass overrides them.
    void Bound(float& xmin, float& ymin, float& xmax, float& ymax) override { xmin = ymin = xmax = ymax = 0; }
    void StartBound(float& xmin, float& ymin) override { xmin = ymin = 0; }
    void DrawInMetafile(platform::DeviceContext&) override {}
    // No point ever counts as on this shape.
    bool IsAt(float, float) override { return false; }
    // Points passed in are dropped, so a later ReadPoint still reports zero points.
    void NewPoint(int, const OneBasedArray<float>&, const OneBasedArray<float>&, const OneBasedArray<unsigned char>&) override {}
    QString Info() const override { return QString(); }
    // Sets only the count to zero and leaves the caller's arrays as they were.
    void ReadPoint(int& n, OneBasedArray<float>&, OneBasedArray<float>&, OneBasedArray<unsigned char>&) override { n = 0; }
    void ReadTrPoint(int& n, OneBasedArray<float>&, OneBasedArray<float>&, OneBasedArray<unsigned char>&) override { n = 0; }
    // Like NewPoint, keeps nothing, so ReadTrPoint still reports zero points afterwards.
    void NewTrPoint(int, const OneBasedArray<float>&, const OneBasedArray<float>&, const OneBasedArray<unsigned char>&) override {}
    void DrawPoint() override {}

    // Fields are public and start at zero, false or empty, which is what a fresh shape reports
    // before any setter runs.
    QString serialization;
    short drawWidth = 0, drawStyle = 0;
    int foreColor = 0, fillColor = 0, fillColor2 = 0, fillMode = 0;
    QString pattern;
    short gradient = 0, fillStyle = 0;
    int typeDraw = 0;
    QString textDraw;
    short alingText = 0;
    int typeFill = 0;
    bool shade = false, objLock = false;
    short blend = 0;
    float angle = 0;
    bool bold = false;
    short charset = 0;
    bool italic = false;
    QString name;
    short size = 0;
    bool strikethrough = false, underline = false;
    short weight = 0;
    float currentX = 0, currentY = 0;
    platform::Region region;
    platform::Picture picture;
    bool editPoint = false, selected = false;
};
