#pragma once
// What the shape classes (PolylineShape, FreeHandShape, RectangleShape, EllipseShape,
// RegularPolygonShape, ...) have in common. Each is first a creation tool: the canvas
// sets its presets (PresetsForSet) and hands it the drawing surface through Canvas,
// after which the object hears the surface's events and builds its points.
// When the shape is complete it builds one inner PathShape path, copies its
// style into it and commits itself through Document::AddObject; from then on
// it is a shape of the drawing that forwards nearly every Shape member to
// that path and writes its own record around the path's record.
//
// Objects must be owned by a std::shared_ptr (the commit adds the object
// itself to the drawing).
#include "model/Geometry.h"
#include "model/OneBasedArray.h"
#include "model/Shape.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Region.h"
#include "platform/ui/Surface.h"

#include <QLatin1StringView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <memory>
#include <span>

class PathShape;

class ShapeWrapper : public Shape, public std::enable_shared_from_this<ShapeWrapper> {
public:
    ~ShapeWrapper() override;
    ShapeWrapper(const ShapeWrapper&) = delete;
    ShapeWrapper& operator=(const ShapeWrapper&) = delete;

    // Written into the record by most classes and read back by all of them.
    bool IsBox = false;
    // Whether the line is closed: kept by the polyline (in its record) and
    // the free-hand classes (a preset of the tool). Here, beside IsBox, it
    // costs a shape no room.
    bool IsClosed = false;

private:
    // The surface events the class listens to (SurfaceEvent bits); beside
    // the flags above, in room that would be padding.
    unsigned char m_Events;

public:
    // What a shape read from a record keeps of the tool presets: the kind,
    // which some classes write into their record.
    int m_TypeDraw = 0;

    // ---- The common block: the tool's presets and the source of the style
    // copy at the commit. A shape made by a reader never sets it, so it lives
    // in the tool block (see ToolBlock) and a read shape answers the values
    // of a new tool.
    struct ToolPresets {
        short m_DrawWidth = 0;
        short m_DrawStyle = 0;
        int m_ForeColor = 0;
        int m_FillColor = 0;
        int m_FillColor2 = 0;
        int m_FillMode = 0;
        QString m_Pattern;
        short m_Gradient = 0;
        short m_FillStyle = 0;
        QString m_TextDraw;
        short m_AlignText = 0;
        int m_TypeFill = 0;
        bool m_Shade = false;
        bool m_ObjLock = false;
        short m_Blend = 0;
        bool m_Bold = false;
        short m_Charset = 0;
        bool m_Italic = false;
        QString m_Name;
        short m_Size = 0;
        bool m_Strikethrough = false;
        bool m_Underline = false;
        short m_Weight = 0;
        float m_CurrentX = 0;
        float m_CurrentY = 0;
        float m_angle = 0;
        bool m_Selected = false;

        // The look the canvas gives a tool it picks: a solid one-pixel black
        // outline over a white fill, no shade.
        void SetCanvasLook()
        {
            m_DrawStyle = 0;
            m_DrawWidth = 1;
            m_FillColor = 0xFFFFFF;
            m_FillStyle = 1;
            m_ForeColor = 0;
            m_Shade = false;
        }
    };
    // The presets as they stand: a new tool's when the object has no block.
    const ToolPresets& Presets() const { return ToolFields().presets; }
    // The presets to change, the block made now when the object has none.
    ToolPresets& PresetsForSet() { return Tool().presets; }
    // Whether the object holds a tool block, for tests.
    bool HoldsToolBlock() const { return m_Tool != nullptr; }

    // The inner path, or nullptr before the commit or a reader made one.
    PathShape* InnerPath() const { return m_Draw.get(); }

