#include "canvas/NodeList.h"

#include "canvas/ViewFitting.h"
#include "model/DrawUtil.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/rt/Conversions.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace canvas::NodeList {

namespace {

constexpr unsigned char kLine = 2;
constexpr unsigned char kLineClose = 3;
constexpr unsigned char kBezier = 4;
constexpr unsigned char kBezierClose = 5;
constexpr unsigned char kMove = 6;

double validZoom(double zoom)
{
    return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
}

// The points in use: never more than either array holds.
int size(const Path& p)
{
    return std::max(0, std::min({p.Count, p.Points.Count(), p.Types.Count()}));
}

// A copy holding exactly the points in use.
Path trimmed(const Path& p)
{
    const int n = size(p);
    Path r;
    r.Count = n;
    r.Points.ReDim(n);
    r.Types.ReDim(n);
    for (int i = 1; i <= n; ++i) {
        r.Points(i) = p.Points(i);
        r.Types(i) = p.Types(i);
    }
    return r;
}

void insertAt(Path& p, int before, QPoint point, unsigned char type)
{
    auto& pts = p.Points.vector();
    auto& types = p.Types.vector();
    pts.insert(pts.begin() + (before - 1), point);
    types.insert(types.begin() + (before - 1), type);
    ++p.Count;
}

void append(Path& p, QPoint point, unsigned char type)
{
    insertAt(p, p.Count + 1, point, type);
}

// Removes points first to last (inclusive).
void removeRange(Path& p, int first, int last)
{
    if (last < first) return;
    auto& pts = p.Points.vector();
    auto& types = p.Types.vector();
    pts.erase(pts.begin() + (first - 1), pts.begin() + last);
    types.erase(types.begin() + (first - 1), types.begin() + last);
    p.Count -= last - first + 1;
}

// The result replaces the list only when it keeps two points and stays
// drawable (when the list was); True when the list changed.
bool commit(Path& p, Path&& r)
{
    if (r.Count < 2) return false;
    if (IsDrawable(p) && !IsDrawable(r)) return false;
    if (r == trimmed(p)) return false;
    p = std::move(r);
    return true;
}

// The nodes among points 1 to `last`: a point whose type is not exactly 4 is
// a node; a 4 starts a group of three whose third point (or point `limit`
// when fewer remain) is a node, and the walk goes on after it.
std::vector<int> nodes(const Path& p, int last, int limit)
{
    std::vector<int> out;
    int i = 1;
    while (i <= last) {
        if (p.Types(i) == kBezier) {
            const int end = std::min(i + 2, limit);
            out.push_back(end);
            i = end + 1;
        } else {
            out.push_back(i);
            ++i;
        }
    }
    return out;
}

// First and last point of the figure that holds point i.
int figureStart(const Path& p, int i)
{
    for (int j = i; j >= 1; --j)
        if (p.Types(j) == kMove) return j;
    return 1;
}

int figureEnd(const Path& p, int i)
{
    const int n = size(p);
    for (int j = i + 1; j <= n; ++j)
        if (p.Types(j) == kMove) return j - 1;
    return n;
}

QPoint midpoint(QPoint a, QPoint b)
{
    return RecordTokens::Midpoint(float(a.x()), float(a.y()), float(b.x()), float(b.y()));
}

bool isBezierPoint(unsigned char t)
{
    return t == kBezier || t == kBezierClose;
}

// ---- The commands as they would change the list, before the guard ----

Path deleted(const Path& p, int c)
{
    Path r = trimmed(p);
    const int n = r.Count;
    if (n < 3 || c < 1 || c > n) return r;
    if (c == n - 1) {
        // What a press on the last point of an open figure reaches.
        if (r.Types(n) == kLine) removeRange(r, n, n);
        return r;
    }
    if (r.Types(c) == kBezier) {
        if (IsInBezierGroup(r.Types, c)) return r;
        const std::vector<int> ns = nodes(r, n, n);
        int from = 0, to = 0;
        for (int k : ns) {
            if (k <= c) from = k;
            if (k > c) {
                to = k;
                break;
            }
        }
        if (from == 0 || to == 0) return r;
        removeRange(r, from, to - 1);
    } else {
        removeRange(r, c, c);
    }
    r.Types(1) = kMove;
    return r;
}

Path toLine(const Path& p, int c)
{
    Path r = trimmed(p);
    const int n = r.Count;
    if (n < 3 || c < 0 || IsInBezierGroup(r.Types, c)) return r;
    if (c + 1 > n) return r;
    const int q = std::min(c == 0 ? 1 : c + 2, n - 1);
    const std::vector<int> ns = nodes(r, n - 1, n);
    for (std::size_t k = 0; k + 1 < ns.size(); ++k) {
        const int a = ns[k], b = ns[k + 1];
        if (!(a <= q && q < b)) continue;
        // Nothing between the two nodes: the segment is straight already.
        if (b - a < 2) return r;
        // A curve that closed its figure closes it as a line.
        const bool closes = (r.Types(b) & 1) != 0;
        removeRange(r, a + 1, b - 1);
        r.Types(a + 1) = closes ? kLineClose : kLine;
        return r;
    }
    return r;
}

Path toCurve(const Path& p, int& s, int c)
{
    Path r = trimmed(p);
    const int n = r.Count;
    if (s == 0 && c > 0) s = c;
    if (n < 3 || s < 1 || s >= n) return r;
    const QPoint a = r.Points(s), b = r.Points(s + 1);
    const QPoint m = midpoint(b, a);
    const QPoint c1 = midpoint(m, a);
    const QPoint c2 = midpoint(b, m);
    // The end point becomes a curve point; one that closed its figure keeps
    // closing it, so a closed figure stays closed where it was.
    r.Types(s + 1) = (r.Types(s + 1) & 1) != 0 ? kBezierClose : kBezier;
    insertAt(r, s + 1, c2, kBezier);
    insertAt(r, s + 1, c1, kBezier);
    return r;
}

Path closed(const Path& p, int c)
{
    Path r = trimmed(p);
    const int n = r.Count;
    if (n < 2 || c < 1 || c > n) return r;
    for (int i = 2; i <= n; ++i)
        if (r.Types(i) == kMove || r.Types(i) == kLineClose) r.Types(i) = kLine;
    const QPoint first = r.Points(1);
    append(r, first, kLine);
    append(r, first, kLineClose);
    return r;
}

Path opened(const Path& p, int c)
{
    Path r = trimmed(p);
    const int n = r.Count;
    if (n < 2 || c < 1 || c > n) return r;
    for (int i = 2; i <= n - 1; ++i)
        if (r.Types(i) == kLineClose) r.Types(i) = kLine;
    if (r.Types(n) == kLineClose) removeRange(r, n, n);
    return r;
}

Path broken(const Path& p, int c)
{
    Path r = trimmed(p);
    const int n = r.Count;
    if (n < 2 || c < 1 || c > n) return r;
    // Only the figure that holds the node is broken; on a path of one figure
    // that is the whole path.
    const int start = figureStart(r, c);
    const int end = figureEnd(r, c);
    const QPoint node = r.Points(c);
    if (c == start || c == end) {
        if (r.Types(end) == kLineClose) r.Types(end) = kLine;
        insertAt(r, end + 1, node, kLine);
        return r;
    }
    insertAt(r, c + 1, node, kMove);
    const int newEnd = end + 1;
    const auto moves = std::count(r.Types.begin(), r.Types.end(), kMove);
    if (moves > 1 && r.Types(newEnd) == kLineClose) {
        r.Types(newEnd) = kLine;
        insertAt(r, newEnd + 1, r.Points(start), kLine);
    }
    return r;
}

} // namespace

