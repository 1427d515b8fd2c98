// Metafile output of a path: its pen and fill brush selected into the
// metafile's context, the region of its outline, and the emission by kind,
// with curves replayed segment by segment. Coordinates are world units as
// they are; whoever made the metafile set up its window.
#include "model/DrawUtil.h"
#include "model/ModZorvan.h"
#include "model/mGradFill.h"
#include "model/zrvDraw.h"
#include "platform/Runtime.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/sys/AppPaths.h"
#include "services/clsBackBuffer.h"

#include <array>
#include <cstdint>
#include <memory>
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

// Fill bitmaps are made in world units at the shape's world position; past
// this many pixels a drawing in fine units would ask for gigabytes, and the
// record holding the bitmap would be as large.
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
    case FillStyle::GradientFill: {
        // The gradient from 5 units above and left of the box to its far
        // corner, in a bitmap reaching from the world origin to that corner.
        const IntBox b = roundedBound(path);
        if (!fillBitmapSizeOk(b.x1, b.y1)) return gdi::Brush::solid(path.m_FillColor);
        gdi::Bitmap bitmap = gdi::Bitmap::compatible(b.x1, b.y1);
        if (bitmap.isNull()) return gdi::Brush::solid(path.m_FillColor);
        gdi::MemoryDC mem;
        const gdi::Bitmap previous = mem.select(bitmap);
        mGradFill::FillGradient(mem, b.x0 - 5, b.y0 - 5, b.x1, b.y1, path.m_FillColor, path.m_FillColor2, path.m_Gradient);
        mem.select(previous);
        return gdi::Brush::pattern(bitmap);
    }
    case FillStyle::PictureFill: {
        // The picture stretched over the box, at the box's world position.
        const IntBox b = roundedBound(path);
        const int w = b.x1 - b.x0, h = b.y1 - b.y0;
        if (!fillBitmapSizeOk(b.x1, b.y1) || !fillBitmapSizeOk(w, h)) return gdi::Brush::hollow();
        const gdi::Bitmap picture = zrvStuff::LoadBitmapFile(path.m_Pattern, w, h);
        if (picture.isNull()) return gdi::Brush::hollow();
        gdi::MemoryDC mem;
        const gdi::Bitmap previous = mem.select(picture);
        const gdi::Bitmap placed = zrvStuff::CopyDCToBitmap(mem, std::max(0, b.x0), std::max(0, b.y0), b.x1, b.y1);
        mem.select(previous);
        return gdi::Brush::pattern(placed);
    }
    default:
        // The hatches; 1 and codes beyond the hatch table give no fill.
        return gdi::Brush::hatch(path.m_FillStyle - FillStyle::FirstHatch, path.m_FillColor);
    }
}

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
    // Open paths get their brush as well: the metafile fills whatever the kind asks.
    const gdi::Brush brush = wireframe ? gdi::Brush::hollow() : metafileBrush(*this);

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

    if (replayedByType(m_TypeDraw)) {
        if (WithPath) picwm.beginPath();
        PolyDrawEmulated(picwm);
        if (WithPath) {
            picwm.endPath();
            PolyDrawEmulated(picwm);
            picwm.fillPath();
        }
    } else if (IsClosed) {
        picwm.polygon(std::span<const QPoint>(m_TrPoints->data(), std::size_t(m_NumPoints)));
    } else {
        picwm.polyline(std::span<const QPoint>(m_TrPoints->data(), std::size_t(m_NumPoints)));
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
