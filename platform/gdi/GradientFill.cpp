#include "platform/gdi/GradientFill.h"

#include "platform/gdi/BlitSupport.h"
#include "platform/gdi/PaintCharges.h"

#include <algorithm>
#include <array>

namespace platform::gdi {

namespace {

using detail::SurfaceWindow;

// Triangle corners are held within this range so that the exact edge
// products below stay inside 64 bits.
constexpr std::int64_t kVertexLimit = std::int64_t(1) << 27;

QPoint devicePoint(const DeviceContext& dc, const TriVertex& v)
{
    const QPoint p = dc.toDevice(QPoint(v.x, v.y));
    return {int(std::clamp<std::int64_t>(p.x(), -kVertexLimit, kVertexLimit)),
            int(std::clamp<std::int64_t>(p.y(), -kVertexLimit, kVertexLimit))};
}

QRgb pixel(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return qRgb(int(r >> 8), int(g >> 8), int(b >> 8));
}

std::uint32_t lerp(std::uint32_t c1, std::uint32_t c2, std::int64_t from, std::int64_t to, std::int64_t at)
{
    return std::uint32_t((std::int64_t(c1) * (to - at) + std::int64_t(c2) * (at - from)) / (to - from));
}

// The part of the surface the corners' box covers, for the paint budget.
template <std::size_t N>
QRect coveredArea(const std::array<QPoint, N>& points, const QImage& surface)
{
    int l = points[0].x(), r = l, t = points[0].y(), b = t;
    for (const QPoint& p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRect(QPoint(l, t), QPoint(r, b)).intersected(surface.rect());
}

void fillRect(QImage& surface, const TriVertex& v1, QPoint p1, const TriVertex& v2, QPoint p2, bool horizontal)
{
    // The vertex nearer the start of the run gives the first colour.
    const bool swapX = p1.x() > p2.x(), swapY = p1.y() > p2.y();
    const int left = std::min(p1.x(), p2.x()), right = std::max(p1.x(), p2.x());
    const int top = std::min(p1.y(), p2.y()), bottom = std::max(p1.y(), p2.y());
    if (left == right || top == bottom) return;
    const TriVertex& first = (horizontal ? swapX : swapY) ? v2 : v1;
    const TriVertex& last = (horizontal ? swapX : swapY) ? v1 : v2;

    SurfaceWindow win(surface, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    if (win.isEmpty()) return;
    const QRect& clip = win.rect();
    const std::int64_t from = horizontal ? left : top, to = horizontal ? right : bottom;
    auto colourAt = [&](std::int64_t at) {
        return pixel(lerp(first.r, last.r, from, to, at), lerp(first.g, last.g, from, to, at), lerp(first.b, last.b, from, to, at));
    };
    const QRgb* firstRow = nullptr;
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        QRgb* row = win.row(y);
        if (!horizontal) {
            // Every pixel of a vertical row has the same colour.
            std::fill(row, row + clip.width(), colourAt(y));
        } else if (firstRow) {
            // Horizontal runs repeat the first row all the way down.
            std::copy(firstRow, firstRow + clip.width(), row);
        } else {
            for (int x = clip.left(); x <= clip.right(); ++x) row[x - clip.left()] = colourAt(x);
            firstRow = row;
        }
    }
}

// Whether a pixel centre with these weights lies inside the triangle:
// inside every edge, or on one that owns its centres.
template <class Edges>
bool insideAll(const Edges& e, const std::array<std::int64_t, 3>& w)
{
    for (int i = 0; i < 3; ++i)
        if (!(w[std::size_t(i)] > 0 || (w[std::size_t(i)] == 0 && e[std::size_t(i)].inclusive))) return false;
    return true;
}

// The pixel of three channel means, each held within the corners' range.
QRgb meanPixel(const std::array<std::int64_t, 3>& mean, const std::array<std::uint16_t, 3>& lo,
               const std::array<std::uint16_t, 3>& hi)
{
    std::array<std::uint32_t, 3> rgb;
    for (std::size_t c = 0; c < 3; ++c) rgb[c] = std::uint32_t(std::clamp<std::int64_t>(mean[c], lo[c], hi[c]));
    return pixel(rgb[0], rgb[1], rgb[2]);
}

// The pixels of a triangle whose centres lie inside its three edge
// functions, each the weighted mean of the corners' colours, rounded down
// (the weights add up to `total`); channel sums in 128 bits and a division
// a pixel, for any size.
template <class Edges, class Channel>
void shadeTriangle(SurfaceWindow& win, const Edges& e, std::int64_t total, const Channel& channel,
                   const std::array<std::uint16_t, 3>& lo, const std::array<std::uint16_t, 3>& hi)
{
    const QRect& clip = win.rect();
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        QRgb* row = win.row(y);
        const std::int64_t cy = 2 * std::int64_t(y) + 1;
        for (int x = clip.left(); x <= clip.right(); ++x) {
            const std::int64_t cx = 2 * std::int64_t(x) + 1;
            std::array<std::int64_t, 3> w;
            for (int i = 0; i < 3; ++i) w[std::size_t(i)] = e[std::size_t(i)].at(cx, cy);
            if (!insideAll(e, w)) continue;
            std::array<std::int64_t, 3> mean;
            for (int c = 0; c < 3; ++c) {
                __int128 sum = 0;
                for (int i = 0; i < 3; ++i) sum += __int128(w[std::size_t(i)]) * channel(i, c);
                mean[std::size_t(c)] = std::int64_t(sum / total);
            }
            row[x - clip.left()] = meanPixel(mean, lo, hi);
        }
    }
}

// Floor of n / d for d > 0.
std::int64_t floorDivPositive(std::int64_t n, std::int64_t d)
{
    const std::int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// The pixels [first, last] of a row, `w` the weights at the first pixel of
// the window and `step` their change a pixel to the right, whose centres
// are inside every edge; first > last when none are. Solved per edge from
// its linear weight, so that only the triangle's own pixels are visited.
template <class Edges>
std::pair<std::int64_t, std::int64_t> insideSpan(const Edges& e, const std::array<std::int64_t, 3>& w,
                                                 const std::array<std::int64_t, 3>& step, std::int64_t width)
{
    std::int64_t first = 0, last = width - 1;
    for (std::size_t i = 0; i < 3; ++i) {
        // Inside: w + step k > 0, or >= 0 on an edge that owns its centres.
        const std::int64_t need = e[i].inclusive ? 0 : 1; // w + step k >= need
        if (step[i] == 0) {
            if (w[i] < need) return {1, 0};
        } else if (step[i] > 0) {
            // k >= (need - w) / step, rounded up.
            first = std::max(first, -floorDivPositive(w[i] - need, step[i]));
        } else {
            // k <= (w - need) / -step, rounded down.
            last = std::min(last, floorDivPositive(w[i] - need, -step[i]));
        }
        if (first > last) return {1, 0};
    }
    return {first, last};
}

// The same in 64 bits, stepped along each row without a division: the
// weights change by a constant from one centre to the next, and so do the
// channel sums; each channel keeps its sum's quotient by `total` and the
// remainder, which the step's own quotient and remainder carry on exactly.
// Only the centres inside are visited: each row's span is found from the
// edges first. Inside, every sum is at least 0, so its quotient is the
// truncated one. The caller holds every weight over the window, and so
// every sum, well within 64 bits.
template <class Edges, class Channel>
void shadeTriangleStepped(SurfaceWindow& win, const Edges& e, std::int64_t total, const Channel& channel)
{
    const auto floorDiv = [total](std::int64_t n, std::int64_t& rem) {
        std::int64_t q = n / total;
        rem = n - q * total;
        if (rem < 0) {
            rem += total;
            --q;
        }
        return q;
    };
    // A step of two in doubled coordinates: one pixel to the right.
    std::array<std::int64_t, 3> stepW{}, stepQ{}, stepR{};
    for (int i = 0; i < 3; ++i) stepW[std::size_t(i)] = -2 * e[std::size_t(i)].dy;
    for (int c = 0; c < 3; ++c) {
        std::int64_t d = 0;
        for (int i = 0; i < 3; ++i) d += stepW[std::size_t(i)] * channel(i, c);
        stepQ[std::size_t(c)] = floorDiv(d, stepR[std::size_t(c)]);
    }
    const QRect& clip = win.rect();
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        const std::int64_t cy = 2 * std::int64_t(y) + 1, cx = 2 * std::int64_t(clip.left()) + 1;
        std::array<std::int64_t, 3> w, q, r;
        for (int i = 0; i < 3; ++i) w[std::size_t(i)] = e[std::size_t(i)].at(cx, cy);
        const auto [first, last] = insideSpan(e, w, stepW, clip.width());
        if (first > last) continue;
        for (int i = 0; i < 3; ++i) w[std::size_t(i)] += stepW[std::size_t(i)] * first;
        for (int c = 0; c < 3; ++c) {
            std::int64_t sum = 0;
            for (int i = 0; i < 3; ++i) sum += w[std::size_t(i)] * channel(i, c);
            q[std::size_t(c)] = floorDiv(sum, r[std::size_t(c)]);
        }
        QRgb* row = win.row(y);
        for (std::int64_t x = first; x <= last; ++x) {
            // Inside, the weights are at least 0 and add up to `total`: the
            // mean lies within the corners' range without a clamp.
            row[x] = pixel(std::uint32_t(q[0]), std::uint32_t(q[1]), std::uint32_t(q[2]));
            for (int c = 0; c < 3; ++c) {
                q[std::size_t(c)] += stepQ[std::size_t(c)];
                r[std::size_t(c)] += stepR[std::size_t(c)];
                if (r[std::size_t(c)] >= total) {
                    r[std::size_t(c)] -= total;
                    ++q[std::size_t(c)];
                }
            }
        }
    }
}

void fillTriangle(QImage& surface, const std::array<const TriVertex*, 3>& v, std::array<QPoint, 3> p)
{
    // Everything in doubled coordinates, so that pixel centres are whole numbers.
    std::array<std::int64_t, 3> X, Y;
    for (int i = 0; i < 3; ++i) {
        X[i] = 2 * std::int64_t(p[i].x());
        Y[i] = 2 * std::int64_t(p[i].y());
    }
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    std::array<int, 3> order{0, 1, 2};
    if (area < 0) {
        std::swap(order[1], order[2]);
        area = -area;
    }
    // Edge i runs from corner order[i+1] to order[i+2]; its function is the
    // weight of corner order[i]. With the corners ordered so that the area is
    // positive, interior points give positive values on all three.
    struct EdgeFn {
        std::int64_t ax, ay, dx, dy;
        bool inclusive;
        std::int64_t at(std::int64_t x, std::int64_t y) const { return dx * (y - ay) - dy * (x - ax); }
    };
    std::array<EdgeFn, 3> e;
    for (int i = 0; i < 3; ++i) {
        const int a = order[(i + 1) % 3], b = order[(i + 2) % 3];
        e[i] = {X[a], Y[a], X[b] - X[a], Y[b] - Y[a], false};
        // Centres exactly on an edge belong to the triangle on its top and left edges only.
        e[i].inclusive = e[i].dy < 0 || (e[i].dy == 0 && e[i].dx > 0);
    }
    const int left = std::min({p[0].x(), p[1].x(), p[2].x()}), right = std::max({p[0].x(), p[1].x(), p[2].x()});
    const int top = std::min({p[0].y(), p[1].y(), p[2].y()}), bottom = std::max({p[0].y(), p[1].y(), p[2].y()});
    if (left == right || top == bottom) return;
    SurfaceWindow win(surface, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    if (win.isEmpty()) return;

    std::array<std::uint16_t, 3> lo{}, hi{};
    const auto channel = [&](int corner, int c) -> std::uint16_t {
        const TriVertex& t = *v[std::size_t(order[std::size_t(corner)])];
        return c == 0 ? t.r : c == 1 ? t.g : t.b;
    };
    for (int c = 0; c < 3; ++c) {
        lo[std::size_t(c)] = std::min({channel(0, c), channel(1, c), channel(2, c)});
        hi[std::size_t(c)] = std::max({channel(0, c), channel(1, c), channel(2, c)});
    }

    // Over the triangle's box (doubled: W by H) no weight exceeds 2 W H, so
    // no channel sum exceeds 6 W H times 65,535: within 64 bits while W H
    // is below 2^42, as it is for any triangle a picture's size holds.
    // Beyond, 128-bit sums and a division (a library call) a pixel. The
    // weights add up to `area` everywhere.
    const std::int64_t boxW = 2 * std::int64_t(right - left), boxH = 2 * std::int64_t(bottom - top);
    if (boxW * boxH < (std::int64_t(1) << 42))
        shadeTriangleStepped(win, e, area, channel);
    else
        shadeTriangle(win, e, area, channel, lo, hi);
}

}

bool gradientFill(DeviceContext& dc, std::span<const TriVertex> vertices, std::span<const GradientRect> rects, int mode)
{
    if (mode != gradient::RectH && mode != gradient::RectV) return false;
    for (const GradientRect& r : rects)
        if (r.upperLeft >= vertices.size() || r.lowerRight >= vertices.size()) return false;
    QImage* surface = dc.surface();
    if (!surface || surface->isNull()) return false;
    for (const GradientRect& r : rects) {
        const TriVertex& a = vertices[r.upperLeft];
        const TriVertex& b = vertices[r.lowerRight];
        const QPoint da = devicePoint(dc, a), db = devicePoint(dc, b);
        if (!dc.spendPaint(coveredArea(std::array<QPoint, 2>{da, db}, *surface))) return false;
        fillRect(*surface, a, da, b, db, mode == gradient::RectH);
    }
    return true;
}

bool gradientFill(DeviceContext& dc, std::span<const TriVertex> vertices, std::span<const GradientTriangle> triangles)
{
    for (const GradientTriangle& t : triangles)
        if (t.v1 >= vertices.size() || t.v2 >= vertices.size() || t.v3 >= vertices.size()) return false;
    QImage* surface = dc.surface();
    if (!surface || surface->isNull()) return false;
    for (const GradientTriangle& t : triangles) {
        const std::array<const TriVertex*, 3> v{&vertices[t.v1], &vertices[t.v2], &vertices[t.v3]};
        const std::array<QPoint, 3> d{devicePoint(dc, *v[0]), devicePoint(dc, *v[1]), devicePoint(dc, *v[2])};
        const QRect area = coveredArea(d, *surface);
        if (!dc.spendPaint(area, charge::kPerTrianglePixel * pixelCount(area))) return false;
        fillTriangle(*surface, v, d);
    }
    return true;
}

}
