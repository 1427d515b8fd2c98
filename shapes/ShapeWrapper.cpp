/*
 * Wraps an inner PathShape (m_Draw) that holds the committed geometry and styles, and holds the
 * tool state used while a shape is being drawn. Nearly every drawing, bounds, hit-test, style and
 * point member is forwarded to the inner path; without one, getters give empty values and setters
 * and drawing do nothing. SetCanvas wires a surface's signals to the virtual event handlers, each
 * run through Guarded. A tool commits with NewInnerPath, then CopyStyles, MakeTransformation and
 * AddToDrawing. WrapperRecord and ReadWrapperRecord write and read the "Name (  IsBox(...) inner)"
 * record around the inner path.
 */
#include "shapes/ShapeWrapper.h"

#include "model/Document.h"
#include "model/PathShape.h"
#include "model/RecordTokens.h"
#include "model/ShapeGroup.h"
#include "platform/Runtime.h"
#include "platform/ui/Surface.h"
#include "shapes/ToolDrawing.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

// Only the low eight bits of events are kept; SetCanvas reads them to choose which surface signals
// to connect.
ShapeWrapper::ShapeWrapper(unsigned events) : m_Events(static_cast<unsigned char>(events)) {}

ShapeWrapper::~ShapeWrapper() = default;

// ---------------------------------------------------------------- forwarded members

// A get without an inner path gives the value of a new object; a set is dropped.
#define QRV_FORWARD(Type, Name)                                        \
    Type ShapeWrapper::Name() const { return m_Draw ? m_Draw->Name() : Type{}; } \
    void ShapeWrapper::Set##Name(Type v)                               \
    {                                                                  \
        if (m_Draw) m_Draw->Set##Name(v);                              \
    }
// Same as QRV_FORWARD, but the setter takes a const reference, for the string, region and picture
// members.
#define QRV_FORWARD_REF(Type, Name)                                    \
    Type ShapeWrapper::Name() const { return m_Draw ? m_Draw->Name() : Type{}; } \
    void ShapeWrapper::Set##Name(const Type& v)                        \
    {                                                                  \
        if (m_Draw) m_Draw->Set##Name(v);                              \
    }

QRV_FORWARD(short, DrawWidth)
QRV_FORWARD(short, DrawStyle)
QRV_FORWARD(int, ForeColor)
QRV_FORWARD(int, FillColor)
QRV_FORWARD(int, FillColor2)
QRV_FORWARD(int, FillMode)
QRV_FORWARD_REF(QString, Pattern)
QRV_FORWARD(short, Gradient)
QRV_FORWARD(short, FillStyle)
QRV_FORWARD(int, TypeDraw)
QRV_FORWARD_REF(QString, TextDraw)
QRV_FORWARD(short, AlignText)
QRV_FORWARD(int, TypeFill)
QRV_FORWARD(bool, Shade)
QRV_FORWARD(bool, ObjLock)
QRV_FORWARD(short, Blend)
QRV_FORWARD(float, Angle)
QRV_FORWARD(bool, Bold)
QRV_FORWARD(short, Charset)
QRV_FORWARD(bool, Italic)
QRV_FORWARD_REF(QString, Name)
QRV_FORWARD(short, Size)
QRV_FORWARD(bool, Strikethrough)
QRV_FORWARD(bool, Underline)
QRV_FORWARD(short, Weight)
QRV_FORWARD(float, CurrentX)
QRV_FORWARD(float, CurrentY)
QRV_FORWARD_REF(platform::Region, hRegion)
QRV_FORWARD_REF(platform::Picture, Picture)
QRV_FORWARD(bool, EditPoint)
QRV_FORWARD(bool, Selected)

#undef QRV_FORWARD
#undef QRV_FORWARD_REF

bool ShapeWrapper::RegionContains(int x, int y) const
{
    return m_Draw && m_Draw->RegionContains(x, y);
}

quint64 ShapeWrapper::RecordRevision() const
{
    // The larger of the wrapper's own revision and the inner path's, so a change to either one
    // shows as a newer revision.
    const quint64 own = m_Revision.Value();
    return m_Draw ? std::max(own, m_Draw->RecordRevision()) : own;
}

