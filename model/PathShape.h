#pragma once
// The general path: every visible shape of a drawing ends in one PathShape,
// which holds its points with their poly-draw types, its transformation
// matrix and its style, and draws, hit-tests and writes itself.
//
// Raw points are kept as created or read and never change by transformation;
// only the matrix does. The transformed points are what is drawn, bounded and
// hit-tested, and they may lag behind: NumPoints, X, Y, NewPoint and
// AddTransformation leave them alone until MakeTransformation, ReadTrPoint or
// a drawing recomputes them. Point counts are 32-bit.
#include "platform/gdi/Pen.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Region.h"
#include "model/Geometry.h"
#include "model/PictureBlock.h"
#include "model/Shape.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class PathShape : public Shape {
public:
    PathShape();

    // ---- Public fields (they back the properties of the same name) ----
    bool IsClosed = false;
    short m_DrawWidth = 0;
    short m_DrawStyle = 0;
    int m_ForeColor = 0;
    int m_FillColor = 0;
    int m_FillColor2 = 0;
    int m_FillMode = 0;
    short m_Gradient = 0;
    short m_FillStyle = 0;
    int m_TypeDraw = 0;
    int m_TypeFill = 0;
    bool m_Shade = false;
    bool m_ObjLock = false;
    short m_Blend = 0;
    float m_angle = 0;
    bool m_Selected = false;

private:
    // Three flags of the path's own, laid in the room the fields above
    // leave before the region (see the members below): every shape of a
    // drawing holds one path.
    bool m_EditPoint = false;
    // The region noted by a drawing: Pending, m_hRegion is still to be made
    // from the first RegionCount transformed points with RegionFillMode; Made,
    // m_hRegion was made so from the transformed points as they stand.
    mutable bool m_RegionPending = false;
    mutable bool m_RegionMade = false;

public:
    // The hit-test region of the last drawing; see hRegion().
    mutable platform::Region m_hRegion;

    // ---- What few paths hold: the pattern, the text and font fields and
    // an embedded picture. They live in a block of their own, made when one
    // of them first takes a value other than a new path's, so that a
    // drawing of many plain paths does not pay for them in every one. Paths
    // with the same rare fields may share one block (a copy of the path, or
    // paths read one after another): whichever changes it first gets a
    // block of its own.
    struct Rare {
        QString m_Pattern;
        QString m_TextDraw;
        QString m_Name = QStringLiteral("Arial");
        short m_AlignText = 0;
        short m_Charset = 0;
        short m_Size = 20;
        short m_Weight = 400;
        bool m_Bold = false;
        bool m_Italic = false;
        bool m_Strikethrough = false;
        bool m_Underline = false;
        platform::Picture m_Picture;
        // The picture's pixels (QImage::cacheKey) as the revision knows
        // them; 0 without a picture in the record.
        qint64 m_RevisionPixels = 0;
        // The block of the picture: the one last written for its pixels
        // (Held::PixelsKey, the QImage::cacheKey that changes with every
        // change of the pixels), or the one the picture was read from; for a
        // picture that could not be decoded within a limit, the block as it
        // was read (a placeholder, m_Picture null). None before.
        PictureBlock::HeldPtr m_ImageBlock;
        // How many paths (and readings) hold the block; a copy starts alone.
        struct Holders {
            Holders() = default;
            Holders(const Holders&) noexcept {}
            Holders& operator=(const Holders&) noexcept { return *this; }
            std::atomic<int> count{1};
        };
        Holders m_Holders;
        // The fields only.
        bool operator==(const Rare& o) const;
    };

