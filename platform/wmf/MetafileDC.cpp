/*
 * Records GDI-style drawing calls as Windows Metafile records, kept in one growing byte buffer,
 * then hands them out through data() or writes them to a file through close(). Drawing calls go
 * one of three ways. Inside an open path bracket they extend the path. Connected line calls
 * outside one gather into a run, drawn together when the pen or background state changes or
 * another record must follow them. Every other call flushes the run and writes its records at
 * once. Pens, brushes, fonts, modes, mapping and the player's position are written lazily: each is
 * compared with what was last written and recorded only when it differs. Shapes the format cannot
 * say directly are broken down before writing: geometric dashes become short solid polylines, path
 * fills become polygons, hatches become lines and image fills become bitmap pieces.
 */
#include "platform/wmf/MetafileDC.h"

#include "platform/gdi/Blit.h"
#include "platform/gdi/FigureBuilder.h"

#include "platform/rt/Cp1252.h"
#include "platform/wmf/Bytes.h"
#include "platform/wmf/Dib.h"
#include "platform/wmf/Records.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace platform::wmf {

using gdi::Brush;
using gdi::LogFont;
using gdi::Pen;
namespace pt = gdi::pt;
using gdi::FigureBuilder;

namespace {

// Point lists of a record are counted in 16 bits.
constexpr int kMaxRecordPoints = 32767;
// Past this many dashes in one stroke (a fine table along a long line) the
// line is written whole with the nearest stock style instead.
constexpr qsizetype kMaxDashes = 200000;

// Rounds half up: 2.5 gives 3 and -2.5 gives -2. The result is clamped to the int range, so huge
// values saturate instead of overflowing.
int roundToInt(double v)
{
    // Only NaN compares unequal to itself, so a NaN coordinate becomes 0.
    if (!(v == v))
        return 0;
    return int(std::clamp(std::floor(v + 0.5), double(INT_MIN), double(INT_MAX)));
}

QPoint roundPoint(QPointF p)
{
    return {roundToInt(p.x()), roundToInt(p.y())};
}


// Skips a point equal to the last one, so flattened curves, dashes and rounded points never
// produce segments of no length.
void appendDistinct(QVector<QPoint>& v, QPoint p)
{
    if (v.isEmpty() || v.last() != p)
        v.append(p);
}

// A cubic Bezier as line segments of about two units.
void flattenBezier(QVector<QPoint>& out, QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    // The control polygon's length bounds the curve's length, so about len / 2 steps give pieces
    // of at most about two units; a length of 10 gives 5 steps.
    const double len = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
    // Clamped before it becomes an int: far-flung control points give lengths
    // beyond its range (and NaN gives 1).
    const int n = len < 512.0 ? std::max(1, int(std::ceil(len / 2.0))) : 256;
    // k starts at 1 because the start point p0 is already the last point of out.
    for (int k = 1; k <= n; ++k) {
        const double u = double(k) / n, v = 1 - u;
        // The cubic in Bernstein form at parameter u, rounded to whole units.
        appendDistinct(out, roundPoint(v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3));
    }
}

// Thins a point list to at most `limit` points, keeping both ends.
QVector<QPoint> thinned(const QVector<QPoint>& pts, int limit)
{
    // Short lists are returned unchanged, so callers may pass any list; a limit below 2 would
    // divide by zero in the step.
    if (pts.size() <= limit)
        return pts;
    QVector<QPoint> out;
    out.reserve(limit);
    // The picks spread evenly from the first point to the last: 5 points thinned to 3 give a step
    // of 2, so indexes 0, 2 and 4 are kept.
    const double step = double(pts.size() - 1) / (limit - 1);
    for (int i = 0; i < limit; ++i)
        out.append(pts[std::min<qsizetype>(pts.size() - 1, qsizetype(std::floor(i * step + 0.5)))]);
    return out;
}

// The nearest stock style of a user dash table: its shortest repeating
// part, counted in dashes ({3,3,3,3} is the dotted {3,3}).
int stockStyleOf(QVector<int> dashes)
{
    // Only even periods are tried, since dashes come in on/off pairs, and only those dividing the
    // size. The first one that repeats is the shortest. The whole table is never tried as its own
    // period, so a table with no repeat stays whole.
    for (qsizetype period = 2; period < dashes.size(); period += 2) {
        if (dashes.size() % period)
            continue;
        bool repeats = true;
        for (qsizetype i = period; i < dashes.size() && repeats; ++i)
            repeats = dashes[i] == dashes[i % period];
        if (repeats) {
            dashes.resize(period);
            break;
        }
    }
    // Even entries are dashes and odd entries are gaps: count the dashes that draw, and note
    // whether any gap is open.
    bool anyGap = false;
    int dashesOn = 0;
    for (int i = 0; i < dashes.size(); ++i) {
        if (i % 2)
            anyGap = anyGap || dashes[i] > 0;
        else if (dashes[i] > 0)
            ++dashesOn;
    }
    if (dashes.size() == 1)
        return dashes[0] > 0 ? gdi::ps::Dot : gdi::ps::Solid; // n on, n off
    // A table with no open gap draws as a solid line, and one with no drawn dash draws nothing.
    if (!anyGap || dashesOn == 0)
        return dashesOn == 0 ? gdi::ps::Null : gdi::ps::Solid;
    // One dash per period is a Dash when it is at least twice its gap, else a Dot. {6, 3} gives a
    // Dash and {3, 3} a Dot.
    if (dashesOn == 1) {
        const int on = dashes[0], off = std::max(1, dashes[1]);
        return on >= 2 * off ? gdi::ps::Dash : gdi::ps::Dot;
    }
    // Two dashes per period map to DashDot, three or more to DashDotDot.
    return dashesOn == 2 ? gdi::ps::DashDot : gdi::ps::DashDotDot;
}

// The dashes of a line as lines of their own, the table (on, off, ... in
// logical units, an even count with some of each) starting afresh at the
// line's first point, as a stroke of the whole line starts it. False when
// there would be more than kMaxDashes of them.
bool dashesOf(const QVector<QPoint>& line, const QVector<double>& table, QVector<QVector<QPoint>>& out)
{
    // k indexes the table entry in force, left is what remains of it, and on tells whether that
    // entry draws. The line must have a point and the table an entry; flatten and dashTable give
    // both.
    qsizetype k = 0;
    double left = table[0];
    bool on = true;
    QVector<QPoint> dash{line[0]};
    auto finish = [&] {
        if (dash.size() >= 2)
            out.append(dash);
        dash.clear();
    };
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a(line[i - 1]), b(line[i]);
        const double length = QLineF(a, b).length();
        double t = 0;
        // Cuts the segment wherever the current entry runs out. With table {4, 2} and a segment of
        // length 10, a dash ends at 4 and the next starts at 6. At t = 6, 10 - 6 is not more than
        // 4, so the loop stops with 4 still owed by the dash.
        while (length - t > left) {
            t += left;
            const QPoint at = roundPoint(a + (b - a) * (t / length));
            if (on) {
                appendDistinct(dash, at);
                finish();
                // Stops at once when the dash count passes the limit, so that a very fine table
                // does not build a huge list only to throw it away.
                if (out.size() > kMaxDashes)
                    return false;
            } else {
                // A gap has ended, so a new dash starts at the cut point.
                dash = {at};
            }
            k = (k + 1) % table.size();
            left = table[k];
            on = !on;
        }
        // The unused part of the entry carries on into the next segment, so dashes run on round
        // corners instead of restarting at each point.
        left -= length - t;
        if (on)
            appendDistinct(dash, line[i]);
    }
    // The last dash may end at the line's final point without being cut.
    finish();
    return out.size() <= kMaxDashes;
}

// Unit (x, y) of a fill is inside when the point (x, y), moved this little
// right and down, is inside under the fill mode: as the screen fills, a
// point on a left or top edge is in, on a right or bottom edge out.
constexpr double kSampleShift = 1.0 / 64;

// Rows of a filled outline as spans of whole units (inside as above). Rows
// with the same spans, one under the other, make one band.
struct Band {
    int top = 0;
    int height = 0;
    QVector<std::pair<int, int>> spans; // first unit, one past the last
};

// The edges of a fill's outline: every figure closed, curves flattened,
// edges of no length left out.
struct Edge {
    QPointF a, b;
};

