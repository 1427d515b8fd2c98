#pragma once
// The one face through which the canvas, the main window and groups handle a
// shape: the path PathShape, the group ShapeGroup and the six shape classes all
// implement it, each member in full. The interface carries no behaviour,
// but for the defaults of AppendSerialization and AddLook.
//
// Property getters carry the property's name, setters "Set" + the name.
// Coordinates are world units (page pixels) as singles; colours are
// 0x00BBGGRR; point arrays are 1-based; point counts are 32-bit.
#include "model/DrawLook.h"
#include "model/Geometry.h"
#include "model/OneBasedArray.h"
#include "model/RecordText.h"

#include <QRect>
#include <QString>
#include <QStringView>
#include <vector>

namespace platform {
class Surface; // the drawing surface (picture box); nullptr = no object
namespace gdi {
class Region; // a null Region is the empty handle 0
class Picture;
class DeviceContext;
}
using gdi::DeviceContext;
using gdi::Picture;
using gdi::Region;
}

// Shape kind, stored in TypeDraw; it also picks the record name a path writes.
// 7 and 8 are not used.
namespace TypeDraw {
inline constexpr int Polyline = 0;
inline constexpr int Scribble = 1;       // free-hand line
inline constexpr int FreePolygon = 2;
inline constexpr int Polygon = 3;        // regular polygon
inline constexpr int RectAngle = 4;
inline constexpr int Ellipse = 5;
inline constexpr int Text = 6;           // outline of the glyphs
inline constexpr int PolyDraw = 9;       // general path; polylines, polygons and curves commit as this
inline constexpr int Picture = 10;
inline constexpr int TextFrame = 11;
inline constexpr int Curve = 12;         // only while it is being drawn
inline constexpr int ClosedScribble = 13; // closed brush stroke
}

// Type of one path point: the poly-draw codes. CloseFigure is added to LineTo
// or BezierTo on the point after which the figure closes. A path is closed
// exactly when its last point is LineTo + CloseFigure (3).
namespace TypePoint {
inline constexpr unsigned char CloseFigure = 1;
inline constexpr unsigned char LineTo = 2;
inline constexpr unsigned char BezierTo = 4; // in threes: two control points, then the end
inline constexpr unsigned char MoveTo = 6;   // starts a figure; a path's first point
inline constexpr unsigned char LineToClose = LineTo + CloseFigure;
inline constexpr unsigned char BezierToClose = BezierTo + CloseFigure;
}

// Fill of a closed outline. For the hatches the hatch index is FillStyle - 2.
namespace FillStyle {
inline constexpr short Solid = 0;
inline constexpr short Transparent = 1;
inline constexpr short HorizontalLine = 2;
inline constexpr short VerticalLine = 3;
inline constexpr short DownwardDiagonal = 4; // top left to bottom right
inline constexpr short UpwardDiagonal = 5;
inline constexpr short Cross = 6;
inline constexpr short DiagonalCross = 7;
inline constexpr short PatternBitmap = 8;    // Pattern names a bitmap in the "Pattern" folder, used at 8 x 8
inline constexpr short GradientFill = 9;     // FillColor to FillColor2 over the bounding box
inline constexpr short PictureFill = 10;     // Pattern is the full path of an image, tiled
inline constexpr short FirstHatch = HorizontalLine;
inline constexpr short LastHatch = DiagonalCross;
}

// Polygon fill rule. A path whose rule is 0 takes Alternate when first drawn.
namespace FillMode {
inline constexpr int Alternate = 1;
inline constexpr int Winding = 2;
}

// Outline dash style.
namespace DrawStyle {
inline constexpr short Solid = 0;
inline constexpr short Dash = 1;
inline constexpr short Dot = 2;
inline constexpr short DashDot = 3;
inline constexpr short DashDotDot = 4;
inline constexpr short Invisible = 5;
}

class PathShape;
class ShapeGroup;

class Shape {
public:
    virtual ~Shape() = default;

    // ---- Properties, in slot order ----