private:
    // A block shared by whoever holds it (a path and its copies, paths read
    // one after another), in a pointer's room.
    class RareHolder {
    public:
        RareHolder() = default;
        explicit RareHolder(Rare* own) noexcept : block(own) {}
        RareHolder(const RareHolder& o) noexcept : block(o.block)
        {
            if (block) block->m_Holders.count.fetch_add(1, std::memory_order_relaxed);
        }
        RareHolder& operator=(const RareHolder& o) noexcept
        {
            RareHolder copy(o);
            std::swap(block, copy.block);
            return *this;
        }
        RareHolder(RareHolder&& o) noexcept : block(std::exchange(o.block, nullptr)) {}
        RareHolder& operator=(RareHolder&& o) noexcept
        {
            std::swap(block, o.block);
            return *this;
        }
        ~RareHolder()
        {
            if (block && block->m_Holders.count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
        }
        bool Shared() const { return block && block->m_Holders.count.load(std::memory_order_acquire) > 1; }
        Rare* block = nullptr;
    };

public:
    // The rare fields as they stand: a new path's when it has no block.
    const Rare& RareFields() const { return m_Rare.block ? *m_Rare.block : RareDefaults(); }
    // Whether the path holds a block for them (its defaults while it does not).
    bool HoldsRareFields() const { return m_Rare.block != nullptr; }

    // ---- The path's own members ----

    int NumPoints() const { return m_NumPoints; }
    // Re-sizes the raw points and types to 1..n, keeping those that remain and
    // adding zeroed ones; n <= 0 empties them. The transformed points stay.
    void SetNumPoints(int n);
    // Raw coordinate of point i; an index outside 1..NumPoints raises 381
    // with the source "Draw.X" (or "Draw.Y").
    float X(int i) const;
    float Y(int i) const;
    // Stores v rounded to the nearest integer, halves to even; a bad index raises 9.
    void SetX(int i, float v);
    void SetY(int i, float v);
    // Poly-draw type of point i: a value outside 0..255 raises 6, a bad index 9.
    void SetTypePoint(int i, short v);
    unsigned char TypePoint(int i) const { return m_Types(i); }
    // The matrix becomes the identity; the points stay.
    void Identity();
    // Recomputes the transformed points from the raw points and the matrix.
    void TransformPoints();
    // The same points, computed without keeping them (a coordinate out of
    // range raises 6).
    Geometry::PointList TransformedPoints() const;
    QPoint TransformedPoint(int i) const;

    const Geometry::TransformMatrix& Matrix() const { return m_Matrix; }
    // The transformed points as last computed (empty when never computed).
    inline const Geometry::PointList& TrPoints() const;
    const Geometry::PointList& Points() const { return m_Points; }
    const OneBasedArray<unsigned char>& Types() const { return m_Types; }

    // ---- Shape ----
    QString Serialization() const override;
    void SetSerialization(const QString& text) override;
    void ReadSerialization(QStringView text) override { ReadRecord(text); }
    // The same reader on a view into the caller's text.
    void ReadRecord(QStringView text);

    short DrawWidth() const override { return m_DrawWidth; }
    void SetDrawWidth(short v) final { Change(m_DrawWidth, v); }
    short DrawStyle() const override { return m_DrawStyle; }
    void SetDrawStyle(short v) final { Change(m_DrawStyle, v); }
    int ForeColor() const override { return m_ForeColor; }
    void SetForeColor(int v) final { Change(m_ForeColor, v); }
    int FillColor() const override { return m_FillColor; }
    void SetFillColor(int v) final { Change(m_FillColor, v); }
    int FillColor2() const override { return m_FillColor2; }
    void SetFillColor2(int v) override { Change(m_FillColor2, v); }
    int FillMode() const override { return m_FillMode; }
    void SetFillMode(int v) final { Change(m_FillMode, v); }
    QString Pattern() const override { return RareFields().m_Pattern; }
    void SetPattern(const QString& v) final { ChangeRare(&Rare::m_Pattern, v); }
    short Gradient() const override { return m_Gradient; }
    void SetGradient(short v) override { Change(m_Gradient, v); }
    short FillStyle() const override { return m_FillStyle; }
    void SetFillStyle(short v) final { Change(m_FillStyle, v); }
    int TypeDraw() const override { return m_TypeDraw; }
    void SetTypeDraw(int v) override { Change(m_TypeDraw, v); }
    QString TextDraw() const override { return RareFields().m_TextDraw; }
    void SetTextDraw(const QString& v) final { ChangeRare(&Rare::m_TextDraw, v); }
    short AlignText() const override { return RareFields().m_AlignText; }
    void SetAlignText(short v) override { ChangeRare(&Rare::m_AlignText, v); }
    int TypeFill() const override { return m_TypeFill; }
    void SetTypeFill(int v) final { Change(m_TypeFill, v); }
    bool Shade() const override { return m_Shade; }
    void SetShade(bool v) override { Change(m_Shade, v); }
    bool ObjLock() const override { return m_ObjLock; }
    void SetObjLock(bool v) override { Change(m_ObjLock, v); }
    short Blend() const override { return m_Blend; }
    void SetBlend(short v) override { Change(m_Blend, v); }
    float Angle() const override { return m_angle; }
    void SetAngle(float v) final { Change(m_angle, v); }
    bool Bold() const override { return RareFields().m_Bold; }
    void SetBold(bool v) final { ChangeRare(&Rare::m_Bold, v); }
    short Charset() const override { return RareFields().m_Charset; }
    void SetCharset(short v) final { ChangeRare(&Rare::m_Charset, v); }
    bool Italic() const override { return RareFields().m_Italic; }
    void SetItalic(bool v) final { ChangeRare(&Rare::m_Italic, v); }
    QString Name() const override { return RareFields().m_Name; }
    void SetName(const QString& v) final { ChangeRare(&Rare::m_Name, v); }
    short Size() const override { return RareFields().m_Size; }
    void SetSize(short v) final { ChangeRare(&Rare::m_Size, v); }
    bool Strikethrough() const override { return RareFields().m_Strikethrough; }
    void SetStrikethrough(bool v) final { ChangeRare(&Rare::m_Strikethrough, v); }
    bool Underline() const override { return RareFields().m_Underline; }
    void SetUnderline(bool v) final { ChangeRare(&Rare::m_Underline, v); }
    short Weight() const override { return RareFields().m_Weight; }
    void SetWeight(short v) final { ChangeRare(&Rare::m_Weight, v); }
    // Only text shapes keep an anchor.
    float CurrentX() const override { return 0; }
    void SetCurrentX(float) override {}
    float CurrentY() const override { return 0; }
    void SetCurrentY(float) override {}
    // The region of the outline as the last drawing left it; a drawing only
    // notes what it is made of, and the region is made at the first use.
    platform::Region hRegion() const override;
    void SethRegion(const platform::Region& v) override { PutRegion(v); }
    bool RegionContains(int x, int y) const override;
    // How many drawings into a metafile there have been: each leaves the
    // shape without a region until its next drawing on a surface.
    static quint64 MetafileDrawings();
    // Whether the hit-test region is only noted, not made yet.
    bool RegionPending() const { return m_RegionPending; }
    platform::Picture Picture() const override { return RareFields().m_Picture; }
    void SetPicture(const platform::Picture& v) override
    {
        if (RareFields().m_Picture.sameAs(v)) return;
        RareForSet().m_Picture = v;
        m_Revision.Renew();
        RareForSet().m_RevisionPixels = PixelsKey();
    }
    bool EditPoint() const override { return m_EditPoint; }
    void SetEditPoint(bool v) override { m_EditPoint = v; }
    bool Selected() const override { return m_Selected; }
    void SetSelected(bool v) override { m_Selected = v; }
    platform::Surface* Canvas() const override { return nullptr; }
    void SetCanvas(platform::Surface*) override {}

    void ClearTransformation() override;
    void AddTransformation(const Geometry::TransformMatrix& M) override;
    void MakeTransformation() override { TransformPoints(); }
    void Draw(platform::Surface* Pic, bool SetWsc) override;
    void DrawSelect(platform::Surface* Pic) override;
    void AddLook(DrawLook& look) const override;
    // Its outline's points and pen, and its selection marks; a path in
    // point editing or not starting with a move cannot tell.
    bool AddPaintReach(platform::Surface& pic, QRect& box) override;
    void Bound(float& xmin, float& ymin, float& xmax, float& ymax) override;
    void StartBound(float& xmin, float& ymin) override;
    void DrawInMetafile(platform::DeviceContext& mf_dc) override;
    bool IsAt(float X, float Y) override;
    void NewPoint(int NumPoints, const OneBasedArray<float>& X, const OneBasedArray<float>& Y, const OneBasedArray<unsigned char>& TPoint) override;
    QString Info() const override;
    // A path without points gives empty arrays.
    void ReadPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint) override;
    void ReadTrPoint(int& NumPoints, OneBasedArray<float>& X, OneBasedArray<float>& Y, OneBasedArray<unsigned char>& TPoint) override;
    void NewTrPoint(int, const OneBasedArray<float>&, const OneBasedArray<float>&, const OneBasedArray<unsigned char>&) override {}
    void DrawPoint() override {}
    void AddDrawnPaths(std::vector<PathShape*>& paths) override { paths.push_back(this); }

    // One emission of the path into a metafile context with the pen and brush
    // selected there. WithPath: the pass that also fills the outline.
    void DrawObjectWMF(platform::DeviceContext& picwm, bool& WithPath);

    // ---- Drawing only what shows ----
    // A path is painted only when its drawing can reach the part of the
    // surface being painted: the whole surface, or while a PaintArea for the
    // surface lives, its rectangles (device pixels). A path passed over still
    // leaves what a drawing leaves for others (its hit-test region, the text
    // colours of the surface, the context's current position) and keeps what
    // it keeps for its next redraw.
    class PaintArea {
    public:
        PaintArea(const platform::Surface& pic, std::vector<QRect> rects);
        ~PaintArea();
        PaintArea(const PaintArea&) = delete;
        PaintArea& operator=(const PaintArea&) = delete;

        // The rectangles in force for a surface; nullptr when none are.
        static const std::vector<QRect>* For(const platform::Surface& pic);

    private:
        const platform::Surface* m_Pic;
        std::vector<QRect> m_Rects;
        PaintArea* m_Outer;
    };

    // The bytes of the gradient pictures the paths keep for their next
    // drawing, all paths together; held within a total, past which a
    // gradient is made for its drawing alone.
    static std::int64_t KeptGradientBytes();

    // ---- The places a paint reached ----
    // While one lives for a surface, each path drawn on it, painted or
    // passed over, adds the device pixels its drawing can reach, as
    // AddPaintReach gives them without the marks: the paint works them out
    // anyway to tell whether the path shows, so a paint notes where its
    // shapes lie for nothing more. A path that cannot tell makes the record
    // unknown. Only the innermost record for the surface is added to.
    class ReachRecord {
    public:
        explicit ReachRecord(const platform::Surface& pic);
        ~ReachRecord();
        ReachRecord(const ReachRecord&) = delete;
        ReachRecord& operator=(const ReachRecord&) = delete;

        // No path added to it.
        bool Empty() const { return m_Paths == 0; }
        // The pixels reached; nothing when a path could not tell.
        std::optional<QRect> Reach() const;

    private:
        friend class PathShape;
        static void Note(const platform::Surface& pic, const std::optional<QRectF>& reach);
        const platform::Surface* m_Pic;
        QRect m_Box;
        bool m_Known = true;
        int m_Paths = 0;
        ReachRecord* m_Outer;
    };
    // The whole device pixels a device box reaches; far beyond any surface
    // is as good as everywhere.
    static QRect PixelsOf(const QRectF& reach);

    // ---- Making the kept drawings of many paths at once ----
    // Before a paint of many paths, the covered pixels of their fills and
    // outlines, which a paint makes anew after every change of the view, are
    // made on several threads; the paint then finds them kept and paints
    // them in order on its own thread, so that its pixels are exactly those
    // of a paint without this step. Each path is made by one thread; a path
    // whose drawing the preparation cannot foresee exactly is left to the
    // paint.
    struct PrepareSettings {
        // Fewer paths than this are left to the paint: threads cost more
        // than they save on them.
        std::size_t minPaths = 400;
        // Threads to use; 0 for the cores this process may run on. One
        // thread leaves everything to the paint.
        int threads = 0;
        // How many paths the last preparation left with kept runs, made
        // or found (0 when it left everything to the paint), for tests and
        // benchmarks.
        std::size_t lastMade = 0;
    };
    static PrepareSettings& Prepare();
    // Makes the kept drawings of `paths` for a coming paint on `pic`, with
    // the surface's context as it stands now (the mapping the paint will
    // draw with set) and the paint area in force.
    static void PrepareForPaint(const std::vector<PathShape*>& paths, platform::Surface& pic);

