// Metafile output of a path: its pen and fill brush selected into the
// metafile's context, the region of its outline, and the emission by kind,
// with curves replayed segment by segment. Coordinates are world units as
// they are; whoever made the metafile set up its window.
//
// The file is to show what the page shows, in any program and at any size:
// fills only on closed paths, as on the page; gradient and picture fills as
// pictures over the box cut to the outline (a pattern brush would tile in
// the player's device pixels from its origin); picture shapes as their
// picture, without outline.
#include "model/DrawUtil.h"
#include "model/ModZorvan.h"
#include "model/mGradFill.h"
#include "model/zrvDraw.h"
#include "platform/Runtime.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/sys/AppPaths.h"
#include "platform/wmf/MetafileDC.h"
#include "services/ModOther.h"
#include "services/clsBackBuffer.h"
#include "services/modGDIPlus.h"

#include <QPainter>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace gdi = platform::gdi;

namespace {

struct IntBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

IntBox roundedBound(zrvDraw& path)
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

// A pattern name is a bare file name inside the "Pattern" folder; anything
// that could reach outside it counts as missing.
bool isBarePatternName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QLatin1StringView(".."));
}

// A fill the records carry as a picture: its pixels, one a world unit, and
// the world point of its top-left corner.
struct ImageFill {
    QImage image;
    QPoint at;
};

// The gradient over the box, painted from its corner as on the page.
std::optional<ImageFill> gradientFill(zrvDraw& path)
{
    const IntBox b = roundedBound(path);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (!fillBitmapSizeOk(w, h)) return std::nullopt;
    gdi::Bitmap bitmap = gdi::Bitmap::compatible(w, h);
    if (bitmap.isNull()) return std::nullopt;
    gdi::MemoryDC mem;
    const gdi::Bitmap previous = mem.select(bitmap);
    mGradFill::FillGradient(mem, 0, 0, w, h, path.m_FillColor, path.m_FillColor2, path.m_Gradient);
    mem.select(previous);
    return ImageFill{bitmap.image(), QPoint(b.x0, b.y0)};
}

// The picture file at its own size, tiled from the box's corner: the brush
// the page fills with, laid out over the box.
std::optional<ImageFill> pictureFill(zrvDraw& path)
{
    if (!ModOther::FileExists(path.m_Pattern)) return std::nullopt;
    const IntBox b = roundedBound(path);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (!fillBitmapSizeOk(w, h)) return std::nullopt;
    int pw = -1, ph = -1;
    gdi::Picture picture;
    try {
        picture = modGDIPlus::LoadImageAsPicture(path.m_Pattern, pw, ph, 0xFFFFFF, false);
    } catch (const platform::RuntimeError&) {
        return std::nullopt; // a file that is not a picture leaves the shape unfilled, as on the page
    }
    if (picture.isNull() || picture.image().isNull()) return std::nullopt;
    const QImage tile = picture.image().convertToFormat(QImage::Format_RGB32);
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QBrush(tile));
    }
    return ImageFill{image, QPoint(b.x0, b.y0)};
}

// A picture shape's picture stretched into the parallelogram of points 1, 2
// and 4, on a picture of the shape's box.
std::optional<ImageFill> pictureShape(zrvDraw& path)
{
    const platform::Picture& picture = path.m_Picture;
    if (picture.isNull() || picture.Type() != gdi::Picture::BitmapType || path.NumPoints() < 4 || path.TrPoints().UBound() < 4) return std::nullopt;
    const IntBox b = roundedBound(path);
    const int w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (!fillBitmapSizeOk(w, h)) return std::nullopt;
    gdi::Bitmap bitmap = gdi::Bitmap::compatible(w, h);
    if (bitmap.isNull()) return std::nullopt;
    bitmap.image().fill(Qt::white);
    gdi::MemoryDC target, source;
    const gdi::Bitmap previousTarget = target.select(bitmap);
    const gdi::Bitmap previousSource = source.select(picture.bitmap());
    if (previousSource.isNull()) return std::nullopt;
    target.setStretchBltMode(gdi::sbm::Halftone);
    const QPoint at(b.x0, b.y0);
    const M2Ops::PointList& p = path.TrPoints();
    const QSize size = picture.pixelSize();
    const bool drawn = gdi::plgBlt(target, {p(1) - at, p(2) - at, p(4) - at}, source, 0, 0, size.width(), size.height());
    source.select(previousSource);
    target.select(previousTarget);
    if (!drawn) return std::nullopt;
    return ImageFill{bitmap.image(), at};
}

// Fills the closed path in the context with the picture.
void fillWithImage(gdi::DeviceContext& dc, const ImageFill& fill)
{
    if (auto* mf = dynamic_cast<platform::wmf::MetafileDC*>(&dc)) {
        mf->fillPathWithImage(fill.image, fill.at);
        return;
    }
    // A context with pixels: the picture as a brush tiled from its corner.
    const QPoint origin = dc.setBrushOrg(dc.toDevice(fill.at));
    {
        gdi::SelectGuard<gdi::Brush> brush(dc, gdi::Brush::pattern(fill.image));
        dc.fillPath();
    }
    dc.setBrushOrg(origin);
}