// Any figure may hold curves, open figures and repeated points. The crossing tests below need
// straight edges with every figure closed, so this reduces the figures to that form.
QVector<Edge> fillEdges(const QVector<gdi::DeviceContext::PathPoint>& figures)
{
    QPainterPath qp;
    for (qsizetype i = 0; i < figures.size(); ++i) {
        // The close flag is stripped so that only the point's kind remains; it is tested
        // separately below.
        const unsigned char t = figures[i].type & ~pt::CloseFigure;
        // The first point always starts a subpath, whatever its type says.
        if (t == pt::MoveTo || qp.elementCount() == 0)
            qp.moveTo(figures[i].p);
        else if (t == pt::BezierTo && i + 2 < figures.size()) {
            qp.cubicTo(figures[i].p, figures[i + 1].p, figures[i + 2].p);
            i += 2;
        } else
            qp.lineTo(figures[i].p);
        if (figures[i].type & pt::CloseFigure)
            qp.closeSubpath();
    }
    QVector<Edge> edges;
    for (const QPolygonF& poly : qp.toSubpathPolygons()) {
        // The index wraps round to the first point, so every polygon is closed here. Where it
        // already ends on its first point, the extra edge has no length and is skipped.
        for (qsizetype i = 0; i < poly.size() && poly.size() > 1; ++i) {
            const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
            if (std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y()) && a != b)
                edges.append({a, b});
        }
    }
    return edges;
}

// Where the line n.p = s runs inside the outline under the fill mode, as
// intervals of t = axis.p. An edge counts when it crosses from n.p <= s to
// n.p > s or back, as a row of pixels is crossed, so a line through
// a corner is crossed once.
QVector<std::pair<double, double>> insideAlong(const QVector<Edge>& edges, QPointF n, double s, QPointF axis, int fillMode)
{
    // Each crossing is kept as its place along the axis and its direction, +1 when going from the
    // n.p <= s side to the other and -1 back.
    QVector<std::pair<double, int>> crossings;
    for (const Edge& e : edges) {
        const double da = n.x() * e.a.x() + n.y() * e.a.y() - s, db = n.x() * e.b.x() + n.y() * e.b.y() - s;
        const int dir = da <= 0 && db > 0 ? 1 : db <= 0 && da > 0 ? -1 : 0;
        if (!dir)
            continue;
        // dir is set only when da and db lie on different sides, so da - db is never zero here.
        const QPointF p = e.a + (e.b - e.a) * (da / (da - db));
        crossings.append({axis.x() * p.x() + axis.y() * p.y(), dir});
    }
    // Sorted by place along the axis, so the walk below meets crossings in order.
    std::sort(crossings.begin(), crossings.end());
    QVector<std::pair<double, double>> out;
    int winding = 0;
    double start = 0;
    // Winding mode counts direction; alternate mode only counts crossings, so its parity decides.
    auto inside = [&] { return fillMode == gdi::fill::Winding ? winding != 0 : (winding & 1) != 0; };
    // Each change from outside to inside opens an interval and the reverse closes it. A square
    // from x 0 to 10, cut across its middle, gives the single interval (0, 10).
    for (const auto& [t, dir] : crossings) {
        const bool was = inside();
        winding += fillMode == gdi::fill::Winding ? dir : 1;
        if (!was && inside())
            start = t;
        else if (was && !inside())
            out.append({start, t});
    }
    return out;
}

// Builds a fill's rows with the same inside rule for every unit, whatever the outline, so that a
// fill drawn piece by piece covers what the screen fill would.
QVector<Band> spanBands(const QVector<gdi::DeviceContext::PathPoint>& figures, int fillMode, const QRect& area)
{
    const QVector<Edge> edges = fillEdges(figures);
    // The vertical reach of all edges decides which rows need cutting.
    double top = 1e300, bottom = -1e300;
    for (const Edge& e : edges) {
        top = std::min({top, e.a.y(), e.b.y()});
        bottom = std::max({bottom, e.a.y(), e.b.y()});
    }
    QVector<Band> bands;
    if (edges.isEmpty())
        return bands;
    // Rows from the top edge's row down to the bottom edge's, kept inside the area.
    const int y0 = int(std::max<double>(area.top(), std::floor(top)));
    const int y1 = int(std::min<double>(double(area.top()) + area.height(), std::ceil(bottom)));
    const double left = area.left(), right = double(area.left()) + area.width();
    for (int y = y0; y < y1; ++y) {
        QVector<std::pair<int, int>> spans;
        for (const auto& [from, to] :
             insideAlong(edges, QPointF(0, 1), y + kSampleShift, QPointF(1, 0), fillMode)) {
            // Unit x is inside when x + 1/64 is, so the first unit is the ceiling of from - 1/64
            // and one past the last is the ceiling of to - 1/64. From 2.0 to 5.0 gives units 2 to
            // 4; from 2.5 gives 3 as the first.
            const int a = int(std::max(left, std::ceil(from - kSampleShift)));
            const int b = int(std::min(right, std::ceil(to - kSampleShift)));
            if (a >= b)
                continue;
            // Rounding can make neighbouring intervals touch or overlap; such spans are joined
            // into one.
            if (!spans.isEmpty() && a <= spans.last().second)
                spans.last().second = std::max(spans.last().second, b);
            else
                spans.append({a, b});
        }
        if (spans.isEmpty())
            continue;
        // A row adds to the band above only when it follows it directly and has the same spans, so
        // each band can be drawn as whole rectangles.
        if (!bands.isEmpty() && bands.last().top + bands.last().height == y && bands.last().spans == spans)
            ++bands.last().height;
        else
            bands.append({y, 1, spans});
    }
    return bands;
}

}

// ---------------------------------------------------------------------------

namespace {

// One limit for the whole process. Each context reads it when it is made, so setMaxRecordBytes
// changes only contexts made afterwards.
qsizetype& recordLimit()
{
    static qsizetype bytes = MetafileDC::kMaxRecordBytes;
    return bytes;
}

}

void MetafileDC::setMaxRecordBytes(qsizetype bytes)
{
    // Zero or a negative size restores the default; larger sizes are capped at the default.
    recordLimit() = bytes > 0 ? std::min(bytes, kMaxRecordBytes) : kMaxRecordBytes;
}

MetafileDC::MetafileDC() : maxRecordBytes_(recordLimit()) {}

MetafileDC::MetafileDC(const QString& path)
    : file_(std::make_unique<sys::FileReplacement>(path)), maxRecordBytes_(recordLimit())
{
    // The bytes go to a temporary file beside the target and replace it only
    // when all of them are on disk; a context never closed leaves it as it was.
    open_ = file_->isOpen();
}

MetafileDC::~MetafileDC() = default;

// Builds the header from what is recorded so far, so it is only right once the last record is in.
// data() and close() call it after flushRun.
QByteArray MetafileDC::header() const
{
    QByteArray out;
    detail::Writer w(out);
    // The file size in words: the header, the records (always whole words, since record pads them)
    // and the three-word end record.
    const std::uint32_t words = std::uint32_t(kMetaHeaderBytes / 2 + records_.size() / 2 + 3);
    w.u16(1);      // kept in memory, as the system writes them
    w.u16(9);      // header size in words
    w.u16(0x0300); // version
    w.u32(words);
    // The largest number of object slots in use at once, cut to 16 bits.
    w.u16(std::uint16_t(std::min<std::size_t>(tableSize_, 0xFFFF)));
    // The longest record, tracked by record().
    w.u32(maxRecordWords_);
    w.u16(0);
    return out;
}

namespace {

// The end record is three words: its 32-bit size and the end function.
QByteArray endRecord()
{
    QByteArray out;
    detail::Writer w(out);
    w.u32(3);
    w.u16(fn::Eof);
    return out;
}

}

// Flushes pending lines first so they are in the copy. The context stays open and can be drawn on
// and read again.
QByteArray MetafileDC::data()
{
    flushRun();
    QByteArray out;
    // The six extra bytes are the end record.
    out.reserve(kMetaHeaderBytes + records_.size() + 6);
    out += header();
    out += records_;
    out += endRecord();
    return out;
}