std::shared_ptr<const PictureBlock::Held> ShapeWrapper::HeldPictureBlock() const
{
    return m_Draw ? m_Draw->HeldPictureBlock() : nullptr;
}

bool ShapeWrapper::WritesSameRecord(const Shape& other) const
{
    // Only the exact same most-derived class can match, so a RectangleShape never matches a
    // RegularPolygonShape even when both records hold the same path.
    if (typeid(*this) != typeid(other)) return false;
    const auto& o = static_cast<const ShapeWrapper&>(other);
    // A wrapper without an inner path never matches another, even another empty wrapper.
    if (!m_Draw || !o.m_Draw) return false;
    // SameOwnRecord compares the fields the wrapper writes itself; SameRecordFields compares the
    // inner path's record.
    return SameOwnRecord(o) && m_Draw->SameRecordFields(*o.m_Draw);
}

void ShapeWrapper::ClearTransformation()
{
    if (m_Draw) m_Draw->ClearTransformation();
}

void ShapeWrapper::MakeTransformation()
{
    if (m_Draw) m_Draw->MakeTransformation();
}

void ShapeWrapper::DrawSelect(platform::Surface* Pic)
{
    if (m_Draw) m_Draw->DrawSelect(Pic);
}

void ShapeWrapper::AddLook(DrawLook& look) const
{
    // The presence flag goes in first, so an empty wrapper and one whose inner path adds nothing
    // give different looks.
    look.Add(m_Draw != nullptr);
    if (m_Draw) m_Draw->AddLook(look);
}

bool ShapeWrapper::AddPaintReach(platform::Surface& pic, QRect& box)
{
    // Without an inner path it returns true and leaves box unchanged.
    return !m_Draw || m_Draw->AddPaintReach(pic, box);
}

void ShapeWrapper::Bound(float& xmin, float& ymin, float& xmax, float& ymax)
{
    if (m_Draw) {
        m_Draw->Bound(xmin, ymin, xmax, ymax);
        return;
    }
    // An empty wrapper reports a zero-size box at the origin.
    xmin = ymin = xmax = ymax = 0;
}

void ShapeWrapper::StartBound(float& xmin, float& ymin)
{
    if (m_Draw) {
        m_Draw->StartBound(xmin, ymin);
        return;
    }
    xmin = ymin = 0;
}

void ShapeWrapper::DrawInMetafile(platform::DeviceContext& mf_dc)
{
    if (m_Draw) m_Draw->DrawInMetafile(mf_dc);
}

bool ShapeWrapper::IsAt(float X, float Y)
{
    return m_Draw && m_Draw->IsAt(X, Y);
}

void ShapeWrapper::NewPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint)
{
    if (m_Draw) m_Draw->NewPoint(NumPoints, X, Y, TPoint);
}

QString ShapeWrapper::Info() const
{
    return m_Draw ? m_Draw->Info() : QString();
}

void ShapeWrapper::ReadPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint)
{
    if (m_Draw) {
        m_Draw->ReadPoint(NumPoints, X, Y, TPoint);
        return;
    }
    // Reading an empty wrapper gives a count of 0 and erased arrays, so callers never see stale
    // values from an earlier read.
    NumPoints = 0;
    X.Erase();
    Y.Erase();
    TPoint.Erase();
}

void ShapeWrapper::ReadTrPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint)
{
    if (m_Draw) {
        m_Draw->ReadTrPoint(NumPoints, X, Y, TPoint);
        return;
    }
    NumPoints = 0;
    X.Erase();
    Y.Erase();
    TPoint.Erase();
}

// ---------------------------------------------------------------- the wrapper's own members

platform::Surface* ShapeWrapper::Canvas() const
{
    return Pic();
}