// ---------------------------------------------------------------- sizes

int MarkHalfSize(double zoom)
{
    const double q = 6 / validZoom(zoom);
    return q > 0.5 ? canvas::Nearest(q) : 1;
}

float PickHalfSize(double zoom)
{
    const float t = float(6 / validZoom(zoom));
    return t < 0.5f ? 1.0f : t;
}

// ---------------------------------------------------------------- reading

int PickableNodes(int kind, int count)
{
    if (kind == 3) return std::min(2, count);
    if (kind == 4) return std::min(4, count);
    return count;
}

int NodeAt(const Path& p, int pickable, float x, float y, float tolerance)
{
    const int n = std::min(pickable, size(p));
    for (int i = 1; i <= n; ++i) {
        const QPoint q = p.Points(i);
        if (q.x() - tolerance <= x && x <= q.x() + tolerance && q.y() - tolerance <= y && y <= q.y() + tolerance)
            return i;
    }
    return 0;
}

bool IsInBezierGroup(const OneBasedArray<unsigned char>& types, int k)
{
    if (k <= 0) return false;
    const int last = std::min(k, types.Count());
    int phase = 0;
    bool answer = false;
    for (int i = 1; i <= last; ++i) {
        const unsigned char t = types(i);
        if (t == kMove) continue;
        if (isBezierPoint(t)) {
            answer = phase < 2;
            phase = (phase + 1) % 3;
        } else {
            phase = 0;
        }
    }
    return answer;
}

