#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/FigureBuilder.h"

#include "platform/gdi/DcRaster.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/ScanFill.h"
#include "platform/rt/Cp1252.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <bit>
#include <functional>
#include <optional>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace platform::gdi {

namespace {

// Device coordinates are kept well inside 32 bits so that the line stepping
// and Qt's rasteriser never overflow, whatever a mapping makes of a point.
constexpr double kCoordLimit = double(1 << 28);

// Halves up, held to the limit.
int roundCoord(double v)
{
    if (!(v == v))
        return 0;
    const double h = v + 0.5;
    if (h >= kCoordLimit)
        return int(kCoordLimit);
    if (h <= -kCoordLimit)
        return -int(kCoordLimit);
    const auto t = std::int64_t(h); // toward zero
    return int(t - (double(t) > h ? 1 : 0));
}

QPoint roundPoint(QPointF p)
{
    return {roundCoord(p.x()), roundCoord(p.y())};
}


// The figures of a point list as Qt paths in pixel-centre space: device pixel
// (x, y) is the point (x + 0.5, y + 0.5), so fills and wide pens sample
// pixel centres the way the old interface did. The shift is a hair short of
// a half so that an edge through a pixel centre always falls the same way:
// left and top edges take the pixel, right and bottom edges leave it.
constexpr double kCentreShift = 0.5 - 1.0 / 64;

QPainterPath qtPath(const QVector<DeviceContext::PathPoint>& pts, bool closeAll, Qt::FillRule rule)
{
    QPainterPath qp;
    qp.setFillRule(rule);
    qp.reserve(int(pts.size()) + 1);
    auto at = [](QPointF p) { return QPointF(roundCoord(p.x()) + kCentreShift, roundCoord(p.y()) + kCentreShift); };
    bool open = false;
    for (int i = 0; i < pts.size(); ++i) {
        const unsigned char t = pts[i].type & ~pt::CloseFigure;
        if (t == pt::MoveTo) {
            if (open && closeAll)
                qp.closeSubpath();
            qp.moveTo(at(pts[i].p));
            open = true;
        } else if (t == pt::BezierTo && i + 2 < pts.size()) {
            qp.cubicTo(at(pts[i].p), at(pts[i + 1].p), at(pts[i + 2].p));
            i += 2;
        } else {
            qp.lineTo(at(pts[i].p));
        }
        if (pts[i].type & pt::CloseFigure) {
            qp.closeSubpath();
            open = false;
        }
    }
    if (open && closeAll)
        qp.closeSubpath();
    return qp;
}

// One-pixel polylines of the figures: rounded points, Beziers flattened.
struct PixelFigure {
    QVector<QPoint> pts;
    bool closed = false;
};

// From the least to the greatest pixel of the figures; nothing without a pixel.
std::optional<QRectF> pixelBounds(const QVector<PixelFigure>& figs)
{
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (const auto& f : figs) {
        for (const QPoint& p : f.pts) {
            l = std::min(l, p.x());
            r = std::max(r, p.x());
            t = std::min(t, p.y());
            b = std::max(b, p.y());
        }
    }
    if (l > r)
        return std::nullopt;
    return QRectF(QPointF(l, t), QPointF(r, b));
}

void appendDistinct(QVector<QPoint>& v, QPoint p)
{
    if (v.isEmpty() || v.last() != p)
        v.append(p);
}

QVector<PixelFigure> pixelFigures(const QVector<DeviceContext::PathPoint>& pts)
{
    QVector<PixelFigure> figs;
    for (int i = 0; i < pts.size(); ++i) {
        const unsigned char t = pts[i].type & ~pt::CloseFigure;
        if (t == pt::MoveTo || figs.isEmpty()) {
            figs.append(PixelFigure{});
            appendDistinct(figs.last().pts, roundPoint(pts[i].p));
            if (t == pt::MoveTo)
                continue;
        }
        PixelFigure& f = figs.last();
        if (t == pt::BezierTo && i + 2 < pts.size()) {
            const QPointF p0 = f.pts.last();
            const QPointF p1 = roundPoint(pts[i].p), p2 = roundPoint(pts[i + 1].p), p3 = roundPoint(pts[i + 2].p);
            const double len = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
            const int n = len < 6144.0 ? std::max(1, int(std::ceil(len / 1.5))) : 4096; // before it becomes an int
            for (int k = 1; k <= n; ++k) {
                const double u = double(k) / n, v = 1 - u;
                const QPointF q = v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
                appendDistinct(f.pts, roundPoint(q));
            }
            i += 2;
        } else {
            appendDistinct(f.pts, roundPoint(pts[i].p));
        }
        if (pts[i].type & pt::CloseFigure)
            f.closed = true;
    }
    return figs;
}

// Pixel dash tables of one-pixel plain pens.
QVector<int> plainDashes(int style)
{
    switch (style) {
    case ps::Dash: return {18, 6};
    case ps::Dot: return {3, 3};
    case ps::DashDot: return {9, 6, 3, 6};
    case ps::DashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

QVector<bool> onOffCycle(const QVector<int>& dashes)
{
    QVector<bool> cycle;
    bool anyGap = false;
    for (int i = 1; i < dashes.size(); i += 2)
        anyGap = anyGap || dashes[i] > 0;
    if (!anyGap && dashes.size() % 2 == 0)
        return cycle; // a table without gaps draws solid
    const int rounds = dashes.size() % 2 ? 2 : 1; // an odd table repeats with dashes and gaps swapped
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < dashes.size(); ++i) {
            const bool on = ((i + r * int(dashes.size())) % 2) == 0;
            for (int k = 0; k < std::min(dashes[i], 1 << 16); ++k)
                cycle.append(on);
        }
    }
    return cycle;
}

bool isDirect32(const QImage& image);

// `surface` is the target's image: a 32-bit one copied onto is written in
// place, row by row, without a call a pixel.
void applyMask(QImage& surface, raster::Target& target, const raster::Mask& mask, int rop, std::uint32_t ink,
               std::uint32_t gap)
{
    ink = target.nearest(ink);
    gap = target.nearest(gap);
    if (rop == r2::CopyPen && isDirect32(surface) && surface.rect().contains(mask.rect)) {
        uchar* bits = surface.bits();
        const qsizetype stride = surface.bytesPerLine();
        for (int y = 0; y < mask.rect.height(); ++y) {
            const uchar* m = mask.img.constScanLine(y);
            auto* row = reinterpret_cast<std::uint32_t*>(bits + (mask.rect.top() + y) * stride) + mask.rect.left();
            for (int x = 0; x < mask.rect.width(); ++x)
                if (m[x])
                    row[x] = 0xFF000000u | (m[x] == raster::kInk ? ink : gap);
        }
        return;
    }
    for (int y = 0; y < mask.rect.height(); ++y) {
        const uchar* m = mask.img.constScanLine(y);
        const int dy = mask.rect.top() + y;
        for (int x = 0; x < mask.rect.width(); ++x) {
            if (!m[x])
                continue;
            const int dx = mask.rect.left() + x;
            const std::uint32_t src = m[x] == raster::kInk ? ink : gap;
            target.write(dx, dy, raster::rop2(rop, src, target.read(dx, dy)));
        }
    }
}

int floorMod(int a, int m)
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

// The device pixels a fill of `bounds` may touch: its box grown by a pixel
// all round and cut to the surface; empty when nothing is left.
QRect fillArea(const QRectF& bounds, const QRect& surface)
{
    if (surface.isEmpty() || !std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(bounds.right())
        || !std::isfinite(bounds.bottom()))
        return {};
    const double l = std::max<double>(std::floor(bounds.left()) - 1, surface.left());
    const double t = std::max<double>(std::floor(bounds.top()) - 1, surface.top());
    const double r = std::min<double>(std::ceil(bounds.right()) + 2, surface.right() + 1);
    const double b = std::min<double>(std::ceil(bounds.bottom()) + 2, surface.bottom() + 1);
    if (!(r > l && b > t))
        return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

// Surfaces whose pixels are 32-bit words that the raster target reads and
// writes as 0x00RRGGBB with an opaque top byte: those are written in place
// through row addresses, which gives the same pixels as the per-pixel access.
bool isDirect32(const QImage& image)
{
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

}

// ---------------------------------------------------------------------------

DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

bool DeviceContext::spendPaint(const QRect& area, std::int64_t extra)
{
    if (paintBudget_ < 0 || area.isEmpty())
        return true;
    // A call costs something whatever it covers (a glyph run, a mask): a
    // fixed share keeps a file of countless tiny drawings bounded too.
    constexpr std::int64_t kPerCall = 256;
    const std::int64_t pixels = pixelCount(area) + kPerCall + extra;
    if (pixels > paintBudget_) {
        paintBudget_ = 0;
        return false;
    }
    paintBudget_ -= pixels;
    return true;
}

QSize DeviceContext::deviceSize() const
{
    const QImage* s = surface();
    return s ? s->size() : QSize();
}

Pen DeviceContext::select(const Pen& pen)
{
    return std::exchange(state_.pen, pen);
}

Brush DeviceContext::select(const Brush& brush)
{
    return std::exchange(state_.brush, brush);
}

LogFont DeviceContext::select(const LogFont& font)
{
    return std::exchange(state_.font, font);
}

int DeviceContext::save()
{
    Saved s{state_, pathState_, nullptr, 0, 0, newFigure_};
    if (path_ && !path_->isEmpty()) {
        s.path = path_;
        s.pathCount = path_->size();
        s.pathLastType = path_->constLast().type;
    }
    saved_.append(std::move(s));
    return int(saved_.size());
}

bool DeviceContext::restore(int level)
{
    const int n = int(saved_.size());
    const int index = level > 0 ? level - 1 : n + level;
    if (level == 0 || index < 0 || index >= n)
        return false;
    Saved s = std::move(saved_[index]);
    saved_.resize(index);
    state_ = s.state;
    pathState_ = s.pathState;
    newFigure_ = s.newFigure;
    path_ = std::move(s.path);
    if (path_) {
        // What was added since goes; what was marked since is put back.
        path_->resize(s.pathCount);
        path_->last().type = s.pathLastType;
    }
    return true;
}

const QVector<DeviceContext::PathPoint>& DeviceContext::pathPoints() const
{
    static const QVector<PathPoint> none;
    return path_ ? *path_ : none;
}

QVector<DeviceContext::PathPoint>& DeviceContext::pathToExtend()
{
    if (!path_)
        path_ = std::make_shared<QVector<PathPoint>>();
    return *path_;
}

void DeviceContext::clearPath()
{
    // A list no saved state holds keeps its room for the next path.
    if (path_ && path_.use_count() == 1)
        path_->clear();
    else
        path_.reset();
}

int DeviceContext::setRop2(int mode)
{
    if (mode < r2::Black || mode > r2::White)
        return 0;
    return std::exchange(state_.rop2, mode);
}

int DeviceContext::setBkMode(int mode)
{
    if (mode != bk::Transparent && mode != bk::Opaque)
        return 0;
    return std::exchange(state_.bkMode, mode);
}

int DeviceContext::setBkColor(int colour)
{
    return std::exchange(state_.bkColor, colour);
}

int DeviceContext::setTextColor(int colour)
{
    return std::exchange(state_.textColor, colour);
}

int DeviceContext::setPolyFillMode(int mode)
{
    if (mode != fill::Alternate && mode != fill::Winding)
        return 0;
    return std::exchange(state_.polyFillMode, mode);
}

int DeviceContext::setTextAlign(int flags)
{
    return std::exchange(state_.textAlign, flags);
}

int DeviceContext::setStretchBltMode(int mode)
{
    if (mode < sbm::BlackOnWhite || mode > sbm::Halftone)
        return 0;
    return std::exchange(state_.stretchBltMode, mode);
}

QPoint DeviceContext::setBrushOrg(QPoint org)
{
    return std::exchange(state_.brushOrg, org);
}

float DeviceContext::setMiterLimit(float limit)
{
    if (!(limit >= 1.0f))
        return state_.miterLimit;
    return std::exchange(state_.miterLimit, limit);
}

// ---- Mapping ----------------------------------------------------------------

int DeviceContext::setMapMode(int mode)
{
    if (mode < mm::Text || mode > mm::Anisotropic)
        return 0;
    const int old = std::exchange(state_.mapMode, mode);
    // The fixed modes at 96 pixels per inch; their y axis points up.
    switch (mode) {
    case mm::Text:
        state_.windowExt = {1, 1};
        state_.viewportExt = {1, 1};
        break;
    case mm::LoMetric:
        state_.windowExt = {254, 254};
        state_.viewportExt = {96, -96};
        break;
    case mm::HiMetric:
        state_.windowExt = {2540, 2540};
        state_.viewportExt = {96, -96};
        break;
    case mm::LoEnglish:
        state_.windowExt = {100, 100};
        state_.viewportExt = {96, -96};
        break;
    case mm::HiEnglish:
        state_.windowExt = {1000, 1000};
        state_.viewportExt = {96, -96};
        break;
    case mm::Twips:
        state_.windowExt = {1440, 1440};
        state_.viewportExt = {96, -96};
        break;
    default:
        break; // the scalable modes keep the extents they find
    }
    return old;
}

QPoint DeviceContext::setWindowOrg(QPoint org)
{
    return std::exchange(state_.windowOrg, org);
}

QPoint DeviceContext::setViewportOrg(QPoint org)
{
    return std::exchange(state_.viewportOrg, org);
}

QSize DeviceContext::setWindowExt(QSize ext)
{
    const QSize old = state_.windowExt;
    if (state_.mapMode != mm::Isotropic && state_.mapMode != mm::Anisotropic)
        return old;
    if (ext.width() == 0 || ext.height() == 0)
        return old; // a zero extent would divide by zero; refused
    state_.windowExt = ext;
    if (state_.mapMode == mm::Isotropic)
        adjustIsotropic();
    return old;
}

QSize DeviceContext::setViewportExt(QSize ext)
{
    const QSize old = state_.viewportExt;
    if (state_.mapMode != mm::Isotropic && state_.mapMode != mm::Anisotropic)
        return old;
    if (ext.width() == 0 || ext.height() == 0)
        return old;
    state_.viewportExt = ext;
    if (state_.mapMode == mm::Isotropic)
        adjustIsotropic();
    return old;
}

void DeviceContext::adjustIsotropic()
{
    // Equal unit sizes across and down: the larger ratio is shrunk to the
    // smaller one, the viewport origin stays, so the window is anchored top-left.
    QSize& v = state_.viewportExt;
    const QSize& w = state_.windowExt;
    const double rx = double(v.width()) / w.width();
    const double ry = double(v.height()) / w.height();
    auto shrink = [](int value, double factor) {
        double r = std::floor(value * factor + 0.5);
        r = std::clamp(r, -2147483647.0, 2147483647.0);
        int out = int(r);
        if (out == 0)
            out = value < 0 ? -1 : 1;
        return out;
    };
    if (std::abs(rx) > std::abs(ry))
        v.setWidth(shrink(v.width(), std::abs(ry / rx)));
    else
        v.setHeight(shrink(v.height(), std::abs(rx / ry)));
}

namespace {
int roundInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(std::floor(v + 0.5), double(INT_MIN), double(INT_MAX)));
}
}