// Returns false when closed before, when a record would not fit, when the file could not be
// opened, or when a write or the commit fails. A context with no file has nothing to write and
// returns true.
bool MetafileDC::close(const std::function<bool()>& goesOn)
{
    if (closed_)
        return false;
    flushRun();
    closed_ = true;
    if (full_)
        return false;
    if (!file_)
        return true;
    if (!open_)
        return false;
    // A write, flush or sync that fails anywhere, or a stop, leaves the old
    // file in place. The records go as they are kept, in pieces: no second
    // copy of them is made.
    constexpr qsizetype kPiece = qsizetype(4) << 20;
    bool ok = file_->write(header());
    // goesOn is asked before each 4 MiB piece, so a long write can be stopped between pieces.
    for (qsizetype at = 0; ok && at < records_.size(); at += kPiece) {
        if (goesOn && !goesOn()) {
            file_->cancel();
            return false;
        }
        ok = file_->write(QByteArray::fromRawData(records_.constData() + at, std::min(kPiece, records_.size() - at)));
    }
    ok = ok && file_->write(endRecord());
    // A stop after the last piece still cancels, before the file is committed.
    if (ok && goesOn && !goesOn()) {
        file_->cancel();
        return false;
    }
    // The target is replaced only when the commit reports the bytes written.
    return file_->commit() == sys::WriteStatus::Written;
}

// Metafile coordinates are 16-bit. A value outside that range is clamped to its nearer end and
// overflowed_ is set: 40000 is written as 32767.
std::int16_t MetafileDC::coord(std::int64_t v)
{
    if (v < SHRT_MIN || v > SHRT_MAX) {
        overflowed_ = true;
        return std::int16_t(v < 0 ? SHRT_MIN : SHRT_MAX);
    }
    return std::int16_t(v);
}

// Appends one record to the buffer: its length in words, its function, then its parameters.
void MetafileDC::record(std::uint16_t function, const QByteArray& params)
{
    if (!recording() || full_)
        return;
    // A metafile that cannot hold the record is not whole: nothing more goes in.
    if (records_.size() + params.size() + 8 > maxRecordBytes_) {
        full_ = true;
        return;
    }
    QByteArray p = params;
    // Record lengths count 16-bit words, so odd parameters get a zero pad byte.
    if (p.size() % 2)
        p.append('\0');
    // Three words of head plus the parameters: five parameter bytes pad to six and give a record
    // of 6 words.
    const std::uint32_t words = std::uint32_t(3 + p.size() / 2);
    detail::Writer w(records_);
    w.u32(words);
    w.u16(function);
    w.bytes(p);
    maxRecordWords_ = std::max(maxRecordWords_, words);
}

// Each value keeps its low 16 bits, so a negative number is written in two's complement.
// Coordinates go through coord() first so that they clamp instead of wrapping.
void MetafileDC::recordWords(std::uint16_t function, std::initializer_list<std::int64_t> words)
{
    QByteArray p;
    detail::Writer w(p);
    for (std::int64_t v : words)
        w.u16(std::uint16_t(v & 0xFFFF));
    record(function, p);
}

// ---- Objects ----------------------------------------------------------------

int MetafileDC::allocateSlot()
{
    // The lowest free slot is reused; when none is free the table grows by one.
    const auto free = std::find(slots_.begin(), slots_.end(), false);
    const int slot = int(free - slots_.begin());
    if (free == slots_.end())
        slots_.push_back(true);
    else
        *free = true;
    // tableSize_ keeps the most slots ever in use, as the header needs.
    tableSize_ = std::max(tableSize_, slots_.size());
    return slot;
}

void MetafileDC::replaceObject(int& slot, std::uint16_t function, const QByteArray& params)
{
    // The new object takes the lowest free slot; the one it replaces goes
    // after the selection, so its slot is free for the next object.
    const int fresh = allocateSlot();
    record(function, params);
    recordWords(fn::SelectObject, {fresh});
    if (slot >= 0) {
        recordWords(fn::DeleteObject, {slot});
        // The old slot is marked free only after its delete record is written.
        slots_[std::size_t(slot)] = false;
    }
    slot = fresh;
}

// Writes a pen object only when none is selected yet or the pen differs from the one last written.
void MetafileDC::realisePen()
{
    const Pen& pen = state_.pen;
    if (penSlot_ >= 0 && writtenPen_ == pen)
        return;
    int style = pen.style();
    if (pen.isExtended()) {
        // A user dash table has no record form, so the nearest stock style is written instead.
        if (style == gdi::ps::UserStyle)
            style = stockStyleOf(pen.dashes());
        // Caps and joins fit the record's style word; the geometric flag does not.
        if (style != gdi::ps::Null)
            style |= pen.endCap() | pen.join();
    }
    QByteArray p;
    detail::Writer w(p);
    w.u16(std::uint16_t(style));
    w.i16(coord(pen.width()));
    w.i16(0);
    // Only the 24 colour bits are written.
    w.u32(std::uint32_t(pen.colour()) & 0xFFFFFFu);
    replaceObject(penSlot_, fn::CreatePenIndirect, p);
    writtenPen_ = pen;
}

// Writes a brush only when none is selected yet or the brush differs from the one last written.
void MetafileDC::realiseBrush()
{
    const Brush& brush = state_.brush;
    if (brushSlot_ >= 0 && writtenBrush_ == brush)
        return;
    QByteArray p;
    detail::Writer w(p);
    if (brush.style() == gdi::bs::Pattern) {
        const QByteArray dib = encodePackedDib(brush.patternImage());
        // A 1-bit pattern paints in the text and background colours of the
        // context it is used on; a colour one paints its own pixels.
        w.u16(std::uint16_t(brush.isMonoPattern() ? brushstyle::Pattern : brushstyle::DibPattern));
        w.u16(dibusage::RgbColors);
        w.bytes(dib);
        replaceObject(brushSlot_, fn::DibCreatePatternBrush, p);
    } else {
        int style = brushstyle::Solid;
        if (brush.style() == gdi::bs::Null)
            style = brushstyle::Null;
        else if (brush.style() == gdi::bs::Hatched)
            style = brushstyle::Hatched;
        w.u16(std::uint16_t(style));
        w.u32(std::uint32_t(brush.colour()) & 0xFFFFFFu);
        // The hatch word is written for every non-pattern brush and read only for hatched ones.
        w.u16(std::uint16_t(brush.hatchStyle()));
        replaceObject(brushSlot_, fn::CreateBrushIndirect, p);
    }
    writtenBrush_ = brush;
}

// Writes the font only when none is selected yet or it differs from the one last written.
void MetafileDC::realiseFont()
{
    const LogFont& f = state_.font;
    if (fontSlot_ >= 0 && writtenFont_ == f)
        return;
    QByteArray p;
    detail::Writer w(p);
    w.i16(coord(f.height));
    w.i16(coord(f.width));
    // Angles in tenths of a degree are clamped to 16 bits instead of wrapping round.
    w.i16(std::int16_t(std::clamp(f.escapement, SHRT_MIN, SHRT_MAX)));
    w.i16(std::int16_t(std::clamp(f.orientation, SHRT_MIN, SHRT_MAX)));
    // Weight is kept between 0 and 1000.
    w.i16(std::int16_t(std::clamp(f.weight, 0, 1000)));
    w.u8(f.italic ? 1 : 0);
    w.u8(f.underline ? 1 : 0);
    w.u8(f.strikeOut ? 1 : 0);
    w.u8(std::uint8_t(f.charSet));
    w.u8(std::uint8_t(f.outPrecision));
    w.u8(std::uint8_t(f.clipPrecision));
    w.u8(std::uint8_t(f.quality));
    w.u8(std::uint8_t(f.pitchAndFamily));
    // The face is at most 31 bytes plus zero fill to 32, so it always ends in a zero byte; a
    // 40-character name keeps its first 31.
    QByteArray face = cp1252::encode(f.faceName).left(31);
    face.append(QByteArray(32 - face.size(), '\0'));
    w.bytes(face);
    replaceObject(fontSlot_, fn::CreateFontIndirect, p);
    writtenFont_ = f;
}