bool HasClosedFigure(const OneBasedArray<unsigned char>& types)
{
    return std::find(types.begin(), types.end(), kLineClose) != types.end();
}

bool IsDrawable(const Path& p)
{
    return platform::gdi::DeviceContext::validPolyDraw(
        std::span<const unsigned char>(p.Types.data(), std::size_t(size(p))));
}

// ---------------------------------------------------------------- commands

bool InsertNodeAt(Path& p, float x, float y, QPoint& inserted)
{
    const int n = size(p);
    int leg = 0;
    float best = 0;
    for (int i = 1; i <= n - 1; ++i) {
        // The jump to the next figure's move-to is not drawn.
        if (p.Types(i + 1) == kMove) continue;
        const QPoint a = p.Points(i), b = p.Points(i + 1);
        float nx = 0, ny = 0;
        const float d =
            RecordTokens::NearestOnSegment(x, y, float(a.x()), float(a.y()), float(b.x()), float(b.y()), nx, ny);
        if (leg == 0 || d <= best) {
            leg = i;
            best = d;
        }
    }
    if (leg == 0) return false;
    // The menu opens on a node, so the nearest point of the leg lies next to
    // that node; the middle of the leg is where a new node is of use.
    Path r = trimmed(p);
    const QPoint a = r.Points(leg), b = r.Points(leg + 1);
    const QPoint m = midpoint(a, b);
    const int k = leg + 1;
    if (isBezierPoint(r.Types(k))) {
        insertAt(r, k, midpoint(m, b), kBezier);
        insertAt(r, k, m, kBezier);
        insertAt(r, k, midpoint(a, m), kBezier);
    } else {
        insertAt(r, k, m, kLine);
    }
    if (!commit(p, std::move(r))) return false;
    inserted = m;
    return true;
}

bool DeleteNode(Path& p, int current)
{
    return commit(p, deleted(p, current));
}

bool ToLine(Path& p, int current)
{
    return commit(p, toLine(p, current));
}

bool ToCurve(Path& p, int& selectPoint, int current)
{
    int s = selectPoint;
    Path r = toCurve(p, s, current);
    selectPoint = s;
    if (!commit(p, std::move(r))) return false;
    selectPoint = s + 1;
    return true;
}

bool CloseFigure(Path& p, int current)
{
    return commit(p, closed(p, current));
}

bool OpenFigure(Path& p, int current)
{
    return commit(p, opened(p, current));
}

bool BreakNode(Path& p, int current)
{
    return commit(p, broken(p, current));
}

// ---------------------------------------------------------------- the menu

