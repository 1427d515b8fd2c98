// Metafile output of a path: its pen and fill brush selected into the
// metafile's context, the region of its outline, and the emission by kind,
// with curves replayed segment by segment. Coordinates are world units as
// they are; whoever made the metafile set up its window.
//
// The file is to show what the page shows, in any program and at any size:
// fills only on closed paths, as on the page; pattern, gradient and picture
// fills as pictures over the box cut to the outline, and hatches as their
// lines (brushes of them would tile in the player's device pixels from its
// own origin, and some players draw them solid); picture shapes as their
// picture, without outline.
#include "model/Document.h"
#include "model/DrawUtil.h"
#include "model/FillFiles.h"
#include "model/Gradients.h"
#include "model/PathShape.h"
#include "platform/Runtime.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/gdi/PaintPace.h"
#include "platform/wmf/MetafileDC.h"
#include "services/BackBuffer.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace gdi = platform::gdi;

namespace {

std::atomic<quint64> metafileDrawings{0};

struct IntBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

IntBox roundedBound(PathShape& path)
{
    float xmin, ymin, xmax, ymax;
    path.Bound(xmin, ymin, xmax, ymax);
    return {platform::rt::clng(xmin), platform::rt::clng(ymin), platform::rt::clng(xmax), platform::rt::clng(ymax)};
}

// Fill pictures are made one pixel a world unit over the shape's box; past
// this many pixels a drawing in fine units would ask for gigabytes, and the
// records holding the picture would be as large.
constexpr std::int64_t kMaxFillBitmapPixels = std::int64_t(4096) * 4096;

bool fillBitmapSizeOk(int w, int h)
{
    return w >= 1 && h >= 1 && std::int64_t(w) * h <= kMaxFillBitmapPixels;
}

// The size a picture shape's box of w x h units is drawn at: the box's own,
// or for a larger box as much as kMaxFillBitmapPixels holds with the box's
// proportions, stretched over the box by the records. The picture is in the
// file however large its shape is; only coarser.
QSize fillBitmapSize(int w, int h)
{
    if (w < 1 || h < 1) return {};
    if (fillBitmapSizeOk(w, h)) return {w, h};
    const double f = std::sqrt(double(kMaxFillBitmapPixels) / (double(w) * double(h)));
    const int sw = std::clamp(int(w * f), 1, w);
    const int sh = std::clamp(int(std::min<std::int64_t>(h * f, kMaxFillBitmapPixels / sw)), 1, h);
    return {sw, sh};
}

// A pattern name is a bare file name inside the "Pattern" folder; anything
// that could reach outside it counts as missing.
bool isBarePatternName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QLatin1StringView(".."));
}

// A fill the records carry as a picture: its pixels, one a world unit (but
// for a picture shape too large for that), and the box in world units it
// covers.
struct ImageFill {
    QImage image;
    QPoint at;
    QSize size;
};

// The gradient over the box, painted from its corner as on the page.
std::optional<ImageFill> gradientFill(PathShape& path)
{
    const IntBox b = roundedBound(path);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (!fillBitmapSizeOk(w, h)) return std::nullopt;
    gdi::Bitmap bitmap = gdi::Bitmap::compatible(w, h);
    if (bitmap.isNull()) return std::nullopt;
    gdi::MemoryDC mem;
    const gdi::Bitmap previous = mem.select(bitmap);
    Gradients::FillGradient(mem, 0, 0, w, h, path.m_FillColor, path.m_FillColor2, path.m_Gradient);
    mem.select(previous);
    return ImageFill{bitmap.image(), QPoint(b.x0, b.y0), QSize(w, h)};
}

// A tile repeated over the box from its corner, as the page lays the brush.
std::optional<ImageFill> tiledFill(PathShape& path, const QImage& tile)
{
    const IntBox b = roundedBound(path);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (tile.isNull() || !fillBitmapSizeOk(w, h)) return std::nullopt;
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QBrush(tile.convertToFormat(QImage::Format_RGB32)));
    }
    return ImageFill{image, QPoint(b.x0, b.y0), QSize(w, h)};
}

