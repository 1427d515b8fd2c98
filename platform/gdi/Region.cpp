#include "platform/gdi/Region.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <vector>

namespace platform::gdi {

namespace {

// Coordinates of rectangles are held within the range the old interface
// accepted; scanned outlines only within a smaller window, so that a wild
// outline from a file costs bounded time and memory.
constexpr int kCoordLimit = 1 << 27;
constexpr int kScanLimit = 1 << 18;

int clampCoord(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit));
}

struct Edge {
    double x0, y0; // upper end
    double y1;     // lower end (exclusive)
    double dxdy;
    int dir;       // +1 going down, -1 going up
};

// Collects the pixel spans of each row and merges equal neighbouring rows
// into bands, as QRegion::setRects wants them.
class BandBuilder {
public:
    void row(int y, const std::vector<std::pair<int, int>>& spans)
    {
        // Spans come sorted; join those that overlap or touch.
        m_merged.clear();
        for (const auto& s : spans) {
            if (s.second <= s.first) continue;
            if (!m_merged.empty() && s.first <= m_merged.back().second)
                m_merged.back().second = std::max(m_merged.back().second, s.second);
            else
                m_merged.push_back(s);
        }
        if (m_open && m_merged == m_spans && y == m_top + m_height) {
            ++m_height;
            return;
        }
        flush();
        if (m_merged.empty()) return;
        std::swap(m_spans, m_merged);
        m_top = y;
        m_height = 1;
        m_open = true;
    }

    QRegion finish()
    {
        flush();
        QRegion r;
        if (!m_rects.empty()) r.setRects(m_rects.data(), int(m_rects.size()));
        return r;
    }

private:
    void flush()
    {
        if (!m_open) return;
        for (const auto& s : m_spans) m_rects.emplace_back(s.first, m_top, s.second - s.first, m_height);
        m_open = false;
    }

    bool m_open = false;
    int m_top = 0, m_height = 0;
    std::vector<std::pair<int, int>> m_spans, m_merged;
    std::vector<QRect> m_rects;
};

// First pixel whose centre lies at or right of a real coordinate.
int firstCentreAtOrAfter(double v)
{
    // The ceiling of the clamped value (the bounds are whole): cut towards
    // zero, then one up where that fell short. Scans call this for every
    // crossing, and it costs far less than std::ceil there.
    const double t = std::clamp(v - 0.5, double(-kCoordLimit), double(kCoordLimit));
    int c = int(t);
    if (double(c) < t) ++c;
    return c;
}