MenuState NodeMenu(const Path& p, int current)
{
    const Path q = trimmed(p);
    const int n = q.Count;
    const OneBasedArray<unsigned char>& T = q.Types;
    int c = std::min(current, n);
    const auto B = [&](int k) { return IsInBezierGroup(T, k); };
    const auto type = [&](int k) { return k >= 1 && k <= n ? int(T(k)) : 0; };

    MenuState m;
    bool* e = m.Enabled;
    e[Command::AddNode] = !B(c);
    e[Command::DeleteNode] = !(B(c) || c <= 1);
    if (c >= 1) {
        const int t = type(c);
        if (t == kMove) {
            if (c + 1 <= n) {
                e[Command::ToLine] = type(c + 1) != kLine;
                e[Command::ToCurve] = type(c + 1) != kBezier;
            }
        } else if (t != kLineClose) {
            // The last point of an open figure: the commands work on the
            // segment that ends there.
            if (c >= n) --c;
            const int next = type(c + 1);
            e[Command::ToLine] = next != kLine && next != kMove && next != kLineClose && !B(c);
            e[Command::ToCurve] = next != kBezier && next != kMove && next != kLineClose && !B(c);
        }
    }
    e[Command::AutoClose] = n >= 1 && type(n) != kLineClose && type(n) != kBezierClose;
    e[Command::AutoOpen] = HasClosedFigure(T);
    e[Command::BreakNode] = !(B(c) || type(n) == kMove || c < 1 || c == n);
    e[Command::BreakApart] = false;

    // A command that would leave fewer than two points is not offered.
    int s = 0;
    if (deleted(q, c).Count < 2) e[Command::DeleteNode] = false;
    if (toLine(q, c).Count < 2) e[Command::ToLine] = false;
    if (toCurve(q, s, c).Count < 2) e[Command::ToCurve] = false;
    if (closed(q, c).Count < 2) e[Command::AutoClose] = false;
    if (opened(q, c).Count < 2) e[Command::AutoOpen] = false;
    if (broken(q, c).Count < 2) e[Command::BreakNode] = false;
    m.Current = c;
    return m;
}

// ---------------------------------------------------------------- dragging

void SetNodePoint(Path& p, int i, float x, float y)
{
    if (i < 1 || i > size(p)) return;
    p.Points(i) = QPoint(canvas::Nearest(x), canvas::Nearest(y));
}

void SnapClosingPoint(Path& p, int current)
{
    if (current < 1 || current > size(p)) return;
    // The drawing tools close a figure by repeating its first point, so the
    // two stay together. On a path of several figures each figure has its own.
    const int start = figureStart(p, current);
    if (p.Types(current) == kLineClose) {
        p.Points(current) = p.Points(start);
        return;
    }
    const int end = figureEnd(p, current);
    if (p.Types(end) == kLineClose) p.Points(end) = p.Points(start);
}

void FollowRectangleCorner(Path& p, int picked, float x, float y)
{
    if (size(p) < 4 || picked < 1 || picked > 4) return;
    // Per corner: the neighbour sharing its x, the neighbour sharing its y.
    static constexpr int sameX[] = {4, 3, 2, 1};
    static constexpr int sameY[] = {2, 1, 4, 3};
    p.Points(sameX[picked - 1]).setX(canvas::Nearest(x));
    p.Points(sameY[picked - 1]).setY(canvas::Nearest(y));
}

bool IsRegularPolygonLayout(const Path& p, int picked)
{
    const int n = size(p);
    return n >= 5 && n % 2 == 1 && (picked == 1 || picked == 2) && picked + 2 <= n - 1;
}

void PlaceRing(Path& p, int first, const Geometry::PointList& ring)
{
    const int n = size(p);
    if (n < 1 || first < 1) return;
    int k = 1;
    for (int j = first; j <= n - 1 && k <= ring.Count(); j += 2, ++k) p.Points(j) = ring(k);
    p.Points(n) = p.Points(1);
}

QString ObjectPointLine(int i, QPoint point)
{
    return QString::number(i) + QLatin1Char('.') + platform::rt::str(point.x()) + QLatin1Char('-') +
           platform::rt::str(point.y());
}

}
