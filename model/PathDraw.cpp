// Screen drawing of a path: its pen and fill brush, the region kept for hit
// testing, the emission by kind, the blended pass and the CNC hand-over.
#include "model/CncExport.h"
#include "model/Document.h"
#include "model/DrawUtil.h"
#include "model/FillFiles.h"
#include "model/Gradients.h"
#include "model/PathShape.h"
#include "platform/Runtime.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/Coverage.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/PaintPace.h"
#include "platform/gdi/RasterDC.h"
#include "platform/ui/Surface.h"
#include "services/BackgroundBlend.h"

#include <QImage>
#include <QRect>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/mman.h>
#endif

namespace gdi = platform::gdi;

namespace {

// The bytes of the gradient pictures all paths keep between paints, and
// the most they may come to: past it a gradient is made for its paint and
// let go after it, so that a drawing of countless large gradients holds no
// more than this (each may be as large as the surface).
std::atomic<std::int64_t> keptGradientBytes{0};
constexpr std::int64_t kMostKeptGradientBytes = std::int64_t(64) << 20;

// Whether a gradient picture of `bytes` more may be kept.
bool gradientFits(std::int64_t bytes)
{
    return keptGradientBytes.load(std::memory_order_relaxed) + bytes <= kMostKeptGradientBytes;
}

} // namespace

// Everything here is a copy of what a drawing made, with what it was made
// from; each use compares the two and makes it anew on any difference. Only
// what every drawing needs is held in place: the parts that few paths use
// are made when first used, so that a drawing of many plain outlines keeps
// little more than their pens.
struct PathShape::RedrawCache {
    // The outline pen: dash style, width and colour.
    bool penValid = false;
    // The last drawing found no pattern or picture for its fill where one
    // may yet turn up, so the next drawing may look different.
    bool fillUnsettled = false;
    short penStyle = 0, penWidth = 0;
    int penColour = 0;
    gdi::Pen pen;
    // A pattern bitmap or a picture fill as a brush, by the name it came
    // from and the round of the shared fill files it was taken in; a file
    // that did not load is tried again on the next redraw.
    struct FileFills {
        QString patternName;
        quint64 patternRound = 0;
        gdi::Brush patternBrush;
        QString pictureFile;
        quint64 pictureRound = 0;
        gdi::Brush pictureBrush;
    };
    std::unique_ptr<FileFills> fileFills;
    FileFills& files()
    {
        if (!fileFills) fileFills = std::make_unique<FileFills>();
        return *fileFills;
    }
    // A gradient by the shape's box on the device, the surface size and its
    // colours and kind.
    struct Gradient {
        QRect box;
        QSize surface;
        int colour1 = 0, colour2 = 0;
        short kind = 0;
        gdi::Brush brush;
        QPoint origin;
        std::int64_t bytes = 0; // of its picture, counted among those kept
        Gradient() = default;
        Gradient(const Gradient&) = delete;
        Gradient& operator=(const Gradient&) = delete;
        ~Gradient();
    };
    // What depends on the device, for the two contexts that drew the path
    // last: the canvas and the page of an export or a print each keep their
    // own, so that one does not throw away the other's.
    struct Device {
        const gdi::DeviceContext* dc = nullptr;
        std::uint64_t lastUse = 0;
        // Made at the first gradient fill on the context, let go by a fill
        // of another kind.
        std::unique_ptr<Gradient> gradient;
        // The covered pixels of the fill and the outline (the device context
        // keys them, and holds nothing until it keeps runs).
        gdi::CoverageCache fill, outline;
    };
    // The first in place; the second made when a second context draws the
    // path, which a path only ever shown on the canvas (nearly all of them)
    // never does.
    Device first;
    std::unique_ptr<Device> second;

    // The context's part, when it has one.
    Device* find(const gdi::DeviceContext& dc)
    {
        if (first.dc == &dc) return &first;
        if (second && second->dc == &dc) return second.get();
        return nullptr;
    }
    Device& device(const gdi::DeviceContext& dc)
    {
        // The count just orders uses; paths made ahead of a paint on
        // several threads count at once.
        static std::atomic<std::uint64_t> counter{0};
        const std::uint64_t uses = counter.fetch_add(1, std::memory_order_relaxed) + 1;
        if (Device* d = find(dc)) {
            d->lastUse = uses;
            return *d;
        }
        // A context seen at the address of one gone is told apart by the
        // keys; a new one takes an unused part, or the one used least
        // recently.
        Device* pick = &first;
        if (first.dc) {
            if (!second) second = std::make_unique<Device>();
            if (!second->dc || second->lastUse < first.lastUse) pick = second.get();
        }
        *pick = Device{};
        pick->dc = &dc;
        pick->lastUse = uses;
        return *pick;
    }
};

std::int64_t PathShape::KeptGradientBytes()
{
    return keptGradientBytes.load(std::memory_order_relaxed);
}