// Each mode is written only when it differs from its last written value; an empty optional never
// matches, so the first use always writes it.
void MetafileDC::syncModes()
{
    auto sync = [this](std::optional<int>& written, int value, std::uint16_t function) {
        if (written == value)
            return;
        recordWords(function, {value});
        written = value;
    };
    sync(rop2W_, state_.rop2, fn::SetRop2);
    sync(bkModeW_, state_.bkMode, fn::SetBkMode);
    sync(fillModeW_, state_.polyFillMode, fn::SetPolyFillMode);
    sync(alignW_, state_.textAlign, fn::SetTextAlign);
    auto syncColour = [this](std::optional<int>& written, int value, std::uint16_t function) {
        // Colours are compared and written as 24 bits, low word first: 0x123456 goes as 0x3456 and
        // then 0x12.
        value &= 0xFFFFFF;
        if (written == value)
            return;
        recordWords(function, {value & 0xFFFF, value >> 16});
        written = value;
    };
    syncColour(bkColorW_, state_.bkColor, fn::SetBkColor);
    syncColour(textColorW_, state_.textColor, fn::SetTextColor);
}

// The player's position matters only to records that use it, so this is written just before one.
void MetafileDC::syncPosition()
{
    if (positionW_ == state_.position)
        return;
    // Coordinates go y first, the reverse of their order in the call, as in every mapping and
    // position record here.
    recordWords(fn::MoveTo, {coord(state_.position.y()), coord(state_.position.x())});
    positionW_ = state_.position;
}

void MetafileDC::prepareLines()
{
    syncModes();
    realisePen();
}

// Fills need the pen as well, since the player outlines filled shapes with the selected pen.
void MetafileDC::prepareFills()
{
    syncModes();
    realisePen();
    realiseBrush();
}

// ---- State ------------------------------------------------------------------

int MetafileDC::save()
{
    // The run is written with the state it was drawn under before the level is saved.
    flushRun();
    return DeviceContext::save();
}

// No record is written for a restore. Pens, brushes, fonts and modes follow at the next drawing
// call, since each is compared with what was last written; only the mapping, which those calls do
// not write, is rewritten here.
bool MetafileDC::restore(int level)
{
    flushRun();
    if (!DeviceContext::restore(level))
        return false;
    // The player keeps the mapping last recorded: bring it back in line.
    if (state_.mapMode != mappingW_.mapMode) {
        recordWords(fn::SetMapMode, {state_.mapMode});
        mappingW_.mapMode = state_.mapMode;
    }
    if (state_.windowOrg != mappingW_.windowOrg) {
        recordWords(fn::SetWindowOrg, {coord(state_.windowOrg.y()), coord(state_.windowOrg.x())});
        mappingW_.windowOrg = state_.windowOrg;
    }
    if (state_.windowExt != mappingW_.windowExt) {
        recordWords(fn::SetWindowExt, {coord(state_.windowExt.height()), coord(state_.windowExt.width())});
        mappingW_.windowExt = state_.windowExt;
    }
    if (state_.viewportOrg != mappingW_.viewportOrg) {
        recordWords(fn::SetViewportOrg, {coord(state_.viewportOrg.y()), coord(state_.viewportOrg.x())});
        mappingW_.viewportOrg = state_.viewportOrg;
    }
    if (state_.viewportExt != mappingW_.viewportExt) {
        recordWords(fn::SetViewportExt, {coord(state_.viewportExt.height()), coord(state_.viewportExt.width())});
        mappingW_.viewportExt = state_.viewportExt;
    }
    return true;
}

int MetafileDC::setMapMode(int mode)
{
    flushRun();
    // A mode outside the known range is refused with 0 and nothing is recorded.
    if (mode < gdi::mm::Text || mode > gdi::mm::Anisotropic)
        return 0;
    const int old = std::exchange(state_.mapMode, mode);
    recordWords(fn::SetMapMode, {mode});
    mappingW_.mapMode = mode;
    return old;
}

QPoint MetafileDC::setWindowOrg(QPoint org)
{
    flushRun();
    const QPoint old = std::exchange(state_.windowOrg, org);
    recordWords(fn::SetWindowOrg, {coord(org.y()), coord(org.x())});
    mappingW_.windowOrg = org;
    return old;
}

QSize MetafileDC::setWindowExt(QSize ext)
{
    flushRun();
    const QSize old = state_.windowExt;
    // A zero extent is refused: the old extent is kept and returned, and nothing is recorded.
    if (ext.width() == 0 || ext.height() == 0)
        return old;
    state_.windowExt = ext;
    recordWords(fn::SetWindowExt, {coord(ext.height()), coord(ext.width())});
    mappingW_.windowExt = ext;
    return old;
}

QPoint MetafileDC::setViewportOrg(QPoint org)
{
    flushRun();
    const QPoint old = std::exchange(state_.viewportOrg, org);
    recordWords(fn::SetViewportOrg, {coord(org.y()), coord(org.x())});
    mappingW_.viewportOrg = org;
    return old;
}

QSize MetafileDC::setViewportExt(QSize ext)
{
    flushRun();
    const QSize old = state_.viewportExt;
    // As for the window, a zero extent is refused and nothing is recorded.
    if (ext.width() == 0 || ext.height() == 0)
        return old;
    state_.viewportExt = ext;
    recordWords(fn::SetViewportExt, {coord(ext.height()), coord(ext.width())});
    mappingW_.viewportExt = ext;
    return old;
}

// ---- Figures ----------------------------------------------------------------

void MetafileDC::addFigures(const QVector<PathPoint>& figures)
{
    // Whole figures go into the path as they are; newFigure_ is set as they end it.
    pathToExtend() += figures;
    newFigure_ = true;
}

// Turns figures into lists of whole-unit points. With closeAll every figure is closed, as fills
// need; otherwise only figures marked closed are. Figures of fewer than two distinct points are
// dropped.
QVector<QVector<QPoint>> MetafileDC::flatten(const QVector<PathPoint>& figures, bool closeAll) const
{
    QVector<QVector<QPoint>> out;
    bool closed = false;
    auto finish = [&] {
        if (out.isEmpty())
            return;
        QVector<QPoint>& f = out.last();
        if ((closed || closeAll) && f.size() > 1 && f.first() != f.last())
            f.append(f.first());
        closed = false;
    };
    for (int i = 0; i < figures.size(); ++i) {
        const unsigned char t = figures[i].type & ~pt::CloseFigure;
        // A point that is not a move but comes first still starts a figure, and is drawn from.
        if (t == pt::MoveTo || out.isEmpty()) {
            finish();
            out.append(QVector<QPoint>());
            appendDistinct(out.last(), roundPoint(figures[i].p));
            if (t == pt::MoveTo)
                continue;
        }
        QVector<QPoint>& f = out.last();
        // A Bezier runs from the figure's last point, with the next three points as its controls
        // and end.
        if (t == pt::BezierTo && i + 2 < figures.size()) {
            flattenBezier(f, f.last(), figures[i].p, figures[i + 1].p, figures[i + 2].p);
            i += 2;
        } else {
            appendDistinct(f, roundPoint(figures[i].p));
        }
        if (figures[i].type & pt::CloseFigure) {
            closed = true;
            finish();
            // Lines after a close start from the figure's first point.
            const QPoint start = f.first();
            out.append(QVector<QPoint>{start});
        }
    }
    finish();
    out.erase(std::remove_if(out.begin(), out.end(), [](const QVector<QPoint>& f) { return f.size() < 2; }), out.end());
    return out;
}

// Writes one line of any length, in as many records as it needs.
void MetafileDC::writePolyline(const QVector<QPoint>& points)
{
    if (points.size() == 2) {
        // One segment: a move and a line, since some readers pass over
        // polylines of two points.
        recordWords(fn::MoveTo, {coord(points[0].y()), coord(points[0].x())});
        recordWords(fn::LineTo, {coord(points[1].y()), coord(points[1].x())});
        // LineTo moves the player's position, so the written position is updated to match.
        positionW_ = points[1];
        return;
    }
    // Longer lines than a record holds continue in the next one from the same point.
    for (qsizetype start = 0; start + 1 < points.size(); start += kMaxRecordPoints - 1) {
        const qsizetype n = std::min<qsizetype>(kMaxRecordPoints, points.size() - start);
        QByteArray p;
        detail::Writer w(p);
        w.i16(std::int16_t(n));
        for (qsizetype i = start; i < start + n; ++i) {
            w.i16(coord(points[i].x()));
            w.i16(coord(points[i].y()));
        }
        record(fn::Polyline, p);
    }
}

