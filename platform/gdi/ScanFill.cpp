#include "platform/gdi/ScanFill.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <type_traits>

namespace platform::gdi {

namespace {

// Beyond this many pixels from the origin, or this wide or tall, an outline
// is cut to the device before it is scanned.
constexpr double kCutLimit = double((1 << 23) - 1);

struct Cubic {
    double x1, y1, x2, y2, x3, y3, x4, y4;
};

// The points after the start of a cubic curve, halved until each piece is
// flat within a quarter pixel, 9 halvings deep at most. A piece for which
// `endOnly` holds gives its end point without being halved further.
template <class Sink, class EndOnly>
void flatten(const Cubic& curve, Sink&& point, EndOnly&& endOnly)
{
    std::array<Cubic, 10> stack;
    std::array<int, 10> depthLeft;
    stack[0] = curve;
    depthLeft[0] = 9;
    int top = 0;
    while (top >= 0) {
        const Cubic b = stack[top];
        if (endOnly(b)) {
            point(b.x4, b.y4);
            --top;
            continue;
        }
        const double dy = b.y4 - b.y1, dx = b.x4 - b.x1;
        double l = std::fabs(dx) + std::fabs(dy);
        double d;
        if (l > 1.) {
            // How far the control points stand off the chord, times its length.
            d = std::fabs(dx * (b.y1 - b.y2) - dy * (b.x1 - b.x2)) + std::fabs(dx * (b.y1 - b.y3) - dy * (b.x1 - b.x3));
        } else {
            d = std::fabs(b.x1 - b.x2) + std::fabs(b.y1 - b.y2) + std::fabs(b.x1 - b.x3) + std::fabs(b.y1 - b.y3);
            l = 1.;
        }
        if (d < 0.25 * l || depthLeft[top] == 0) {
            point(b.x4, b.y4);
            --top;
            continue;
        }
        // The first half goes on top, so that the points come out in order.
        const double x12 = (b.x1 + b.x2) / 2, y12 = (b.y1 + b.y2) / 2;
        const double x23 = (b.x2 + b.x3) / 2, y23 = (b.y2 + b.y3) / 2;
        const double x34 = (b.x3 + b.x4) / 2, y34 = (b.y3 + b.y4) / 2;
        const double x123 = (x12 + x23) / 2, y123 = (y12 + y23) / 2;
        const double x234 = (x23 + x34) / 2, y234 = (y23 + y34) / 2;
        const double xm = (x123 + x234) / 2, ym = (y123 + y234) / 2;
        stack[top] = {xm, ym, x234, y234, x34, y34, b.x4, b.y4};
        stack[top + 1] = {b.x1, b.y1, x12, y12, x123, y123, xm, ym};
        depthLeft[top + 1] = --depthLeft[top];
        ++top;
    }
}

// A curve whose points all lie beyond one side of the device draws as its chord.
bool beyondOneSide(const double (&x)[4], const double (&y)[4], QSize device)
{
    bool left = true, right = true, above = true, below = true;
    for (int i = 0; i < 4; ++i) {
        left = left && x[i] < 0;
        right = right && x[i] > device.width();
        above = above && y[i] < 0;
        below = below && y[i] > device.height();
    }
    return left || right || above || below;
}

struct Figure {
    std::vector<double> xs, ys;
};

// Cuts a closed figure to one side of the device's rectangle.
void cutFigure(Figure& f, int side, QSize device)
{
    const std::size_t n = f.xs.size();
    if (n == 0)
        return;
    const double bound = side == 0 || side == 2 ? 0.0 : side == 1 ? double(device.width()) : double(device.height());
    auto inside = [&](std::size_t i) {
        switch (side) {
        case 0: return f.xs[i] >= bound;
        case 1: return f.xs[i] <= bound;
        case 2: return f.ys[i] >= bound;
        default: return f.ys[i] <= bound;
        }
    };
    Figure out;
    out.xs.reserve(n + 4);
    out.ys.reserve(n + 4);
    auto crossing = [&](std::size_t a, std::size_t b) {
        const double ax = f.xs[a], ay = f.ys[a], bx = f.xs[b], by = f.ys[b];
        if (side < 2) {
            out.xs.push_back(bound);
            out.ys.push_back(ay + (bound - ax) * (by - ay) / (bx - ax));
        } else {
            out.xs.push_back(ax + (bound - ay) * (bx - ax) / (by - ay));
            out.ys.push_back(bound);
        }
    };
    std::size_t prev = n - 1;
    bool prevInside = inside(prev);
    for (std::size_t i = 0; i < n; ++i) {
        const bool in = inside(i);
        if (in) {
            if (!prevInside)
                crossing(prev, i);
            out.xs.push_back(f.xs[i]);
            out.ys.push_back(f.ys[i]);
        } else if (prevInside) {
            crossing(prev, i);
        }
        prev = i;
        prevInside = in;
    }
    f = std::move(out);
}

// To 1/64 pixel, halves away from zero.
std::int64_t toFixed(double v)
{
    v *= 64;
    return v >= 0 ? std::int64_t(std::floor(v + 0.5)) : -std::int64_t(std::floor(-v + 0.5));
}

// The same within the cut limit, without a call to floor: v * 64 + 0.5 is
// positive there on the side it is taken, where truncating is flooring.
std::int64_t toFixedNear(double v)
{
    v *= 64;
    return v >= 0 ? std::int64_t(v + 0.5) : -std::int64_t(-v + 0.5);
}

double finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// Sorts by column in linear time: two or three byte-wide counting passes.
void radixSort(std::vector<int>& order, const std::vector<int>& keys, std::vector<int>& spare)
{
    int maxKey = 0;
    for (int i : order)
        maxKey = std::max(maxKey, keys[std::size_t(i)]);
    spare.resize(order.size());
    for (int shift = 0; shift == 0 || (maxKey >> shift) > 0; shift += 8) {
        std::array<std::size_t, 257> count{};
        for (int i : order)
            ++count[std::size_t((keys[std::size_t(i)] >> shift) & 0xFF) + 1];
        for (std::size_t b = 1; b < count.size(); ++b)
            count[b] += count[b - 1];
        for (int i : order)
            spare[count[std::size_t((keys[std::size_t(i)] >> shift) & 0xFF)]++] = i;
        order.swap(spare);
    }
}

} // namespace

ScanFill::ScanFill(QSize device) : device_(device.isValid() ? device : QSize(0, 0)) {}

void ScanFill::reset(QSize device)
{
    device_ = device.isValid() ? device : QSize(0, 0);
    edges_.clear();
    crossings_ = 0;
    // What a giant outline needed is not held on to for the next one.
    constexpr std::size_t kKeep = std::size_t(1) << 15;
    auto trim = [](auto& v) {
        if (v.capacity() > kKeep)
            std::remove_reference_t<decltype(v)>().swap(v);
    };
    trim(edges_);
    trim(xs_);
    trim(ys_);
    trim(fx_);
    trim(fy_);
    trim(active_);
    trim(sorted_);
    trim(keys_);
    trim(order_);
    trim(spare_);
    trim(rowStarts_);
    trim(sortedEdges_);
}

void ScanFill::setPath(const QPainterPath& path)
{
    edges_.clear();
    crossings_ = 0;
    if (device_.isEmpty())
        return;
    if (!setPathDirect(path))
        setPathCut(path);
    sortEdges();
}

// By top row, for the scan to take them up in order: counted out row by row
// when the rows they start on are few beside the edges, else sorted.
void ScanFill::sortEdges()
{
    const std::size_t n = edges_.size();
    if (n < 2)
        return;
    int low = edges_[0].top, high = low;
    for (const Edge& e : edges_) {
        low = std::min(low, e.top);
        high = std::max(high, e.top);
    }
    const std::size_t rows = std::size_t(high - low) + 1;
    if (n < 64 || rows > 4 * n + 1024) {
        std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
        return;
    }
    rowStarts_.assign(rows + 1, 0);
    for (const Edge& e : edges_)
        ++rowStarts_[std::size_t(e.top - low) + 1];
    for (std::size_t r = 1; r <= rows; ++r)
        rowStarts_[r] += rowStarts_[r - 1];
    sortedEdges_.resize(n);
    for (const Edge& e : edges_)
        sortedEdges_[rowStarts_[std::size_t(e.top - low)]++] = e;
    edges_.swap(sortedEdges_);
}

// An outline whose points all lie within the cut limit needs no cut: its
// curves flatten within their control points, so each figure goes to edges
// as it is read, through buffers kept between fills. False (nothing done)
// for an outline that reaches beyond.
bool ScanFill::setPathDirect(const QPainterPath& path)
{
    const int n = path.elementCount();
    if (n == 0)
        return true;
    // The path's own box of its points (kept by the path; a path takes no
    // point that is not finite), with a pixel to spare for its rounding.
    const QRectF box = path.controlPointRect();
    constexpr double kWithin = kCutLimit - 1;
    if (!(box.left() >= -kWithin && box.right() <= kWithin && box.top() >= -kWithin && box.bottom() <= kWithin
          && box.width() <= kWithin && box.height() <= kWithin))
        return false;

    fx_.clear();
    fy_.clear();
    auto point = [this](double x, double y) {
        fx_.push_back(toFixedNear(x));
        fy_.push_back(toFixedNear(y));
    };
    // A piece of a curve whose points, in fixed point, reach no pixel
    // centre row between them gives edges that cross no row, and so does
    // its chord: the points between its ends need not be found. (Halving
    // keeps every point within the piece's span of control points, and
    // rounding to fixed point keeps their order.)
    auto crossesNoRow = [](const Cubic& c) {
        const double low = std::min(std::min(c.y1, c.y2), std::min(c.y3, c.y4));
        const double high = std::max(std::max(c.y1, c.y2), std::max(c.y3, c.y4));
        return ((toFixedNear(low) + 32) >> 6) > ((toFixedNear(high) - 32) >> 6);
    };
    bool started = false;
    double lastX = 0, lastY = 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        const double x = finite(e.x), y = finite(e.y);
        if (e.type == QPainterPath::MoveToElement || !started) {
            if (started)
                addFigure(fx_, fy_);
            fx_.clear();
            fy_.clear();
            started = true;
            point(x, y);
            lastX = x;
            lastY = y;
            if (e.type == QPainterPath::MoveToElement)
                continue;
        }
        if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            const QPainterPath::Element& c2 = path.elementAt(i + 1);
            const QPainterPath::Element& end = path.elementAt(i + 2);
            const double px[4] = {lastX, x, finite(c2.x), finite(end.x)};
            const double py[4] = {lastY, y, finite(c2.y), finite(end.y)};
            if (beyondOneSide(px, py, device_))
                point(px[3], py[3]);
            else
                flatten({px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]}, point, crossesNoRow);
            // The last point taken is the curve's end either way.
            lastX = px[3];
            lastY = py[3];
            i += 2;
        } else {
            point(x, y);
            lastX = x;
            lastY = y;
        }
    }
    if (started)
        addFigure(fx_, fy_);
    return true;
}