PathShape::RedrawCache::Gradient::~Gradient()
{
    keptGradientBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

PathShape::RedrawCacheHolder::RedrawCacheHolder() = default;
PathShape::RedrawCacheHolder::~RedrawCacheHolder() = default;
PathShape::RedrawCacheHolder::RedrawCacheHolder(const RedrawCacheHolder&) {}
PathShape::RedrawCacheHolder& PathShape::RedrawCacheHolder::operator=(const RedrawCacheHolder&)
{
    cache.reset();
    return *this;
}

namespace {

PathShape::RedrawCache& cacheOf(PathShape::RedrawCacheHolder& holder)
{
    if (!holder.cache) holder.cache = std::make_unique<PathShape::RedrawCache>();
    return *holder.cache;
}

// The fill of one drawing: the brush with the device point its tiles start
// from. Stop: the picture loader could not start, so the path is not drawn.
struct Fill {
    gdi::Brush brush = gdi::Brush::hollow();
    QPoint origin;
    bool stop = false;
};

// The box of the path rounded to whole world units.
struct IntBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

IntBox roundedBound(PathShape& path)
{
    float xmin, ymin, xmax, ymax;
    path.Bound(xmin, ymin, xmax, ymax);
    return {platform::rt::clng(xmin), platform::rt::clng(ymin), platform::rt::clng(xmax), platform::rt::clng(ymax)};
}

// The same box from given transformed points (n >= 1 of them), as Bound
// takes it when they are the path's own.
IntBox roundedBound(const Geometry::PointList& pts, int n)
{
    const Geometry::PointsBox box = Geometry::BoxOf(pts, n);
    const auto round = [](int v) { return platform::rt::clng(static_cast<float>(v)); };
    return {round(box.x0), round(box.y0), round(box.x1), round(box.y1)};
}

// The box on the device, whichever way the mapping turns the axes.
QRect deviceBox(const gdi::DeviceContext& dc, const IntBox& b)
{
    const QPoint a = dc.toDevice(QPoint(b.x0, b.y0));
    const QPoint c = dc.toDevice(QPoint(b.x1, b.y1));
    return QRect(QPoint(std::min(a.x(), c.x()), std::min(a.y(), c.y())),
                 QPoint(std::max(a.x(), c.x()) - 1, std::max(a.y(), c.y()) - 1));
}

// The gradient spans the shape's box as it lands on the device, so that it
// covers the shape at every zoom; only the part on the surface is painted.
gdi::Brush gradientBrush(gdi::DeviceContext& dc, const QRect& box, int colour1, int colour2, short kind,
                         QPoint& origin)
{
    const QRect visible = box.intersected(QRect(QPoint(0, 0), dc.deviceSize()));
    if (box.isEmpty() || visible.isEmpty()) return gdi::Brush::hollow();
    gdi::Bitmap bitmap = gdi::Bitmap::compatible(visible.width(), visible.height());
    if (bitmap.isNull()) return gdi::Brush::hollow();
    {
        gdi::MemoryDC mem;
        const gdi::Bitmap previous = mem.select(bitmap);
        const int left = box.left() - visible.left(), top = box.top() - visible.top();
        Gradients::FillGradient(mem, left, top, left + box.width(), top + box.height(), colour1, colour2, kind);
        mem.select(previous);
    }
    origin = visible.topLeft();
    return gdi::Brush::pattern(bitmap);
}

// The pixels of a device box that lie on the surface.
std::int64_t pixelsOnSurface(const gdi::DeviceContext& dc, const QRect& box)
{
    return gdi::pixelCount(box.intersected(QRect(QPoint(0, 0), dc.deviceSize())));
}

// The bytes of the picture gradientBrush makes.
std::int64_t gradientBytes(const gdi::DeviceContext& dc, const QRect& box)
{
    return 4 * pixelsOnSurface(dc, box);
}

gdi::Brush cachedGradientBrush(PathShape::RedrawCache::Device& c, gdi::DeviceContext& dc, const QRect& box, int colour1,
                               int colour2, short kind, QPoint& origin)
{
    PathShape::RedrawCache::Gradient* g = c.gradient.get();
    if (g && g->box == box && g->surface == dc.deviceSize() && g->colour1 == colour1 && g->colour2 == colour2 &&
        g->kind == kind) {
        origin = g->origin;
        return g->brush;
    }
    c.gradient.reset();
    const gdi::Brush brush = gradientBrush(dc, box, colour1, colour2, kind, origin);
    const std::int64_t bytes = gradientBytes(dc, box);
    if (keptGradientBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes > kMostKeptGradientBytes) {
        keptGradientBytes.fetch_sub(bytes, std::memory_order_relaxed);
        return brush;
    }
    auto made = std::make_unique<PathShape::RedrawCache::Gradient>();
    made->bytes = bytes;
    made->brush = brush;
    made->box = box;
    made->surface = dc.deviceSize();
    made->colour1 = colour1;
    made->colour2 = colour2;
    made->kind = kind;
    made->origin = origin;
    c.gradient = std::move(made);
    return c.gradient->brush;
}

Fill makeFill(PathShape& path, gdi::DeviceContext& dc, PathShape::RedrawCache& cache)
{
    Fill fill;
    cache.fillUnsettled = false;
    // A gradient kept for this context is let go by a fill of another kind.
    if (path.m_FillStyle != FillStyle::GradientFill)
        if (PathShape::RedrawCache::Device* d = cache.find(dc)) d->gradient.reset();
    const QRect box = deviceBox(dc, roundedBound(path));
    // Every fill starts its tiles at the shape's own corner, so that a fill
    // moves with its shape instead of sliding under it.
    fill.origin = box.topLeft();
    switch (path.m_FillStyle) {
    case FillStyle::Solid:
        fill.brush = gdi::Brush::solid(path.m_FillColor);
        break;
    case FillStyle::PatternBitmap: {
        PathShape::RedrawCache::FileFills* kept = cache.fileFills.get();
        if (kept && kept->patternRound == FillFiles::Round() && !kept->patternName.isNull() &&
            kept->patternName == path.RareFields().m_Pattern) {
            fill.brush = kept->patternBrush;
            break;
        }
        if (kept) kept->patternName = QString();
        const gdi::Bitmap bitmap = FillFiles::Pattern(path.RareFields().m_Pattern);
        if (!bitmap.isNull()) {
            fill.brush = gdi::Brush::pattern(bitmap);
            PathShape::RedrawCache::FileFills& files = cache.files();
            files.patternName = path.RareFields().m_Pattern;
            files.patternRound = FillFiles::Round();
            files.patternBrush = fill.brush;
        } else {
            cache.fillUnsettled = true;
        }
        break;
    }
    case FillStyle::GradientFill:
        fill.brush =
            cachedGradientBrush(cache.device(dc), dc, box, path.m_FillColor, path.m_FillColor2, path.m_Gradient, fill.origin);
        break;
    case FillStyle::PictureFill: {
        PathShape::RedrawCache::FileFills* kept = cache.fileFills.get();
        if (kept && kept->pictureRound == FillFiles::Round() && !kept->pictureFile.isNull() &&
            kept->pictureFile == path.RareFields().m_Pattern) {
            fill.brush = kept->pictureBrush;
            break;
        }
        if (kept) kept->pictureFile = QString();
        // Until it loads, every drawing tries again.
        cache.fillUnsettled = true;
        // A file that is missing or is no picture we can read leaves the shape
        // unfilled; a redraw must not fail on it.
        const std::optional<gdi::Picture> picture = FillFiles::FillPicture(path.RareFields().m_Pattern);
        if (!picture) break;
        if (picture->isNull()) {
            fill.stop = true;
            break;
        }
        fill.brush = gdi::Brush::pattern(picture->bitmap());
        PathShape::RedrawCache::FileFills& files = cache.files();
        files.pictureFile = path.RareFields().m_Pattern;
        files.pictureRound = FillFiles::Round();
        files.pictureBrush = fill.brush;
        cache.fillUnsettled = false;
        break;
    }
    default:
        // The hatches; 1 and codes beyond the hatch table give no fill.
        fill.brush = gdi::Brush::hatch(path.m_FillStyle - FillStyle::FirstHatch, path.m_FillColor);
        break;
    }
    return fill;
}

// A dash style outside the table, as a foreign file may hold, draws solid.
short penStyle(short style)
{
    return style >= DrawStyle::Solid && style <= DrawStyle::Invisible ? style : DrawStyle::Solid;
}

int fillRule(int fillMode)
{
    return fillMode == FillMode::Winding ? gdi::fill::Winding : gdi::fill::Alternate;
}

// Puts the context's brush origin and polygon fill rule back on leaving.
class ContextStateGuard {
public:
    explicit ContextStateGuard(gdi::DeviceContext& dc)
        : dc_(dc), origin_(dc.brushOrg()), fillMode_(dc.polyFillMode()), stretch_(dc.stretchBltMode())
    {
    }
    ~ContextStateGuard()
    {
        dc_.setBrushOrg(origin_);
        dc_.setPolyFillMode(fillMode_);
        dc_.setStretchBltMode(stretch_);
    }
    ContextStateGuard(const ContextStateGuard&) = delete;
    ContextStateGuard& operator=(const ContextStateGuard&) = delete;

private:
    gdi::DeviceContext& dc_;
    QPoint origin_;
    int fillMode_;
    int stretch_;
};

} // namespace

bool PathShape::IsVisible() const
{
    const int x0 = Document::ViewXmin, x1 = Document::ViewXmax;
    const int y0 = Document::ViewYmin, y1 = Document::ViewYmax;
    // A window of some width lets every left edge through the third test
    // below, whatever the region: it is not made for nothing.
    if (x0 < x1) return true;
    const auto box = hRegion().box();
    const int l = box.left, t = box.top, r = box.right, b = box.bottom;
    if (l >= x0 && r < x1 && t >= y0 && b <= y1) return true; // inside the window
    if (l <= x0 && r > x1 && t <= y0 && b >= y1) return true; // covering it
    if (l >= x0 || l < x1) return true;
    if (t >= y0 && t <= y1) return true;
    if (r >= x0 || r < x1) return true;
    return b >= y0 && b <= y1;
}

// ---------------------------------------------------------------- what is painted

namespace {

// The paint areas in force, innermost first; only the drawing thread draws.
thread_local PathShape::PaintArea* innermostArea = nullptr;

} // namespace

PathShape::PaintArea::PaintArea(const platform::Surface& pic, std::vector<QRect> rects)
    : m_Pic(&pic), m_Rects(std::move(rects)), m_Outer(innermostArea)
{
    innermostArea = this;
}

PathShape::PaintArea::~PaintArea()
{
    innermostArea = m_Outer;
}

const std::vector<QRect>* PathShape::PaintArea::For(const platform::Surface& pic)
{
    for (const PaintArea* a = innermostArea; a; a = a->m_Outer)
        if (a->m_Pic == &pic) return &a->m_Rects;
    return nullptr;
}

namespace {

// The reach records in force, innermost first; only the drawing thread draws.
thread_local PathShape::ReachRecord* innermostReach = nullptr;

} // namespace

PathShape::ReachRecord::ReachRecord(const platform::Surface& pic) : m_Pic(&pic), m_Outer(innermostReach)
{
    innermostReach = this;
}

PathShape::ReachRecord::~ReachRecord()
{
    innermostReach = m_Outer;
}

std::optional<QRect> PathShape::ReachRecord::Reach() const
{
    if (!m_Known) return std::nullopt;
    return m_Box;
}

void PathShape::ReachRecord::Note(const platform::Surface& pic, const std::optional<QRectF>& reach)
{
    for (ReachRecord* r = innermostReach; r; r = r->m_Outer) {
        if (r->m_Pic != &pic) continue;
        ++r->m_Paths;
        if (reach) r->m_Box |= PixelsOf(*reach);
        else r->m_Known = false;
        return;
    }
}

QRect PathShape::PixelsOf(const QRectF& reach)
{
    static constexpr double kFar = 1 << 28;
    const auto held = [](double v) { return std::clamp(v, -kFar, kFar); };
    return QRect(QPoint(int(std::floor(held(reach.left()))), int(std::floor(held(reach.top())))),
                 QPoint(int(std::ceil(held(reach.right()))), int(std::ceil(held(reach.bottom())))));
}

const gdi::Pen& PathShape::OutlinePen()
{
    RedrawCache& cache = cacheOf(m_Redraw);
    const short style = penStyle(m_DrawStyle);
    const short width = Document::Wireframe ? 1 : m_DrawWidth;
    if (!cache.penValid || cache.penStyle != style || cache.penWidth != width || cache.penColour != m_ForeColor) {
        cache.penValid = false;
        cache.pen = RecordTokens::MakeStylePen(style, width, m_ForeColor);
        cache.penStyle = style;
        cache.penWidth = width;
        cache.penColour = m_ForeColor;
        cache.penValid = true;
    }
    return cache.pen;
}

const gdi::Pen& PathShape::PenNow(gdi::Pen& scratch)
{
    if (m_Redraw.cache) return OutlinePen();
    scratch = RecordTokens::MakeStylePen(penStyle(m_DrawStyle), Document::Wireframe ? 1 : m_DrawWidth, m_ForeColor);
    return scratch;
}

namespace {

// The box on the device that the drawing of a path with these transformed
// points (n of them, n >= 1) and this pen can reach; nothing when it cannot
// be told (a coordinate that is not a number).
std::optional<QRectF> deviceReach(const gdi::DeviceContext& dc, const Geometry::PointList& pts, int n, int typeDraw,
                                  const gdi::Pen& pen)
{
    // The box of the points on the device: the mapping keeps the axes, so
    // its corners are those of the points' box. Curves stay within their
    // control points; a picture fills the parallelogram of its first, second
    // and fourth points.
    qint64 x0 = pts(1).x(), x1 = x0, y0 = pts(1).y(), y1 = y0;
    const auto take = [&](qint64 x, qint64 y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (int i = 2; i <= n; ++i) take(pts(i).x(), pts(i).y());
    if (typeDraw == TypeDraw::Picture && n >= 4)
        take(qint64(pts(2).x()) + pts(4).x() - pts(1).x(), qint64(pts(2).y()) + pts(4).y() - pts(1).y());
    const QPointF a = dc.toDeviceF(QPointF(double(x0), double(y0)));
    const QPointF b = dc.toDeviceF(QPointF(double(x1), double(y1)));
    // What the pen adds around the points: half its width, more at miter
    // joins, and a few pixels for the rounding of the rasteriser and the
    // blits.
    const double dw = dc.deviceWidth(pen.width());
    const double joins = pen.join() == gdi::ps::JoinMiter ? std::max(1.5, double(dc.miterLimit())) : 1.5;
    const double margin = dw / 2 * joins + 4;
    const double l = std::min(a.x(), b.x()) - margin, r = std::max(a.x(), b.x()) + margin;
    const double t = std::min(a.y(), b.y()) - margin, btm = std::max(a.y(), b.y()) + margin;
    // Anything that is not a number reaches everywhere.
    if (!(l <= r && t <= btm)) return std::nullopt;
    return QRectF(QPointF(l, t), QPointF(r, btm));
}

// True when the drawing of a path with these transformed points (n of them)
// and this pen can reach the part of the surface being painted: `area`, or
// the whole device without one.
bool reachesPaint(const gdi::DeviceContext& dc, const std::optional<QRectF>& reach, const std::vector<QRect>* area)
{
    if (!reach) return true;
    const double l = reach->left(), r = reach->right(), t = reach->top(), btm = reach->bottom();
    const QRect whole(QPoint(0, 0), dc.deviceSize());
    const auto reaches = [&](const QRect& q) {
        return !q.isEmpty() && r >= q.left() && l <= q.right() + 1.0 && btm >= q.top() && t <= q.bottom() + 1.0;
    };
    if (area) {
        for (const QRect& q : *area)
            if (reaches(q.intersected(whole))) return true;
        return false;
    }
    return reaches(whole);
}

bool reachesPaint(const gdi::DeviceContext& dc, const Geometry::PointList& pts, int n, int typeDraw, const gdi::Pen& pen,
                  const std::vector<QRect>* area)
{
    return reachesPaint(dc, deviceReach(dc, pts, n, typeDraw, pen), area);
}

} // namespace

std::optional<QRectF> PathShape::DrawingReach(gdi::DeviceContext& dc)
{
    // The figures of a path that does not start with a move start at the
    // context's current position, wherever that is.
    if (m_Types(1) != TypePoint::MoveTo) return std::nullopt;
    const Geometry::PointList& pts = TrPoints();
    const int n = std::min(m_NumPoints, pts.Count());
    if (n < 1) return std::nullopt;
    gdi::Pen scratch;
    return deviceReach(dc, pts, n, m_TypeDraw, PenNow(scratch));
}

bool PathShape::PassOver(platform::Surface& Pic, const gdi::Pen& pen)
{
    // The figures of a path that does not start with a move start at the
    // context's current position, wherever that is: such a path is drawn.
    if (m_Types(1) != TypePoint::MoveTo) {
        ReachRecord::Note(Pic, std::nullopt);
        return false;
    }
    gdi::DeviceContext& dc = Pic.hDC();
    const Geometry::PointList& pts = TrPoints();
    const int n = std::min(m_NumPoints, pts.Count());
    if (n < 1) {
        ReachRecord::Note(Pic, std::nullopt);
        return false;
    }
    const std::optional<QRectF> reach = deviceReach(dc, pts, n, m_TypeDraw, pen);
    ReachRecord::Note(Pic, reach);
    const std::vector<QRect>* area = PaintArea::For(Pic);
    if (reachesPaint(dc, reach, area)) return false;

    // Off the whole surface, the path is in none of its pixels, whatever its
    // fill found when it was drawn last.
    if (!area && m_Redraw.cache) m_Redraw.cache->fillUnsettled = false;
    LeaveUndrawn(Pic);
    return true;
}

void PathShape::LeaveUndrawn(platform::Surface& Pic)
{
    // Left undrawn; what the drawing would have left for others is left.
    if (m_TypeDraw == TypeDraw::Text) {
        if (platform::resolveColour(m_ForeColor) >= 0) Pic.SetForeColor(m_ForeColor);
        if (platform::resolveColour(m_FillColor) >= 0) Pic.SetFillColor(m_FillColor);
    }
    MakeRegion();
    gdi::DeviceContext& dc = Pic.hDC();
    dc.abortPath();
    const Geometry::PointList& pts = TrPoints();
    const int n = std::min(m_NumPoints, pts.Count());
    if (n >= 1 && m_TypeDraw != TypeDraw::Picture &&
        gdi::DeviceContext::validPolyDraw(std::span<const unsigned char>(m_Types.data(), std::size_t(m_NumPoints))))
        dc.moveTo(pts(n));
}

void PathShape::AddLook(DrawLook& look) const
{
    // The values a drawing takes from the path, hashed as one block: every
    // paint asks each shape for its look, and a hash a value costs more
    // than the block.
    const platform::Picture& picture = RareFields().m_Picture;
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    const std::uint32_t values[] = {
        std::uint32_t(m_NumPoints),
        // The drawing takes the transformed points anew from these.
        bits(m_Matrix.M11), bits(m_Matrix.M12), bits(m_Matrix.M13), bits(m_Matrix.M21), bits(m_Matrix.M22),
        bits(m_Matrix.M23),
        // A rule of 0 draws as the alternate rule it becomes.
        std::uint32_t(m_FillMode == 0 ? FillMode::Alternate : m_FillMode), std::uint32_t(m_DrawWidth),
        std::uint32_t(m_DrawStyle), std::uint32_t(m_ForeColor), std::uint32_t(m_FillColor), std::uint32_t(m_FillColor2),
        std::uint32_t(m_Gradient), std::uint32_t(m_FillStyle), std::uint32_t(m_TypeDraw), std::uint32_t(m_Blend),
        std::uint32_t(m_Selected), std::uint32_t(m_EditPoint), std::uint32_t(m_ObjLock), std::uint32_t(picture.isNull()),
        // A fill made from a file shows the file as the fill files' round
        // found it: a drawing read again may show a file changed on disk since.
        m_FillStyle == FillStyle::PatternBitmap || m_FillStyle == FillStyle::PictureFill ? std::uint32_t(FillFiles::Round())
                                                                                          : 0u,
    };
    look.Add(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(values), sizeof values));
    const int n = std::max(0, std::min({m_NumPoints, m_Points.Count(), m_Types.Count()}));
    look.Add(std::span<const QPoint>(m_Points.data(), std::size_t(n)));
    look.Add(std::span<const unsigned char>(m_Types.data(), std::size_t(n)));
    if (const QString& pattern = RareFields().m_Pattern; !pattern.isEmpty()) look.Add(pattern);
    if (!picture.isNull()) {
        look.Add(int(picture.Type()));
        look.Add(std::uint64_t(picture.image().cacheKey()));
    }
    if (m_Redraw.cache && m_Redraw.cache->fillUnsettled) look.SetUnknown();
}

void PathShape::Draw(platform::Surface* Pic, bool)
{
    if (m_NumPoints < 2) return;
    EnsureTrPoints();
    TransformPoints();
    if (!IsVisible()) return;
    // Settled by the points: the record follows.
    const bool closed = m_Types(m_NumPoints) == TypePoint::LineToClose;
    if (IsClosed != closed) {
        IsClosed = closed;
        m_Revision.Renew();
    }
    if (Pic) {
        // A paint given up leaves what a drawing leaves, at once.
        if (gdi::PaintGivenUp()) {
            LeaveUndrawn(*Pic);
            return;
        }
        // The plotter capture takes every path, seen or not.
        if (!CncExport::CncExportMode) {
            // One pen for both questions: a paint asks them of every path.
            gdi::Pen scratch;
            const gdi::Pen& pen = PenNow(scratch);
            if (PassOver(*Pic, pen)) return;
            // A paint given up leaves the rest as a paint passing over it would.
            if (!gdi::PaintGoesOn()) {
                LeaveUndrawn(*Pic);
                return;
            }
        }
        if (!DrawOn(*Pic)) return;
    } else {
        // Without a surface only the region and the CNC capture are made.
        MakeRegion();
    }
    if (CncExport::CncExportMode && !m_ObjLock) CncExport::AddPath(Pic, TrPoints(), m_Types);
}

void PathShape::MakeRegion()
{
    if (m_FillMode == 0) {
        m_FillMode = FillMode::Alternate;
        m_Revision.Renew();
    }
    if (m_NumPoints > 2) {
        // Made anew only when the outline moved or changed, its rule changed
        // or someone put another region in its place; until a hit test asks,
        // only what it is made of is noted.
        if ((m_RegionPending || m_RegionMade) && !m_RegionPoints && m_RegionFillMode == m_FillMode &&
            m_RegionCount == m_NumPoints)
            return;
        m_RegionPoints.reset();
        m_RegionPending = true;
        m_RegionMade = false;
        m_RegionFillMode = m_FillMode;
        m_RegionCount = m_NumPoints;
    } else {
        const IntBox b = roundedBound(*this);
        PutRegion(gdi::Region::rect(b.x0, b.y0, b.x1, b.y1));
    }
}

platform::Region PathShape::hRegion() const
{
    if (m_RegionPending) {
        const Geometry::PointList& pts = RegionPoints();
        const int n = std::max(0, std::min(m_RegionCount, pts.Count()));
        m_hRegion = gdi::Region::polygon(std::span<const QPoint>(pts.data(), std::size_t(n)),
                                         static_cast<gdi::FillMode>(fillRule(m_RegionFillMode)));
        m_RegionPending = false;
        // Made from the points as they stand, unless the last drawing's were kept.
        m_RegionMade = !m_RegionPoints;
        m_RegionPoints.reset();
    }
    return m_hRegion;
}

bool PathShape::RegionContains(int x, int y) const
{
    if (m_RegionPending) {
        // Answered from the points, without making the region: a click on a
        // big drawing asks every shape from the top, and would otherwise
        // make the region of each (a path across the page holds a run on
        // every row). A point outside the points' box needs no more.
        const Geometry::PointList& pts = RegionPoints();
        const int n = std::max(0, std::min(m_RegionCount, pts.Count()));
        if (n == 0) return false;
        const Geometry::PointsBox box = Geometry::BoxOf(pts, n);
        if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1) return false;
        return gdi::Region::polygonContains(std::span<const QPoint>(pts.data(), std::size_t(n)),
                                            static_cast<gdi::FillMode>(fillRule(m_RegionFillMode)), x, y);
    }
    return hRegion().contains(x, y);
}