// Writes closed outlines as one Polygon record, or as PolyPolygon records when there are more than
// one.
void MetafileDC::writePolygons(const QVector<QVector<QPoint>>& polygons)
{
    QVector<QVector<QPoint>> polys;
    for (const auto& poly : polygons) {
        QVector<QPoint> pts = poly;
        // The player joins last to first itself, so a repeated first point would only add an edge
        // of no length.
        if (pts.size() > 2 && pts.first() == pts.last())
            pts.removeLast(); // polygons close themselves
        if (pts.size() >= 2)
            polys.append(thinned(pts, kMaxRecordPoints));
    }
    if (polys.isEmpty())
        return;
    if (polys.size() == 1) {
        QByteArray p;
        detail::Writer w(p);
        w.i16(std::int16_t(polys[0].size()));
        for (const QPoint& q : polys[0]) {
            w.i16(coord(q.x()));
            w.i16(coord(q.y()));
        }
        record(fn::Polygon, p);
        return;
    }
    // Each record holds up to 32767 polygons, each thinned already to that many points.
    for (qsizetype start = 0; start < polys.size(); start += kMaxRecordPoints) {
        const qsizetype n = std::min<qsizetype>(kMaxRecordPoints, polys.size() - start);
        QByteArray p;
        detail::Writer w(p);
        w.u16(std::uint16_t(n));
        for (qsizetype i = start; i < start + n; ++i)
            w.u16(std::uint16_t(polys[i].size()));
        for (qsizetype i = start; i < start + n; ++i) {
            for (const QPoint& q : polys[i]) {
                w.i16(coord(q.x()));
                w.i16(coord(q.y()));
            }
        }
        record(fn::PolyPolygon, p);
    }
}

// Returns false only when nothing is being recorded; a null pen or an empty figure draws nothing
// and counts as done.
bool MetafileDC::strokeOut(const QVector<PathPoint>& figures)
{
    if (!recording())
        return false;
    if (state_.pen.isNull())
        return true;
    const auto lines = flatten(figures, false);
    if (lines.isEmpty())
        return true;
    // A non-empty table means the pen's dashes are drawn piece by piece instead of by the player.
    const QVector<double> table = dashTable();
    if (!table.isEmpty()) {
        writeDashes(lines, table);
        return true;
    }
    prepareLines();
    for (const auto& line : lines)
        writePolyline(line);
    return true;
}