private:
    // One path's part of PrepareForPaint, on a context of the calling
    // thread's own that holds the state of `canvas`; true when it made runs.
    bool PrepareOn(platform::gdi::DeviceContext& work, const platform::gdi::DeviceContext& canvas,
                   const std::vector<QRect>* area);

    // The visible world window against the region of the last drawing.
    bool IsVisible() const;
    // Makes the transformed points a copy of the raw points when they were never computed.
    void EnsureTrPoints();
    // The drawing proper on a surface; false when it stopped before drawing
    // anything (a picture fill whose loader could not start).
    bool DrawOn(platform::Surface& Pic);
    // True when the path cannot reach the part of the surface being painted;
    // it is then left undrawn, with what a drawing leaves behind in place.
    bool PassOver(platform::Surface& Pic, const platform::gdi::Pen& pen);
    // The style a record leaves unsaid (RecordTokens::SetDefaultStyle).
    void SetDefaultStyle();
    // What a drawing leaves behind for others, left by a path not drawn.
    void LeaveUndrawn(platform::Surface& Pic);
    // The device box the drawing of the transformed points can reach on
    // `dc` with the outline pen; nothing when it cannot tell (a path that
    // starts at the context's current position, a box that is not a number).
    std::optional<QRectF> DrawingReach(platform::gdi::DeviceContext& dc);
    // The outline pen, kept between redraws.
    const platform::gdi::Pen& OutlinePen();
    // The same pen for a look at the path that keeps nothing: the kept one
    // when the path keeps a drawing, else made into `scratch`, so that a
    // path passed over or left out of a paint is not given a cache.
    const platform::gdi::Pen& PenNow(platform::gdi::Pen& scratch);
    // The region of the outline as drawn now, kept for hit testing.
    void MakeRegion();
    // Puts a region in place of the one a drawing noted.
    void PutRegion(const platform::Region& region) const;
    // The transformed points are about to change: a region noted from them
    // but not made yet is made now, from the points the drawing saw.
    void TrPointsChanging();
    // One emission of the path on the surface with the pen and brush selected
    // there. WithPath: the blended pass, which also fills the outline.
    void DrawPath(platform::Surface& Pic, bool WithPath);
    // Replays the transformed points by point type, one call per segment.
    void PolyDrawEmulated(platform::DeviceContext& dc);

    // Selection marks, in world units on the surface's context.
    void DrawCornerHandle(platform::Surface& Pic, float left, float top, float right, float bottom);
    void DrawLockGlyph(platform::Surface& Pic, float x, float y);
    void DrawVerticalArrows(platform::Surface& Pic, float x, float y);
    void DrawHorizontalArrows(platform::Surface& Pic, float x, float y);
    void DrawCentreCross(platform::Surface& Pic, float x, float y);
    // A length below 20 is raised to 20, and the caller's variable gets it.
    void DrawRotateHandle(platform::Surface& Pic, float x, float y, short& length);
    // Point-editing marks, in the surface's own scale.
    void DrawEditMarks(platform::Surface& Pic, int half);