void PathShape::PutRegion(const platform::Region& region) const
{
    m_hRegion = region;
    m_RegionPending = false;
    m_RegionMade = false;
    m_RegionPoints.reset();
}

void PathShape::TrPointsChanging()
{
    // A region noted but not made yet is of the points as last drawn: they
    // are kept for it (the caller puts the new ones in their place) rather
    // than made into a region now, which a redraw would do for every shape
    // whether a hit test ever asks or not.
    if (m_RegionPending && !m_RegionPoints) {
        const bool own = m_TrPoints.kind == TrPointsHolder::Kind::Own;
        m_RegionPoints.points =
            std::make_unique<const Geometry::PointList>(own ? std::move(m_TrPoints.own) : Geometry::PointList(TrPoints()));
    }
    m_RegionMade = false;
}

bool PathShape::DrawOn(platform::Surface& Pic)
{
    gdi::DeviceContext& dc = Pic.hDC();
    const bool wireframe = Document::Wireframe;

    // Text takes the surface's own colours, which keep them afterwards; they
    // go on before our pen and brush, which setting them would replace.
    if (m_TypeDraw == TypeDraw::Text) {
        if (platform::resolveColour(m_ForeColor) >= 0) Pic.SetForeColor(m_ForeColor);
        if (platform::resolveColour(m_FillColor) >= 0) Pic.SetFillColor(m_FillColor);
    }

    RedrawCache& cache = cacheOf(m_Redraw);
    Fill fill;
    if (!wireframe && IsClosed) {
        fill = makeFill(*this, dc, cache);
        if (fill.stop) return false;
    }
    const gdi::Pen& pen = OutlinePen();

    ContextStateGuard state(dc);
    // An open path or a view without fills gets a hollow brush, whatever the
    // surface had selected.
    gdi::SelectGuard<gdi::Brush> brushGuard(dc, fill.brush);
    gdi::SelectGuard<gdi::Pen> penGuard(dc, pen);
    dc.setBrushOrg(fill.origin);
    // Nothing is left pending in the context between shapes: a path left
    // there would be stroked by whoever draws next.
    dc.abortPath();

    if (m_TypeDraw == TypeDraw::Picture && !wireframe) {
        dc.setStretchBltMode(gdi::sbm::Halftone);
        RecordTokens::DrawPictureParallelogram(Pic, TrPoints(), RareFields().m_Picture);
    }
    MakeRegion();
    if (m_TypeDraw != TypeDraw::Picture) {
        DrawPath(Pic, true);
        DrawPath(Pic, false);
    }
    return true;
}

