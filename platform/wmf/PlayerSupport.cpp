#include "platform/wmf/PlayerSupport.h"

#include "platform/gdi/Blit.h"
#include "platform/wmf/MetafileDC.h"

#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace platform::wmf::detail {

namespace {

constexpr double kPi = std::numbers::pi;

int roundToInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(std::floor(v + 0.5), double(INT_MIN), double(INT_MAX)));
}

// A figure in poly-draw form.
struct Figure {
    QVector<QPoint> points;
    QVector<unsigned char> types;
    void add(QPointF p, unsigned char t)
    {
        points.append(QPoint(roundToInt(p.x()), roundToInt(p.y())));
        types.append(t);
    }
    void close()
    {
        if (!types.isEmpty())
            types.last() |= gdi::pt::CloseFigure;
    }
};

struct Ellipse {
    double cx, cy, rx, ry;
    // Angles count counter-clockwise on screen (y down) from the positive x axis.
    QPointF at(double t) const { return {cx + rx * std::cos(t), cy - ry * std::sin(t)}; }
    QPointF tangent(double t) const { return {-rx * std::sin(t), -ry * std::cos(t)}; }
    // The parameter of the point where the ray from the centre towards p meets the ellipse.
    double angleOf(QPointF p) const
    {
        const double dx = p.x() - cx, dy = p.y() - cy;
        if (dx == 0 && dy == 0)
            return 0;
        return std::atan2(-dy / std::max(ry, 1e-9), dx / std::max(rx, 1e-9));
    }
    // Bezier pieces of at most a quarter turn, from t0 through sweep.
    void arc(Figure& f, double t0, double sweep) const
    {
        const int n = std::max(1, int(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
        const double d = sweep / n;
        const double k = 4.0 / 3.0 * std::tan(d / 4);
        for (int i = 0; i < n; ++i) {
            const double a = t0 + i * d, b = a + d;
            f.add(at(a) + k * tangent(a), gdi::pt::BezierTo);
            f.add(at(b) - k * tangent(b), gdi::pt::BezierTo);
            f.add(at(b), gdi::pt::BezierTo);
        }
    }
};

Ellipse ellipseOf(Box box)
{
    const double l = std::min(box.l, box.r), r = std::max(box.l, box.r);
    const double t = std::min(box.t, box.b), b = std::max(box.t, box.b);
    return {(l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2};
}

// Draws a figure: into an open path as it is, otherwise as an outline or,
// closed, filled and outlined. The current position stays unless kept.
void drawFigure(gdi::DeviceContext& dc, const Figure& f, bool filled)
{
    if (f.points.isEmpty())
        return;
    const std::span<const QPoint> pts(f.points.constData(), std::size_t(f.points.size()));
    const std::span<const unsigned char> types(f.types.constData(), std::size_t(f.types.size()));
    if (dc.pathState() == gdi::DeviceContext::PathState::Open) {
        dc.polyDraw(pts, types);
        return;
    }
    const int level = dc.save();
    if (filled) {
        dc.beginPath();
        dc.polyDraw(pts, types);
        dc.endPath();
        dc.strokeAndFillPath();
    } else {
        dc.abortPath();
        dc.polyDraw(pts, types);
    }
    dc.restore(level);
}

}

void selectInto(gdi::DeviceContext& dc, const GdiObject& object)
{
    switch (object.kind) {
    case GdiObject::Kind::Pen:
        dc.select(object.pen);
        break;
    case GdiObject::Kind::Brush:
        dc.select(object.brush);
        break;
    case GdiObject::Kind::Font:
        dc.select(object.font);
        break;
    default:
        break;
    }
}

void startFromDefaults(gdi::DeviceContext& dc)
{
    dc.abortPath();
    dc.select(gdi::Pen());
    dc.select(gdi::Brush());
    dc.select(gdi::LogFont());
    dc.setRop2(gdi::r2::CopyPen);
    dc.setBkMode(gdi::bk::Opaque);
    dc.setBkColor(0xFFFFFF);
    dc.setTextColor(0);
    dc.setPolyFillMode(gdi::fill::Alternate);
    dc.setTextAlign(gdi::ta::Left | gdi::ta::Top);
    dc.setStretchBltMode(gdi::sbm::BlackOnWhite);
    dc.setMiterLimit(10.0f);
    dc.setMapMode(gdi::mm::Anisotropic);
}

void spacedText(gdi::DeviceContext& dc, QPoint reference, const QString& text, const std::vector<int>& advances)
{
    if (text.size() < 2 || advances.size() < std::size_t(text.size())) {
        dc.textOut(reference, text);
        return;
    }
    const int align = dc.textAlign();
    const bool updateCp = align & gdi::ta::UpdateCP;
    const QPoint start = updateCp ? dc.currentPosition() : reference;
    double total = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        total += advances[std::size_t(i)];
    double first = 0, end = total; // where the text starts and where the position goes
    if ((align & gdi::ta::Center) == gdi::ta::Center) {
        first = -total / 2;
        end = 0;
    } else if (align & gdi::ta::Right) {
        first = end = -total;
    }
    // A distance along the baseline as a logical step: the baseline turns
    // with the escapement on the device, whichever way the mapping runs.
    const double a = dc.font().escapement / 10.0 * kPi / 180.0;
    const double sx = dc.scaleX(), sy = dc.scaleY();
    const double kx = sx < 0 ? -1 : 1;
    const double ky = sy != 0 ? -std::abs(sx) / sy : -1;
    auto along = [&](double d) {
        return QPoint(roundToInt(start.x() + d * std::cos(a) * kx), roundToInt(start.y() + d * std::sin(a) * ky));
    };
    dc.setTextAlign(align & ~(gdi::ta::Center | gdi::ta::UpdateCP));
    double at = first;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond 16 bits comes in two halves, each with its advance.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        dc.textOut(along(at), text.mid(i, pair ? 2 : 1));
        at += advances[std::size_t(i)];
        if (pair)
            at += advances[std::size_t(++i)];
    }
    dc.setTextAlign(align);
    if (updateCp)
        dc.moveTo(along(end));
}

void drawArc(gdi::DeviceContext& dc, Box box, QPoint start, QPoint end, ArcKind kind, bool clockwise)
{
    const Ellipse e = ellipseOf(box);
    const double t0 = e.angleOf(start);
    const double t1 = e.angleOf(end);
    double sweep = t1 - t0;
    if (clockwise) {
        while (sweep >= 0)
            sweep -= 2 * kPi;
    } else {
        while (sweep <= 0)
            sweep += 2 * kPi;
    }
    Figure f;
    switch (kind) {
    case ArcKind::Arc:
    case ArcKind::Chord:
        f.add(e.at(t0), gdi::pt::MoveTo);
        break;
    case ArcKind::ArcTo:
        f.add(e.at(t0), gdi::pt::LineTo);
        break;
    case ArcKind::Pie:
        f.add(QPointF(e.cx, e.cy), gdi::pt::MoveTo);
        f.add(e.at(t0), gdi::pt::LineTo);
        break;
    }
    e.arc(f, t0, sweep);
    if (kind == ArcKind::ArcTo) {
        // Lines on from the arc's end; the position is the figure's last point.
        const std::span<const QPoint> pts(f.points.constData(), std::size_t(f.points.size()));
        const std::span<const unsigned char> types(f.types.constData(), std::size_t(f.types.size()));
        dc.polyDraw(pts, types);
        return;
    }
    if (kind != ArcKind::Arc)
        f.close();
    drawFigure(dc, f, kind != ArcKind::Arc);
}

void drawRoundRect(gdi::DeviceContext& dc, Box box, QSize corner)
{
    const double l = std::min(box.l, box.r), r = std::max(box.l, box.r);
    const double t = std::min(box.t, box.b), b = std::max(box.t, box.b);
    const double rx = std::min(std::abs(corner.width()) / 2.0, (r - l) / 2);
    const double ry = std::min(std::abs(corner.height()) / 2.0, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        dc.rectangle(int(l), int(t), int(r), int(b));
        return;
    }
    Figure f;
    // Clockwise on screen from the top edge; each corner a quarter of the corner ellipse.
    f.add(QPointF(l + rx, t), gdi::pt::MoveTo);
    f.add(QPointF(r - rx, t), gdi::pt::LineTo);
    Ellipse{r - rx, t + ry, rx, ry}.arc(f, kPi / 2, -kPi / 2);
    f.add(QPointF(r, b - ry), gdi::pt::LineTo);
    Ellipse{r - rx, b - ry, rx, ry}.arc(f, 0, -kPi / 2);
    f.add(QPointF(l + rx, b), gdi::pt::LineTo);
    Ellipse{l + rx, b - ry, rx, ry}.arc(f, -kPi / 2, -kPi / 2);
    f.add(QPointF(l, t + ry), gdi::pt::LineTo);
    Ellipse{l + rx, t + ry, rx, ry}.arc(f, kPi, -kPi / 2);
    f.close();
    drawFigure(dc, f, true);
}

namespace {

// A record field for the context's int arguments: the context clamps what
// it computes from them, so only the conversion itself must stay in range.
int field(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

}

void drawDib(gdi::DeviceContext& dc, const BlitRect& dest, const BlitRect& source, const Dib& dib, bool fromDc,
             std::uint32_t rop)
{
    if (dib.image.isNull())
        return;
    std::int64_t sx = source.x, sy = source.y;
    const std::int64_t sw = source.w, sh = source.h;
    bool bottomUp = dib.bottomUp;
    if (fromDc) {
        // The bitmap stands for the source context's pixels from the top; a
        // recorder that kept only the part it needed stores it from (0, 0).
        bottomUp = false;
        if (sx + sw > dib.image.width() || sy + sh > dib.image.height() || sx < 0 || sy < 0)
            sx = sy = 0;
    }
    if (auto* recorder = dynamic_cast<MetafileDC*>(&dc)) {
        recorder->stretchDIBits(field(dest.x), field(dest.y), field(dest.w), field(dest.h), field(sx), field(sy), field(sw),
                                field(sh), dib.image, bottomUp, rop);
        return;
    }
    gdi::stretchDIBits(dc, field(dest.x), field(dest.y), field(dest.w), field(dest.h), field(sx), field(sy), field(sw),
                       field(sh), dib.image, bottomUp, rop);
}

void patBlt(gdi::DeviceContext& dc, const BlitRect& dest, std::uint32_t rop)
{
    gdi::patBlt(dc, field(dest.x), field(dest.y), field(dest.w), field(dest.h), rop);
}

}