// Puts the crossings of a row in the order of the pixel columns they start
// at, in time linear in their number: a row that many edges cross in a new
// order each time (a path that jumps across the page) costs its crossings,
// not their logarithm besides. Crossings in the same column stay in any
// order: the spans between them are empty, as with equal x.
template <typename Hit>
void sortByColumn(std::vector<Hit>& hits, std::vector<std::uint32_t>& keys, std::vector<std::uint32_t>& order,
                  std::vector<std::uint32_t>& spare, std::vector<Hit>& sorted)
{
    const std::size_t n = hits.size();
    keys.resize(n);
    order.resize(n);
    spare.resize(n);
    int lowest = INT_MAX;
    for (std::size_t i = 0; i < n; ++i) lowest = std::min(lowest, firstCentreAtOrAfter(hits[i].x));
    std::uint32_t highest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = std::uint32_t(std::int64_t(firstCentreAtOrAfter(hits[i].x)) - lowest);
        highest = std::max(highest, keys[i]);
        order[i] = std::uint32_t(i);
    }
    for (int shift = 0; shift == 0 || (shift < 32 && (highest >> shift) > 0); shift += 8) {
        std::array<std::size_t, 257> count{};
        for (std::uint32_t i : order) ++count[((keys[i] >> shift) & 0xFF) + 1];
        for (std::size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
        for (std::uint32_t i : order) spare[count[(keys[i] >> shift) & 0xFF]++] = i;
        order.swap(spare);
    }
    sorted.resize(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = hits[order[i]];
    hits.swap(sorted);
}

// An edge of a contour as the scan takes it (upper end first); false for a
// level one, which no row centre crosses.
bool makeEdge(QPointF a, QPointF b, Edge& e)
{
    if (a.y() == b.y()) return false;
    int dir = 1;
    if (a.y() > b.y()) {
        std::swap(a, b);
        dir = -1;
    }
    e = {a.x(), a.y(), b.y(), (b.x() - a.x()) / (b.y() - a.y()), dir};
    return true;
}

QRegion scanContours(const std::vector<std::vector<QPointF>>& contours, FillMode mode)
{
    std::vector<Edge> edges;
    double minY = 0, maxY = 0;
    bool any = false;
    for (const auto& c : contours) {
        const std::size_t n = c.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            QPointF a = c[i], b = c[(i + 1) % n];
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y())) return {};
            Edge e;
            if (!makeEdge(a, b, e)) continue;
            edges.push_back(e);
            if (!any) {
                minY = e.y0;
                maxY = e.y1;
                any = true;
            } else {
                minY = std::min(minY, e.y0);
                maxY = std::max(maxY, e.y1);
            }
        }
    }
    if (edges.empty()) return {};

    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
    const int yFirst = std::max(firstCentreAtOrAfter(minY), -kScanLimit);
    const int yEnd = std::min(firstCentreAtOrAfter(maxY), kScanLimit);

    BandBuilder bands;
    // The edges that cross the row, kept in the order of their crossings:
    // the order of the row before holds but for edges that crossed and those
    // just taken up, which an insertion sort puts right while it has little
    // to do, so that the work grows with the crossings, not their logarithm.
    // Crossings at the same x may come in any order: the spans between them
    // are empty.
    struct Hit {
        double x;
        std::size_t edge; // in `edges`
    };
    std::vector<Hit> hits, sorted;
    std::vector<std::uint32_t> keys, order, spare;
    std::vector<std::pair<int, int>> spans;
    std::size_t next = 0;
    for (int y = yFirst; y < yEnd; ++y) {
        const double yc = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= yc) hits.push_back({0, next++});
        // One pass drops the edges that ended, places the others' crossings
        // and notes whether they are still in order.
        std::size_t kept = 0;
        bool ordered = true;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const Edge& e = edges[hits[i].edge];
            if (e.y1 <= yc) continue;
            const double x = e.x0 + (yc - e.y0) * e.dxdy;
            ordered = ordered && (kept == 0 || hits[kept - 1].x <= x);
            if (kept != i) hits[kept].edge = hits[i].edge;
            hits[kept++].x = x;
        }
        hits.resize(kept);
        if (!ordered) {
            const std::size_t allowed = 2 * hits.size() + 32;
            std::size_t moves = 0;
            for (std::size_t i = 1; i < hits.size() && moves <= allowed; ++i) {
                if (hits[i - 1].x <= hits[i].x) continue;
                const Hit h = hits[i];
                std::size_t j = i;
                for (; j > 0 && hits[j - 1].x > h.x && moves <= allowed; --j, ++moves) hits[j] = hits[j - 1];
                hits[j] = h;
            }
            if (moves > allowed) sortByColumn(hits, keys, order, spare, sorted);
        }
        spans.clear();
        int winding = 0;
        for (std::size_t i = 0; i + 1 < hits.size(); ++i) {
            winding += mode == FillMode::Winding ? edges[hits[i].edge].dir : 1;
            const bool inside = mode == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
            if (!inside) continue;
            const int from = firstCentreAtOrAfter(hits[i].x);
            const int to = firstCentreAtOrAfter(hits[i + 1].x);
            if (to > from) spans.emplace_back(from, to);
        }
        bands.row(y, spans);
    }
    return bands.finish();
}

RegionType typeOf(const QRegion& r)
{
    if (r.isEmpty()) return NullRegion;
    return r.rectCount() == 1 ? SimpleRegion : ComplexRegion;
}

void putInt(QByteArray& out, int offset, std::int32_t v)
{
    qToLittleEndian<std::int32_t>(v, out.data() + offset);
}

std::int32_t getInt(const QByteArray& in, qsizetype offset)
{
    return qFromLittleEndian<std::int32_t>(in.constData() + offset);
}

}

Region Region::rect(int l, int t, int r, int b)
{
    std::int64_t x0 = clampCoord(l), x1 = clampCoord(r), y0 = clampCoord(t), y1 = clampCoord(b);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 == x1 || y0 == y1) return Region(QRegion());
    return Region(QRegion(int(x0), int(y0), int(x1 - x0), int(y1 - y0)));
}

Region Region::polygon(std::span<const QPoint> points, FillMode mode)
{
    const int n = int(points.size());
    return polyPolygon(points, std::span<const int>(&n, 1), mode);
}