void PathShape::DrawPath(platform::Surface& Pic, bool WithPath)
{
    gdi::DeviceContext& dc = Pic.hDC();
    dc.setPolyFillMode(fillRule(m_FillMode));
    const IntBox b = roundedBound(*this);

    // The background under the box, laid back over the outline and its fill
    // with the weight Blend; text frames are never blended.
    std::optional<BackgroundBlend> back;
    if (WithPath && m_Blend >= 1 && m_Blend <= 254 && m_TypeDraw != TypeDraw::TextFrame) {
        back.emplace();
        if (!back->Capture(dc, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0)) back.reset();
    }

    const std::span<const QPoint> points(TrPoints().data(), std::size_t(m_NumPoints));
    const std::span<const unsigned char> types(m_Types.data(), std::size_t(m_NumPoints));
    // The fill and the outline keep their covered pixels for the next redraw.
    RedrawCache::Device& cache = cacheOf(m_Redraw).device(dc);
    if (WithPath) {
        // This outline is drawn again, unblended, by the pass that follows; in
        // the copy-pen mode that second one covers it pixel for pixel, so it
        // is drawn only where a raster mode makes the two passes add up. It
        // starts where the path's points left the current position, and the
        // fill where the position stood before them.
        if (dc.rop2() != gdi::r2::CopyPen) {
            const QPoint start = dc.currentPosition();
            if (!points.empty() && gdi::DeviceContext::validPolyDraw(types)) dc.moveTo(points.back());
            dc.strokePolyDraw(points, types, &cache.outline);
            dc.moveTo(start);
        }
        // Every closed kind fills inside this pass, so that Blend shows on
        // every fill; an open path has a hollow brush and fills nothing.
        dc.fillPolyDraw(points, types, &cache.fill);
    } else {
        dc.strokePolyDraw(points, types, &cache.outline);
    }

    if (back) back->Blend(dc, static_cast<unsigned char>(m_Blend));
}