// The dash pattern of an extended pen in logical units, or empty when the pen draws plain lines.
QVector<double> MetafileDC::dashTable() const
{
    const Pen& pen = state_.pen;
    if (!pen.isExtended() || pen.isNull())
        return {};
    QVector<double> table;
    if (pen.style() == gdi::ps::UserStyle) {
        // Each dash at least a unit long, as the screen makes it a pixel.
        for (int d : pen.dashes())
            table.append(d > 0 ? std::max(d, 1) : 0);
    } else if (pen.style() >= gdi::ps::Dash && pen.style() <= gdi::ps::DashDotDot) {
        // The stock tables in thirds of the pen's width.
        static const QVector<int> stock[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
        // Stock styles scale with the pen's width, taken as at least 1: Dash at width 3 gives {18,
        // 6} and at width 1 gives {6, 2}.
        for (int d : stock[pen.style() - gdi::ps::Dash])
            table.append(d * std::max(pen.width(), 1) / 3.0);
    }
    // An odd table runs twice round, its gaps becoming dashes the second time.
    if (table.size() % 2)
        table += table;
    bool anyDash = false, anyGap = false;
    for (qsizetype i = 0; i < table.size(); ++i)
        (i % 2 ? anyGap : anyDash) |= table[i] > 0;
    // Without gaps the pen is solid, without dashes it draws nothing: the
    // records say that as they are.
    if (!anyDash || !anyGap)
        return {};
    return table;
}

// Draws every dash of every line as its own solid polyline, so the player need not know the pen's
// table.
void MetafileDC::writeDashes(const QVector<QVector<QPoint>>& lines, const QVector<double>& table)
{
    QVector<QVector<QPoint>> dashes;
    for (const auto& line : lines) {
        // If any line has too many dashes, all the lines are drawn whole instead; realisePen then
        // writes the pen with its nearest stock style.
        if (!dashesOf(line, table, dashes)) {
            prepareLines();
            for (const auto& whole : lines)
                writePolyline(whole);
            return;
        }
    }
    if (dashes.isEmpty())
        return;
    const Pen pen = state_.pen;
    // A solid pen of the same width, colour, caps and joins draws the pieces; the dashed pen is
    // put back afterwards.
    state_.pen = Pen::ext(gdi::ps::Geometric | gdi::ps::Solid | pen.endCap() | pen.join(), pen.width(), pen.colour());
    prepareLines();
    for (const auto& dash : dashes)
        writePolyline(dash);
    state_.pen = pen;
}

// Fills first, so the outline is drawn over the fill as the player would draw it.
bool MetafileDC::filledWithDashes(const QVector<PathPoint>& figure)
{
    fillOut(figure);
    return strokeOut(figure);
}

bool MetafileDC::fillOut(const QVector<PathPoint>& figures)
{
    if (!recording())
        return false;
    // A hollow brush leaves nothing to fill.
    if (state_.brush.isHollow())
        return true;
    const auto polys = flatten(figures, true);
    if (polys.isEmpty())
        return true;
    // The fill alone: a polygon outlined by a null pen.
    const Pen pen = std::exchange(state_.pen, Pen::null());
    prepareFills();
    writePolygons(polys);
    state_.pen = pen;
    return true;
}

// Corners are put in order first, so the box is the same whichever corners the caller gives.
QVector<gdi::DeviceContext::PathPoint> MetafileDC::boxFigure(int left, int top, int right, int bottom, bool isEllipse) const
{
    QVector<PathPoint> fig;
    const double l = std::min(left, right), r = std::max(left, right);
    const double t = std::min(top, bottom), b = std::max(top, bottom);
    if (isEllipse) {
        QPainterPath e;
        e.addEllipse(QRectF(l, t, r - l, b - t));
        bool fresh = true;
        FigureBuilder builder{&fig, &fresh, {}};
        builder.painterPath(e);
        if (!fig.isEmpty())
            fig.last().type |= pt::CloseFigure;
    } else {
        // The rectangle starts at the top-right corner and runs through top-left and bottom-left
        // to bottom-right, closed.
        fig = {{QPointF(r, t), pt::MoveTo},
               {QPointF(l, t), pt::LineTo},
               {QPointF(l, b), pt::LineTo},
               {QPointF(r, b), pt::LineTo | pt::CloseFigure}};
    }
    return fig;
}

// ---- Drawing ----------------------------------------------------------------

QPoint MetafileDC::moveTo(QPoint p)
{
    // The next line outside a path starts a figure of its own here.
    runNew_ = true;
    return DeviceContext::moveTo(p);
}

// Adds connected line calls to one run, so that they become one polyline instead of a record per
// call.
void MetafileDC::addToRun(const std::function<void(FigureBuilder&)>& add)
{
    const State& s = state_;
    // A change in pen, mix mode, background mode or background colour ends the run: it must be
    // drawn with the state it was started under.
    if (!run_.isEmpty() && !(runState_.pen == s.pen && runState_.rop2 == s.rop2 && runState_.bkMode == s.bkMode &&
                             runState_.bkColor == s.bkColor))
        flushRun();
    // The run's state is taken when it starts, and flushRun draws with it.
    if (run_.isEmpty())
        runState_ = state_;
    // Dashes start afresh at each call, as when the calls draw directly,
    // whether a plain pen's stock dashes or a geometric pen's own table:
    // each call is a line of its own.
    if ((!s.pen.isExtended() && s.pen.style() >= gdi::ps::Dash && s.pen.style() <= gdi::ps::DashDotDot)
        || !dashTable().isEmpty())
        runNew_ = true;
    // The builder continues from the current position, so the run's lines join up.
    FigureBuilder b{&run_, &runNew_, QPointF(state_.position)};
    add(b);
}

// Draws the pending run and sets runNew_ so that the next run begins a figure of its own. Every
// call that writes other records calls this first, so records keep the order of the calls.
void MetafileDC::flushRun()
{
    runNew_ = true;
    if (run_.isEmpty() || !recording())
        return;
    const QVector<PathPoint> figures = std::exchange(run_, {});
    // Written with the pen and modes they were drawn with. The lines carry
    // their own points: the player's current position matters to none of them.
    const State now = state_;
    // The state is swapped for the run's and put back, so the current state is left as it was.
    state_ = runState_;
    strokeOut(figures);
    state_ = now;
}

// Inside a path the line extends the path, otherwise it joins the run; both move the current
// position.
bool MetafileDC::lineTo(QPoint p)
{
    if (!recording())
        return false;
    if (pathOpen()) {
        FigureBuilder b{&pathToExtend(), &newFigure_, QPointF(state_.position)};
        b.lineTo(QPointF(p));
        state_.position = p;
        return true;
    }
    addToRun([&](FigureBuilder& b) { b.lineTo(QPointF(p)); });
    state_.position = p;
    return true;
}

// Points are given outright, so the current position is neither used nor changed. The run is
// flushed first so that earlier lines come before this one.
bool MetafileDC::polyline(std::span<const QPoint> points)
{
    if (!recording() || points.size() < 2)
        return false;
    QVector<PathPoint> fig;
    fig.reserve(qsizetype(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        fig.append({QPointF(points[i]), i == 0 ? pt::MoveTo : pt::LineTo});
    if (pathOpen()) {
        addFigures(fig);
        return true;
    }
    flushRun();
    return strokeOut(fig);
}

// Starts at the current position and leaves it on the last point.
bool MetafileDC::polylineTo(std::span<const QPoint> points)
{
    if (!recording() || points.empty())
        return false;
    if (pathOpen()) {
        FigureBuilder b{&pathToExtend(), &newFigure_, QPointF(state_.position)};
        for (const QPoint& p : points)
            b.lineTo(QPointF(p));
    } else {
        addToRun([&](FigureBuilder& b) {
            for (const QPoint& p : points)
                b.lineTo(QPointF(p));
        });
    }
    state_.position = points.back();
    return true;
}

bool MetafileDC::polyBezier(std::span<const QPoint> points)
{
    // A polyBezier needs a start point and whole triples of controls and end: 4, 7, 10 and so on.
    if (!recording() || points.size() < 4 || (points.size() - 1) % 3 != 0)
        return false;
    QVector<PathPoint> fig;
    fig.append({QPointF(points[0]), pt::MoveTo});
    for (std::size_t i = 1; i < points.size(); ++i)
        fig.append({QPointF(points[i]), pt::BezierTo});
    if (pathOpen()) {
        addFigures(fig);
        return true;
    }
    flushRun();
    return strokeOut(fig);
}

bool MetafileDC::polyBezierTo(std::span<const QPoint> points)
{
    // Only whole triples are allowed, and the curves start from the current position.
    if (!recording() || points.empty() || points.size() % 3 != 0)
        return false;
    auto add = [&](FigureBuilder& b) {
        for (std::size_t i = 0; i + 2 < points.size(); i += 3)
            b.bezierTo(QPointF(points[i]), QPointF(points[i + 1]), QPointF(points[i + 2]));
    };
    if (pathOpen()) {
        FigureBuilder b{&pathToExtend(), &newFigure_, QPointF(state_.position)};
        add(b);
    } else {
        addToRun(add);
    }
    state_.position = points.back();
    return true;
}

// Two or more points make a closed figure; the path, the dashed case and the plain record each
// take it as it is.
bool MetafileDC::polygon(std::span<const QPoint> points)
{
    if (!recording() || points.size() < 2)
        return false;
    QVector<PathPoint> fig;
    for (std::size_t i = 0; i < points.size(); ++i)
        fig.append({QPointF(points[i]), i == 0 ? pt::MoveTo : pt::LineTo});
    fig.last().type |= pt::CloseFigure;
    if (pathOpen()) {
        addFigures(fig);
        return true;
    }
    flushRun();
    // A dashed outline cannot go in a Polygon record, so fill and outline are drawn apart.
    if (!dashTable().isEmpty())
        return filledWithDashes(fig);
    prepareFills();
    QVector<QPoint> pts(points.begin(), points.end());
    // Thinned only above the record limit; repeated points are written as given.
    if (pts.size() > kMaxRecordPoints)
        pts = thinned(pts, kMaxRecordPoints);
    QByteArray p;
    detail::Writer w(p);
    w.i16(std::int16_t(pts.size()));
    for (const QPoint& q : pts) {
        w.i16(coord(q.x()));
        w.i16(coord(q.y()));
    }
    record(fn::Polygon, p);
    return true;
}

bool MetafileDC::polyPolygon(std::span<const QPoint> points, std::span<const int> counts)
{
    if (!recording() || counts.empty())
        return false;
    // Each count must be at least 2 and their total must fit the points given; otherwise nothing
    // is drawn and the call fails.
    std::size_t total = 0;
    for (int c : counts) {
        if (c < 2)
            return false;
        total += std::size_t(c);
        if (total > points.size())
            return false;
    }
    QVector<QVector<QPoint>> polys;
    std::size_t k = 0;
    for (int c : counts) {
        polys.append(QVector<QPoint>(points.begin() + k, points.begin() + k + c));
        k += std::size_t(c);
    }
    if (pathOpen()) {
        for (const auto& poly : polys) {
            QVector<PathPoint> fig;
            for (qsizetype i = 0; i < poly.size(); ++i)
                fig.append({QPointF(poly[i]), i == 0 ? pt::MoveTo : pt::LineTo});
            fig.last().type |= pt::CloseFigure;
            addFigures(fig);
        }
        return true;
    }
    // A single polygon takes the Polygon path, with its own dashed and thinned cases.
    if (polys.size() == 1)
        return polygon(std::span<const QPoint>(polys[0].constData(), std::size_t(polys[0].size())));
    flushRun();
    if (!dashTable().isEmpty()) {
        QVector<PathPoint> figs;
        for (const auto& poly : polys) {
            for (qsizetype i = 0; i < poly.size(); ++i)
                figs.append({QPointF(poly[i]), i == 0 ? pt::MoveTo : pt::LineTo});
            figs.last().type |= pt::CloseFigure;
        }
        return filledWithDashes(figs);
    }
    prepareFills();
    writePolygons(polys);
    return true;
}

// Inside a path even an empty box is added; outside one it draws nothing and fails.
bool MetafileDC::rectangle(int left, int top, int right, int bottom)
{
    if (!recording())
        return false;
    if (pathOpen()) {
        addFigures(boxFigure(left, top, right, bottom, false));
        return true;
    }
    if (left == right || top == bottom)
        return false;
    flushRun();
    if (!dashTable().isEmpty()) {
        // The outline runs through the last unit inside, as a rectangle's does.
        fillOut(boxFigure(left, top, right, bottom, false));
        return strokeOut(boxFigure(std::min(left, right), std::min(top, bottom), std::max(left, right) - 1,
                                   std::max(top, bottom) - 1, false));
    }
    prepareFills();
    // Parameters go in reverse order: bottom, right, top, left.
    recordWords(fn::Rectangle, {coord(bottom), coord(right), coord(top), coord(left)});
    return true;
}

bool MetafileDC::ellipse(int left, int top, int right, int bottom)
{
    if (!recording())
        return false;
    if (pathOpen()) {
        addFigures(boxFigure(left, top, right, bottom, true));
        return true;
    }
    if (left == right || top == bottom)
        return false;
    flushRun();
    if (!dashTable().isEmpty())
        return filledWithDashes(boxFigure(left, top, right, bottom, true));
    prepareFills();
    recordWords(fn::Ellipse, {coord(bottom), coord(right), coord(top), coord(left)});
    return true;
}

// Fills with the given brush but leaves the selected brush, pen and modes as they were.
bool MetafileDC::fillRect(int left, int top, int right, int bottom, const Brush& brush)
{
    if (!recording() || left == right || top == bottom)
        return false;
    if (brush.isHollow())
        return true;
    flushRun();
    // No record fills a rectangle: a rectangle under a null pen, copied as is.
    const State kept = state_;
    state_.pen = Pen::null();
    state_.brush = brush;
    state_.rop2 = gdi::r2::CopyPen;
    prepareFills();
    recordWords(fn::Rectangle, {coord(std::max(top, bottom)), coord(std::max(left, right)), coord(std::min(top, bottom)),
                                coord(std::min(left, right))});
    // The whole state comes back. The written pen and brush now differ from it, so the next
    // drawing call selects its own.
    state_ = kept;
    return true;
}

// Records the pixel and returns the colour cut to 24 bits, since a metafile cannot say what the
// player will draw.
int MetafileDC::setPixel(QPoint p, int colour)
{
    if (!recording())
        return gdi::InvalidColour;
    flushRun();
    syncModes();
    colour &= 0xFFFFFF;
    recordWords(fn::SetPixel, {colour & 0xFFFF, colour >> 16, coord(p.y()), coord(p.x())});
    return colour;
}

// A metafile keeps no pixels to read back.
int MetafileDC::getPixel(QPoint) const
{
    return gdi::InvalidColour;
}

// Points and types must match one to one, and validPolyDraw must pass them.
bool MetafileDC::polyDraw(std::span<const QPoint> points, std::span<const unsigned char> types)
{
    if (!recording() || points.size() != types.size() || !validPolyDraw(types))
        return false;
    QPoint position = state_.position;
    auto add = [&](FigureBuilder& b) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const unsigned char t = types[i] & ~pt::CloseFigure;
            bool close = types[i] & pt::CloseFigure;
            if (t == pt::MoveTo) {
                b.moveTo(QPointF(points[i]));
            } else if (t == pt::LineTo) {
                b.lineTo(QPointF(points[i]));
            } else {
                b.bezierTo(QPointF(points[i]), QPointF(points[i + 1]), QPointF(points[i + 2]));
                // A close flag on any point of a Bezier triple closes the figure after the curve.
                close = close || (types[i + 1] & pt::CloseFigure) || (types[i + 2] & pt::CloseFigure);
                i += 2;
            }
            // The position follows the last point handled, a curve's end for a Bezier.
            position = points[i];
            if (close)
                b.close();
        }
    };
    if (pathOpen()) {
        FigureBuilder b{&pathToExtend(), &newFigure_, QPointF(state_.position)};
        add(b);
    } else {
        addToRun(add);
        // A figure left open goes on with the next call; a closed one does not.
    }
    state_.position = position;
    return true;
}

// ---- Text -------------------------------------------------------------------

QSize MetafileDC::textExtent(const QString& text) const
{
    // Measures with the font at scale 1, as textMetrics does. The height rounds ascent and descent
    // separately, so it agrees with textMetrics.
    const QFontMetricsF fm(state_.font.toQFont(1.0));
    const double w = fm.horizontalAdvance(glyphText(text));
    const double h = std::floor(fm.ascent() + 0.5) + std::floor(fm.descent() + 0.5);
    return {roundToInt(w), roundToInt(h)};
}

gdi::TextMetrics MetafileDC::textMetrics() const
{
    const QFont f = state_.font.toQFont(1.0);
    const QFontMetricsF fm(f);
    gdi::TextMetrics tm;
    tm.ascent = roundToInt(fm.ascent());
    tm.descent = roundToInt(fm.descent());
    tm.height = tm.ascent + tm.descent;
    // Internal leading is the height above the font's pixel size, never negative.
    tm.internalLeading = std::max(0, tm.height - f.pixelSize());
    tm.externalLeading = std::max(0, roundToInt(fm.leading()));
    tm.aveCharWidth = roundToInt(fm.averageCharWidth());
    tm.maxCharWidth = roundToInt(fm.maxWidth());
    // Weight 0 or less reports as 400.
    tm.weight = state_.font.weight <= 0 ? 400 : state_.font.weight;
    tm.italic = state_.font.italic;
    tm.underlined = state_.font.underline;
    tm.struckOut = state_.font.strikeOut;
    tm.charSet = state_.font.charSet;
    return tm;
}

// Where the current position moves after text drawn with UpdateCP.
QPoint MetafileDC::textAdvance(QPoint reference, const QString& text) const
{
    const int align = state_.textAlign;
    // Centred text leaves the position where it was.
    if ((align & gdi::ta::Center) == gdi::ta::Center)
        return reference;
    const double width = textExtent(text).width();
    const double advance = (align & gdi::ta::Right) ? -width : width;
    // Escapement is in tenths of a degree, and y grows downward, so the sine is negated: at 900 an
    // advance of 50 moves to (0, -50).
    const double a = state_.font.escapement / 10.0 * std::numbers::pi / 180.0;
    return reference + roundPoint(QPointF(advance * std::cos(a), -advance * std::sin(a)));
}

// Inside a path the glyph outlines join the path; outside one an ExtTextOut record is written with
// the font and modes realised first.
bool MetafileDC::textOut(QPoint p, const QString& text)
{
    if (!recording())
        return false;
    const bool updateCp = state_.textAlign & gdi::ta::UpdateCP;
    const QPoint reference = updateCp ? state_.position : p;

    if (pathOpen()) {
        const QFont f = state_.font.toQFont(1.0);
        const QFontMetricsF fm(f);
        const QString glyphs = glyphText(text);
        const int width = roundToInt(fm.horizontalAdvance(glyphs));
        const int ascent = roundToInt(fm.ascent()), descent = roundToInt(fm.descent());
        const int align = state_.textAlign;
        double ox = 0;
        if ((align & gdi::ta::Center) == gdi::ta::Center)
            ox = -(width / 2);
        else if (align & gdi::ta::Right)
            ox = -width;
        // The outline is placed so that its top, baseline or bottom sits on the reference, as the
        // alignment says.
        double baseline = ascent;
        if ((align & gdi::ta::Baseline) == gdi::ta::Baseline)
            baseline = 0;
        else if (align & gdi::ta::Bottom)
            baseline = -descent;
        QTransform frame;
        frame.translate(reference.x(), reference.y());
        // Rotated by the escapement, in tenths of a degree, round the reference point.
        frame.rotate(-state_.font.escapement / 10.0);
        QPainterPath outline;
        outline.addText(QPointF(ox, baseline), f, glyphs);
        FigureBuilder b{&pathToExtend(), &newFigure_, {}};
        b.painterPath(frame.map(outline));
        if (updateCp)
            state_.position = textAdvance(reference, text);
        return true;
    }

    flushRun();
    syncModes();
    realiseFont();
    // With UpdateCP the player draws at its own position, so that position is written first.
    if (updateCp)
        syncPosition();
    QByteArray bytes = cp1252::encode(text);
    // The character count is a 16-bit field, so longer text is cut.
    if (bytes.size() > SHRT_MAX)
        bytes.truncate(SHRT_MAX);
    QByteArray params;
    detail::Writer w(params);
    w.i16(coord(reference.y()));
    w.i16(coord(reference.x()));
    w.i16(std::int16_t(bytes.size()));
    // No options word flags, and so no clip rectangle or spacing array follows.
    w.u16(0);
    w.bytes(bytes);
    record(fn::ExtTextOut, params);
    if (updateCp) {
        state_.position = textAdvance(reference, text);
        positionW_.reset(); // the player measures with its own font
    }
    return true;
}

// ---- Path bracket -----------------------------------------------------------

bool MetafileDC::fillPath()
{
    // Only a closed path can be filled. It is read and discarded before the fill, so the fill is
    // written as records and not added to a path.
    if (pathState_ != PathState::Closed || !recording())
        return false;
    flushRun();
    const QVector<PathPoint> figures = pathPoints();
    abortPath();
    return fillOut(figures);
}

bool MetafileDC::strokePath()
{
    // As fillPath, but the path is drawn with the pen.
    if (pathState_ != PathState::Closed || !recording())
        return false;
    flushRun();
    const QVector<PathPoint> figures = pathPoints();
    abortPath();
    return strokeOut(figures);
}

bool MetafileDC::strokeAndFillPath()
{
    // Fill before outline, so the outline lies on top.
    if (pathState_ != PathState::Closed || !recording())
        return false;
    flushRun();
    const QVector<PathPoint> figures = pathPoints();
    abortPath();
    fillOut(figures);
    return strokeOut(figures);
}

// No region is built here; a closed path is only discarded.
gdi::Region MetafileDC::pathToRegion()
{
    if (pathState_ == PathState::Closed)
        abortPath();
    return {};
}

// Returns -1 when no closed path exists or the arrays are too small. Empty arrays ask only for the
// count.
int MetafileDC::getPath(std::span<QPoint> points, std::span<unsigned char> types) const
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
        points[i] = roundPoint(path[i].p);
        types[i] = path[i].type;
    }
    return n;
}