void ScanFill::setPathCut(const QPainterPath& path)
{
    // The figures as points, curves flattened.
    std::vector<Figure> figures;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const double x = finite(e.x), y = finite(e.y);
        if (e.type == QPainterPath::MoveToElement || figures.empty()) {
            figures.emplace_back();
            figures.back().xs.push_back(x);
            figures.back().ys.push_back(y);
            if (e.type == QPainterPath::MoveToElement)
                continue;
        }
        Figure& f = figures.back();
        if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            const double px[4] = {f.xs.back(), x, finite(c2.x), finite(end.x)};
            const double py[4] = {f.ys.back(), y, finite(c2.y), finite(end.y)};
            if (beyondOneSide(px, py, device_)) {
                f.xs.push_back(px[3]);
                f.ys.push_back(py[3]);
            } else {
                flatten(
                    {px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]},
                    [&f](double fx, double fy) {
                        f.xs.push_back(fx);
                        f.ys.push_back(fy);
                    },
                    [](const Cubic&) { return false; });
            }
            i += 2;
        } else {
            f.xs.push_back(x);
            f.ys.push_back(y);
        }
    }

    // Outlines that reach too far for fixed point are cut to the device.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const Figure& f : figures) {
        for (std::size_t k = 0; k < f.xs.size(); ++k) {
            if (!any) {
                minX = maxX = f.xs[k];
                minY = maxY = f.ys[k];
                any = true;
            }
            minX = std::min(minX, f.xs[k]);
            maxX = std::max(maxX, f.xs[k]);
            minY = std::min(minY, f.ys[k]);
            maxY = std::max(maxY, f.ys[k]);
        }
    }
    if (!any)
        return;
    const bool cut = minX < -kCutLimit || maxX > kCutLimit || minY < -kCutLimit || maxY > kCutLimit
        || maxX - minX > kCutLimit || maxY - minY > kCutLimit;

    std::vector<std::int64_t> fx, fy;
    for (Figure& f : figures) {
        if (cut) {
            for (int side = 0; side < 4; ++side)
                cutFigure(f, side, device_);
        }
        fx.resize(f.xs.size());
        fy.resize(f.ys.size());
        for (std::size_t k = 0; k < f.xs.size(); ++k) {
            fx[k] = toFixed(f.xs[k]);
            fy[k] = toFixed(f.ys[k]);
        }
        addFigure(fx, fy);
        f = Figure{}; // its memory goes before the next one's
    }
}

