#pragma once
// The group of shapes, and as TheScene the document root. It draws its
// children in list order (item 1 at the bottom), passes transformations and
// selection on to them, and keeps style values of its own that do not reach
// the children.
#include "model/Collection.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Region.h"
#include "model/Shape.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class UndoHistory;

class ShapeGroup : public Shape {
public:
    using ShapePtr = std::shared_ptr<Shape>;
    using ShapeCollection = Collection<ShapePtr>;

    // Creates the shape for a record name read from a group's record, or
    // returns nullptr to skip the record. The shape classes register theirs;
    // "Scene" records always make groups.
    using ShapeFactory = std::function<ShapePtr(QStringView name)>;

    // Groups nest at most this deep in a record: a deeper group is left out
    // with all it holds (each level of reading costs stack), and the rest of
    // the drawing is read.
    static constexpr int MaxGroupDepth = 256;
    // The least memory a shape read takes, whole: a group counts as a shape,
    // and the cheapest of all is an empty group, which costs some 290 bytes
    // once the drawing holds it (its object, its parent's pointer to it, its
    // piece of the first undo snapshot and what the drawing keeps of that
    // piece), against some 490 for an ellipse without points and 340 a shape
    // for groups of one such ellipse each (measured opening 200,000 of each
    // in the program's release build). A little below the least, so that a
    // drawing whose shapes fit in memory is never refused.
    static constexpr std::int64_t CheapestShapeBytes = 256;
    // The most shapes (groups counted) that one reading of record text makes:
    // a drawing opened, a text pasted. Shapes beyond it are left out, counted
    // and reported once, naming the limit.
    static qsizetype MaxReadShapes();
    static void SetShapeFactory(ShapeFactory factory);

    // The children in drawing order; 1-based.
    ShapeCollection SceneObjects;

    // ---- Z-order. Targets that are not children are ignored and a target
    // named twice counts once, so every child stays in the list exactly once.

    // To the bottom; the last target ends lowest.
    void MoveToBack(const ShapeCollection& targets);
    // One step down: the first target found goes below the child beneath it,
    // the other targets with it; at the bottom it stays.
    void MoveToBackward(const ShapeCollection& targets);
    // One step up: the first target found goes above the child over it, the
    // other targets with it; when it is on top nothing changes.
    void MoveToFoward(const ShapeCollection& targets);
    // Appends every target that is not a child yet, in order.
    void PasteObject(const ShapeCollection& targets);
    // To the top; the last target ends on top.
    void MoveToFront(const ShapeCollection& targets);
    // Removes every child that is one of the targets (the same object).
    void RemoveObjects(const ShapeCollection& targets);
    // The topmost selected child, or nullptr.
    ShapePtr SelectObj() const;
    // Every child, from the top down, becomes selected and joins Selection.
    void SelectAllObject();
    // Every child, from the top down, leaves Selection and point editing.
    void DeselectAllObject();
    // MakeTransformation on every child, from the top down.
    void NewTransformation();
    // The topmost child whose last drawn region holds the rounded point, else
    // the topmost child hit near its outline; nullptr when none.
    ShapePtr FindObjectAt(float x, float y);

    // The pixels of the pictures that picture shapes here and in the groups
    // hold, each shape's counted.
    std::int64_t PicturePixels() const;

    // Shapes skipped by the last reading of a record because their record
    // could not be read, one error each, for the first KeptReadErrors of
    // them; ReadErrorCount counts them all. A crafted file of millions of
    // tiny records would otherwise hold an error for each, more than its
    // shapes.
    static constexpr qsizetype KeptReadErrors = 4096;
    const QList<platform::RuntimeError>& ReadErrors() const { return Seldom().m_ReadErrors; }
    qsizetype ReadErrorCount() const { return Seldom().m_ReadErrorCount; }
    // What the last reading left out for its limits: well-formed records that
    // are not in the drawing, so that a save over the file read would lose
    // them.
    struct LimitsMet {
        qsizetype beyondShapes = 0; // shapes and groups past MaxReadShapes (what those groups held counted)
        qsizetype shapeLimit = 0;   // MaxReadShapes of that reading
        qsizetype tooDeep = 0;      // groups nested past MaxGroupDepth, each with all it holds
        bool Any() const { return beyondShapes != 0 || tooDeep != 0; }
    };
    LimitsMet ReadLimitsMet() const { return Seldom().m_LimitsMet; }
    // What a reading that met the limits tells the user, in plain words; ""
    // when it met none.
    static QString LimitsMessage(const LimitsMet& limits);