// The picture file at its own size, tiled.
std::optional<ImageFill> pictureFill(PathShape& path)
{
    // A file that is missing or not a picture leaves the shape unfilled, as on the page.
    const std::optional<gdi::Picture> picture = FillFiles::FillPicture(path.RareFields().m_Pattern);
    if (!picture || picture->isNull()) return std::nullopt;
    return tiledFill(path, picture->image());
}

// The 8 x 8 bitmap of the "Pattern" folder, tiled.
std::optional<ImageFill> patternFill(PathShape& path)
{
    const gdi::Bitmap bitmap = FillFiles::Pattern(path.RareFields().m_Pattern);
    if (bitmap.isNull()) return std::nullopt;
    return tiledFill(path, bitmap.image());
}

// A picture shape's picture stretched into the parallelogram of points 1, 2
// and 4, on a picture of the shape's box.
std::optional<ImageFill> pictureShape(PathShape& path)
{
    const platform::Picture& picture = path.RareFields().m_Picture;
    if (picture.isNull() || picture.Type() != gdi::Picture::BitmapType) return std::nullopt;
    if (path.NumPoints() < 4 || path.TrPoints().UBound() < 4) return std::nullopt;
    const IntBox b = roundedBound(path);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    const QSize made = fillBitmapSize(w, h);
    if (made.isEmpty()) return std::nullopt;
    gdi::Bitmap bitmap = gdi::Bitmap::compatible(made.width(), made.height());
    if (bitmap.isNull()) return std::nullopt;
    bitmap.image().fill(Qt::white);
    gdi::MemoryDC target, source;
    const gdi::Bitmap previousTarget = target.select(bitmap);
    const gdi::Bitmap previousSource = source.select(picture.bitmap());
    if (previousSource.isNull()) return std::nullopt;
    target.setStretchBltMode(gdi::sbm::Halftone);
    const QPoint at(b.x0, b.y0);
    const Geometry::PointList& p = path.TrPoints();
    // The corners on the picture of the box, smaller than the box when it is very large.
    const auto corner = [&](int i) {
        const QPoint d = p(i) - at;
        if (made == QSize(w, h)) return d;
        return QPoint(int(std::lround(d.x() * double(made.width()) / w)), int(std::lround(d.y() * double(made.height()) / h)));
    };
    const QSize size = picture.pixelSize();
    const bool drawn = gdi::plgBlt(target, {corner(1), corner(2), corner(4)}, source, 0, 0, size.width(), size.height());
    source.select(previousSource);
    target.select(previousTarget);
    if (!drawn) return std::nullopt;
    return ImageFill{bitmap.image(), at, QSize(w, h)};
}

// A hatch, laid from the box's corner as on the page.
struct HatchFill {
    int hatch = 0;
    int colour = 0;
    QPoint at;
};

// The fill the records cannot carry as a brush: one or the other.
struct SpecialFill {
    std::optional<ImageFill> image;
    std::optional<HatchFill> hatch;
    explicit operator bool() const { return image || hatch; }
};