bool MetafileDC::fillPathWithImage(const QImage& image, QPoint at)
{
    return fillPathWithImage(image, QRect(at, image.size()));
}

// Draws the image stretched to target, but only where the closed path covers it, as one bitmap
// record per span of each band.
bool MetafileDC::fillPathWithImage(const QImage& image, const QRect& target)
{
    if (pathState_ != PathState::Closed || !recording())
        return false;
    flushRun();
    const QVector<PathPoint> figures = pathPoints();
    abortPath();
    if (image.isNull() || target.isEmpty())
        return true;
    const auto bands = spanBands(figures, state_.polyFillMode, target);
    // The part of the picture under a rectangle of the target.
    const bool oneToOne = target.size() == image.size();
    // Image units per target unit, used only when the sizes differ.
    const double kx = double(image.width()) / target.width(), ky = double(image.height()) / target.height();
    const auto source = [&](const QRect& r) {
        if (oneToOne)
            return r.translated(-target.topLeft());
        // The source rectangle covers every image unit the target rectangle touches, at least one
        // wide and high. With target 200 wide and image 100, target columns 10 to 19 take image
        // columns 5 to 9.
        const int x0 = int(std::floor((r.left() - target.left()) * kx));
        const int y0 = int(std::floor((r.top() - target.top()) * ky));
        const int x1 = std::max(x0 + 1, int(std::ceil((r.right() + 1 - target.left()) * kx)));
        const int y1 = std::max(y0 + 1, int(std::ceil((r.bottom() + 1 - target.top()) * ky)));
        return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)).intersected(image.rect());
    };
    // One to one, so any stretch mode would do; where a player shrinks the
    // picture, dropping rows is what keeps its colours.
    const int mode = std::exchange(state_.stretchBltMode, gdi::sbm::ColorOnColor);
    for (const Band& band : bands) {
        for (const auto& [x0, x1] : band.spans) {
            const QRect r(x0, band.top, x1 - x0, band.height);
            QImage piece = image.copy(source(r));
            if (piece.isNull())
                continue;
            // Some players draw nothing of a bitmap one row high or one column
            // wide: such a piece goes out doubled and is shrunk into its place.
            if (piece.width() < 2 || piece.height() < 2)
                piece = piece.scaled(std::max(piece.width(), 2), std::max(piece.height(), 2));
            stretchDIBits(r.x(), r.y(), r.width(), r.height(), 0, 0, piece.width(), piece.height(), piece, false,
                          gdi::rop::SrcCopy);
        }
    }
    state_.stretchBltMode = mode;
    return true;
}