template <class F>
void ShapeWrapper::Guarded(F&& handler)
{
    // A commit may drop the last owner but for the drawing itself (or, with
    // no drawing, every owner); the object must outlive its own handler.
    const std::shared_ptr<ShapeWrapper> keep = weak_from_this().lock();
    // Only exceptions derived from std::exception are caught. keep is empty when the object is not
    // owned by a shared_ptr, and then nothing holds it alive.
    try {
        handler();
    } catch (const std::exception&) {
        // Nothing to report to from inside an event; the drawing is left as it was.
    }
}

void ShapeWrapper::SetCanvas(platform::Surface* v)
{
    // A shape read from a drawing never hears a surface and costs no block
    // for it.
    if (!v && !m_Tool) return;
    ToolBlock& tool = Tool();
    // Every connection from the old surface to this receiver is dropped first, so a shape moved to
    // a new surface, or to none, stops hearing the old one.
    if (tool.m_Canvas && tool.m_Receiver) QObject::disconnect(tool.m_Canvas.data(), nullptr, tool.m_Receiver.get(), nullptr);
    tool.m_Canvas = v;
    if (!v) return;
    // The receiver is created once and reused; each connection is tied to it, so destroying the
    // tool block ends them all.
    if (!tool.m_Receiver) tool.m_Receiver = std::make_unique<QObject>();

    using platform::Surface;
    QObject* r = tool.m_Receiver.get();
    // One signal per flag. RegularPolygonShape, for example, passes no OnKey, so its KeyUp is
    // never connected.
    if (m_Events & OnDown)
        QObject::connect(v, &Surface::MouseDown, r, [this](short b, short s, float x, float y) {
            Guarded([&] { MouseDown(b, s, x, y); });
        });
    if (m_Events & OnMove)
        QObject::connect(v, &Surface::MouseMove, r, [this](short b, short s, float x, float y) {
            Guarded([&] { MouseMove(b, s, x, y); });
        });
    if (m_Events & OnUp)
        QObject::connect(v, &Surface::MouseUp, r, [this](short b, short s, float x, float y) {
            Guarded([&] { MouseUp(b, s, x, y); });
        });
    if (m_Events & OnKey)
        QObject::connect(v, &Surface::KeyUp, r, [this](short& k, short s) { Guarded([&] { KeyUp(k, s); }); });
    if (m_Events & OnPaintEvent) QObject::connect(v, &Surface::Paint, r, [this] { Guarded([&] { Paint(); }); });
    if (m_Events & OnFocusLost) QObject::connect(v, &Surface::LostFocus, r, [this] { Guarded([&] { LostFocus(); }); });
}

void ShapeWrapper::AddTransformation(const Geometry::TransformMatrix& M)
{
    // The transformed points are rebuilt right away, so the inner path never holds a matrix its
    // points do not reflect.
    if (!m_Draw) return;
    m_Draw->AddTransformation(M);
    m_Draw->MakeTransformation();
}

void ShapeWrapper::Draw(platform::Surface* Pic, bool)
{
    // The second argument is ignored; the inner path is always drawn with true.
    if (m_Draw) m_Draw->Draw(Pic, true);
}

void ShapeWrapper::AddDrawnPaths(std::vector<PathShape*>& paths)
{
    if (m_Draw) m_Draw->AddDrawnPaths(paths);
}

void ShapeWrapper::NewTrPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint)
{
    // A negative count is taken as 0, which gives an empty point list.
    const int n = NumPoints > 0 ? NumPoints : 0;
    // Checked before anything changes: NumPoints 5 with only 4 X values throws, and the tool block
    // keeps its old points.
    if (n > X.Count() || n > Y.Count() || n > TPoint.Count()) throw platform::RuntimeError(platform::err::Subscript);
    Geometry::PointList points(n);
    OneBasedArray<unsigned char> types(n);
    for (int i = 1; i <= n; ++i) {
        // Floats are rounded to integer points; the types are copied unchanged.
        points(i) = ToolDrawing::RoundPoint(X(i), Y(i));
        types(i) = TPoint(i);
    }
    ToolBlock& tool = Tool();
    tool.m_Count = n;
    tool.m_Points = std::move(points);
    tool.m_Types = std::move(types);
    if (m_Draw) m_Draw->Identity();
    Touch();
}