    // ---- Shape ----
    QString Serialization() const override;
    // "Scene(", one piece per child led by its line break, and the closing
    // line: a snapshot shares the text of every child that did not change.
    void AppendSerialization(RecordText& out) const override;
    // Rebuilds the children from the inner text of a "Scene" record. A shape
    // whose record cannot be read is left out and the rest is read; the user
    // is told once. The text is one reading of pictures (see
    // PictureBlock::Reading): a picture beyond its budget is such a shape.
    void SetSerialization(const QString& text) override;
    // The same, taking the text: cleaned in place when no one else holds it,
    // and let go as soon as the children are read, so that a drawing's text
    // is not held beside everything made from it.
    void TakeSerialization(QString text);

    // ---- Undo snapshots (SceneSnapshot.cpp)

    // Appends the record text of the drawing to `history` as one snapshot.
    // A child whose record revision is the one it had at the last snapshot
    // taken or restored gives the pieces the history holds for it, without
    // being written again; the others are written.
    void AddSnapshotTo(UndoHistory& history);
    // Makes the children what reading the whole text of snapshot `index`
    // gives (with the same report of shapes that could not be read), without
    // that text: a child whose record is the one the snapshot holds, and
    // which is still what reading that record gave, is kept, the same object
    // with what it kept of its last drawing; only the other records are read,
    // each from its own pieces, and a picture whose block a child holds is
    // taken from it, not decoded again. Nothing stays selected or in point
    // editing. A snapshot in another form is read whole.
    void RestoreSnapshot(const UndoHistory& history, int index);