// Draws the hatch as separate one-unit lines, every 8 units, only where the path covers. An
// unknown hatch draws nothing, yet the path is still used up and the call succeeds.
bool MetafileDC::fillPathWithHatch(int hatch, int colour, QPoint origin)
{
    if (pathState_ != PathState::Closed || !recording())
        return false;
    flushRun();
    const QVector<PathPoint> figures = pathPoints();
    abortPath();
    if (hatch < gdi::hs::Horizontal || hatch > gdi::hs::DiagCross)
        return true;
    const QVector<Edge> edges = fillEdges(figures);
    if (edges.isEmpty())
        return true;
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const Edge& e : edges) {
        l = std::min({l, e.a.x(), e.b.x()});
        r = std::max({r, e.a.x(), e.b.x()});
        t = std::min({t, e.a.y(), e.b.y()});
        b = std::max({b, e.a.y(), e.b.y()});
    }
    if (r - l > 1e6 || b - t > 1e6)
        return true; // no drawing of ours is that large; a hatch of it would be millions of lines
    const int left = int(std::floor(l)), top = int(std::floor(t)), right = int(std::ceil(r)), bottom = int(std::ceil(b));
    // A remainder in 0 to 7 for negatives too; wrap(-2) is 6.
    auto wrap = [](long long v) { return int(((v % 8) + 8) % 8); };
    // Lines of pixels: the units a hatch line covers are those inside (as a
    // fill's units are), from the first to one past the last, as a line is drawn.
    QVector<std::pair<QPoint, QPoint>> lines;
    auto cut = [&](QPointF n, double s, QPointF axis, auto&& pointAt) {
        for (const auto& [from, to] : insideAlong(edges, n, s, axis, state_.polyFillMode)) {
            // Line ends are found by the same rule as fill units, so hatch lines cover the same
            // units a fill would.
            const int a = int(std::ceil(from - kSampleShift)), z = int(std::ceil(to - kSampleShift));
            if (a < z)
                lines.append({pointAt(a), pointAt(z)});
        }
    };
    const bool across = hatch == gdi::hs::Horizontal || hatch == gdi::hs::Cross;
    const bool down = hatch == gdi::hs::Vertical || hatch == gdi::hs::Cross;
    const bool falling = hatch == gdi::hs::FDiagonal || hatch == gdi::hs::DiagCross;
    const bool rising = hatch == gdi::hs::BDiagonal || hatch == gdi::hs::DiagCross;
    if (across) // row 3 of each tile
        for (int y = top + wrap(origin.y() + 3 - top); y < bottom; y += 8)
            cut(QPointF(0, 1), y + kSampleShift, QPointF(1, 0), [y](int x) { return QPoint(x, y); });
    if (down) // column 4 of each tile
        for (int x = left + wrap(origin.x() + 4 - left); x < right; x += 8)
            cut(QPointF(1, 0), x + kSampleShift, QPointF(0, 1), [x](int y) { return QPoint(x, y); });
    if (falling) { // "\": x - y the tile's own x - y
        const int c0 = left - bottom;
        // Every diagonal x - y = c that can cross the box lies between left - bottom and right -
        // top.
        for (int c = c0 + wrap(origin.x() - origin.y() - c0); c <= right - top; c += 8)
            cut(QPointF(1, -1), c, QPointF(1, 0), [c](int x) { return QPoint(x, x - c); });
    }
    if (rising) { // "/": x + y one short of a whole tile
        const int c0 = left + top;
        for (int c = c0 + wrap(origin.x() + origin.y() + 7 - c0); c <= right + bottom; c += 8)
            cut(QPointF(1, 1), c + 2 * kSampleShift, QPointF(1, 0), [c](int x) { return QPoint(x, c - x); });
    }
    if (lines.isEmpty())
        return true;
    // A solid one-unit pen in the hatch colour draws with copy mixing; the pen and mix mode are
    // put back afterwards.
    const Pen pen = std::exchange(state_.pen, Pen::create(gdi::ps::Solid, 1, colour));
    const int rop = std::exchange(state_.rop2, gdi::r2::CopyPen);
    prepareLines();
    for (const auto& [a, z] : lines)
        writePolyline({a, z});
    state_.pen = pen;
    state_.rop2 = rop;
    return true;
}

// ---- Bitmaps ----------------------------------------------------------------

bool MetafileDC::stretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const QImage& image,
                               bool bottomUp, std::uint32_t rop)
{
    if (!recording() || image.isNull() || w == 0 || h == 0)
        return false;
    flushRun();
    const QByteArray dib = encodePackedDib(image);
    if (dib.isEmpty())
        return false;
    // The stored bitmap is bottom-up: its source rows count from the bottom.
    const std::int64_t srcY = bottomUp ? sy : std::int64_t(image.height()) - sy - sh;
    syncModes();
    // The stretch mode is written only when it has changed since it was last written.
    if (stretchW_ != state_.stretchBltMode) {
        recordWords(fn::SetStretchBltMode, {state_.stretchBltMode});
        stretchW_ = state_.stretchBltMode;
    }
    QByteArray p;
    detail::Writer wr(p);
    // Parameters go in reverse order, the raster operation first and the destination x last,
    // before the bitmap.
    wr.u32(rop);
    wr.u16(dibusage::RgbColors);
    wr.i16(coord(sh));
    wr.i16(coord(sw));
    wr.i16(coord(srcY));
    wr.i16(coord(sx));
    wr.i16(coord(h));
    wr.i16(coord(w));
    wr.i16(coord(y));
    wr.i16(coord(x));
    wr.bytes(dib);
    record(fn::StretchDib, p);
    return true;
}

}