void ShapeWrapper::FinishAsOnFocusLoss()
{
    // Runs LostFocus as if the surface had lost focus, but only while a surface is held and the
    // class listens for focus loss. A RegularPolygonShape in mid-drag commits here.
    if (Pic() && (m_Events & OnFocusLost)) Guarded([&] { LostFocus(); });
}

// The default handlers do nothing, so a class overrides only the events it asks for.
void ShapeWrapper::MouseDown(short, short, float, float) {}
void ShapeWrapper::MouseMove(short, short, float, float) {}
void ShapeWrapper::MouseUp(short, short, float, float) {}
void ShapeWrapper::KeyUp(short&, short) {}
void ShapeWrapper::Paint() {}
void ShapeWrapper::LostFocus() {}

// ---------------------------------------------------------------- commit pieces

PathShape& ShapeWrapper::NewInnerPath()
{
    // Any previous inner path is destroyed and replaced.
    m_Draw = std::make_unique<PathShape>();
    Touch();
    return *m_Draw;
}

void ShapeWrapper::CopyStyles(int typeDraw)
{
    // Through the object's own setters, so a member a class keeps itself
    // stores the value and one it leaves empty drops it. A copy, as a setter
    // may write the presets themselves.
    const ToolPresets p = Presets();
    SetDrawStyle(p.m_DrawStyle);
    SetDrawWidth(p.m_DrawWidth);
    SetFillColor(p.m_FillColor);
    SetFillColor2(p.m_FillColor2);
    SetFillMode(p.m_FillMode);
    SetFillStyle(p.m_FillStyle);
    SetForeColor(p.m_ForeColor);
    SetTextDraw(p.m_TextDraw);
    // The kind comes from the argument, not the presets, so it follows the calling class.
    SetTypeDraw(typeDraw);
    SetTypeFill(p.m_TypeFill);
    SetGradient(p.m_Gradient);
    SetPattern(p.m_Pattern);
    SetBlend(p.m_Blend);
    SetShade(p.m_Shade);
    // Font presets go through the same setters.
    CopyFontStyles(p);
}

void ShapeWrapper::CopyFontStyles(const ToolPresets& p)
{
    SetBold(p.m_Bold);
    SetCharset(p.m_Charset);
    SetItalic(p.m_Italic);
    SetName(p.m_Name);
    SetSize(p.m_Size);
    SetStrikethrough(p.m_Strikethrough);
    SetUnderline(p.m_Underline);
    SetWeight(p.m_Weight);
}

void ShapeWrapper::AddToDrawing()
{
    // Added to the document only when a shared_ptr owns this object; otherwise nothing is added.
    if (const std::shared_ptr<ShapeWrapper> self = weak_from_this().lock()) Document::AddObject(self);
}

void ShapeWrapper::EndWithoutShape()
{
    // With no shape to add, the canvas is redrawn, which removes whatever the tool drew during the
    // drag.
    if (CanvasHooks* canvas = Document::TheCanvas()) canvas->Redraw();
}

void ShapeWrapper::PaintScene()
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    // The surface is cleared and the whole scene is drawn in mode 13. The caller's mode is then
    // restored, so a tool's rubber band keeps drawing in its own mode.
    pic->Cls();
    const short mode = pic->DrawMode();
    pic->SetDrawMode(13);
    if (Document::TheScene) Document::TheScene->Draw(pic, true);
    pic->SetDrawMode(mode);
}

void ShapeWrapper::RefreshCommonBlock()
{
    // Without an inner path the presets are left as they are.
    if (!m_Draw) return;
    ToolPresets& p = PresetsForSet();
    p.m_DrawStyle = DrawStyle();
    p.m_DrawWidth = DrawWidth();
    p.m_FillColor = FillColor();
    p.m_FillColor2 = FillColor2();
    p.m_FillMode = FillMode();
    p.m_FillStyle = FillStyle();
    p.m_ForeColor = ForeColor();
    p.m_TextDraw = TextDraw();
    // The kind goes to the wrapper's own m_TypeDraw, not the presets; the font fields are not
    // taken back.
    m_TypeDraw = TypeDraw();
    p.m_TypeFill = TypeFill();
    p.m_Gradient = Gradient();
    p.m_Pattern = Pattern();
    p.m_Shade = Shade();
    p.m_Blend = Blend();
}