public:
    // ---- What a redraw keeps of the last one ----
    // The pen, the fill brush, the hit-test region and the covered pixels of
    // the fill and the outline, each with what it was made from; a redraw
    // compares and makes anew whatever differs (points, matrix, styles,
    // picture, view, surface). A copy of the path starts without any.
    struct RedrawCache;
    struct RedrawCacheHolder {
        RedrawCacheHolder();
        ~RedrawCacheHolder();
        RedrawCacheHolder(const RedrawCacheHolder&);
        RedrawCacheHolder& operator=(const RedrawCacheHolder&);
        std::unique_ptr<RedrawCache> cache;
    };

private:
    // In an order that leaves no room between them (see m_EditPoint too).
    RedrawCacheHolder m_Redraw;
    int m_NumPoints = 0;
    int m_RegionFillMode = 0;
    OneBasedArray<unsigned char> m_Types;
    Geometry::PointList m_Points;
    // The transformed points: none until first computed; while the matrix
    // maps the raw points onto themselves (most paths), the raw points
    // themselves, so that a drawing's paths do not hold every point twice;
    // else a list of their own. A change of the raw points first gives
    // transformed points that are the raw ones a list of their own, which
    // keeps them as they stood until the points are transformed again.
    struct TrPointsHolder {
        enum class Kind : unsigned char { None, Raw, Own };
        Geometry::PointList own;
        Kind kind = Kind::None;
    };
    TrPointsHolder m_TrPoints;
    bool HasTrPoints() const { return m_TrPoints.kind != TrPointsHolder::Kind::None; }
    void SetOwnTrPoints(Geometry::PointList&& points)
    {
        m_TrPoints.own = std::move(points);
        m_TrPoints.kind = TrPointsHolder::Kind::Own;
    }
    // The transformed points become the raw points; a region noted from
    // other ones keeps those (TrPointsChanging).
    void UseRawTrPoints();
    // The transformed points are the raw points, as they stand.
    void SetRawTrPoints()
    {
        m_TrPoints.own = Geometry::PointList();
        m_TrPoints.kind = TrPointsHolder::Kind::Raw;
    }
    // Called before every change of the raw points.
    void RawPointsChanging()
    {
        if (m_TrPoints.kind == TrPointsHolder::Kind::Raw) SetOwnTrPoints(Geometry::PointList(m_Points));
    }
    // The points of the last drawing, kept for a pending region when the
    // transformed points changed before it was made (null: they stand). One
    // pointer, as few paths ever hold them; a copy of the path gets its own.
    struct KeptPoints {
        KeptPoints() = default;
        KeptPoints(const KeptPoints& other) : points(copied(other)) {}
        KeptPoints& operator=(const KeptPoints& other)
        {
            if (this != &other) points = copied(other);
            return *this;
        }
        KeptPoints(KeptPoints&&) noexcept = default;
        KeptPoints& operator=(KeptPoints&&) noexcept = default;
        explicit operator bool() const { return points != nullptr; }
        const Geometry::PointList& operator*() const { return *points; }
        void reset() { points.reset(); }
        static std::unique_ptr<const Geometry::PointList> copied(const KeptPoints& other)
        {
            return other.points ? std::make_unique<const Geometry::PointList>(*other.points) : nullptr;
        }
        std::unique_ptr<const Geometry::PointList> points;
    };
    mutable KeptPoints m_RegionPoints;
    const Geometry::PointList& RegionPoints() const { return m_RegionPoints ? *m_RegionPoints : TrPoints(); }
    Geometry::TransformMatrix m_Matrix;
    int m_RegionCount = 0;

    // ---- Record text in pieces