QPoint DeviceContext::toDevice(QPoint logical) const
{
    const QPointF d = toDeviceF(QPointF(logical));
    return {roundInt(d.x()), roundInt(d.y())};
}

QPointF DeviceContext::toLogicalF(QPointF d) const
{
    const State& s = state_;
    const double x = (d.x() - s.viewportOrg.x()) * double(s.windowExt.width()) / s.viewportExt.width() + s.windowOrg.x();
    const double y = (d.y() - s.viewportOrg.y()) * double(s.windowExt.height()) / s.viewportExt.height() + s.windowOrg.y();
    return {x, y};
}

QPoint DeviceContext::toLogical(QPoint device) const
{
    const QPointF l = toLogicalF(QPointF(device));
    return {roundInt(l.x()), roundInt(l.y())};
}

double DeviceContext::scaleX() const
{
    return double(state_.viewportExt.width()) / state_.windowExt.width();
}

double DeviceContext::scaleY() const
{
    return double(state_.viewportExt.height()) / state_.windowExt.height();
}

int DeviceContext::deviceWidth(int logicalWidth) const
{
    const double w = std::floor(std::abs(double(logicalWidth) * scaleX()) + 0.5);
    if (!(w >= 1))
        return 1;
    return int(std::min(w, 1.0e6));
}

// ---- Drawing ----------------------------------------------------------------

QPoint DeviceContext::moveTo(QPoint p)
{
    const QPoint old = std::exchange(state_.position, p);
    if (pathOpen())
        newFigure_ = true;
    return old;
}

void DeviceContext::addToPath(const QVector<PathPoint>& figures)
{
    pathToExtend() += figures;
}

bool DeviceContext::drawShape(const QVector<PathPoint>& figures, bool filled)
{
    if (pathOpen()) {
        addToPath(figures);
        newFigure_ = true;
        return true;
    }
    if (!surface())
        return false;
    if (filled && !state_.brush.isHollow())
        fillFigures(figures, state_.brush);
    return strokeFigures(figures);
}

bool DeviceContext::lineTo(QPoint p)
{
    const QPointF from = toDeviceF(QPointF(state_.position));
    const QPointF to = toDeviceF(QPointF(p));
    state_.position = p;
    if (pathOpen()) {
        FigureBuilder b{&pathToExtend(), &newFigure_, from};
        b.lineTo(to);
        return true;
    }
    if (!surface())
        return false;
    return strokeFigures({{from, pt::MoveTo}, {to, pt::LineTo}});
}

bool DeviceContext::polyline(std::span<const QPoint> points)
{
    if (points.size() < 2)
        return false;
    QVector<PathPoint> fig;
    fig.reserve(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        fig.append({toDeviceF(QPointF(points[i])), i == 0 ? pt::MoveTo : pt::LineTo});
    return drawShape(fig, false);
}

bool DeviceContext::polylineTo(std::span<const QPoint> points)
{
    if (points.empty())
        return false;
    QVector<PathPoint> local;
    bool localNew = true;
    const bool inPath = pathOpen();
    FigureBuilder b{inPath ? &pathToExtend() : &local, inPath ? &newFigure_ : &localNew, toDeviceF(QPointF(state_.position))};
    for (const QPoint& p : points)
        b.lineTo(toDeviceF(QPointF(p)));
    state_.position = points.back();
    if (inPath)
        return true;
    return surface() ? strokeFigures(local) : false;
}

bool DeviceContext::polyBezier(std::span<const QPoint> points)
{
    if (points.size() < 4 || (points.size() - 1) % 3 != 0)
        return false;
    QVector<PathPoint> fig;
    fig.append({toDeviceF(QPointF(points[0])), pt::MoveTo});
    for (std::size_t i = 1; i < points.size(); ++i)
        fig.append({toDeviceF(QPointF(points[i])), pt::BezierTo});
    return drawShape(fig, false);
}

bool DeviceContext::polyBezierTo(std::span<const QPoint> points)
{
    if (points.empty() || points.size() % 3 != 0)
        return false;
    QVector<PathPoint> local;
    bool localNew = true;
    const bool inPath = pathOpen();
    FigureBuilder b{inPath ? &pathToExtend() : &local, inPath ? &newFigure_ : &localNew, toDeviceF(QPointF(state_.position))};
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        b.bezierTo(toDeviceF(QPointF(points[i])), toDeviceF(QPointF(points[i + 1])), toDeviceF(QPointF(points[i + 2])));
    state_.position = points.back();
    if (inPath)
        return true;
    return surface() ? strokeFigures(local) : false;
}

bool DeviceContext::polygon(std::span<const QPoint> points)
{
    if (points.size() < 2)
        return false;
    QVector<PathPoint> fig;
    for (std::size_t i = 0; i < points.size(); ++i)
        fig.append({toDeviceF(QPointF(points[i])), i == 0 ? pt::MoveTo : pt::LineTo});
    fig.last().type |= pt::CloseFigure;
    return drawShape(fig, true);
}

bool DeviceContext::polyPolygon(std::span<const QPoint> points, std::span<const int> counts)
{
    if (counts.empty())
        return false;
    std::size_t total = 0;
    for (int c : counts) {
        if (c < 2)
            return false;
        total += std::size_t(c);
        if (total > points.size())
            return false;
    }
    QVector<PathPoint> figs;
    std::size_t k = 0;
    for (int c : counts) {
        for (int i = 0; i < c; ++i, ++k)
            figs.append({toDeviceF(QPointF(points[k])), i == 0 ? pt::MoveTo : pt::LineTo});
        figs.last().type |= pt::CloseFigure;
    }
    return drawShape(figs, true);
}

bool DeviceContext::boxShape(int left, int top, int right, int bottom, bool isEllipse)
{
    const QPoint a = roundPoint(toDeviceF(QPointF(left, top)));
    const QPoint b = roundPoint(toDeviceF(QPointF(right, bottom)));
    int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    // An inside-frame pen keeps its whole width within the box.
    if (!pathOpen() && state_.pen.style() == ps::InsideFrame && !state_.pen.isExtended()) {
        const int dw = deviceWidth(state_.pen.width());
        if (dw > 1) {
            const int half = dw / 2;
            l += half;
            t += half;
            r -= half;
            btm -= half;
        }
    }
    if (r - l < 1 || btm - t < 1)
        return false;
    // The outline runs through the last pixel inside the box: right - 1, bottom - 1.
    QVector<PathPoint> fig;
    if (isEllipse) {
        QPainterPath e;
        e.addEllipse(QRectF(l, t, r - l - 1, btm - t - 1));
        bool dummy = true;
        FigureBuilder builder{&fig, &dummy, {}};
        builder.painterPath(e);
        if (!fig.isEmpty())
            fig.last().type |= pt::CloseFigure;
    } else {
        fig = {{QPointF(r - 1, t), pt::MoveTo},
               {QPointF(l, t), pt::LineTo},
               {QPointF(l, btm - 1), pt::LineTo},
               {QPointF(r - 1, btm - 1), pt::LineTo | pt::CloseFigure}};
    }
    if (pathOpen()) {
        // The path holds device points; keep them in the path's terms.
        addToPath(fig);
        newFigure_ = true;
        return true;
    }
    if (!surface())
        return false;
    if (!state_.brush.isHollow()) {
        if (isEllipse) {
            fillFigures(fig, state_.brush);
        } else {
            QPainterPath qp;
            qp.addRect(QRectF(l, t, r - l, btm - t));
            applyFill(qp, state_.brush, QRectF(l, t, r - l, btm - t));
        }
    }
    return strokeFigures(fig);
}

bool DeviceContext::rectangle(int left, int top, int right, int bottom)
{
    return boxShape(left, top, right, bottom, false);
}

bool DeviceContext::ellipse(int left, int top, int right, int bottom)
{
    return boxShape(left, top, right, bottom, true);
}

bool DeviceContext::fillRect(int left, int top, int right, int bottom, const Brush& brush)
{
    if (!surface())
        return false;
    const QPoint a = roundPoint(toDeviceF(QPointF(left, top)));
    const QPoint b = roundPoint(toDeviceF(QPointF(right, bottom)));
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    if (r <= l || btm <= t)
        return false;
    if (brush.isHollow())
        return true;
    // A rectangle fill is a pattern copy: the draw mode does not apply.
    const int rop = std::exchange(state_.rop2, r2::CopyPen);
    QPainterPath qp;
    qp.addRect(QRectF(l, t, r - l, btm - t));
    const bool ok = applyFill(qp, brush, QRectF(l, t, r - l, btm - t));
    state_.rop2 = rop;
    return ok;
}

int DeviceContext::setPixel(QPoint p, int colour)
{
    QImage* s = surface();
    if (!s)
        return InvalidColour;
    const QPoint d = toDevice(p);
    if (!s->rect().contains(d))
        return InvalidColour;
    raster::Target target(*s);
    const std::uint32_t rgb = target.nearest(raster::rgbOf(colour));
    target.write(d.x(), d.y(), rgb);
    return raster::colourOf(rgb);
}

int DeviceContext::getPixel(QPoint p) const
{
    const QImage* s = surface();
    if (!s)
        return InvalidColour;
    const QPoint d = toDevice(p);
    if (!s->rect().contains(d))
        return InvalidColour;
    raster::Target target(*const_cast<QImage*>(s));
    return raster::colourOf(target.read(d.x(), d.y()));
}

bool DeviceContext::validPolyDraw(std::span<const unsigned char> types)
{
    const std::size_t n = types.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char t = types[i];
        if (t == pt::MoveTo || t == pt::LineTo || t == (pt::LineTo | pt::CloseFigure))
            continue;
        if ((t & ~pt::CloseFigure) != pt::BezierTo)
            return false;
        // Beziers come in threes: two control points and the end point.
        if (i + 2 >= n || (types[i + 1] & ~pt::CloseFigure) != pt::BezierTo || (types[i + 2] & ~pt::CloseFigure) != pt::BezierTo)
            return false;
        i += 2;
    }
    return true;
}