    // The shape's record text; the setter rebuilds the shape from the inner
    // text of its record (what stands inside the record name's parentheses).
    virtual QString Serialization() const = 0;
    virtual void SetSerialization(const QString& text) = 0;
    // The same from a view into the caller's text: a group reads its
    // children's records where they stand, without a copy of each. This
    // default copies the text for SetSerialization.
    virtual void ReadSerialization(QStringView text) { SetSerialization(text.toString()); }
    // Appends the same text to `out` (see RecordText): a group writes its
    // children into one text without copying each record again, and the undo
    // history gets the pieces it shares. Only a class that keeps a large part
    // of its record between writings (an embedded picture) makes a piece of
    // its own; this default appends Serialization.
    virtual void AppendSerialization(RecordText& out) const { out.Append(Serialization()); }
    // A number that changes whenever the record text may have changed: each
    // change of what the record holds takes a new one from a counter that
    // all shapes share, so no number is ever seen twice, not even on another
    // object. An undo snapshot reuses the record a shape wrote while its
    // number stays, and an undo step keeps such a shape as it is. 0, this
    // default, for a class that keeps none: its record is written for every
    // snapshot and read again by every undo step.
    virtual quint64 RecordRevision() const { return 0; }
    // Whether this shape's record text is, character for character, the one
    // `other` writes now, told from their fields without writing either: a
    // snapshot of a drawing of many equal shapes then writes one of them.
    // True only where that is certain; false, this default, wherever a
    // class cannot tell.
    virtual bool WritesSameRecord(const Shape& other) const
    {
        (void)other;
        return false;
    }
    // The picture block its record writes for the picture it holds now (or
    // the block it holds as read, for a picture not decoded for a limit);
    // null when it writes none.
    virtual std::shared_ptr<const PictureBlock::Held> HeldPictureBlock() const { return nullptr; }
    virtual short DrawWidth() const = 0; // pen width, world units
    virtual void SetDrawWidth(short v) = 0;
    virtual short DrawStyle() const = 0;
    virtual void SetDrawStyle(short v) = 0;
    virtual int ForeColor() const = 0;
    virtual void SetForeColor(int v) = 0;
    virtual int FillColor() const = 0; // also the first gradient colour
    virtual void SetFillColor(int v) = 0;
    virtual int FillColor2() const = 0;
    virtual void SetFillColor2(int v) = 0;
    virtual int FillMode() const = 0;
    virtual void SetFillMode(int v) = 0;
    virtual QString Pattern() const = 0; // pattern bitmap name or picture path
    virtual void SetPattern(const QString& v) = 0;
    virtual short Gradient() const = 0; // gradient kind; painters use |v| mod 12
    virtual void SetGradient(short v) = 0;
    virtual short FillStyle() const = 0;
    virtual void SetFillStyle(short v) = 0;
    virtual int TypeDraw() const = 0;
    virtual void SetTypeDraw(int v) = 0;
    virtual QString TextDraw() const = 0;
    virtual void SetTextDraw(const QString& v) = 0;
    virtual short AlignText() const = 0;
    virtual void SetAlignText(short v) = 0;
    virtual int TypeFill() const = 0;
    virtual void SetTypeFill(int v) = 0;
    virtual bool Shade() const = 0;
    virtual void SetShade(bool v) = 0;
    virtual bool ObjLock() const = 0; // locked: padlocks, not transformed, left out of CNC output
    virtual void SetObjLock(bool v) = 0;
    virtual short Blend() const = 0;
    virtual void SetBlend(short v) = 0;
    virtual float Angle() const = 0; // accumulated rotation, degrees
    virtual void SetAngle(float v) = 0;
    virtual bool Bold() const = 0;
    virtual void SetBold(bool v) = 0;
    virtual short Charset() const = 0;
    virtual void SetCharset(short v) = 0;
    virtual bool Italic() const = 0;
    virtual void SetItalic(bool v) = 0;
    virtual QString Name() const = 0; // font name
    virtual void SetName(const QString& v) = 0;
    virtual short Size() const = 0;
    virtual void SetSize(short v) = 0;
    virtual bool Strikethrough() const = 0;
    virtual void SetStrikethrough(bool v) = 0;
    virtual bool Underline() const = 0;
    virtual void SetUnderline(bool v) = 0;
    virtual short Weight() const = 0;
    virtual void SetWeight(short v) = 0;
    // Text anchor; only text shapes keep it, others read 0 and ignore a set.
    virtual float CurrentX() const = 0;
    virtual void SetCurrentX(float v) = 0;
    virtual float CurrentY() const = 0;
    virtual void SetCurrentY(float v) = 0;
    // Region of the outline as last drawn, world units; owned by the shape.
    virtual platform::Region hRegion() const = 0;
    virtual void SethRegion(const platform::Region& v) = 0;
    // Whether the hit-test region holds the point; a shape may answer
    // without making a region it has not made yet.
    virtual bool RegionContains(int x, int y) const;
    virtual platform::Picture Picture() const = 0;
    virtual void SetPicture(const platform::Picture& v) = 0;
    virtual bool EditPoint() const = 0;
    virtual void SetEditPoint(bool v) = 0;
    virtual bool Selected() const = 0;
    virtual void SetSelected(bool v) = 0;
    // The surface that drives a creation tool; nullptr once committed. Paths
    // and groups ignore a set and return nullptr.
    virtual platform::Surface* Canvas() const = 0;
    virtual void SetCanvas(platform::Surface* v) = 0;