public:
    // The record with the embedded picture's block as a piece of its own,
    // which is kept from one writing to the next while the picture's pixels
    // stay the same: a snapshot or a save after another edit neither encodes
    // nor copies the picture again.
    void AppendSerialization(RecordText& out) const override;

    // Every change of the points, the matrix, a style or the picture takes
    // a new number, and so does a drawing that settles IsClosed or the fill
    // rule; the public fields are set directly only on a path that no
    // snapshot has seen yet (a shape class building its path).
    quint64 RecordRevision() const override;
    std::shared_ptr<const PictureBlock::Held> HeldPictureBlock() const override;
    // A picture shape whose block is held as it was read, its picture not
    // decoded for a limit: it shows its box crossed.
    bool IsPicturePlaceholder() const;
    // Another plain path (not a class built on one) whose written fields
    // are those of this one. A picture path never tells: its block is a
    // piece of its own.
    bool WritesSameRecord(const Shape& other) const override;
    // The fields AppendSerialization writes are equal (a picture path's
    // never are), whatever the classes of the two paths.
    bool SameRecordFields(const PathShape& other) const;

    // While an undo step reads records back, a block piece of the snapshot
    // stands in the text as a mark of a control character and a number,
    // which no record text holds once it is cleaned; a path that reads the
    // mark takes that block and its picture, so the block is neither copied
    // nor decoded. One lender at a time.
    class BlockLender {
    public:
        BlockLender();
        ~BlockLender();
        BlockLender(const BlockLender&) = delete;
        BlockLender& operator=(const BlockLender&) = delete;
        // The mark that stands for the block and its picture.
        QString Lend(PictureBlock::HeldPtr block);

    private:
        friend class PathShape;
        std::vector<PictureBlock::HeldPtr> m_loans;
    };

    // While one is open on the thread, paths read one after another with
    // the same rare fields (a drawing's many boxes of one pattern or one
    // picture) share one block. An inner one joins the outermost.
    class RareSharing {
    public:
        RareSharing();
        ~RareSharing();
        RareSharing(const RareSharing&) = delete;
        RareSharing& operator=(const RareSharing&) = delete;

    private:
        friend class PathShape;
        RareHolder m_last; // the last path's block
    };