void DeviceContext::appendPolyDraw(FigureBuilder& b, std::span<const QPoint> points, std::span<const unsigned char> types) const
{
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char t = types[i] & ~pt::CloseFigure;
        bool close = types[i] & pt::CloseFigure;
        if (t == pt::MoveTo) {
            b.moveTo(toDeviceF(QPointF(points[i])));
        } else if (t == pt::LineTo) {
            b.lineTo(toDeviceF(QPointF(points[i])));
        } else {
            b.bezierTo(toDeviceF(QPointF(points[i])), toDeviceF(QPointF(points[i + 1])), toDeviceF(QPointF(points[i + 2])));
            close = close || (types[i + 1] & pt::CloseFigure) || (types[i + 2] & pt::CloseFigure);
            i += 2;
        }
        if (close)
            b.close();
    }
}

bool DeviceContext::polyDraw(std::span<const QPoint> points, std::span<const unsigned char> types)
{
    if (points.size() != types.size() || !validPolyDraw(types))
        return false;
    QVector<PathPoint> local;
    bool localNew = true;
    const bool inPath = pathOpen();
    if (!inPath && !surface())
        return false;
    FigureBuilder b{inPath ? &pathToExtend() : &local, inPath ? &newFigure_ : &localNew, toDeviceF(QPointF(state_.position))};
    appendPolyDraw(b, points, types);
    if (!points.empty())
        state_.position = points.back();
    if (inPath)
        return true;
    return strokeFigures(local);
}

// ---- Raster work ------------------------------------------------------------

namespace {

// Masks up to this many pixels are rasterised in one picture per thread that
// is kept between calls; larger ones get a picture of their own.
constexpr std::int64_t kScratchPixels = std::int64_t(1) << 22;

// The picture Qt rasterises fills and wide outlines into, kept all zero
// between uses. It is 32-bit: Qt paints an opaque colour into such an image
// with a plain fill, whereas it hands the spans of an 8-bit image to worker
// threads and waits for them, which costs more than the fill itself. Making
// a picture (and with it Qt's paint engine) for every shape cost more again.
QImage* scratchPicture(QSize need)
{
    thread_local QImage scratch;
    if (scratch.width() < need.width() || scratch.height() < need.height()) {
        QSize size(std::max(scratch.width(), need.width()), std::max(scratch.height(), need.height()));
        if (std::int64_t(size.width()) * size.height() > kScratchPixels)
            size = need;
        scratch = QImage(size, QImage::Format_RGB32);
        if (scratch.isNull())
            return nullptr;
        // Zero bytes, whatever fill() would make of the alpha byte; only the
        // colour bits are looked at.
        std::memset(scratch.bits(), 0, std::size_t(scratch.sizeInBytes()));
    }
    return &scratch;
}

// Qt paints into a cleared picture as large as the area (`paint` gets a
// painter whose origin is the area's top-left pixel and the colour to paint
// in); the covered pixels are appended to `out` as runs, and the picture is
// cleared again.
template <class Paint>
bool rasterise(const QRect& area, Coverage& out, Paint&& paint)
{
    if (area.isEmpty())
        return true;
    const std::int64_t pixels = std::int64_t(area.width()) * area.height();
    QImage own;
    QImage* img = pixels <= kScratchPixels ? scratchPicture(area.size()) : nullptr;
    if (!img) {
        // A very large area: 8 bits a pixel to keep memory down.
        own = QImage(area.size(), QImage::Format_Alpha8);
        if (own.isNull())
            return false;
        own.fill(0);
        img = &own;
    }
    const bool wide = img->format() == QImage::Format_RGB32;
    {
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (img->size() != area.size())
            p.setClipRect(QRect(QPoint(0, 0), area.size()));
        p.translate(-area.topLeft());
        paint(p, wide ? QColor(Qt::white) : QColor(Qt::black));
    }
    const int width = area.width();
    for (int y = 0; y < area.height(); ++y) {
        uchar* line = img->scanLine(y);
        const int dy = area.top() + y;
        if (wide) {
            auto* px = reinterpret_cast<std::uint32_t*>(line);
            for (int x = 0; x < width;) {
                // Whole words of uncovered pixels are passed over at once.
                for (std::uint64_t word; x + 2 <= width; x += 2) {
                    std::memcpy(&word, px + x, sizeof word);
                    if (word & 0x00FFFFFF00FFFFFFu)
                        break;
                }
                while (x < width && !(px[x] & 0xFFFFFFu))
                    ++x;
                if (x >= width)
                    break;
                const int a = x;
                while (x < width && (px[x] & 0xFFFFFFu))
                    ++x;
                out.runs.push_back({dy, area.left() + a, area.left() + x});
                std::fill(px + a, px + x, 0u);
            }
        } else {
            for (int x = 0; x < width;) {
                for (std::uint64_t word; x + 8 <= width; x += 8) {
                    std::memcpy(&word, line + x, sizeof word);
                    if (word)
                        break;
                }
                while (x < width && !line[x])
                    ++x;
                if (x >= width)
                    break;
                const int a = x;
                while (x < width && line[x])
                    ++x;
                out.runs.push_back({dy, area.left() + a, area.left() + x});
            }
        }
    }
    return true;
}

// The device rectangle of a mask over `bounds` grown by `margin`, cut to the
// surface; empty when nothing is left.
QRect maskRect(const QRectF& bounds, int margin, const QRect& surface)
{
    if (surface.isEmpty() || !std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) || !std::isfinite(bounds.right())
        || !std::isfinite(bounds.bottom()))
        return {};
    const double l = std::max<double>(std::floor(bounds.left()) - margin, surface.left());
    const double t = std::max<double>(std::floor(bounds.top()) - margin, surface.top());
    const double r = std::min<double>(std::ceil(bounds.right()) + margin + 1, surface.right() + 1);
    const double b = std::min<double>(std::ceil(bounds.bottom()) + margin + 1, surface.bottom() + 1);
    if (!(r > l && b > t))
        return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

// Runs of a fill that is not kept are painted in batches of this many, so
// that an outline crossing itself all over needs no more memory than that.
constexpr std::size_t kPaintBatch = std::size_t(1) << 16;

// Runs kept for a redraw stay within a few per point of the outline and two
// per row of the surface; an outline that crosses itself all over is scanned
// again at each drawing instead, so that a small file cannot make the
// drawing hold hundreds of megabytes.
std::size_t keptRunLimit(std::size_t points, int rows)
{
    return 4 * points + 2 * std::size_t(std::max(rows, 0)) + 1024;
}

// The scan-line filler of this thread, kept so that its buffers are reused
// from one fill to the next; one fill at a time.
ScanFill& scanFiller(QSize device)
{
    thread_local ScanFill filler{QSize()};
    filler.reset(device);
    return filler;
}

// Runs for the calls that do not keep them.
Coverage& passingCoverage()
{
    thread_local Coverage c;
    c.clear();
    return c;
}

} // namespace

Coverage& DeviceContext::keptCoverageToMake(CoverageCache& kept)
{
    Coverage* own = kept.data_ ? &kept.data_->coverage : nullptr;
    return own && own->runs.capacity() ? *own : passingCoverage();
}

// The pen as it lands on the device: its width in pixels and its dash table
// in pixels (empty for a solid line).
struct DeviceContext::StrokeStyle {
    int dw = 1;
    QVector<double> dashes;
    bool anyDash = false;
};