void ScanFill::addFigure(const std::vector<std::int64_t>& xs, const std::vector<std::int64_t>& ys)
{
    const std::size_t n = xs.size();
    if (n < 2)
        return;
    const std::int64_t lastRow = device_.height() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = i + 1 == n ? 0 : i + 1;
        std::int64_t ax = xs[i], ay = ys[i], bx = xs[j], by = ys[j];
        if (ay == by)
            continue;
        int dir = 1;
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
            dir = -1;
        }
        // Rows whose centre (row * 64 + 32) lies below the top end and not
        // below the bottom end.
        const std::int64_t top = std::max<std::int64_t>((ay + 32) >> 6, 0);
        const std::int64_t bottom = std::min<std::int64_t>((by - 32) >> 6, lastRow);
        if (top > bottom)
            continue;
        const double slope = double(bx - ax) / double(by - ay);
        const auto step = std::int64_t(slope * 65536.0);
        // Within the cut limit the product stays below 2^47.
        const std::int64_t x = (ax << 10) + 32768 + ((step * ((top << 6) + 32 - ay)) >> 6);
        edges_.push_back({x, step, int(top), int(bottom), dir});
        crossings_ += bottom - top + 1;
    }
}

void ScanFill::scan(bool winding, int rowTop, int rowBottom, int columnLeft, int columnRight, Coverage& out,
                    std::size_t batch, const std::function<void(Coverage&)>& flush)
{
    rowTop = std::max(rowTop, 0);
    rowBottom = std::min(rowBottom, device_.height());
    columnLeft = std::max(columnLeft, 0);
    columnRight = std::min(columnRight, device_.width());
    if (rowTop >= rowBottom || columnLeft >= columnRight)
        return;

    // Where a crossing falls in the row, within the columns scanned.
    auto columnOf = [&](std::int64_t x) { return int(std::clamp<std::int64_t>(x >> 16, columnLeft, columnRight)); };
    std::vector<Active>& active = active_;
    std::vector<Active>& sorted = sorted_;
    std::vector<int>& keys = keys_;
    std::vector<int>& order = order_;
    std::vector<int>& spare = spare_;
    active.clear();
    std::size_t next = 0;
    // Edges that start above the rows scanned join at the first of them.
    for (; next < edges_.size() && edges_[next].top < rowTop; ++next) {
        const Edge& e = edges_[next];
        if (e.bottom >= rowTop)
            active.push_back({e.x + e.step * (rowTop - e.top), e.step, e.bottom, e.dir});
    }
    bool ordered = false;
    for (int y = rowTop; y < rowBottom; ++y) {
        if (active.empty()) {
            // Nothing to do down to the next edge's top.
            if (next >= edges_.size() || edges_[next].top >= rowBottom)
                break;
            y = std::max(y, edges_[next].top);
        }
        for (; next < edges_.size() && edges_[next].top == y; ++next) {
            const Edge& e = edges_[next];
            active.push_back({e.x, e.step, e.bottom, e.dir});
            ordered = false;
        }
        const std::size_t count = active.size();

        if (2 * count > std::size_t(columnRight - columnLeft)) {
            // More crossings than the row has columns to tell apart (an
            // outline whose every edge spans the rows, by the thousand): the
            // rule's count is summed column by column instead of putting the
            // crossings in order, so the row costs its crossings plus its
            // width. A pixel is inside where the crossings at or left of its
            // column leave the rule holding, whatever their order.
            std::vector<int>& delta = deltas_;
            delta.assign(std::size_t(columnRight - columnLeft) + 1, 0);
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count; ++i) {
                Active a = active[i];
                delta[std::size_t(columnOf(a.x) - columnLeft)] += winding ? a.dir : 1;
                if (a.bottom == y)
                    continue;
                a.x += a.step;
                active[kept++] = a;
            }
            active.resize(kept);
            ordered = false;
            int w = 0, start = 0;
            bool inside = false;
            for (int c = columnLeft; c <= columnRight; ++c) {
                const int d = delta[std::size_t(c - columnLeft)];
                if (d == 0)
                    continue;
                w += d;
                if ((winding ? w != 0 : (w & 1) != 0) == inside)
                    continue;
                inside = !inside;
                if (inside) {
                    start = c;
                } else if (!out.runs.empty() && out.runs.back().y == y && out.runs.back().x1 == start) {
                    out.runs.back().x1 = c;
                } else {
                    out.runs.push_back({y, start, c});
                }
            }
            if (batch && out.runs.size() >= batch && flush)
                flush(out);
            continue;
        }

        if (!ordered) {
            // The order of the row before holds but for the edges that
            // crossed and those just taken up, which an insertion sort puts
            // right while it has little to do; else a radix sort.
            const std::size_t allowed = 2 * count + 32;
            std::size_t moves = 0;
            for (std::size_t i = 1; i < count && moves <= allowed; ++i) {
                const Active a = active[i];
                const int key = columnOf(a.x);
                std::size_t j = i;
                for (; j > 0 && columnOf(active[j - 1].x) > key && moves <= allowed; --j, ++moves)
                    active[j] = active[j - 1];
                active[j] = a;
            }
            if (moves > allowed) {
                keys.resize(count);
                order.resize(count);
                for (std::size_t i = 0; i < count; ++i) {
                    keys[i] = columnOf(active[i].x) - columnLeft;
                    order[i] = int(i);
                }
                radixSort(order, keys, spare);
                sorted.resize(count);
                for (std::size_t i = 0; i < count; ++i)
                    sorted[i] = active[std::size_t(order[i])];
                active.swap(sorted);
            }
        }

        // One pass: the runs between crossings where the rule says inside,
        // then each edge steps to the next row (or leaves at its bottom) and
        // the pass notes whether they are still in order there.
        int w = 0, start = 0, previous = INT_MIN;
        bool inside = false;
        ordered = true;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            Active a = active[i];
            w = winding ? w + a.dir : w ^ 1;
            if ((w != 0) != inside) {
                inside = !inside;
                const int c = columnOf(a.x);
                if (inside) {
                    start = c;
                } else if (c > start) {
                    if (!out.runs.empty() && out.runs.back().y == y && out.runs.back().x1 == start)
                        out.runs.back().x1 = c;
                    else
                        out.runs.push_back({y, start, c});
                }
            }
            if (a.bottom == y)
                continue;
            a.x += a.step;
            const int c = columnOf(a.x);
            ordered = ordered && c >= previous;
            previous = c;
            active[kept++] = a;
        }
        active.resize(kept);
        if (batch && out.runs.size() >= batch && flush)
            flush(out);
    }
}

}