private:
    // The block a lender's mark stands for; null for any other text.
    static PictureBlock::HeldPtr TakeLentBlock(QStringView text);

    // Stores a record value, with a new revision when it differs.
    template <class T>
    void Change(T& field, const T& v)
    {
        if (field == v) return;
        field = v;
        m_Revision.Renew();
    }
    // The same for a rare field; the block is made only for a new value.
    template <class T>
    void ChangeRare(T Rare::*field, const T& v)
    {
        if (RareFields().*field == v) return;
        RareForSet().*field = v;
        m_Revision.Renew();
    }
    mutable Revision m_Revision;
    // The picture's pixels as the revision knows them (see Rare).
    qint64 PixelsKey() const;

    static const Rare& RareDefaults();
    // The block, made now when the path has none. The picture's block is
    // written from const members, hence const.
    Rare& RareForSet() const;
    // After a record is read within a RareSharing: the block of the path
    // read just before, in place of this one when they hold the same.
    void ShareRareWithLastRead();
    // A copy of the path shares its block until one of them changes it
    // (RareForSet).
    mutable RareHolder m_Rare;
};

// Inline: every paint asks each path for them.
const Geometry::PointList& PathShape::TrPoints() const
{
    static const Geometry::PointList none;
    switch (m_TrPoints.kind) {
    case TrPointsHolder::Kind::Raw: return m_Points;
    case TrPointsHolder::Kind::Own: return m_TrPoints.own;
    case TrPointsHolder::Kind::None: break;
    }
    return none;
}