DeviceContext::StrokeStyle DeviceContext::strokeStyle() const
{
    return strokeStyle(state_.pen);
}

DeviceContext::StrokeStyle DeviceContext::strokeStyle(const Pen& pen) const
{
    StrokeStyle st;
    st.dw = deviceWidth(pen.width());
    // Device dash table: pixel tables for plain pens, the user table scaled for extended ones.
    QVector<double>& dashes = st.dashes;
    if (pen.isExtended()) {
        if (pen.style() == ps::UserStyle) {
            for (int d : pen.dashes())
                dashes.append(double(d) * std::abs(scaleX()));
        } else if (pen.style() >= ps::Dash && pen.style() <= ps::DashDotDot) {
            for (int d : plainDashes(pen.style()))
                dashes.append(d * st.dw / 3.0);
        }
    } else if (st.dw == 1) {
        for (int d : plainDashes(pen.style()))
            dashes.append(d);
    }
    bool anyGap = false;
    for (int i = 0; i < dashes.size(); ++i) {
        if (i % 2)
            anyGap = anyGap || dashes[i] > 0;
        else
            st.anyDash = st.anyDash || dashes[i] > 0;
    }
    if (!anyGap)
        dashes.clear(); // a table without gaps is solid
    return st;
}

// The on/off pixel cycle of a one-pixel pen's dash table.
static QVector<bool> pixelCycle(const QVector<double>& dashes)
{
    QVector<int> pixels;
    for (double d : dashes)
        pixels.append(d > 0 ? int(std::clamp(std::floor(d + 0.5), 1.0, 65536.0)) : 0);
    return onOffCycle(pixels);
}

bool DeviceContext::strokeFigures(const QVector<PathPoint>& figures)
{
    QImage* s = surface();
    if (!s)
        return false;
    if (state_.pen.isNull() || figures.isEmpty())
        return true;
    const StrokeStyle st = strokeStyle();
    if (st.dw == 1 && !curvedFigures(figures))
        return walkStraightStroke(figures, st);
    Coverage& c = passingCoverage();
    return coverStroke(figures, st, c) && paintStroke(c);
}

bool DeviceContext::curvedFigures(const QVector<PathPoint>& figures)
{
    return std::any_of(figures.begin(), figures.end(), [](const PathPoint& p) { return (p.type & ~pt::CloseFigure) == pt::BezierTo; });
}

// The figures in drawing order: each figure of one point as `dot` (only
// with includeEnd), each line of the others as `line(from, to, with its
// end pixel)`. Segments leave out their end pixel, so joins are visited
// once.
template <class Dot, class Line>
static void figureLines(const QVector<PixelFigure>& figs, bool includeEnd, Dot&& dot, Line&& line)
{
    for (const auto& f : figs) {
        if (f.pts.size() == 1) {
            if (includeEnd)
                dot(f.pts[0]);
            continue;
        }
        for (int i = 1; i < f.pts.size(); ++i)
            line(f.pts[i - 1], f.pts[i], includeEnd && !f.closed && i == f.pts.size() - 1);
        if (f.closed && f.pts.first() != f.pts.last())
            line(f.pts.last(), f.pts.first(), false);
    }
}

// Walks every pixel of the figures in order; the style runs on throughout.
template <class Pixel>
static void walkFigures(const QVector<PixelFigure>& figs, const QVector<bool>& cycle, bool includeEnd, const QRect& clip, Pixel&& pixel)
{
    long long phase = 0;
    figureLines(
        figs, includeEnd,
        [&](QPoint p) {
            if (clip.contains(p))
                pixel(p.x(), p.y(), true);
        },
        [&](QPoint a, QPoint b, bool end) { raster::linePixels(clip, a, b, cycle, phase, end, pixel); });
}

// How many pixels walkFigures visits: what a walk costs, which the paint
// budget pays besides the box, each pixel as much as four painted by a fill
// (the walk goes across rows, a cache line a pixel).
static std::int64_t walkCost(const QVector<PixelFigure>& figs, bool includeEnd, const QRect& clip)
{
    constexpr std::int64_t kPerPixel = 4;
    std::int64_t pixels = 0;
    for (const auto& f : figs) {
        if (f.pts.size() == 1) {
            pixels += includeEnd ? 1 : 0;
            continue;
        }
        for (int i = 1; i < f.pts.size(); ++i)
            pixels += raster::lineSteps(clip, f.pts[i - 1], f.pts[i], includeEnd && !f.closed && i == f.pts.size() - 1).count();
        if (f.closed && f.pts.first() != f.pts.last())
            pixels += raster::lineSteps(clip, f.pts.last(), f.pts.first(), false).count();
    }
    return kPerPixel * pixels;
}

bool DeviceContext::walkStraightStroke(const QVector<PathPoint>& figures, const StrokeStyle& st)
{
    QImage* s = surface();
    const Pen& pen = state_.pen;
    raster::Target target(*s);
    const QVector<bool> cycle = pixelCycle(st.dashes);
    const bool gaps = !pen.isExtended() && state_.bkMode == bk::Opaque && !cycle.isEmpty();
    const bool includeEnd = pen.isExtended() && pen.endCap() != ps::EndCapFlat;
    const QVector<PixelFigure> figs = pixelFigures(figures);
    if (paintBudget() >= 0) {
        const std::optional<QRectF> box = pixelBounds(figs);
        if (box && !spendPaint(maskRect(*box, 1, target.rect()), walkCost(figs, includeEnd, target.rect())))
            return false;
    }
    const int rop = state_.rop2;
    // Straight lines touch each pixel once by themselves: straight onto the target.
    const std::uint32_t inkPx = target.nearest(raster::rgbOf(pen.colour()));
    const std::uint32_t gapPx = target.nearest(raster::rgbOf(state_.bkColor));
    const bool direct = isDirect32(*s);
    const qsizetype stride = s->bytesPerLine();
    if (direct && rop == r2::CopyPen && cycle.isEmpty()) {
        // A solid pen copied onto the picture: set without a call a pixel.
        const QRect clip = target.rect();
        uchar* bits = nullptr;
        const std::uint32_t px = 0xFF000000u | inkPx;
        // Taken at the first pixel, as a write would.
        const auto taken = [&] {
            if (!bits)
                bits = s->bits();
            return bits;
        };
        figureLines(
            figs, includeEnd,
            [&](QPoint p) {
                if (clip.contains(p))
                    *reinterpret_cast<std::uint32_t*>(taken() + p.y() * stride + qsizetype(p.x()) * 4) = px;
            },
            [&](QPoint a, QPoint b, bool end) { raster::solidLine32(taken, stride, clip, a, b, end, px); });
        return true;
    }
    uchar* bits = nullptr; // taken at the first pixel, as a write would
    walkFigures(figs, cycle, includeEnd, target.rect(), [&](int x, int y, bool on) {
        if (!on && !gaps)
            return;
        const std::uint32_t src = on ? inkPx : gapPx;
        if (direct) {
            if (!bits)
                bits = s->bits();
            std::uint32_t& px = reinterpret_cast<std::uint32_t*>(bits + y * stride)[x];
            px = 0xFF000000u | (rop == r2::CopyPen ? src : raster::rop2(rop, src, px & 0xFFFFFFu));
        } else {
            target.write(x, y, raster::rop2(rop, src, target.read(x, y)));
        }
    });
    return true;
}

namespace {

// What a segment of a one-pixel outline costs besides its steps, measured on
// free-hand outlines: about 200 ns. A segment of a wider pen costs more.
constexpr std::int64_t kPerThinSegment = 160;

// What a join of a pen `dw` pixels wide costs besides its crossings: 1 to
// 7 us (Qt's stroker lays it and the scan meets its edges), more the wider
// the pen and the more the outline crosses itself.
constexpr std::int64_t wideJoinWork(int dw)
{
    return 1000 + 200 * std::int64_t(std::clamp(dw, 1, 64));
}

// What a dash of a pen `dw` pixels wide costs: an outline of its own, two
// ends and their curves flattened, laid by Qt's stroker and then scanned.
// Measured on dot, dash and one-pixel-gap tables alike: 2.5 to 5 us for pens
// 2 to 6 pixels wide, 8 to 12 us at 20, up to 16 us at 40, against about a
// nanosecond a unit for fills and gradients on the same core.
constexpr std::int64_t dashWork(int dw)
{
    return 3000 + 400 * std::int64_t(std::clamp(dw, 1, 64));
}

// How many dashes a dash table (in device pixels) lays along `length`
// pixels, at most `most`: Qt strokes a dash shorter than a pixel a pixel
// long.
double dashCount(const QVector<double>& dashes, double length, double most)
{
    double period = 0;
    for (double d : dashes)
        period += d > 0 ? std::max(d, 1.0) : 0.0;
    if (!(period > 0))
        return 0;
    return std::min(length / period * double(dashes.size()) / 2, most);
}

// The most a crowded outline's dashes and gaps come to before it is drawn
// solid; beyond it no more dashes are charged.
constexpr double kMostDashes = double(1 << 22);

} // namespace

// How crowded a wide outline is: each segment of `qp` gives two edges over
// the rows it spans, widened by the pen; `pairs` sums, row by row, the
// square of the edges there, which is how Qt's stroke work grows; `length`
// is how long the outline runs, on the picture or off it.
struct OutlineCrowd {
    std::int64_t crossings = 0, pairs = 0;
    double length = 0;
};
static OutlineCrowd outlineCrowd(const QPainterPath& qp, int dw, const QRect& rows)
{
    OutlineCrowd crowd;
    const int height = rows.height();
    if (height <= 0)
        return crowd;
    std::vector<std::int64_t> starts(std::size_t(height) + 1, 0);
    const double reach = dw / 2.0 + 1;
    auto segment = [&](QPointF a, QPointF b) {
        // Only an estimate of the dashes is made from it: no need of hypot's care.
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        crowd.length += std::sqrt(dx * dx + dy * dy);
        const double top = std::max(std::min(a.y(), b.y()) - reach, double(rows.top()));
        const double bottom = std::min(std::max(a.y(), b.y()) + reach, double(rows.bottom()));
        if (!(top <= bottom))
            return;
        starts[std::size_t(int(top) - rows.top())] += 2;
        starts[std::size_t(int(bottom) - rows.top() + 1)] -= 2;
    };
    // Closed figures end with their closing line; curves count by their
    // control points.
    QPointF last;
    for (int i = 0; i < qp.elementCount(); ++i) {
        const QPainterPath::Element e = qp.elementAt(i);
        const QPointF p(e.x, e.y);
        if (!e.isMoveTo())
            segment(last, p);
        last = p;
    }
    std::int64_t active = 0;
    for (int y = 0; y < height; ++y) {
        active += starts[std::size_t(y)];
        crowd.crossings += active;
        // Held well within range whatever the outline.
        crowd.pairs = std::min(crowd.pairs + active * active, std::int64_t(1) << 60);
    }
    return crowd;
}