    // ---- Shape: forwarded to the inner path. Without one (a tool that
    // has not committed) a get gives the value of a new object and a set is
    // dropped.
    short DrawWidth() const override;
    void SetDrawWidth(short v) override;
    short DrawStyle() const override;
    void SetDrawStyle(short v) override;
    int ForeColor() const override;
    void SetForeColor(int v) override;
    int FillColor() const override;
    void SetFillColor(int v) override;
    int FillColor2() const override;
    void SetFillColor2(int v) override;
    int FillMode() const override;
    void SetFillMode(int v) override;
    QString Pattern() const override;
    void SetPattern(const QString& v) override;
    short Gradient() const override;
    void SetGradient(short v) override;
    short FillStyle() const override;
    void SetFillStyle(short v) override;
    int TypeDraw() const override;
    void SetTypeDraw(int v) override;
    QString TextDraw() const override;
    void SetTextDraw(const QString& v) override;
    short AlignText() const override;
    void SetAlignText(short v) override;
    int TypeFill() const override;
    void SetTypeFill(int v) override;
    bool Shade() const override;
    void SetShade(bool v) override;
    bool ObjLock() const override;
    void SetObjLock(bool v) override;
    short Blend() const override;
    void SetBlend(short v) override;
    float Angle() const override;
    void SetAngle(float v) override;
    bool Bold() const override;
    void SetBold(bool v) override;
    short Charset() const override;
    void SetCharset(short v) override;
    bool Italic() const override;
    void SetItalic(bool v) override;
    QString Name() const override;
    void SetName(const QString& v) override;
    short Size() const override;
    void SetSize(short v) override;
    bool Strikethrough() const override;
    void SetStrikethrough(bool v) override;
    bool Underline() const override;
    void SetUnderline(bool v) override;
    short Weight() const override;
    void SetWeight(short v) override;
    float CurrentX() const override;
    void SetCurrentX(float v) override;
    float CurrentY() const override;
    void SetCurrentY(float v) override;
    platform::Region hRegion() const override;
    void SethRegion(const platform::Region& v) override;
    // Asked of the inner path, which answers without making a region it has
    // not made yet.
    bool RegionContains(int x, int y) const override;
    platform::Picture Picture() const override;
    void SetPicture(const platform::Picture& v) override;
    bool EditPoint() const override;
    void SetEditPoint(bool v) override;
    bool Selected() const override;
    void SetSelected(bool v) override;

    void ClearTransformation() override;
    void MakeTransformation() override;
    void DrawSelect(platform::Surface* Pic) override;
    // The inner path's; without one the shape draws nothing.
    void AddLook(DrawLook& look) const override;
    bool AddPaintReach(platform::Surface& pic, QRect& box) override;
    void Bound(float& xmin, float& ymin, float& xmax, float& ymax) override;
    void StartBound(float& xmin, float& ymin) override;
    void DrawInMetafile(platform::DeviceContext& mf_dc) override;
    void AddDrawnPaths(std::vector<PathShape*>& paths) override;
    bool IsAt(float X, float Y) override;
    void NewPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint) override;
    QString Info() const override;
    void ReadPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint) override;
    void ReadTrPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint) override;

    // ---- Shape: the wrapper's own ----

    // The newer of the inner path's revision and the wrapper's own, which
    // changes with a new inner path and with what the class writes around
    // it (see Touch).
    quint64 RecordRevision() const override;
    bool HeldPictureBlock(QString& block, platform::Picture& picture) const override;
    // An object of the same class whose own items (SameOwnRecord) and inner
    // path's fields are equal.
    bool WritesSameRecord(const Shape& other) const final;

    // The record as the class writes it in AppendSerialization, joined. A
    // picture shape's block stays a piece of its own there, so that the undo
    // history shares it between snapshots.
    QString Serialization() const final;
    void AppendSerialization(RecordText& out) const override = 0;
    // ReadSerialization on the text: each class reads its record in place.
    void SetSerialization(const QString& text) final { ReadSerialization(text); }
    void ReadSerialization(QStringView text) override = 0;

    // Setting a surface subscribes the object to its events (after every
    // earlier subscriber); nullptr ends the subscription.
    platform::Surface* Canvas() const override;
    void SetCanvas(platform::Surface* v) override;
    // The inner path's AddTransformation, then its MakeTransformation.
    void AddTransformation(const Geometry::TransformMatrix& M) override;
    // The inner path drawn with SetWsc True whatever the caller passes.
    void Draw(platform::Surface* Pic, bool SetWsc) override;
    // The tool's own point list becomes elements 1..NumPoints (rounded), and
    // the inner path's matrix the identity; the inner path keeps its points.
    // Arrays shorter than the count raise error 9 and change nothing.
    void NewTrPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint) override;

    // The tool's own point list (the points being drawn).
    int OwnPointCount() const { return ToolFields().m_Count; }
    const Geometry::PointList& OwnPoints() const { return ToolFields().m_Points; }
    // What losing the surface's focus does, for a tool that listens to it:
    // a shape still held for editing is committed; a tool with nothing
    // drawn stays armed.
    void FinishAsOnFocusLoss();
    const OneBasedArray<unsigned char>& OwnTypes() const { return ToolFields().m_Types; }
    // Draws again, in copy mode, what the tool shows of a shape it holds (a
    // rectangle's outline and corner handles, the lines of a polyline being
    // clicked), which a repaint of the surface takes off. Nothing for a tool
    // that holds no shape, or while it drags.
    virtual void ShowHeldWork() {}