// ---------------------------------------------------------------- kept drawings made ahead

PathShape::PrepareSettings& PathShape::Prepare()
{
    static PrepareSettings settings;
    return settings;
}

namespace {

// The cores this process may run on.
int usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// A picture of the canvas's size for a worker's context, whose pixels
// nothing paints. Mapped apart, its untouched pages take no memory; from
// the heap, the allocator's marks at both ends would each bring in a page,
// and a large one where the heap asks for large pages.
QImage unpaintedPicture(QSize size)
{
#ifdef __linux__
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(std::max(size.height(), 0));
    if (bytes > 0) {
        void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pixels != MAP_FAILED) {
            struct Mapping {
                void* pixels;
                std::size_t bytes;
            };
            auto* mapping = new Mapping{pixels, bytes};
            QImage picture(static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine,
                           QImage::Format_RGB32,
                           [](void* info) {
                               auto* m = static_cast<Mapping*>(info);
                               munmap(m->pixels, m->bytes);
                               delete m;
                           },
                           mapping);
            if (!picture.isNull()) return picture;
            munmap(pixels, bytes);
            delete mapping;
        }
    }
#endif
    return QImage(size, QImage::Format_RGB32);
}

} // namespace

bool PathShape::PrepareOn(gdi::DeviceContext& work, const gdi::DeviceContext& canvas, const std::vector<QRect>* area)
{
    // The paths Draw would paint and keep runs for: enough points, seen, a
    // first figure that starts with a move, not passed over; pictures keep
    // none.
    if (m_NumPoints < 2 || m_TypeDraw == TypeDraw::Picture || m_Types.Count() < m_NumPoints || m_Points.Count() < m_NumPoints)
        return false;
    if (!IsVisible() || m_Types(1) != TypePoint::MoveTo) return false;
    // The points Draw computes anew, computed the same way; they stay
    // this thread's own.
    const Geometry::PointList pts = TransformedPoints();
    gdi::Pen scratch;
    if (!reachesPaint(work, pts, m_NumPoints, m_TypeDraw, PenNow(scratch), area)) return false;
    // Kept for the canvas's context, which the paint will look them up by.
    const gdi::Pen& pen = OutlinePen();
    RedrawCache::Device& device = cacheOf(m_Redraw).device(canvas);
    const std::span<const QPoint> points(pts.data(), std::size_t(m_NumPoints));
    const std::span<const unsigned char> types(m_Types.data(), std::size_t(m_NumPoints));
    // The pen and the fill rule as DrawPath selects them.
    work.select(pen);
    work.setPolyFillMode(fillRule(m_FillMode));
    bool made = work.keepStrokeCoverage(points, types, device.outline);
    // Only a closed path fills, and only with a fill that paints: a fill
    // that turns out hollow (a missing pattern file) leaves its runs unused.
    const bool closed = m_Types(m_NumPoints) == TypePoint::LineToClose;
    const bool fills = m_FillStyle == FillStyle::Solid ||
                       (m_FillStyle >= FillStyle::FirstHatch && m_FillStyle <= FillStyle::PictureFill);
    if (closed && fills && !Document::Wireframe) {
        // A gradient is a picture of the shape's box on the device, made
        // from nothing else but the box, the surface size and its colours.
        if (m_FillStyle == FillStyle::GradientFill) {
            // Not made ahead when it would not be kept for the paint.
            const QRect box = deviceBox(work, roundedBound(pts, m_NumPoints));
            QPoint origin;
            if (gradientFits(gradientBytes(work, box)))
                cachedGradientBrush(device, work, box, m_FillColor, m_FillColor2, m_Gradient, origin);
        }
        made = work.keepFillCoverage(points, types, device.fill) || made;
    }
    return made;
}