// Fills the closed path in the context with the picture or the hatch.
void fillWith(gdi::DeviceContext& dc, const SpecialFill& fill)
{
    if (auto* mf = dynamic_cast<platform::wmf::MetafileDC*>(&dc)) {
        if (fill.image)
            mf->fillPathWithImage(fill.image->image, QRect(fill.image->at, fill.image->size));
        else if (fill.hatch)
            mf->fillPathWithHatch(fill.hatch->hatch, fill.hatch->colour, fill.hatch->at);
        return;
    }
    // A context with pixels: the brush itself, tiled from the box's corner.
    const QPoint at = fill.image ? fill.image->at : fill.hatch ? fill.hatch->at : QPoint();
    const auto unitImage = [](const ImageFill& f) {
        return f.image.size() == f.size ? f.image : f.image.scaled(f.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const gdi::Brush brush = fill.image ? gdi::Brush::pattern(unitImage(*fill.image))
                                        : gdi::Brush::hatch(fill.hatch->hatch, fill.hatch->colour);
    const QPoint origin = dc.setBrushOrg(dc.toDevice(at));
    const int mode = dc.setBkMode(gdi::bk::Transparent);
    {
        gdi::SelectGuard<gdi::Brush> selected(dc, brush);
        dc.fillPath();
    }
    dc.setBkMode(mode);
    dc.setBrushOrg(origin);
}

// The fill of a closed path that goes out as a picture or as lines.
SpecialFill specialFill(PathShape& path)
{
    SpecialFill fill;
    switch (path.m_FillStyle) {
    case FillStyle::PatternBitmap: fill.image = patternFill(path); break;
    case FillStyle::GradientFill: fill.image = gradientFill(path); break;
    case FillStyle::PictureFill: fill.image = pictureFill(path); break;
    default:
        if (path.m_FillStyle >= FillStyle::FirstHatch && path.m_FillStyle <= FillStyle::LastHatch) {
            const IntBox b = roundedBound(path);
            fill.hatch = HatchFill{path.m_FillStyle - FillStyle::FirstHatch, path.m_FillColor, QPoint(b.x0, b.y0)};
        }
        break;
    }
    return fill;
}

// The brush of the fills the records carry as they are.
gdi::Brush metafileBrush(PathShape& path)
{
    switch (path.m_FillStyle) {
    case FillStyle::Solid:
        return gdi::Brush::solid(path.m_FillColor);
    case FillStyle::PatternBitmap: {
        // A box too large to write as a picture: the 8 x 8 tile as a brush.
        if (!isBarePatternName(path.RareFields().m_Pattern)) return gdi::Brush::hollow();
        return gdi::Brush::pattern(FillFiles::Pattern(path.RareFields().m_Pattern));
    }
    case FillStyle::GradientFill:
        // A gradient too large to write as a picture: its first colour.
        return gdi::Brush::solid(path.m_FillColor);
    case FillStyle::PictureFill:
        return gdi::Brush::hollow();
    default:
        // 1 and codes beyond the hatch table give no fill.
        return gdi::Brush::hatch(path.m_FillStyle - FillStyle::FirstHatch, path.m_FillColor);
    }
}

// The special fill of one metafile output, for the emission that fills.
const SpecialFill* tSpecialFill = nullptr;

// A dash style outside the table, as a foreign file may hold, draws solid.
short penStyle(short style)
{
    return style >= DrawStyle::Solid && style <= DrawStyle::Invisible ? style : DrawStyle::Solid;
}

// The kinds whose points carry curves: replayed point by point.
bool replayedByType(int kind)
{
    return kind == TypeDraw::Ellipse || kind == TypeDraw::Text || kind == TypeDraw::PolyDraw || kind == TypeDraw::Curve;
}

}

void PathShape::DrawInMetafile(platform::DeviceContext& mf_dc)
{
    // A long export checks in between its shapes; given up, it writes no more.
    if (!gdi::PaintGoesOn()) return;
    EnsureTrPoints();
    if (m_NumPoints < 2) return;
    TransformPoints();

    const bool wireframe = Document::Wireframe;
    const gdi::Pen pen = RecordTokens::MakeStylePen(penStyle(m_DrawStyle), wireframe ? 1 : m_DrawWidth, m_ForeColor);
    // Fills go on closed paths only, as on the page: a fill is that of a
    // closed outline, and a path is closed when its last point closes with
    // a line. (A text whose last glyph ends in a curve is thus unfilled in
    // both.)
    SpecialFill special;
    gdi::Brush brush = gdi::Brush::hollow();
    if (!wireframe && m_Types(m_NumPoints) == TypePoint::LineToClose) {
        special = specialFill(*this);
        if (!special) brush = metafileBrush(*this);
    }
    if (m_TypeDraw == TypeDraw::Picture) {
        special = SpecialFill();
        if (!wireframe) special.image = pictureShape(*this);
    }
    struct SpecialScope {
        explicit SpecialScope(const SpecialFill& f) { tSpecialFill = f ? &f : nullptr; }
        ~SpecialScope() { tSpecialFill = nullptr; }
    } specialScope(special);

    gdi::SelectGuard<gdi::Brush> brushGuard(mf_dc, brush);
    gdi::SelectGuard<gdi::Pen> penGuard(mf_dc, pen);

    bool withPath = false;
    mf_dc.beginPath();
    DrawObjectWMF(mf_dc, withPath);
    mf_dc.endPath();
    // A metafile keeps no regions: there the region is none until the next screen drawing.
    PutRegion(mf_dc.pathToRegion());
    metafileDrawings.fetch_add(1, std::memory_order_relaxed);

    withPath = true;
    DrawObjectWMF(mf_dc, withPath);
    if (replayedByType(m_TypeDraw)) {
        withPath = false;
        DrawObjectWMF(mf_dc, withPath);
    }
}

void PathShape::DrawObjectWMF(platform::DeviceContext& picwm, bool& WithPath)
{
    if (m_NumPoints < 2 || !HasTrPoints() || TrPoints().Count() < m_NumPoints) return;
    picwm.setPolyFillMode(m_FillMode);
    const IntBox b = roundedBound(*this);

    // The background under the box, for the blend laid over the shape. A
    // metafile gives no pixels to capture, so there the shape stays unblended.
    std::unique_ptr<BackBuffer> back;
    if (WithPath && m_Blend <= 255 && m_TypeDraw != TypeDraw::TextFrame) {
        back = std::make_unique<BackBuffer>();
        if (!back->CreateSnapshot(picwm, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0)) back.reset();
    }

    const std::span<const QPoint> points(TrPoints().data(), std::size_t(m_NumPoints));
    const SpecialFill* special = WithPath ? tSpecialFill : nullptr;
    if (m_TypeDraw == TypeDraw::Picture) {
        // As on the page: the picture in its parallelogram, no outline, no
        // fill. The outline shapes the path of the region pass only.
        if (!WithPath) {
            picwm.polygon(points);
        } else if (special) {
            picwm.beginPath();
            picwm.polygon(points);
            picwm.endPath();
            fillWith(picwm, *special);
        } else if (IsPicturePlaceholder()) {
            // A picture kept as read for a limit shows where it lies.
            RecordTokens::DrawPicturePlaceholder(picwm, TrPoints());
        }
    } else if (replayedByType(m_TypeDraw)) {
        if (WithPath) picwm.beginPath();
        PolyDrawEmulated(picwm);
        if (WithPath) {
            picwm.endPath();
            // The outline is drawn again after the fill; in the copy mode
            // that one covers this one exactly, so this one is left out.
            if (picwm.rop2() != gdi::r2::CopyPen) PolyDrawEmulated(picwm);
            if (special)
                fillWith(picwm, *special);
            else
                picwm.fillPath();
        }
    } else if (IsClosed) {
        if (special) {
            // The fill first, then the outline over it (the brush is hollow).
            picwm.beginPath();
            picwm.polygon(points);
            picwm.endPath();
            fillWith(picwm, *special);
        }
        picwm.polygon(points);
    } else {
        picwm.polyline(points);
    }

    if (back && WithPath && m_Blend < 255 && m_TypeDraw != TypeDraw::TextFrame)
        back->Draw(picwm, b.x0, b.y0, static_cast<unsigned char>(m_Blend));
}

void PathShape::PolyDrawEmulated(platform::DeviceContext& dc)
{
    const Geometry::PointList& p = TrPoints();
    int n = 0; // Bezier points seen of the current curve
    QPoint figureStart = p(1);
    for (int i = 1; i <= m_NumPoints; ++i) {
        const unsigned char type = m_Types(i);
        if (!(type & TypePoint::BezierTo)) n = 0;
        switch (type & ~TypePoint::CloseFigure) {
        case TypePoint::LineTo:
            dc.lineTo(p(i));
            break;
        case TypePoint::BezierTo:
            if (n == 2 && i >= 4) {
                // Each curve starts from the point before its control points.
                // A move inside a path bracket would start a new figure and
                // cut the outline into pieces, so it is made only when the
                // pen is not there already.
                if (dc.currentPosition() != p(i - 3)) dc.moveTo(p(i - 3));
                const std::array<QPoint, 3> curve{p(i - 2), p(i - 1), p(i)};
                dc.polyBezierTo(curve);
            }
            n = (n + 1) % 3;
            break;
        case TypePoint::MoveTo:
            dc.moveTo(p(i));
            figureStart = p(i);
            break;
        default:
            break;
        }
        if (type & TypePoint::CloseFigure) {
            dc.lineTo(figureStart);
            dc.closeFigure();
        }
    }
}

quint64 PathShape::MetafileDrawings()
{
    return metafileDrawings.load(std::memory_order_relaxed);
}