    // Style values of the group's own: a group read from a record has
    // none, and one set to the value it has makes none.
    short DrawWidth() const override { return Seldom().m_DrawWidth; }
    void SetDrawWidth(short v) override
    {
        if (v != DrawWidth()) SeldomForSet().m_DrawWidth = v;
    }
    short DrawStyle() const override { return Seldom().m_DrawStyle; }
    void SetDrawStyle(short v) override
    {
        if (v != DrawStyle()) SeldomForSet().m_DrawStyle = v;
    }
    int ForeColor() const override { return Seldom().m_ForeColor; }
    void SetForeColor(int v) override
    {
        if (v != ForeColor()) SeldomForSet().m_ForeColor = v;
    }
    int FillColor() const override { return Seldom().m_FillColor; }
    void SetFillColor(int v) override
    {
        if (v != FillColor()) SeldomForSet().m_FillColor = v;
    }
    int FillColor2() const override { return Seldom().m_FillColor2; }
    void SetFillColor2(int v) override
    {
        if (v != FillColor2()) SeldomForSet().m_FillColor2 = v;
    }
    int FillMode() const override { return Seldom().m_FillMode; }
    void SetFillMode(int v) override
    {
        if (v != FillMode()) SeldomForSet().m_FillMode = v;
    }
    QString Pattern() const override { return Seldom().m_Pattern; }
    void SetPattern(const QString& v) override
    {
        if (v != Pattern()) SeldomForSet().m_Pattern = v;
    }
    short Gradient() const override { return Seldom().m_Gradient; }
    void SetGradient(short v) override
    {
        if (v != Gradient()) SeldomForSet().m_Gradient = v;
    }
    short FillStyle() const override { return Seldom().m_FillStyle; }
    void SetFillStyle(short v) override
    {
        if (v != FillStyle()) SeldomForSet().m_FillStyle = v;
    }
    int TypeDraw() const override { return Seldom().m_TypeDraw; }
    void SetTypeDraw(int v) override
    {
        if (v != TypeDraw()) SeldomForSet().m_TypeDraw = v;
    }
    QString TextDraw() const override { return Seldom().m_TextDraw; }
    void SetTextDraw(const QString& v) override
    {
        if (v != TextDraw()) SeldomForSet().m_TextDraw = v;
    }
    short AlignText() const override { return 0; }
    void SetAlignText(short) override {}
    int TypeFill() const override { return Seldom().m_TypeFill; }
    void SetTypeFill(int v) override
    {
        if (v != TypeFill()) SeldomForSet().m_TypeFill = v;
    }
    bool Shade() const override { return Seldom().m_Shade; }
    void SetShade(bool v) override
    {
        if (v != Shade()) SeldomForSet().m_Shade = v;
    }
    bool ObjLock() const override { return Seldom().m_ObjLock; }
    void SetObjLock(bool v) override
    {
        if (v != ObjLock()) SeldomForSet().m_ObjLock = v;
    }
    short Blend() const override { return Seldom().m_Blend; }
    void SetBlend(short v) override
    {
        if (v != Blend()) SeldomForSet().m_Blend = v;
    }
    float Angle() const override { return 0; }
    void SetAngle(float) override {}
    bool Bold() const override { return Seldom().m_Bold; }
    void SetBold(bool v) override
    {
        if (v != Bold()) SeldomForSet().m_Bold = v;
    }
    short Charset() const override { return Seldom().m_Charset; }
    void SetCharset(short v) override
    {
        if (v != Charset()) SeldomForSet().m_Charset = v;
    }
    bool Italic() const override { return Seldom().m_Italic; }
    void SetItalic(bool v) override
    {
        if (v != Italic()) SeldomForSet().m_Italic = v;
    }
    QString Name() const override { return Seldom().m_Name; }
    void SetName(const QString& v) override
    {
        if (v != Name()) SeldomForSet().m_Name = v;
    }
    short Size() const override { return Seldom().m_Size; }
    void SetSize(short v) override
    {
        if (v != Size()) SeldomForSet().m_Size = v;
    }
    bool Strikethrough() const override { return Seldom().m_Strikethrough; }
    void SetStrikethrough(bool v) override
    {
        if (v != Strikethrough()) SeldomForSet().m_Strikethrough = v;
    }
    bool Underline() const override { return Seldom().m_Underline; }
    void SetUnderline(bool v) override
    {
        if (v != Underline()) SeldomForSet().m_Underline = v;
    }
    short Weight() const override { return Seldom().m_Weight; }
    void SetWeight(short v) override
    {
        if (v != Weight()) SeldomForSet().m_Weight = v;
    }
    float CurrentX() const override { return 0; }
    void SetCurrentX(float) override {}
    float CurrentY() const override { return 0; }
    void SetCurrentY(float) override {}
    platform::Region hRegion() const override { return Seldom().m_hRegion; }
    void SethRegion(const platform::Region& v) override
    {
        if (m_Seldom || !v.isNull()) SeldomForSet().m_hRegion = v;
    }
    platform::Picture Picture() const override { return Seldom().m_Picture; }
    void SetPicture(const platform::Picture& v) override
    {
        if (m_Seldom || !v.isNull()) SeldomForSet().m_Picture = v;
    }
    bool EditPoint() const override { return false; }
    void SetEditPoint(bool) override {}
    // Child 1's; False for an empty group.
    bool Selected() const override;
    // Passed on to every child.
    void SetSelected(bool v) override;
    platform::Surface* Canvas() const override { return nullptr; }
    void SetCanvas(platform::Surface*) override {}

