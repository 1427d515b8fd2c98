#pragma once
// Regions: sets of whole pixels, shared values over QRegion. A default Region
// is the null handle (no region at all); an empty region is a region.
// Polygon, ellipse and path regions take the pixels whose centres lie inside
// the outline, with the top-left rule on exact hits, so a polygon through the
// corners (0,0)-(10,10) covers pixels 0..9 both ways and its box is 0,0,10,10.
#include <QByteArray>
#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>
#include <QRegion>

#include <span>

namespace platform::gdi {

// Polygon fill rules, numbered as the drawing code stores them.
enum class FillMode { Alternate = 1, Winding = 2 };

enum class CombineMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// Results of combine() and type(): the kind of region, or Error.
enum RegionType { Error = 0, NullRegion = 1, SimpleRegion = 2, ComplexRegion = 3 };

// A bounding box with exclusive right and bottom.
struct RegionBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const RegionBox&) const = default;
};

class Region {
public:
    Region() = default; // the null handle

    // Pixels l..r-1 x t..b-1; the corners may come in either order.
    static Region rect(int l, int t, int r, int b);
    // The polygon through the points (closed back to the first) under the fill rule.
    static Region polygon(std::span<const QPoint> points, FillMode mode = FillMode::Alternate);
    // Whether polygon(points, mode) would hold the pixel, found from its row
    // alone: a hit test need not make the region of every shape it asks.
    static bool polygonContains(std::span<const QPoint> points, FillMode mode, int x, int y);
    // Several polygons in one region; counts[i] points each, taken in turn.
    static Region polyPolygon(std::span<const QPoint> points, std::span<const int> counts, FillMode mode = FillMode::Alternate);
    // The ellipse inscribed in the box l..r x t..b.
    static Region ellipse(int l, int t, int r, int b);
    // The area of a path in device coordinates: each figure flattened, its points
    // rounded to whole pixels, the path's own fill rule.
    static Region fromPath(const QPainterPath& path);
    // Figures already flattened (device coordinates), rounded to whole pixels.
    static Region fromPolygons(const QList<QPolygonF>& figures, FillMode mode);
    // Wraps a QRegion as it is.
    static Region fromQRegion(const QRegion& region);

    bool isNull() const { return !m_valid; }
    bool isEmpty() const { return m_region.isEmpty(); }
    // NullRegion (empty), SimpleRegion (one rectangle) or ComplexRegion; Error for the null handle.
    RegionType type() const;

    // CombineRgn: this region becomes a (op) b; returns the new type, or Error
    // (leaving this region as it was) when a needed operand is the null handle.
    RegionType combine(const Region& a, const Region& b, CombineMode mode);

    bool contains(int x, int y) const { return m_valid && m_region.contains(QPoint(x, y)); }
    // GetRgnBox: exclusive right and bottom; all zero when empty or null.
    RegionBox box() const;
    // OffsetRgn; returns the new type.
    RegionType offset(int dx, int dy);

    const QRegion& qRegion() const { return m_region; }

    // The system's region data block: a 32-byte header (32, type 1, count,
    // count * 16, bounding box) and the rectangles as left, top, right, bottom,
    // all 32-bit little-endian. Empty for the null handle.
    QByteArray toRegionData() const;
    // A region from such a block; the null handle when the block is malformed.
    static Region fromRegionData(const QByteArray& data);

    // Same pixels.
    bool operator==(const Region& other) const { return m_valid == other.m_valid && m_region == other.m_region; }

private:
    explicit Region(QRegion r) : m_valid(true), m_region(std::move(r)) {}
    bool m_valid = false;
    QRegion m_region;
};

}