bool Region::polygonContains(std::span<const QPoint> points, FillMode mode, int x, int y)
{
    // The scan fills from each crossing of the row to the next, in the order
    // of their pixel columns, where the rule holds after it: the pixel lies
    // in such a span when some crossings start at or left of it and some
    // right of it, and the rule holds for those at or left of it, in
    // whatever order they came.
    const std::size_t n = points.size();
    if (n < 3 || y < -kScanLimit || y >= kScanLimit) return false;
    const double yc = y + 0.5;
    std::size_t left = 0, right = 0;
    int winding = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Edge e;
        if (!makeEdge(QPointF(points[i]), QPointF(points[(i + 1) % n]), e) || e.y0 > yc || e.y1 <= yc) continue;
        if (firstCentreAtOrAfter(e.x0 + (yc - e.y0) * e.dxdy) <= x) {
            ++left;
            winding += mode == FillMode::Winding ? e.dir : 1;
        } else {
            ++right;
        }
    }
    if (left == 0 || right == 0) return false;
    return mode == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
}

Region Region::polyPolygon(std::span<const QPoint> points, std::span<const int> counts, FillMode mode)
{
    std::vector<std::vector<QPointF>> contours;
    std::size_t at = 0;
    for (int count : counts) {
        if (count <= 0 || std::size_t(count) > points.size() - at) break;
        std::vector<QPointF> c;
        c.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) c.emplace_back(points[at + std::size_t(i)]);
        contours.push_back(std::move(c));
        at += std::size_t(count);
    }
    return Region(scanContours(contours, mode));
}

Region Region::ellipse(int l, int t, int r, int b)
{
    double x0 = clampCoord(l), x1 = clampCoord(r), y0 = clampCoord(t), y1 = clampCoord(b);
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
    if (rx <= 0 || ry <= 0) return Region(QRegion());
    BandBuilder bands;
    std::vector<std::pair<int, int>> spans;
    const int yFirst = std::max(firstCentreAtOrAfter(y0), -kScanLimit);
    const int yEnd = std::min(firstCentreAtOrAfter(y1), kScanLimit);
    for (int y = yFirst; y < yEnd; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        spans.clear();
        if (dy * dy < 1) {
            const double hw = rx * std::sqrt(1 - dy * dy);
            spans.emplace_back(firstCentreAtOrAfter(cx - hw), firstCentreAtOrAfter(cx + hw));
        }
        bands.row(y, spans);
    }
    return Region(bands.finish());
}

Region Region::fromPolygons(const QList<QPolygonF>& figures, FillMode mode)
{
    std::vector<std::vector<QPointF>> contours;
    for (const QPolygonF& f : figures) {
        std::vector<QPointF> c;
        c.reserve(std::size_t(f.size()));
        for (const QPointF& p : f) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return Region(QRegion());
            c.emplace_back(std::floor(std::clamp(p.x(), -1e9, 1e9) + 0.5), std::floor(std::clamp(p.y(), -1e9, 1e9) + 0.5));
        }
        contours.push_back(std::move(c));
    }
    return Region(scanContours(contours, mode));
}

Region Region::fromPath(const QPainterPath& path)
{
    const FillMode mode = path.fillRule() == Qt::WindingFill ? FillMode::Winding : FillMode::Alternate;
    return fromPolygons(path.toSubpathPolygons(), mode);
}

Region Region::fromQRegion(const QRegion& region)
{
    return Region(region);
}

RegionType Region::type() const
{
    return m_valid ? typeOf(m_region) : Error;
}

RegionType Region::combine(const Region& a, const Region& b, CombineMode mode)
{
    if (a.isNull() || (mode != CombineMode::Copy && b.isNull())) return Error;
    QRegion result;
    switch (mode) {
    case CombineMode::And: result = a.m_region.intersected(b.m_region); break;
    case CombineMode::Or: result = a.m_region.united(b.m_region); break;
    case CombineMode::Xor: result = a.m_region.xored(b.m_region); break;
    case CombineMode::Diff: result = a.m_region.subtracted(b.m_region); break;
    case CombineMode::Copy: result = a.m_region; break;
    default: return Error;
    }
    m_region = std::move(result);
    m_valid = true;
    return typeOf(m_region);
}