    void ClearTransformation() override;
    void AddTransformation(const Geometry::TransformMatrix& M) override;
    // Only children that are selected or in point editing are recomputed.
    void MakeTransformation() override;
    // Children first to last, then the marks of the selected and edited ones.
    void Draw(platform::Surface* Pic, bool SetWsc) override;
    // Only the marks of the selected and edited children, as Draw puts them
    // on top, in the world mapping.
    void DrawMarks(platform::Surface* Pic);
    void DrawSelect(platform::Surface*) override {}
    // The children's, in drawing order, each mixed in as a look of its own.
    void AddLook(DrawLook& look) const override;
    // Each child's own look (an empty slot's too), in drawing order; LookOf
    // mixes them into the look AddLook gives.
    std::vector<DrawLook> ChildLooks() const;
    static DrawLook LookOf(const std::vector<DrawLook>& childLooks);
    // One child's own look, as ChildLooks gives it.
    static DrawLook ChildLook(const ShapePtr& c);
    // The children's.
    bool AddPaintReach(platform::Surface& pic, QRect& box) override;
    // What a paint found of a child's place on the device: whether any of
    // its paths noted one, and the pixels they reach (nothing when one could
    // not tell). Marks are not in it.
    struct DrawnReach {
        bool noted = false;
        std::optional<QRect> reach;
    };
    // While one lives, a drawing of the group adds the group's look, as
    // AddLook gives it before the drawing, to `look`, each child's just
    // before the child draws: the look of a paint for almost nothing more
    // than the paint. `childLooks`, when given, gets each child's own look;
    // `childReaches` what the drawing of each child noted of its place.
    class LookRecord {
    public:
        LookRecord(const ShapeGroup& group, DrawLook& look, std::vector<DrawLook>* childLooks = nullptr,
                   std::vector<DrawnReach>* childReaches = nullptr);
        ~LookRecord();
        LookRecord(const LookRecord&) = delete;
        LookRecord& operator=(const LookRecord&) = delete;
        // Called once the children are drawn, before their marks, with
        // whether any marks follow.
        void BeforeMarks(std::function<void(bool)> f) { m_BeforeMarks = std::move(f); }

    private:
        friend class ShapeGroup;
        std::function<void(bool)> m_BeforeMarks;
        const ShapeGroup* m_Group;
        DrawLook* m_Look;
        std::vector<DrawLook>* m_ChildLooks;
        std::vector<DrawnReach>* m_ChildReaches;
        LookRecord* m_Outer;
    };
    // The box of child 1's last drawn region (its own Bound for a general
    // path); zeros for an empty group.
    void Bound(float& xmin, float& ymin, float& xmax, float& ymax) override;
    // Child 1's start; zeros for an empty group.
    void StartBound(float& xmin, float& ymin) override;
    void DrawInMetafile(platform::DeviceContext& mf_dc) override;
    bool IsAt(float, float) override { return false; }
    void NewPoint(int, const OneBasedArray<float>&, const OneBasedArray<float>&, const OneBasedArray<unsigned char>&) override {}
    QString Info() const override { return QString(); }
    void ReadPoint(int&, OneBasedArray<float>&, OneBasedArray<float>&, OneBasedArray<unsigned char>&) override {}
    void ReadTrPoint(int&, OneBasedArray<float>&, OneBasedArray<float>&, OneBasedArray<unsigned char>&) override {}
    void NewTrPoint(int, const OneBasedArray<float>&, const OneBasedArray<float>&, const OneBasedArray<unsigned char>&) override {}
    void DrawPoint() override {}
    void AddDrawnPaths(std::vector<PathShape*>& paths) override;
    const ShapeGroup* AsGroup() const override { return this; }

private:
    // One reading of a record text with its groups.
    struct Reading {
        QList<platform::RuntimeError> errors; // one per record not read, the first KeptReadErrors
        qsizetype errorCount = 0;             // records not read
        qsizetype shapesLeft = 0;             // shapes the text may still make
        LimitsMet limits;                     // what was left out for the limits
        // Names the factory made a shape for: once nothing more may be
        // made, a record under one of them is left out without making it.
        std::vector<QString> shapeNames;
        void LeftOut(const platform::RuntimeError& e)
        {
            ++errorCount;
            if (errors.size() < KeptReadErrors) errors.append(e);
        }
    };
    // Reads the items of a group's inner text, from `from` on, into
    // SceneObjects; skipped shapes are added to the reading's errors. `depth`
    // counts the groups around this one. A nested group's text is not cut out
    // beforehand: it runs on to the ")" that closes it, and that position (or
    // the text's size, when none does) is returned, so the caller goes on
    // behind it and the whole drawing is read in one pass however deep its
    // groups nest. The root reads to the end of the text, and a ")" there
    // belongs to the next item's name.
    qsizetype ReadRecord(QStringView text, qsizetype from, bool nested, Reading& reading, int depth);
    // TakeSerialization, making at most `shapes` shapes.
    void ReadWhole(QString text, qsizetype shapes);
    // What the last snapshot taken or restored holds of each child.
    struct HeldRecord {
        const Shape* child = nullptr;
        quint64 revision = 0;     // the child's record revision then
        std::size_t first = 0;    // its pieces in m_HeldPieces
        std::size_t count = 0;    // 0: none yet (read, never written)
        bool asRead = false;      // the child is what reading its record gives
        bool oneItem = false;     // its pieces read as exactly one item
    };
    // Keeps the errors of a reading and tells the user once when there are any.
    void KeepReadErrors(const Reading& reading);
    // The held record of a child, looked for at position `at` first.
    const HeldRecord* FindHeld(const Shape* child, std::size_t at);
    // Notes every child as read and not yet written.
    void HoldRead();
    // The snapshot's pieces read as RestoreSnapshot describes; false, with
    // nothing changed, when they are not in the form AddSnapshotTo writes.
    bool RestorePieces(const RecordText& snapshot);