// The brush of the fills the records carry as they are.
gdi::Brush metafileBrush(zrvDraw& path)
{
    switch (path.m_FillStyle) {
    case FillStyle::Solid:
        return gdi::Brush::solid(path.m_FillColor);
    case FillStyle::PatternBitmap: {
        // The same 8 x 8 tile as on the screen, so the export shows the pattern.
        if (!isBarePatternName(path.m_Pattern)) return gdi::Brush::hollow();
        const QString file = platform::sys::AppPaths::path(platform::sys::AppPaths::programFolder(),
                                                           QStringLiteral("Pattern"), path.m_Pattern);
        return gdi::Brush::pattern(zrvStuff::LoadBitmapFile(file, 8, 8));
    }
    case FillStyle::GradientFill:
        // A gradient too large to write as a picture: its first colour.
        return gdi::Brush::solid(path.m_FillColor);
    case FillStyle::PictureFill:
        return gdi::Brush::hollow();
    default:
        // The hatches; 1 and codes beyond the hatch table give no fill.
        return gdi::Brush::hatch(path.m_FillStyle - FillStyle::FirstHatch, path.m_FillColor);
    }
}

// The picture of one metafile output, for the emission that fills.
const ImageFill* tImageFill = nullptr;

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

void zrvDraw::DrawInMetafile(platform::DeviceContext& mf_dc)
{
    EnsureTrPoints();
    if (m_NumPoints < 2) return;
    TransformPoints();

    const bool wireframe = ModZorvan::Wireframe;
    const gdi::Pen pen = zrvStuff::MakeStylePen(penStyle(m_DrawStyle), wireframe ? 1 : m_DrawWidth, m_ForeColor);
    // Fills go on closed paths only, as on the page: a fill is that of a
    // closed outline, and a path is closed when its last point closes with
    // a line. (A text whose last glyph ends in a curve is thus unfilled in
    // both.)
    std::optional<ImageFill> image;
    gdi::Brush brush = gdi::Brush::hollow();
    if (!wireframe && m_Types(m_NumPoints) == TypePoint::LineToClose) {
        if (m_FillStyle == FillStyle::GradientFill) image = gradientFill(*this);
        if (m_FillStyle == FillStyle::PictureFill) image = pictureFill(*this);
        if (!image) brush = metafileBrush(*this);
    }
    if (m_TypeDraw == TypeDraw::Picture) {
        image.reset();
        if (!wireframe) image = pictureShape(*this);
    }
    struct ImageScope {
        explicit ImageScope(const std::optional<ImageFill>& f) { tImageFill = f ? &*f : nullptr; }
        ~ImageScope() { tImageFill = nullptr; }
    } imageScope(image);

    gdi::SelectGuard<gdi::Brush> brushGuard(mf_dc, brush);
    gdi::SelectGuard<gdi::Pen> penGuard(mf_dc, pen);

    bool withPath = false;
    mf_dc.beginPath();
    DrawObjectWMF(mf_dc, withPath);
    mf_dc.endPath();
    // A metafile keeps no regions: there the region is none until the next screen drawing.
    m_hRegion = mf_dc.pathToRegion();

    withPath = true;
    DrawObjectWMF(mf_dc, withPath);
    if (replayedByType(m_TypeDraw)) {
        withPath = false;
        DrawObjectWMF(mf_dc, withPath);
    }
}

void zrvDraw::DrawObjectWMF(platform::DeviceContext& picwm, bool& WithPath)
{
    if (m_NumPoints < 2 || !m_TrPoints || m_TrPoints->Count() < m_NumPoints) return;
    picwm.setPolyFillMode(m_FillMode);
    const IntBox b = roundedBound(*this);

    // The background under the box, for the blend laid over the shape. A
    // metafile gives no pixels to capture, so there the shape stays unblended.
    std::unique_ptr<clsBackBuffer> back;
    if (WithPath && m_Blend <= 255 && m_TypeDraw != TypeDraw::TextFrame) {
        back = std::make_unique<clsBackBuffer>();
        if (!back->CreateSnapshop(picwm, b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0)) back.reset();
    }

    const std::span<const QPoint> points(m_TrPoints->data(), std::size_t(m_NumPoints));
    const ImageFill* image = WithPath ? tImageFill : nullptr;
    if (m_TypeDraw == TypeDraw::Picture) {
        // As on the page: the picture in its parallelogram, no outline, no
        // fill. The outline shapes the path of the region pass only.
        if (!WithPath) {
            picwm.polygon(points);
        } else if (image) {
            picwm.beginPath();
            picwm.polygon(points);
            picwm.endPath();
            fillWithImage(picwm, *image);
        }
    } else if (replayedByType(m_TypeDraw)) {
        if (WithPath) picwm.beginPath();
        PolyDrawEmulated(picwm);
        if (WithPath) {
            picwm.endPath();
            // The outline is drawn again after the fill; in the copy mode
            // that one covers this one exactly, so this one is left out.
            if (picwm.rop2() != gdi::r2::CopyPen) PolyDrawEmulated(picwm);
            if (image)
                fillWithImage(picwm, *image);
            else
                picwm.fillPath();
        }
    } else if (IsClosed) {
        if (image) {
            // The picture first, then the outline over it (the brush is hollow).
            picwm.beginPath();
            picwm.polygon(points);
            picwm.endPath();
            fillWithImage(picwm, *image);
        }
        picwm.polygon(points);
    } else {
        picwm.polyline(points);
    }

    if (back && WithPath && m_Blend < 255 && m_TypeDraw != TypeDraw::TextFrame)
        back->Draw(picwm, b.x0, b.y0, static_cast<unsigned char>(m_Blend));
}

void zrvDraw::PolyDrawEmulated(platform::DeviceContext& dc)
{
    const M2Ops::PointList& p = *m_TrPoints;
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