// Whether Qt, stroking `qp` with the dashed `qpen` onto a picture over any
// part of `surface`, lays every dash as its path stroker does: it drops the
// dashes of pieces that lie beyond the picture by more than the pen's width
// times its longest dash, and the dash phase after them may then shift by
// a rounding; and it draws an outline of very many dashes solid.
static bool dashesUncut(const QPainterPath& qp, const QPen& qpen, const QRect& surface)
{
    const double dw = qpen.widthF();
    double longest = 0, period = 0;
    for (qreal d : qpen.dashPattern()) {
        longest = std::max(longest, d * dw);
        period += std::max(d, qreal(0)) * dw;
    }
    const QRectF box = qp.boundingRect();
    const QRectF controls = qp.controlPointRect();
    // A pixel short of the margin, for points of curves just past their bounds.
    const double reach = dw * longest - 1;
    constexpr double kFewDashes = 5000; // Qt draws solid beyond 10,000
    return period > 0 && reach > 0 && box.left() >= surface.left() - reach && box.top() >= surface.top() - reach
        && box.right() <= surface.right() + 1 + reach && box.bottom() <= surface.bottom() + 1 + reach
        && (std::max(controls.width(), controls.height()) + 2 * dw) / period <= kFewDashes;
}

// Beyond this many pairs of edges meeting in rows (tens of milliseconds of
// Qt's stroking) an outline is filled by scan lines.
constexpr std::int64_t kCrowdedPairs = std::int64_t(1) << 25;

// Longer crowded outlines are stroked this many path elements at a time.
constexpr int kStrokePieceElements = 4096;

// Cuts `qp` into open pieces of about `most` elements, each piece starting
// again with the last line or curve of the one before, so that every join
// lies whole in one piece; a closed figure that was cut ends with its first
// line or curve once more, for the join where it closes. A piece never ends
// where it starts (the stroker would join its ends). `cover` strokes a piece
// and appends its runs within `rect`; false from it ends the cutting. The
// pieces' pixels are joined, each painted once, and go to `out` as runs.
static bool strokePieces(const QPainterPath& qp, int most, const QRect& rect, Coverage& out,
                         const std::function<bool(const QPainterPath&, Coverage&)>& cover)
{
    const std::size_t words = (std::size_t(rect.width()) + 63) / 64;
    std::vector<std::uint64_t> mask(words * std::size_t(rect.height()), 0);
    Coverage runs;
    auto mark = [&]() {
        for (const Coverage::Run& r : runs.runs) {
            const int y = r.y - rect.top();
            const int a = std::max(r.x0, rect.left()) - rect.left(), b = std::min(r.x1, rect.right() + 1) - rect.left();
            if (y < 0 || y >= rect.height() || a >= b)
                continue;
            std::uint64_t* row = mask.data() + std::size_t(y) * words;
            for (int x = a; x < b;) {
                const int bit = x & 63, n = std::min(64 - bit, b - x);
                row[x >> 6] |= (n == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << n) - 1)) << bit;
                x += n;
            }
        }
        runs.clear();
    };

    // A line or curve: its start, and its one or three points after it.
    struct Segment {
        QPointF from;
        QPointF pts[3];
        int count = 0;
    };
    auto put = [](QPainterPath& p, const Segment& g) {
        if (g.count == 3)
            p.cubicTo(g.pts[0], g.pts[1], g.pts[2]);
        else
            p.lineTo(g.pts[0]);
    };
    QPainterPath piece;
    int inPiece = 0;
    QPointF pieceStart, figureStart, current;
    Segment last, firstOfFigure;
    bool figureCut = false, hasFirst = false;
    auto flush = [&]() {
        if (inPiece == 0)
            return true;
        const bool ok = cover(piece, runs);
        mark();
        piece = QPainterPath();
        inPiece = 0;
        return ok;
    };
    // The figure that ends here: cut, and closed, it takes its first
    // segment again.
    auto endFigure = [&]() {
        if (figureCut && hasFirst && last.count && last.pts[last.count - 1] == figureStart)
            put(piece, firstOfFigure);
        figureCut = false;
        hasFirst = false;
        last.count = 0;
    };
    const int n = qp.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = qp.elementAt(i);
        if (e.isMoveTo()) {
            endFigure();
            if (inPiece >= most && !flush())
                return false;
            current = figureStart = QPointF(e.x, e.y);
            piece.moveTo(figureStart);
            pieceStart = figureStart;
            last.pts[0] = figureStart;
            last.count = 0;
            ++inPiece;
            continue;
        }
        Segment g;
        g.from = current;
        if (e.isCurveTo() && i + 2 < n) {
            g.pts[0] = QPointF(e.x, e.y);
            g.pts[1] = QPointF(qp.elementAt(i + 1).x, qp.elementAt(i + 1).y);
            g.pts[2] = QPointF(qp.elementAt(i + 2).x, qp.elementAt(i + 2).y);
            g.count = 3;
            i += 2;
        } else {
            g.pts[0] = QPointF(e.x, e.y);
            g.count = 1;
        }
        put(piece, g);
        inPiece += g.count;
        current = g.pts[g.count - 1];
        if (!hasFirst) {
            firstOfFigure = g;
            hasFirst = true;
        }
        last = g;
        const bool more = i + 1 < n && !qp.elementAt(i + 1).isMoveTo();
        if (more && inPiece >= most && g.pts[g.count - 1] != pieceStart) {
            if (!flush())
                return false;
            // The next piece starts with this segment again.
            piece.moveTo(g.from);
            pieceStart = g.from;
            put(piece, g);
            inPiece = 1 + g.count;
            figureCut = true;
        }
    }
    endFigure();
    if (!flush())
        return false;

    // The joined pixels, row by row, each run as long as it can be.
    for (int y = 0; y < rect.height(); ++y) {
        const std::uint64_t* row = mask.data() + std::size_t(y) * words;
        int x = 0;
        const int w = rect.width();
        while (x < w) {
            const std::uint64_t word = row[x >> 6] >> (x & 63);
            if (word == 0) {
                x = (x | 63) + 1;
                continue;
            }
            x += std::countr_zero(word);
            if (x >= w)
                break;
            const int a = x;
            while (x < w) {
                // Zeros where the word's pixels from x on are set.
                const int bit = x & 63;
                const std::uint64_t ones = ~(row[x >> 6] >> bit);
                const int set = std::min(64 - bit, ones == 0 ? 64 : std::countr_zero(ones));
                x += set;
                if (set == 0 || (x & 63) != 0)
                    break;
            }
            x = std::min(x, w);
            out.runs.push_back({rect.top() + y, rect.left() + a, rect.left() + x});
        }
    }
    out.inkRuns = out.runs.size();
    return true;
}