    // ---- Operations, in slot order ----

    // Matrix to the identity; transformed points equal the raw points.
    virtual void ClearTransformation() = 0;
    // New matrix = the current one followed by M.
    virtual void AddTransformation(const Geometry::TransformMatrix& M) = 0;
    // Transformed points recomputed from the raw points and the matrix.
    virtual void MakeTransformation() = 0;
    // SetWsc asks a group to apply the world-to-surface mapping around its children.
    virtual void Draw(platform::Surface* Pic, bool SetWsc) = 0;
    virtual void DrawSelect(platform::Surface* Pic) = 0;
    // Mixes into `look` everything Draw and DrawSelect paint from, beyond the
    // surface, its mapping and the document's view and selection count, as
    // the next drawing would take it. A shape that cannot tell (this
    // default) makes the look unknown, so that nothing painted before is
    // taken for a repaint of it.
    virtual void AddLook(DrawLook& look) const { look.SetUnknown(); }
    // Unites into `box` the device pixels of `pic` that the next Draw and
    // DrawSelect can reach, in the mapping the surface has (a group draws
    // its children in the world mapping), with room for pens, joins and
    // marks. False when it cannot tell (this default): anything may change.
    virtual bool AddPaintReach(platform::Surface& pic, QRect& box)
    {
        (void)pic;
        (void)box;
        return false;
    }
    virtual void Bound(float& xmin, float& ymin, float& xmax, float& ymax) = 0;
    // The first raw point; 0, 0 for a path without points.
    virtual void StartBound(float& xmin, float& ymin) = 0;
    virtual void DrawInMetafile(platform::DeviceContext& mf_dc) = 0;
    virtual bool IsAt(float X, float Y) = 0;
    // Raw points and types replaced by elements 1 to NumPoints; matrix reset.
    virtual void NewPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint) = 0;
    virtual QString Info() const = 0;
    // The count, then the raw points and types in arrays re-sized to 1 to the count.
    virtual void ReadPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint) = 0;
    // As ReadPoint, after recomputing the transformed points, which it returns.
    virtual void ReadTrPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint) = 0;
    virtual void NewTrPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint) = 0;
    virtual void DrawPoint() = 0;
    // Appends the paths that Draw paints, in the order it paints them, so
    // that work for a coming paint can be done ahead of it; this default,
    // for a shape that paints none, appends nothing.
    virtual void AddDrawnPaths(std::vector<PathShape*>& paths) { (void)paths; }
    // The shape as a group, when it is one: each paint asks it of every
    // shape, and a cast through the shapes' bases costs far more.
    virtual const ShapeGroup* AsGroup() const { return nullptr; }

protected:
    // A record revision of its own: a new number when made, when copied and
    // on Renew.
    class Revision {
    public:
        Revision() : m_value(Next()) {}
        Revision(const Revision&) : m_value(Next()) {}
        Revision& operator=(const Revision&)
        {
            m_value = Next();
            return *this;
        }
        quint64 Value() const { return m_value; }
        void Renew() { m_value = Next(); }

    private:
        static quint64 Next()
        {
            static quint64 last = 0;
            return ++last;
        }
        quint64 m_value;
    };

    Shape() = default;
    Shape(const Shape&) = default;
    Shape& operator=(const Shape&) = default;
};