RegionBox Region::box() const
{
    if (!m_valid || m_region.isEmpty()) return {};
    const QRect r = m_region.boundingRect();
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

RegionType Region::offset(int dx, int dy)
{
    if (!m_valid) return Error;
    if (!m_region.isEmpty()) {
        // Keep the result within the accepted range instead of wrapping.
        const RegionBox b = box();
        const std::int64_t ddx = std::clamp<std::int64_t>(dx, -kCoordLimit - std::int64_t(b.left), kCoordLimit - std::int64_t(b.right));
        const std::int64_t ddy = std::clamp<std::int64_t>(dy, -kCoordLimit - std::int64_t(b.top), kCoordLimit - std::int64_t(b.bottom));
        m_region.translate(int(ddx), int(ddy));
    }
    return typeOf(m_region);
}

QByteArray Region::toRegionData() const
{
    if (!m_valid) return {};
    const int count = m_region.rectCount();
    QByteArray out(32 + qsizetype(count) * 16, '\0');
    const RegionBox b = box();
    putInt(out, 0, 32);
    putInt(out, 4, 1);
    putInt(out, 8, count);
    putInt(out, 12, count * 16);
    putInt(out, 16, b.left);
    putInt(out, 20, b.top);
    putInt(out, 24, b.right);
    putInt(out, 28, b.bottom);
    int at = 32;
    for (const QRect& r : m_region) {
        putInt(out, at, r.x());
        putInt(out, at + 4, r.y());
        putInt(out, at + 8, r.x() + r.width());
        putInt(out, at + 12, r.y() + r.height());
        at += 16;
    }
    return out;
}

Region Region::fromRegionData(const QByteArray& data)
{
    if (data.size() < 32 || getInt(data, 0) != 32 || getInt(data, 4) != 1) return {};
    const std::int64_t count = getInt(data, 8);
    if (count < 0 || 32 + count * 16 > data.size()) return {};

    struct Box {
        int l, t, r, b;
    };
    std::vector<Box> boxes;
    boxes.reserve(std::size_t(count));
    std::vector<int> edges;
    edges.reserve(2 * std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const qsizetype at = 32 + qsizetype(i) * 16;
        const std::int32_t l = getInt(data, at), t = getInt(data, at + 4), r = getInt(data, at + 8), b = getInt(data, at + 12);
        if (r <= l || b <= t) continue; // empty or inverted rectangles add nothing
        const Box box{clampCoord(l), clampCoord(t), clampCoord(r), clampCoord(b)};
        if (box.r <= box.l || box.b <= box.t) continue;
        boxes.push_back(box);
        edges.push_back(box.t);
        edges.push_back(box.b);
    }
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.t < b.t; });
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // One sweep down the distinct edges, each band the union of the
    // rectangles across it and equal neighbouring bands joined: the form
    // QRegion keeps, built in one pass. Data written as bands (ours, and the
    // system's) costs one look at each rectangle; overlapping rectangles whose
    // bands would grow far beyond the data are refused as no region.
    const std::size_t budget = 16 * boxes.size() + 4096;
    std::size_t work = 0, next = 0, bandStart = 0;
    int bandBottom = 0;
    std::vector<Box> active;
    std::vector<std::pair<int, int>> spans, bandSpans;
    std::vector<QRect> rects;
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const int y0 = edges[k], y1 = edges[k + 1];
        active.erase(std::remove_if(active.begin(), active.end(), [y0](const Box& b) { return b.b <= y0; }), active.end());
        while (next < boxes.size() && boxes[next].t <= y0) active.push_back(boxes[next++]);
        work += active.size() + 1;
        if (work > budget) return {};
        if (active.empty()) continue;
        std::sort(active.begin(), active.end(), [](const Box& a, const Box& b) { return a.l < b.l; });
        spans.clear();
        for (const Box& b : active) {
            if (!spans.empty() && b.l <= spans.back().second)
                spans.back().second = std::max(spans.back().second, b.r);
            else
                spans.emplace_back(b.l, b.r);
        }
        if (!rects.empty() && bandBottom == y0 && spans == bandSpans) {
            for (std::size_t i = bandStart; i < rects.size(); ++i) rects[i].setBottom(y1 - 1);
        } else {
            bandStart = rects.size();
            for (const auto& [l, r] : spans) rects.emplace_back(l, y0, r - l, y1 - y0);
            std::swap(bandSpans, spans);
        }
        bandBottom = y1;
    }
    QRegion region;
    if (!rects.empty()) region.setRects(rects.data(), int(rects.size()));
    return Region(region);
}

}