bool DeviceContext::coverStroke(const QVector<PathPoint>& figures, const StrokeStyle& st, Coverage& out)
{
    const QImage* s = surface();
    if (!s || state_.pen.isNull() || figures.isEmpty())
        return true;
    const Pen& pen = state_.pen;
    const QRect surfaceRect = s->rect();
    const int dw = st.dw;

    if (dw == 1) {
        // Flattened curves may come back to a pixel: a mask keeps it to one
        // visit, ink before gap.
        const QVector<bool> cycle = pixelCycle(st.dashes);
        const bool includeEnd = pen.isExtended() && pen.endCap() != ps::EndCapFlat;
        const QVector<PixelFigure> figs = pixelFigures(figures);
        const std::optional<QRectF> box = pixelBounds(figs);
        if (!box)
            return true;
        const QRect rect = maskRect(*box, 1, surfaceRect);
        if (rect.isEmpty())
            return true;
        if (!spendPaint(rect, paintBudget() >= 0 ? walkCost(figs, includeEnd, rect) : 0))
            return false;
        thread_local std::vector<unsigned char> mask;
        // The columns each row was visited between: an outline visits a
        // few pixels of a row, and the search for runs skips the rest.
        thread_local std::vector<int> rowFrom, rowTo;
        const std::size_t w = std::size_t(rect.width()), h = std::size_t(rect.height());
        mask.assign(w * h, 0);
        rowFrom.assign(h, rect.width());
        rowTo.assign(h, 0);
        bool anyGap = false;
        walkFigures(figs, cycle, includeEnd, rect, [&](int x, int y, bool on) {
            const std::size_t row = std::size_t(y - rect.top());
            const int col = x - rect.left();
            unsigned char& m = mask[row * w + std::size_t(col)];
            const unsigned char v = on ? raster::kInk : raster::kGap;
            if (m < v)
                m = v;
            anyGap = anyGap || !on;
            rowFrom[row] = std::min(rowFrom[row], col);
            rowTo[row] = std::max(rowTo[row], col + 1);
        });
        // Ink runs, then gap runs.
        for (unsigned char value : {raster::kInk, raster::kGap}) {
            if (value == raster::kGap && !anyGap)
                break;
            for (std::size_t y = 0; y < h; ++y) {
                const unsigned char* row = mask.data() + y * w;
                const int end = rowTo[y];
                for (int x = rowFrom[y]; x < end;) {
                    const void* found = std::memchr(row + x, value, std::size_t(end - x));
                    if (!found)
                        break;
                    x = int(static_cast<const unsigned char*>(found) - row);
                    const int a = x;
                    while (x < end && row[x] == value)
                        ++x;
                    out.runs.push_back({rect.top() + int(y), rect.left() + a, rect.left() + x});
                }
            }
            if (value == raster::kInk)
                out.inkRuns = out.runs.size();
        }
        return true;
    }

    // Wide pens: Qt strokes the outline in pixel-centre space.
    const QPainterPath qp = qtPath(figures, false, Qt::WindingFill);
    QPen qpen(Qt::black, dw);
    if (pen.isExtended()) {
        qpen.setCapStyle(pen.endCap() == ps::EndCapFlat ? Qt::FlatCap : pen.endCap() == ps::EndCapSquare ? Qt::SquareCap : Qt::RoundCap);
        if (pen.join() == ps::JoinMiter) {
            qpen.setJoinStyle(Qt::SvgMiterJoin);
            qpen.setMiterLimit(state_.miterLimit);
        } else {
            qpen.setJoinStyle(pen.join() == ps::JoinBevel ? Qt::BevelJoin : Qt::RoundJoin);
        }
        if (!st.dashes.isEmpty()) {
            if (!st.anyDash && qpen.capStyle() == Qt::FlatCap)
                return true; // nothing but gaps
            QVector<qreal> pattern;
            for (double d : st.dashes)
                pattern.append(d > 0 ? std::max(d, 1.0) / dw : 0.0);
            if (pattern.size() % 2)
                pattern += pattern;
            qpen.setDashPattern(pattern);
        }
    } else {
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
    }
    const double reach = dw / 2.0 * std::max<double>(1.0, qpen.joinStyle() == Qt::SvgMiterJoin ? state_.miterLimit : 1.5);
    // A miter limit from a file can be anything up to infinity: the margin is
    // held to what the coordinate range can use.
    const int margin = int(std::min(std::ceil(reach), double(1 << 28))) + 2;
    const QRect rect = maskRect(qp.boundingRect(), margin, surfaceRect);
    if (rect.isEmpty())
        return true;
    const OutlineCrowd crowd = outlineCrowd(qp, dw, rect);
    // The dashes the stroker lays along the whole outline, off the picture
    // too. Each is stroked as an outline of its own, before a crowded
    // outline's edges are known: charged up front.
    const double dashes =
        qpen.style() == Qt::CustomDashLine ? dashCount(st.dashes, crowd.length, std::numeric_limits<double>::infinity()) : 0;
    const std::int64_t dashesWork = paintBudget() >= 0 ? dashWork(dw) * std::int64_t(std::min(dashes, kMostDashes)) : 0;
    if (crowd.pairs <= kCrowdedPairs) {
        // Qt's own stroke, whose pixels the drawings have always had: its
        // work grows with the square of the edges a row meets, which is
        // charged besides the box.
        if (!spendPaint(rect, paintBudget() >= 0 ? crowd.pairs / 8 + dashesWork : 0))
            return false;
        if (qpen.capStyle() == Qt::RoundCap && (qpen.style() == Qt::SolidLine || dashesUncut(qp, qpen, surfaceRect))) {
            // A pen with round ends: the outline Qt's path stroker makes,
            // filled by scan lines, is Qt's stroke to the pixel (the tests
            // compare them), and skips painting a picture and reading it
            // back. Elsewhere the two strokers differ by a pixel at times.
            const QPainterPath outline = QPainterPathStroker(qpen).createStroke(qp);
            ScanFill& fill = scanFiller(s->size());
            fill.setPath(outline);
            fill.scan(true, rect.top(), rect.bottom() + 1, rect.left(), rect.right() + 1, out);
        } else {
            rasterise(rect, out, [&](QPainter& p, const QColor& colour) {
                qpen.setColor(colour);
                p.strokePath(qp, qpen);
            });
        }
        out.inkRuns = out.runs.size();
        return true;
    }
    // So crowded an outline would keep Qt busy for seconds or hours: its
    // outline is filled by scan lines instead, at the cost of its edges and
    // crossings. The pixels may differ from Qt's by one at a flat or square
    // end.
    QPainterPathStroker stroker(qpen);
    bool solid = qpen.style() != Qt::CustomDashLine;
    if (!solid) {
        // Past a few million dashes and gaps the outline is drawn solid.
        if (!(2 * dashes <= kMostDashes)) {
            stroker.setDashPattern(Qt::SolidLine);
            solid = true;
        } else if (!spendPaint(QRect(rect.topLeft(), QSize(1, 1)), dashesWork)) {
            return false;
        }
    }
    constexpr std::int64_t kPerEdge = 16, kPerCrossing = 8;
    // The stroker's outline takes hundreds of bytes a point (round joins
    // most): a long solid outline is stroked and scanned a piece at a time,
    // the pieces' pixels joined in a mask, where their ends hide within the
    // whole outline's (flat ends; round ends at round joins).
    const bool piecesHide = solid && (qpen.capStyle() == Qt::FlatCap ||
                                      (qpen.capStyle() == Qt::RoundCap && qpen.joinStyle() == Qt::RoundJoin));
    if (piecesHide && qp.elementCount() > kStrokePieceElements) {
        bool first = true;
        return strokePieces(qp, kStrokePieceElements, rect, out, [&](const QPainterPath& piece, Coverage& runs) {
            QPainterPath outline = stroker.createStroke(piece);
            outline.setFillRule(Qt::WindingFill);
            ScanFill fill(s->size());
            fill.setPath(outline);
            outline = QPainterPath();
            // The box once, then each piece's own scan.
            const QRect charged = first ? rect : QRect(rect.topLeft(), QSize(1, 1));
            first = false;
            if (!spendPaint(charged, kPerEdge * fill.edgeCount() + kPerCrossing * fill.crossingCount()))
                return false;
            fill.scan(true, rect.top(), rect.bottom() + 1, rect.left(), rect.right() + 1, runs);
            return true;
        });
    }
    QPainterPath outline = stroker.createStroke(qp);
    outline.setFillRule(Qt::WindingFill);
    ScanFill& fill = scanFiller(s->size());
    fill.setPath(outline);
    if (!spendPaint(rect, kPerEdge * fill.edgeCount() + kPerCrossing * fill.crossingCount()))
        return false;
    fill.scan(true, rect.top(), rect.bottom() + 1, rect.left(), rect.right() + 1, out);
    out.inkRuns = out.runs.size();
    return true;
}

bool DeviceContext::paintStroke(const Coverage& cov)
{
    QImage* s = surface();
    if (!s)
        return false;
    const Pen& pen = state_.pen;
    if (pen.isNull() || cov.isEmpty())
        return true;
    raster::Target target(*s);
    const std::uint32_t ink = target.nearest(raster::rgbOf(pen.colour()));
    const std::uint32_t gap = target.nearest(raster::rgbOf(state_.bkColor));
    const bool gaps = !pen.isExtended() && state_.bkMode == bk::Opaque;
    const int rop = state_.rop2;
    const bool direct = isDirect32(*s);
    const std::size_t end = gaps ? cov.runs.size() : cov.inkRuns;
    // One detach check for all the rows.
    uchar* bits = direct ? s->bits() : nullptr;
    const qsizetype stride = s->bytesPerLine();
    for (std::size_t k = 0; k < end; ++k) {
        const Coverage::Run& run = cov.runs[k];
        if (run.y < 0 || run.y >= s->height())
            continue;
        const int a = std::max(run.x0, 0), b = std::min(run.x1, s->width());
        const std::uint32_t src = k < cov.inkRuns ? ink : gap;
        if (direct) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + run.y * stride);
            if (rop == r2::CopyPen) {
                std::fill(row + std::max(a, 0), row + std::max(a, b), 0xFF000000u | src);
            } else {
                for (int x = a; x < b; ++x)
                    row[x] = 0xFF000000u | raster::rop2(rop, src, row[x] & 0xFFFFFFu);
            }
        } else {
            for (int x = a; x < b; ++x)
                target.write(x, run.y, raster::rop2(rop, src, target.read(x, run.y)));
        }
    }
    return true;
}

bool DeviceContext::fillFigures(const QVector<PathPoint>& figures, const Brush& brush)
{
    const Qt::FillRule rule = state_.polyFillMode == fill::Winding ? Qt::WindingFill : Qt::OddEvenFill;
    const QPainterPath qp = qtPath(figures, true, rule);
    return applyFill(qp, brush, qp.boundingRect());
}

bool DeviceContext::applyFill(const QPainterPath& qp, const Brush& brush, const QRectF& bounds)
{
    if (!surface())
        return false;
    if (brush.isHollow())
        return true;
    Coverage& c = passingCoverage();
    return coverFill(qp, bounds, c, &brush, kPaintBatch) && paintFill(c, brush);
}

bool DeviceContext::coverFill(const QPainterPath& qp, const QRectF& bounds, Coverage& out, const Brush* brush, std::size_t batch,
                              bool* painted)
{
    const QImage* s = surface();
    if (!s)
        return true;
    const QRect area = fillArea(bounds, s->rect());
    if (area.isEmpty())
        return true;
    ScanFill& fill = scanFiller(s->size());
    fill.setPath(qp);
    // The pixels the fill may paint, and the scan's own work, which costs
    // more a piece than a painted pixel: an edge is set up and sorted (as
    // much as 16 pixels), and each crossing of an edge with a row is stepped,
    // kept in order and may close a run (as much as 8).
    constexpr std::int64_t kPerEdge = 16, kPerCrossing = 8;
    if (!spendPaint(area, kPerEdge * fill.edgeCount() + kPerCrossing * fill.crossingCount()))
        return false;
    std::function<void(Coverage&)> paintRuns;
    if (brush || painted) {
        paintRuns = [&](Coverage& c) {
            c.inkRuns = c.runs.size();
            if (brush)
                paintFill(c, *brush);
            c.clear();
            if (painted)
                *painted = true;
        };
    }
    fill.scan(qp.fillRule() == Qt::WindingFill, area.top(), area.bottom() + 1, area.left(), area.right() + 1, out,
              paintRuns ? batch : 0, paintRuns);
    out.inkRuns = out.runs.size();
    return true;
}