void ShapeWrapper::DrawPointHandles(int count, int picked)
{
    platform::Surface* pic = Pic();
    if (!pic) return;
    const float h = ToolDrawing::HandleHalfSize();
    const Geometry::PointList& points = OwnPoints();
    // Limited to the points actually held. A count of 4 with only 2 points draws 2 handles.
    const int n = std::min(count, points.Count());
    for (int i = 1; i <= n; ++i) {
        const QPoint p = points(i);
        // The picked index is drawn red and the rest green; passing 0 picks none.
        ToolDrawing::DrawHandle(*pic, float(p.x()), float(p.y()), h,
                                i == picked ? ToolDrawing::HandleRed : ToolDrawing::HandleGreen);
    }
}

// ---------------------------------------------------------------- records

QString ShapeWrapper::Serialization() const
{
    RecordText out;
    AppendSerialization(out);
    return out.Joined();
}

void ShapeWrapper::WrapperRecord(QLatin1StringView name, RecordText& out) const
{
    // For example, "Polygon (", IsBox true and no inner path give "Polygon (  IsBox(True) )".
    out.Append(name);
    out.Append(QLatin1StringView("  IsBox("));
    out.Append(IsBox ? QLatin1StringView("True") : QLatin1StringView("False"));
    out.Append(QLatin1StringView(") "));
    if (m_Draw) m_Draw->AppendSerialization(out);
    out.Append(u')');
}

void ShapeWrapper::ReadWrapperRecord(QStringView text, NameList innerNames)
{
    // A new inner path is made even for empty text, so after reading m_Draw is never null.
    PathShape& path = NewInnerPath();
    QStringView rest = text, name, value;
    while (!rest.isEmpty()) {
        // ParseToken consumes one token from the front of rest; the loop depends on this to end.
        RecordTokens::ParseToken(rest, name, value);
        // The name must match exactly. Every token whose name is in innerNames is read into the
        // same path, and any other token is skipped.
        if (name == u"IsBox")
            IsBox = platform::rt::cbool(value.toString());
        else if (InList(name, innerNames))
            path.ReadRecord(value);
    }
}

bool ShapeWrapper::InList(QStringView name, NameList names)
{
    // An exact comparison, with letter case included.
    for (QLatin1StringView n : names) {
        if (name == n) return true;
    }
    return false;
}

ShapeWrapper::NameList ShapeWrapper::ListA()
{
    // Unlike ListB, this list has "FreePolyline" and no "FreePolygon".
    static constexpr QLatin1StringView names[] = {
        QLatin1StringView("Polygon"),  QLatin1StringView("RectAngle"), QLatin1StringView("Picture"),
        QLatin1StringView("Polyline"), QLatin1StringView("PolyDraw"),  QLatin1StringView("FreePolyline"),
        QLatin1StringView("Scribble"), QLatin1StringView("Scene"),     QLatin1StringView("Ellipse"),
        QLatin1StringView("Text"),     QLatin1StringView("TextFrame"), QLatin1StringView("TextPath"),
    };
    return names;
}

ShapeWrapper::NameList ShapeWrapper::ListB()
{
    // The inner names RegularPolygonShape reads; unlike ListA, it has "FreePolygon" and no
    // "FreePolyline".
    static constexpr QLatin1StringView names[] = {
        QLatin1StringView("Polyline"),  QLatin1StringView("Scribble"),  QLatin1StringView("FreePolygon"),
        QLatin1StringView("Polygon"),   QLatin1StringView("PolyDraw"),  QLatin1StringView("Picture"),
        QLatin1StringView("RectAngle"), QLatin1StringView("Ellipse"),   QLatin1StringView("Text"),
        QLatin1StringView("TextFrame"), QLatin1StringView("TextPath"),  QLatin1StringView("Scene"),
    };
    return names;
}