void PathShape::PrepareForPaint(const std::vector<PathShape*>& paths, platform::Surface& pic)
{
    PrepareSettings& settings = Prepare();
    settings.lastMade = 0;
    if (paths.size() < settings.minPaths || CncExport::CncExportMode) return;
    gdi::DeviceContext& canvas = pic.hDC();
    const QImage* surface = canvas.surface();
    // A context on a budget (pictures from outside) spends it in drawing order.
    if (!surface || surface->isNull() || canvas.paintBudget() >= 0) return;

    // On one core the paint makes every path itself: nothing is sorted out.
    const std::size_t cores = std::size_t(settings.threads > 0 ? settings.threads : usableCores());
    if (cores < 2) return;

    // Each path once, whatever groups share it: one thread makes it.
    std::vector<PathShape*> work;
    work.reserve(paths.size());
    for (PathShape* p : paths)
        if (p) work.push_back(p);
    std::sort(work.begin(), work.end());
    work.erase(std::unique(work.begin(), work.end()), work.end());

    constexpr std::size_t kChunk = 32;
    const std::size_t chunks = (work.size() + kChunk - 1) / kChunk;
    const int threads = int(std::min(cores, chunks));
    if (threads < 2) return;

    // A context per thread with the canvas's state, on a picture of the
    // canvas's size that nothing paints (its pixels are never touched).
    struct Worker {
        QImage picture;
        std::unique_ptr<gdi::RasterDC> dc;
    };
    std::vector<Worker> workers(static_cast<std::size_t>(threads));
    for (Worker& w : workers) {
        w.picture = unpaintedPicture(surface->size());
        if (w.picture.isNull()) return;
        w.dc = std::make_unique<gdi::RasterDC>(&w.picture);
        w.dc->copyStateOf(canvas);
    }
    // The paint area's rectangles are found on this thread only.
    const std::vector<QRect>* area = PaintArea::For(pic);

    std::atomic<std::size_t> next{0}, made{0};
    // Set when the paint is given up: every thread stops at its next path.
    std::atomic<bool> stop{false};
    // `paced`: the paint's own thread, which checks in with the paint's pace
    // after each path it makes (the others go on meanwhile, a path of a
    // large gradient may take milliseconds).
    const auto run = [&](gdi::DeviceContext& dc, bool paced) {
        for (;;) {
            const std::size_t from = next.fetch_add(kChunk, std::memory_order_relaxed);
            if (from >= work.size()) return;
            const std::size_t to = std::min(work.size(), from + kChunk);
            std::size_t count = 0;
            for (std::size_t i = from; i < to; ++i) {
                if (stop.load(std::memory_order_relaxed)) break;
                try {
                    if (work[i]->PrepareOn(dc, canvas, area)) ++count;
                } catch (...) {
                    // Whatever failed is made by the paint, which reports it.
                }
                if (paced && !gdi::PaintGoesOn()) {
                    stop.store(true, std::memory_order_relaxed);
                    next.store(work.size(), std::memory_order_relaxed);
                }
            }
            made.fetch_add(count, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads - 1));
    try {
        for (int t = 1; t < threads; ++t) pool.emplace_back(run, std::ref(*workers[std::size_t(t)].dc), false);
    } catch (...) {
        // Fewer threads than asked for: the ones that started share the work.
    }
    run(*workers[0].dc, true);
    for (std::thread& t : pool) t.join();
    settings.lastMade = made.load();
}