bool DeviceContext::paintFill(const Coverage& cov, const Brush& brush)
{
    QImage* s = surface();
    if (!s)
        return false;
    if (brush.isHollow() || cov.isEmpty())
        return true;
    raster::Target target(*s);
    const int rop = state_.rop2;
    const QPoint org = state_.brushOrg;
    const bool opaque = state_.bkMode == bk::Opaque;
    const std::uint32_t colour = target.nearest(raster::rgbOf(brush.colour()));
    const std::uint32_t back = target.nearest(raster::rgbOf(state_.bkColor));
    const std::uint32_t fore = target.nearest(raster::rgbOf(state_.textColor));
    const int style = brush.style();
    const unsigned char* rows = Brush::hatchRows(brush.hatchStyle());
    const QImage& pat = brush.patternImage();
    const bool mono = brush.isMonoPattern();
    // 32-bit surfaces are written through row pointers, everything else
    // through the target's per-pixel access.
    const bool direct = isDirect32(*s);
    const bool copy = direct && rop == r2::CopyPen;
    const int surfaceWidth = s->width(), surfaceHeight = s->height();
    uchar* bits = direct ? s->bits() : nullptr;
    const qsizetype stride = s->bytesPerLine();

    int currentY = INT_MIN;
    std::uint32_t* row = nullptr;
    unsigned char hatchBits = 0;
    const uchar* patRow = nullptr;
    // A brush that is copied as it is, and paints every pixel it covers, is
    // laid out as lines of pixels, which the runs then copy.
    const std::uint32_t* tile = nullptr;
    int tileWidth = 0, tileHeight = 0, lineWidth = 0;
    std::vector<std::uint32_t> tileLines;
    std::vector<bool> built; // which rows of the tile are laid out; empty: one row at a time
    if (copy && (style == bs::Pattern || (style == bs::Hatched && opaque))) {
        tileWidth = style == bs::Pattern ? pat.width() : 8;
        tileHeight = style == bs::Pattern ? pat.height() : 8;
        // As wide as the widest run needs, up to some 256 pixels.
        int widest = 0;
        for (std::size_t k = 0; k < cov.inkRuns; ++k)
            widest = std::max(widest, std::min(cov.runs[k].x1, surfaceWidth) - cov.runs[k].x0);
        lineWidth = tileWidth * std::clamp(widest / tileWidth + 2, 1, std::max(1, 256 / tileWidth));
        const bool keepAll = std::int64_t(tileHeight) * lineWidth <= 65536;
        tileLines.resize(std::size_t(lineWidth) * (keepAll ? std::size_t(tileHeight) : 1));
        if (keepAll)
            built.assign(std::size_t(tileHeight), false);
    }
    for (std::size_t k = 0; k < cov.inkRuns; ++k) {
        const Coverage::Run& run = cov.runs[k];
        const int dy = run.y;
        const int a = std::max(run.x0, 0), x = std::min(run.x1, surfaceWidth);
        if (dy < 0 || dy >= surfaceHeight || a >= x)
            continue;
        if (dy != currentY) {
            currentY = dy;
            row = direct ? reinterpret_cast<std::uint32_t*>(bits + dy * stride) : nullptr;
            // Tiles sit on the device grid from the brush origin: the tile row
            // is fixed for the line, the column steps along each run.
            if (style == bs::Hatched)
                hatchBits = rows[floorMod(dy - org.y(), 8)];
            else if (style == bs::Pattern)
                patRow = pat.constScanLine(floorMod(dy - org.y(), pat.height()));
            tile = nullptr;
            if (lineWidth > 0) {
                // The tile's row repeated, so that a run is copied in long
                // stretches rather than a tile's width at a time; each of the
                // tile's rows is laid out once a fill.
                const int tileRow = floorMod(dy - org.y(), tileHeight);
                const bool kept = !built.empty();
                std::uint32_t* line = tileLines.data() + (kept ? std::size_t(tileRow) * std::size_t(lineWidth) : 0);
                if (!kept || !built[std::size_t(tileRow)]) {
                    const auto* colours = reinterpret_cast<const std::uint32_t*>(patRow);
                    for (int t = 0; t < tileWidth; ++t) {
                        const std::uint32_t c = style == bs::Hatched ? (hatchBits & (0x80 >> t) ? colour : back)
                                                : !mono             ? colours[t]
                                                : (patRow[t >> 3] >> (7 - (t & 7))) & 1 ? back
                                                                                         : fore;
                        line[t] = 0xFF000000u | c;
                    }
                    for (int t = tileWidth; t < lineWidth; ++t)
                        line[t] = line[t - tileWidth];
                    if (kept)
                        built[std::size_t(tileRow)] = true;
                }
                tile = line;
            }
        }
        auto put = [&](int px, std::uint32_t src) {
            if (row)
                row[px] = 0xFF000000u | (rop == r2::CopyPen ? src : raster::rop2(rop, src, row[px] & 0xFFFFFFu));
            else
                target.write(px, dy, raster::rop2(rop, src, target.read(px, dy)));
        };
        if (tile) {
            // Whole stretches of the tile line at a time, wrapping at its end.
            for (int i = a, px = floorMod(a - org.x(), tileWidth); i < x; px = 0) {
                const int n = std::min(x - i, lineWidth - px);
                std::memcpy(row + i, tile + px, std::size_t(n) * sizeof *row);
                i += n;
            }
            continue;
        }
        switch (style) {
        case bs::Hatched:
            if (copy) {
                // Gaps stay untouched: each set column of the tile paints every eighth pixel.
                const int hx = floorMod(a - org.x(), 8);
                for (int t = 0; t < 8; ++t) {
                    if (hatchBits & (0x80 >> ((hx + t) & 7))) {
                        for (int i = a + t; i < x; i += 8)
                            row[i] = 0xFF000000u | colour;
                    }
                }
                break;
            }
            for (int i = a, hx = floorMod(a - org.x(), 8); i < x; ++i, hx = (hx + 1) & 7) {
                if (hatchBits & (0x80 >> hx))
                    put(i, colour);
                else if (opaque)
                    put(i, back);
            }
            break;
        case bs::Pattern: {
            const int pw = pat.width();
            for (int i = a, px = floorMod(a - org.x(), pw); i < x; ++i, px = px + 1 == pw ? 0 : px + 1) {
                std::uint32_t src;
                if (mono)
                    src = (patRow[px >> 3] >> (7 - (px & 7))) & 1 ? back : fore;
                else if (direct)
                    src = reinterpret_cast<const std::uint32_t*>(patRow)[px] & 0xFFFFFFu;
                else
                    src = target.nearest(reinterpret_cast<const std::uint32_t*>(patRow)[px] & 0xFFFFFFu);
                put(i, src);
            }
            break;
        }
        default:
            if (copy) {
                std::fill(row + a, row + x, 0xFF000000u | colour);
            } else {
                for (int i = a; i < x; ++i)
                    put(i, colour);
            }
            break;
        }
    }
    return true;
}

// ---- Kept coverage ----------------------------------------------------------

bool DeviceContext::keyMatches(const CoverageCache& c, std::span<const QPoint> points, std::span<const unsigned char> types,
                               bool fill) const
{
    const State& s = state_;
    if (!c.data_)
        return false;
    const CoverageCache::Data& k = *c.data_;
    if (!k.valid || k.fill != fill || k.windowOrg != s.windowOrg || k.windowExt != s.windowExt
        || k.viewportOrg != s.viewportOrg || k.viewportExt != s.viewportExt || k.deviceSize != deviceSize())
        return false;
    if (fill ? k.fillMode != s.polyFillMode : !(k.pen == s.pen) || k.miterLimit != s.miterLimit)
        return false;
    return k.points.size() == points.size() && k.types.size() == types.size()
        && std::equal(points.begin(), points.end(), k.points.begin())
        && std::equal(types.begin(), types.end(), k.types.begin());
}

bool DeviceContext::settleCoverage(bool made, CoverageCache* kept, Coverage& c, std::span<const QPoint> points,
                                   std::span<const unsigned char> types, bool fill) const
{
    if (!made) {
        // Runs half made when the budget ran out are kept for nothing.
        if (kept)
            kept->clear();
        else
            c.clear();
        return false;
    }
    if (kept) {
        Coverage& into = kept->data().coverage;
        if (&c != &into) {
            into.runs.assign(c.runs.begin(), c.runs.end());
            into.inkRuns = c.inkRuns;
        }
        storeKey(*kept, points, types, fill);
    }
    return true;
}

void DeviceContext::storeKey(CoverageCache& c, std::span<const QPoint> points, std::span<const unsigned char> types, bool fill) const
{
    const State& s = state_;
    CoverageCache::Data& k = c.data();
    k.valid = true;
    k.fill = fill;
    k.points.assign(points.begin(), points.end());
    k.types.assign(types.begin(), types.end());
    k.windowOrg = s.windowOrg;
    k.windowExt = s.windowExt;
    k.viewportOrg = s.viewportOrg;
    k.viewportExt = s.viewportExt;
    k.deviceSize = deviceSize();
    k.fillMode = s.polyFillMode;
    k.pen = s.pen;
    k.miterLimit = s.miterLimit;
}

QVector<DeviceContext::PathPoint> DeviceContext::polyDrawFigures(std::span<const QPoint> points,
                                                                 std::span<const unsigned char> types) const
{
    QVector<PathPoint> local;
    bool localNew = true;
    FigureBuilder b{&local, &localNew, toDeviceF(QPointF(state_.position))};
    appendPolyDraw(b, points, types);
    return local;
}

bool DeviceContext::fillPolyDraw(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache* cache)
{
    if (!surface()) {
        // A recording context keeps its own bracket.
        beginPath();
        const bool ok = polyDraw(points, types);
        endPath();
        fillPath();
        abortPath();
        return ok;
    }
    abortPath();
    if (points.size() != types.size() || !validPolyDraw(types))
        return false;
    const Brush& brush = state_.brush;
    if (brush.isHollow()) {
        if (!points.empty())
            state_.position = points.back();
        return true;
    }
    // A figure that does not start with a move begins at the current
    // position, which is no part of the key: such a drawing is not kept.
    const bool keep = cache && !types.empty() && types.front() == pt::MoveTo;
    if (keep && keyMatches(*cache, points, types, true)) {
        state_.position = points.back();
        return paintFill(cache->data_->coverage, brush);
    }
    Coverage& c = keep ? keptCoverageToMake(*cache) : passingCoverage();
    c.clear();
    const QVector<PathPoint> figures = polyDrawFigures(points, types);
    if (!points.empty())
        state_.position = points.back();
    const Qt::FillRule rule = state_.polyFillMode == fill::Winding ? Qt::WindingFill : Qt::OddEvenFill;
    const QPainterPath qp = qtPath(figures, true, rule);
    const QImage* s = surface();
    bool painted = false;
    const bool made = coverFill(qp, qp.boundingRect(), c, &brush, keep ? keptRunLimit(points.size(), s->height()) : kPaintBatch,
                                &painted);
    if (painted) {
        // Too many runs to keep: they were painted as they came, and the
        // next drawing scans again.
        const bool ok = made && paintFill(c, brush);
        if (keep)
            cache->clear();
        else
            c.clear();
        return ok;
    }
    return settleCoverage(made, keep ? cache : nullptr, c, points, types, true) && paintFill(c, brush);
}

bool DeviceContext::strokePolyDraw(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache* cache)
{
    if (pathOpen() || !surface())
        return polyDraw(points, types);
    if (points.size() != types.size() || !validPolyDraw(types))
        return false;
    // The figures start at the current position, as polyDraw's do.
    const bool keep = cache && !types.empty() && types.front() == pt::MoveTo;
    const bool kept = keep && keyMatches(*cache, points, types, false);
    QVector<PathPoint> figures;
    if (!kept)
        figures = polyDrawFigures(points, types);
    if (!points.empty())
        state_.position = points.back();
    if (state_.pen.isNull())
        return true;
    if (kept)
        return paintStroke(cache->data_->coverage);
    if (figures.isEmpty())
        return true;
    const StrokeStyle st = strokeStyle();
    if (st.dw == 1 && !curvedFigures(figures)) {
        // Walked pixel by pixel in order, which is already cheaper than runs.
        if (cache)
            cache->clear();
        return walkStraightStroke(figures, st);
    }
    Coverage& c = keep ? keptCoverageToMake(*cache) : passingCoverage();
    c.clear();
    return settleCoverage(coverStroke(figures, st, c), keep ? cache : nullptr, c, points, types, false) && paintStroke(c);
}

bool DeviceContext::keepFillCoverage(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache& cache)
{
    // The same steps as fillPolyDraw takes for a kept fill, short of painting.
    const QImage* s = surface();
    if (!s || paintBudget_ >= 0 || points.size() != types.size() || !validPolyDraw(types) || types.empty()
        || types.front() != pt::MoveTo)
        return false;
    if (keyMatches(cache, points, types, true))
        return true;
    if (cache.data_)
        cache.data_->valid = false;
    Coverage& c = keptCoverageToMake(cache);
    c.clear();
    const QVector<PathPoint> figures = polyDrawFigures(points, types);
    const Qt::FillRule rule = state_.polyFillMode == fill::Winding ? Qt::WindingFill : Qt::OddEvenFill;
    const QPainterPath qp = qtPath(figures, true, rule);
    bool over = false;
    const bool made = coverFill(qp, qp.boundingRect(), c, nullptr, keptRunLimit(points.size(), s->height()), &over);
    if (over) {
        // Too many runs to keep: the drawing scans them again as it paints.
        cache.clear();
        return false;
    }
    return settleCoverage(made, &cache, c, points, types, true);
}