protected:
    // The surface events a class listens to.
    enum SurfaceEvent : unsigned {
        OnDown = 1,
        OnMove = 2,
        OnUp = 4,
        OnKey = 8,
        OnPaintEvent = 16,
        OnFocusLost = 32,
    };
    explicit ShapeWrapper(unsigned events);

    virtual void MouseDown(short Button, short Shift, float X, float Y);
    virtual void MouseMove(short Button, short Shift, float X, float Y);
    virtual void MouseUp(short Button, short Shift, float X, float Y);
    virtual void KeyUp(short& KeyCode, short Shift);
    virtual void Paint();
    virtual void LostFocus();

    // The surface while the object holds it, else nullptr.
    platform::Surface* Pic() const { return m_Tool ? m_Tool->m_Canvas.data() : nullptr; }

    // What the object needs only while it is a tool or edits its own points:
    // the presets, the surface it listens to and the points being drawn. It
    // is made on first use, so that the many shapes a reader makes do not
    // pay for it; a class with tool state of its own derives its block from
    // this one and makes it in MakeToolBlock.
    struct ToolBlock {
        ToolBlock() = default;
        ToolBlock(const ToolBlock&) = delete;
        ToolBlock& operator=(const ToolBlock&) = delete;
        virtual ~ToolBlock() = default;

        ToolPresets presets;
        QPointer<platform::Surface> m_Canvas;
        std::unique_ptr<QObject> m_Receiver;
        // The tool's own points, 1-based, whole world units.
        int m_Count = 0;
        Geometry::PointList m_Points;
        OneBasedArray<unsigned char> m_Types;
    };
    virtual std::unique_ptr<ToolBlock> MakeToolBlock() const { return std::make_unique<ToolBlock>(); }
    // The block, made now when the object has none.
    ToolBlock& Tool()
    {
        if (!m_Tool) m_Tool = MakeToolBlock();
        return *m_Tool;
    }
    // The block as it stands: a new tool's when the object has none.
    const ToolBlock& ToolFields() const { return ToolFieldsAs<ToolBlock>(); }
    // The same for a class's own block type T.
    template <class T>
    T& ToolAs()
    {
        return static_cast<T&>(Tool());
    }
    template <class T>
    const T& ToolFieldsAs() const
    {
        static const T defaults;
        return m_Tool ? static_cast<const T&>(*m_Tool) : defaults;
    }

    // A new inner path replaces any earlier one.
    PathShape& NewInnerPath();
    // A change of what the class writes around the inner path's record, or
    // of what it keeps besides (its own points), once the shape may be in
    // the drawing: a new record revision.
    void Touch() { m_Revision.Renew(); }
    // The common block copied through the object's own setters, in the
    // order every class commits it; TypeDraw takes `typeDraw`.
    void CopyStyles(int typeDraw);
    // The font part of that copy, which a text shape makes too.
    void CopyFontStyles(const ToolPresets& p);
    // Document::AddObject with this object.
    void AddToDrawing();
    // A tool that ends without a shape: the canvas repaints, so nothing it
    // drew while collecting points stays on the surface.
    void EndWithoutShape();
    // The paint handler: clear, then the whole drawing in copy-pen mode.
    void PaintScene();
    // The common block's style members taken back from the inner path.
    void RefreshCommonBlock();
    // One handle per point of the own list (the picked one red), in the
    // surface's own scale and current draw mode.
    void DrawPointHandles(int count, int picked);

    // Whether what the class writes around its inner path's record is what
    // `other`, of the very same class, writes: false, this default, for a
    // class whose record holds more than the items it can compare.
    virtual bool SameOwnRecord(const ShapeWrapper& other) const
    {
        (void)other;
        return false;
    }
    // Appends "name  IsBox(True|False) inner-record)" to out.
    void WrapperRecord(QLatin1StringView name, RecordText& out) const;
    using NameList = std::span<const QLatin1StringView>;
    // Reads the items of a wrapper record into a new inner path: "IsBox" sets
    // IsBox (a value that is no Boolean raises error 13), any name of
    // `innerNames` hands its value to the path; others are skipped. Names are
    // compared exactly, letter case included.
    void ReadWrapperRecord(QStringView text, NameList innerNames);
    static bool InList(QStringView name, NameList names);
    // The record names under which the inner path's record is found: list A
    // (free-hand line, ellipse) and list B (the others).
    static NameList ListA();
    static NameList ListB();

    std::unique_ptr<PathShape> m_Draw;

private:
    // Runs a handler with the object kept alive, and stops a run-time error
    // (an overflowing coordinate, a picture that fails) at the event, which
    // has no one to report to; the drawing stays as it was.
    template <class F>
    void Guarded(F&& handler);

    Revision m_Revision;
    std::unique_ptr<ToolBlock> m_Tool;
};