    // The targets that are children, each once, in collection order.
    std::vector<ShapePtr> ChildTargets(const ShapeCollection& targets) const;
    // Takes the moving children out and puts them back as one block, in
    // order, right above `anchor` (or below it), or at the very top (bottom)
    // when there is no anchor.
    void PlaceAbove(const std::vector<ShapePtr>& moving, const ShapePtr& anchor);
    void PlaceBelow(const std::vector<ShapePtr>& moving, const ShapePtr& anchor);

    // What a group seldom holds, kept apart so that a group read from a
    // record costs its list of children and little more (a drawing may hold
    // a group for every shape): its own style values, which reach no child
    // and no record; the errors of a reading; and what the last snapshot
    // holds of the children, which only the drawing's root keeps. Made when
    // first set.
    struct SeldomHeld {
        short m_DrawWidth = 0;
        short m_DrawStyle = 0;
        int m_ForeColor = 0;
        int m_FillColor = 0;
        int m_FillColor2 = 0;
        int m_FillMode = 0;
        QString m_Pattern;
        short m_Gradient = 0;
        short m_FillStyle = 0;
        int m_TypeDraw = 0;
        QString m_TextDraw;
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
        platform::Region m_hRegion;
        platform::Picture m_Picture;
        QList<platform::RuntimeError> m_ReadErrors;
        qsizetype m_ReadErrorCount = 0;
        LimitsMet m_LimitsMet;
        // The pieces of the last snapshot taken or restored, as the history
        // holds them, and what they hold of each child, in the order of the
        // children then.
        std::vector<QString> m_HeldPieces;
        // The pictures' blocks whose marks stand among them, which they keep.
        std::vector<std::shared_ptr<const PictureBlock::Held>> m_HeldBlocks;
        std::vector<HeldRecord> m_Held;
        std::unordered_map<const Shape*, std::size_t> m_HeldAt; // built when the order changed
    };
    std::unique_ptr<SeldomHeld> m_Seldom;
    // The values a group has without any set.
    const SeldomHeld& Seldom() const;
    SeldomHeld& SeldomForSet();
};