bool DeviceContext::keepStrokeCoverage(std::span<const QPoint> points, std::span<const unsigned char> types, CoverageCache& cache)
{
    // The same steps as strokePolyDraw takes for a kept outline, short of
    // painting; a one-pixel straight outline is walked as it is painted.
    if (pathOpen() || !surface() || paintBudget_ >= 0 || points.size() != types.size() || !validPolyDraw(types)
        || types.empty() || types.front() != pt::MoveTo)
        return false;
    if (keyMatches(cache, points, types, false))
        return true;
    if (cache.data_)
        cache.data_->valid = false;
    if (state_.pen.isNull())
        return false;
    const QVector<PathPoint> figures = polyDrawFigures(points, types);
    if (figures.isEmpty())
        return false;
    const StrokeStyle st = strokeStyle();
    if (st.dw == 1 && !curvedFigures(figures))
        return false;
    Coverage& c = keptCoverageToMake(cache);
    c.clear();
    return settleCoverage(coverStroke(figures, st, c), &cache, c, points, types, false);
}

// ---- Text -------------------------------------------------------------------

QFont DeviceContext::deviceFont() const
{
    return state_.font.toQFont(scaleY());
}

QString DeviceContext::glyphText(const QString& text) const
{
    if (state_.font.charSet == charset::Symbol) {
        // Symbol faces carry their glyphs at U+F000 + byte.
        const QByteArray bytes = cp1252::encode(text);
        QString out;
        out.reserve(bytes.size());
        for (char c : bytes)
            out.append(QChar(0xF000 + (unsigned char)c));
        return out;
    }
    return cp1252::decode(cp1252::encode(text));
}

TextMetrics DeviceContext::textMetrics() const
{
    const QFont f = deviceFont();
    const QFontMetricsF fm(f);
    const double sy = std::abs(scaleY()), sx = std::abs(scaleX());
    auto ly = [sy](double d) { return int(std::floor(d / sy + 0.5)); };
    auto lx = [sx](double d) { return int(std::floor(d / sx + 0.5)); };
    TextMetrics tm;
    const int ascent = int(std::floor(fm.ascent() + 0.5));
    const int descent = int(std::floor(fm.descent() + 0.5));
    const int em = f.pixelSize();
    tm.ascent = ly(ascent);
    tm.descent = ly(descent);
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, ly(ascent + descent - em));
    tm.externalLeading = std::max(0, ly(fm.leading()));
    tm.aveCharWidth = lx(fm.averageCharWidth());
    tm.maxCharWidth = lx(fm.maxWidth());
    tm.weight = state_.font.weight <= 0 ? 400 : state_.font.weight;
    tm.italic = state_.font.italic;
    tm.underlined = state_.font.underline;
    tm.struckOut = state_.font.strikeOut;
    tm.charSet = state_.font.charSet;
    return tm;
}

QSize DeviceContext::textExtent(const QString& text) const
{
    const QFont f = deviceFont();
    const QFontMetricsF fm(f);
    const double w = fm.horizontalAdvance(glyphText(text));
    const double h = std::floor(fm.ascent() + 0.5) + std::floor(fm.descent() + 0.5);
    return {int(std::floor(w / std::abs(scaleX()) + 0.5)), int(std::floor(h / std::abs(scaleY()) + 0.5))};
}

bool DeviceContext::textOut(QPoint p, const QString& text)
{
    const bool updateCp = state_.textAlign & ta::UpdateCP;
    return drawText(updateCp ? state_.position : p, text);
}

bool DeviceContext::drawText(QPoint reference, const QString& text)
{
    const bool inPath = pathOpen();
    QImage* s = surface();
    if (!inPath && !s)
        return false;
    const QFont f = deviceFont();
    const QFontMetricsF fm(f);
    const QString glyphs = glyphText(text);
    const int width = int(std::floor(fm.horizontalAdvance(glyphs) + 0.5));
    const int ascent = int(std::floor(fm.ascent() + 0.5));
    const int descent = int(std::floor(fm.descent() + 0.5));

    // Local frame: the reference point at the origin, the baseline along +x.
    const int align = state_.textAlign;
    double ox = 0;
    if ((align & ta::Center) == ta::Center)
        ox = -(width / 2);
    else if (align & ta::Right)
        ox = -width;
    double baseline = ascent; // top alignment
    if ((align & ta::Baseline) == ta::Baseline)
        baseline = 0;
    else if (align & ta::Bottom)
        baseline = -descent;

    const QPointF ref = toDeviceF(QPointF(reference));
    const QPointF refPx(roundCoord(ref.x()), roundCoord(ref.y()));
    QTransform frame;
    frame.translate(refPx.x(), refPx.y());
    frame.rotate(-state_.font.escapement / 10.0); // counter-clockwise on screen

    if (state_.textAlign & ta::UpdateCP) {
        double advance = 0;
        if ((align & ta::Center) != ta::Center)
            advance = (align & ta::Right) ? -width : width;
        state_.position = toLogical(roundPoint(frame.map(QPointF(advance, 0))));
    }
    if (glyphs.isEmpty())
        return true;

    if (inPath) {
        QPainterPath outline;
        outline.addText(QPointF(ox, baseline), f, glyphs);
        FigureBuilder b{&pathToExtend(), &newFigure_, {}};
        b.painterPath(frame.map(outline));
        return true;
    }

    raster::Target target(*s);
    const QRectF cell(ox, baseline - ascent, width, ascent + descent);
    const double margin = f.pixelSize() + 2.0; // italics and overhangs reach past the cell
    raster::Mask mask = raster::Mask::over(frame.mapRect(cell), int(margin), target.rect());
    if (mask.isNull())
        return true;
    // Laying out and painting glyphs costs far more than their pixels.
    constexpr std::int64_t kTextCall = 4096;
    if (!spendPaint(mask.rect, kTextCall))
        return false;
    // Text is copied in its colours: the draw mode applies to pens and brushes only.
    if (state_.bkMode == bk::Opaque) {
        raster::Mask back = mask;
        back.img = QImage(mask.img.size(), QImage::Format_Alpha8);
        back.img.fill(0);
        {
            QPainter p(&back.img);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setTransform(frame * QTransform::fromTranslate(-mask.rect.left(), -mask.rect.top()));
            p.fillRect(cell, Qt::black);
        }
        applyMask(*s, target, back, r2::CopyPen, raster::rgbOf(state_.bkColor), 0);
    }
    {
        QPainter p(&mask.img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setTransform(frame * QTransform::fromTranslate(-mask.rect.left(), -mask.rect.top()));
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPointF(ox, baseline), glyphs);
    }
    // Glyph edges may come out partly covered; any coverage is ink.
    for (int y = 0; y < mask.img.height(); ++y) {
        uchar* m = mask.img.scanLine(y);
        for (int x = 0; x < mask.img.width(); ++x)
            m[x] = m[x] >= 128 ? raster::kInk : 0;
    }
    applyMask(*s, target, mask, r2::CopyPen, raster::rgbOf(state_.textColor), 0);
    return true;
}

// ---- Path bracket -----------------------------------------------------------

bool DeviceContext::beginPath()
{
    clearPath();
    pathState_ = PathState::Open;
    newFigure_ = true;
    return true;
}

bool DeviceContext::endPath()
{
    if (pathState_ != PathState::Open)
        return false;
    pathState_ = PathState::Closed;
    newFigure_ = true;
    return true;
}

bool DeviceContext::abortPath()
{
    clearPath();
    pathState_ = PathState::None;
    newFigure_ = true;
    return true;
}

bool DeviceContext::closeFigure()
{
    if (pathState_ != PathState::Open || newFigure_ || pathPoints().isEmpty())
        return false;
    pathToExtend().last().type |= pt::CloseFigure;
    newFigure_ = true;
    return true;
}

void DeviceContext::consumePath()
{
    clearPath();
    pathState_ = PathState::None;
    newFigure_ = true;
}

bool DeviceContext::fillPath()
{
    if (pathState_ != PathState::Closed || !surface())
        return false;
    const QVector<PathPoint> figures = pathPoints();
    consumePath();
    return fillFigures(figures, state_.brush);
}

bool DeviceContext::strokePath()
{
    if (pathState_ != PathState::Closed || !surface())
        return false;
    const QVector<PathPoint> figures = pathPoints();
    consumePath();
    return strokeFigures(figures);
}

bool DeviceContext::strokeAndFillPath()
{
    if (pathState_ != PathState::Closed || !surface())
        return false;
    const QVector<PathPoint> figures = pathPoints();
    consumePath();
    fillFigures(figures, state_.brush);
    return strokeFigures(figures);
}

Region DeviceContext::pathToRegion()
{
    if (pathState_ != PathState::Closed)
        return {};
    const QPainterPath qp = devicePath(true);
    consumePath();
    return Region::fromPath(qp);
}

QPainterPath DeviceContext::devicePath(bool closeAll) const
{
    QPainterPath qp;
    qp.setFillRule(state_.polyFillMode == fill::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    bool open = false;
    const QVector<PathPoint>& path = pathPoints();
    for (int i = 0; i < path.size(); ++i) {
        const unsigned char t = path[i].type & ~pt::CloseFigure;
        if (t == pt::MoveTo) {
            if (open && closeAll)
                qp.closeSubpath();
            qp.moveTo(path[i].p);
            open = true;
        } else if (t == pt::BezierTo && i + 2 < path.size()) {
            qp.cubicTo(path[i].p, path[i + 1].p, path[i + 2].p);
            i += 2;
        } else {
            qp.lineTo(path[i].p);
        }
        if (path[i].type & pt::CloseFigure) {
            qp.closeSubpath();
            open = false;
        }
    }
    if (open && closeAll)
        qp.closeSubpath();
    return qp;
}

int DeviceContext::getPath(std::span<QPoint> points, std::span<unsigned char> types) const
{
    if (pathState_ != PathState::Closed)
        return -1;
    const QVector<PathPoint>& path = pathPoints();
    const int n = int(path.size());
    if (points.empty() && types.empty())
        return n;
    if (points.size() < std::size_t(n) || types.size() < std::size_t(n))
        return -1;
    for (int i = 0; i < n; ++i) {
        const QPointF l = toLogicalF(path[i].p);
        points[i] = QPoint(roundInt(l.x()), roundInt(l.y()));
        types[i] = path[i].type;
    }
    return n;
}

}
