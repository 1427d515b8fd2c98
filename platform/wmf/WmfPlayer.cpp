// The Windows metafile player: 16-bit records, an object table filled from
// the lowest free slot, parameters stored last argument first.
#include "platform/gdi/Blit.h"
#include "platform/rt/Cp1252.h"
#include "platform/wmf/Formats.h"
#include "platform/wmf/PlayerSupport.h"
#include "platform/wmf/Records.h"

#include <QVector>

#include <algorithm>
#include <bit>

namespace platform::wmf::detail {

namespace {

// Holds what readLayout takes from the headers: where the records begin and, for a placeable file,
// its bounds and units per inch. objects is the header's object count.
struct Layout {
    std::int64_t recordsAt = 0;
    bool placeable = false;
    Box bounds;
    int inch = 0;
    int objects = 0;
};

// Looks for the placeable key at byte 0 and, when it is found, looks for the metafile header 22
// bytes further in. The header must give type 1 or 2, a size of 9 words and version 0x0100 or
// 0x0300. The reader is checked after all the reads, so bytes too short for these fields are
// refused as well.
std::optional<Layout> readLayout(const QByteArray& bytes)
{
    Reader r(bytes);
    Layout l;
    std::int64_t at = 0;
    if (r.u32(0) == kPlaceableKey) {
        l.placeable = true;
        l.bounds = {r.i16(6), r.i16(8), r.i16(10), r.i16(12)};
        l.inch = r.u16(14);
        at = kPlaceableHeaderBytes;
    }
    const int type = r.u16(at);
    const int headerWords = r.u16(at + 2);
    const int version = r.u16(at + 4);
    l.objects = r.u16(at + 10);
    if (r.bad() || (type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
        return std::nullopt;
    l.recordsAt = at + kMetaHeaderBytes;
    return l;
}

// One record: its function and a window on its parameters.
struct Record {
    std::uint16_t function = 0;
    // This is the record's whole length in 16-bit words, including the 6 header bytes, so params
    // spans words * 2 - 6 bytes.
    std::uint32_t words = 0;
    Reader params;
};

// Walks the records up to the end record. False on a record that does not
// fit the file, or when the bytes end before the end record.
template <class Visit>
bool walk(const QByteArray& bytes, std::int64_t at, Visit&& visit)
{
    Reader r(bytes);
    while (true) {
        if (!r.has(at, 6))
            return false;
        const std::uint32_t words = r.u32(at);
        const std::uint16_t function = r.u16(at + 4);
        // A record under 3 words is shorter than its own header and would never move at forward,
        // so it fails rather than looping for ever.
        if (words < 3 || !r.has(at, std::int64_t(words) * 2))
            return false;
        // The end record's size is checked before its function, so a truncated end record still
        // fails.
        if (function == fn::Eof)
            return true;
        Record rec{function, words, r.sub(at + 6, std::int64_t(words) * 2 - 6)};
        // A visitor that returns false ends the walk with false. The size scans use this to stop
        // at their first SetWindowExt.
        if (!visit(rec))
            return false;
        at += std::int64_t(words) * 2;
    }
}

// Plays records one at a time into the context and keeps the object table between them. The
// SaveStack saves the caller's state when the player is built and restores it when the player is
// destroyed.
class WmfPlayer {
public:
    // The table grows as objects are made: slots past its end are free, so a
    // header that promises 65,535 objects costs nothing until they come.
    explicit WmfPlayer(gdi::DeviceContext& dc) : dc_(dc), saves_(dc) {}

    // Returns false to end the walk when a record cannot be played, such as one whose parameters
    // run out. Records it does not know return true.
    bool play(const Record& rec);

private:
    bool createObject(GdiObject object);
    bool polyPoints(Reader& p, std::int64_t at, int n, QVector<QPoint>& out);
    bool text(Reader& p, bool extended);
    bool dibRecord(const Record& rec);

    gdi::DeviceContext& dc_;
    SaveStack saves_;
    std::vector<GdiObject> table_;
    // A bit a slot, set while the slot holds an object: the lowest free slot
    // is found 64 slots at a time, so a file that makes thousands of objects
    // does not look through every slot for each one.
    std::vector<std::uint64_t> taken_;
};

bool WmfPlayer::createObject(GdiObject object)
{
    // Creation takes the lowest free slot, as the recorder counted on; past
    // the table's end every slot is free. Some writers count their objects
    // short, so the table may grow beyond the header's count, as far as a
    // 16-bit index reaches, no further.
    std::size_t slot = taken_.size() * 64;
    // A word that is not all ones has a free bit, and countr_one counts the taken slots below it.
    // For example, if word 0 holds 0b0111, the new slot is 3.
    for (std::size_t w = 0; w < taken_.size(); ++w) {
        if (~taken_[w]) {
            slot = w * 64 + std::size_t(std::countr_one(taken_[w]));
            break;
        }
    }
    if (slot >= 0xFFFF)
        return false;
    // When the slot lies inside the table, it was freed by a delete and is reused in place.
    if (slot >= table_.size())
        table_.resize(slot + 1);
    // The slot is at most one past the range of the last word, so a single push_back is enough.
    // With 2 words (128 slots) all full, the slot is 128 and word 2 is added.
    if (slot / 64 >= taken_.size())
        taken_.push_back(0);
    table_[slot] = std::move(object);
    taken_[slot / 64] |= std::uint64_t(1) << (slot % 64);
    return true;
}

// Reads n pairs of 16-bit x and y from byte at. The extent is checked before resize, so a large n
// cannot allocate more points than the record holds.
bool WmfPlayer::polyPoints(Reader& p, std::int64_t at, int n, QVector<QPoint>& out)
{
    if (n < 0 || !p.has(at, std::int64_t(n) * 4))
        return false;
    out.resize(n);
    for (int i = 0; i < n; ++i)
        out[i] = QPoint(p.i16(at + 4 * i), p.i16(at + 4 * i + 2));
    return !p.bad();
}

bool WmfPlayer::text(Reader& p, bool extended)
{
    int x = 0, y = 0, len = 0, options = 0;
    std::int64_t at = 0;
    if (extended) {
        y = p.i16(0);
        x = p.i16(2);
        len = p.i16(4);
        options = p.u16(6);
        at = 8;
        // The rectangle moves the string from byte 8 to byte 16. The Opaque fill comes before the
        // text is drawn, so the text lands on top of it.
        if (options & (eto::Opaque | eto::Clipped)) {
            const Box box{p.i16(8), p.i16(10), p.i16(12), p.i16(14)};
            at = 16;
            if (options & eto::Opaque)
                dc_.fillRect(box.l, box.t, box.r, box.b, gdi::Brush::solid(dc_.bkColor()));
        }
    } else {
        len = p.i16(0);
        at = 2;
    }
    // len is read signed, so a length field of 0x8000 or more is refused here, as is a string that
    // runs past the record.
    if (p.bad() || len < 0 || !p.has(at, len))
        return false;
    const QByteArray bytes = p.bytes(at, len);
    // The string is padded to a whole word; what follows it is the reference
    // point (TextOut) or the advance of each character, when given (ExtTextOut).
    const std::int64_t after = at + ((len + 1) & ~1);
    std::vector<int> advances;
    if (!extended) {
        y = p.i16(after);
        x = p.i16(after + 2);
        if (p.bad())
            return false;
    } else if (len > 0 && p.has(after, std::int64_t(len) * 2)) {
        advances.resize(std::size_t(len));
        for (int i = 0; i < len; ++i)
            advances[std::size_t(i)] = p.i16(after + 2 * i);
    }
    spacedText(dc_, QPoint(x, y), cp1252::decode(bytes), advances);
    return true;
}

bool WmfPlayer::dibRecord(const Record& rec)
{
    Reader p = rec.params;
    const std::uint32_t rop = p.u32(0);
    // Without a bitmap the transfer is a pattern fill, and a spare word follows the operation.
    const bool noBitmap = rec.words == std::uint32_t((rec.function >> 8) + 3);
    BlitRect dest, source;
    std::int64_t dibAt = 0;
    int usage = dibusage::RgbColors;
    bool fromDc = true;
    switch (rec.function) {
    case fn::DibBitBlt: {
        const int o = noBitmap ? 2 : 0;
        // Parameters are stored last argument first, so each y comes before its x and each height
        // before its width. A BitBlt destination takes the source's size.
        source = {p.i16(o + 6), p.i16(o + 4), p.i16(o + 10), p.i16(o + 8)};
        dest = {p.i16(o + 14), p.i16(o + 12), source.w, source.h};
        dibAt = 16;
        break;
    }
    case fn::DibStretchBlt: {
        const int o = noBitmap ? 2 : 0;
        source = {p.i16(o + 10), p.i16(o + 8), p.i16(o + 6), p.i16(o + 4)};
        dest = {p.i16(o + 18), p.i16(o + 16), p.i16(o + 14), p.i16(o + 12)};
        dibAt = 20;
        break;
    }
    case fn::StretchDib:
        usage = p.u16(4);
        source = {p.i16(12), p.i16(10), p.i16(8), p.i16(6)};
        dest = {p.i16(20), p.i16(18), p.i16(16), p.i16(14)};
        dibAt = 22;
        // These two records give their source in the bitmap's own coordinates, so drawDib counts
        // them from the bottom of a bottom-up image.
        fromDc = false;
        break;
    case fn::SetDibToDev:
        usage = p.u16(0);
        source = {p.i16(8), p.i16(6), p.i16(12), p.i16(10)};
        dest = {p.i16(16), p.i16(14), source.w, source.h};
        dibAt = 18;
        fromDc = false;
        break;
    default:
        return true;
    }
    if (p.bad())
        return false;
    if (noBitmap && (rec.function == fn::DibBitBlt || rec.function == fn::DibStretchBlt)) {
        // An operation that reads a source has none here and is skipped, but the record still
        // counts as played.
        if (!gdi::rop::usesSource(rop))
            patBlt(dc_, dest, rop);
        return true;
    }
    Dib dib;
    const DibStatus status = decodePackedDib(p.sub(dibAt, p.size() - dibAt), usage, dib);
    // Only a malformed bitmap ends the walk. A bitmap of a kind that cannot be drawn is passed
    // over, and the record still succeeds.
    if (status == DibStatus::Malformed)
        return false;
    if (status == DibStatus::Ok)
        drawDib(dc_, dest, source, dib, fromDc, rec.function == fn::SetDibToDev ? gdi::rop::SrcCopy : rop);
    return true;
}

bool WmfPlayer::play(const Record& rec)
{
    Reader p = rec.params;
    switch (rec.function) {
    // ---- State
    case fn::SetBkColor:
        dc_.setBkColor(colourRef(p.u32(0)));
        break;
    case fn::SetTextColor:
        dc_.setTextColor(colourRef(p.u32(0)));
        break;
    case fn::SetBkMode:
        dc_.setBkMode(p.u16(0));
        break;
    case fn::SetRop2:
        dc_.setRop2(p.u16(0));
        break;
    case fn::SetPolyFillMode:
        dc_.setPolyFillMode(p.u16(0));
        break;
    case fn::SetStretchBltMode:
        dc_.setStretchBltMode(p.u16(0));
        break;
    case fn::SetTextAlign:
        dc_.setTextAlign(p.u16(0) & 0x1F);
        break;
    case fn::SetMapMode:
        p.u16(0); // the window is mapped onto the target whatever the mode
        break;
    case fn::SetWindowOrg:
        // Like every point in these records, y is stored before x.
        dc_.setWindowOrg(QPoint(p.i16(2), p.i16(0)));
        break;
    case fn::SetWindowExt:
        dc_.setWindowExt(QSize(p.i16(2), p.i16(0)));
        break;
    case fn::OffsetWindowOrg: {
        const QPoint o = dc_.windowOrg();
        dc_.setWindowOrg(QPoint(o.x() + p.i16(2), o.y() + p.i16(0)));
        break;
    }
    case fn::ScaleWindowExt: {
        const int yDen = p.i16(0), yNum = p.i16(2), xDen = p.i16(4), xNum = p.i16(6);
        // A zero denominator leaves the extent unchanged rather than dividing by it.
        if (xDen && yDen) {
            const QSize e = dc_.windowExt();
            // The product is formed in 64 bits and then clamped. For example, an extent already
            // scaled to 1,000,000 and then scaled by 2000/1 gives 2,000,000,000, which is held at
            // 1,073,741,824.
            auto scaled = [](std::int64_t v, int num, int den) { return int(std::clamp<std::int64_t>(v * num / den, -(1 << 30), 1 << 30)); };
            dc_.setWindowExt(QSize(scaled(e.width(), xNum, xDen), scaled(e.height(), yNum, yDen)));
        }
        break;
    }
    case fn::SaveDC:
        // Past kMaxDepth levels the save is dropped and drawing goes on, so the record still
        // succeeds.
        saves_.save();
        break;
    case fn::RestoreDC: {
        // A negative n counts back from the last save, and a positive n names a level. With depth
        // 5, n = 2 goes back 5 - 2 + 1 = 4 levels and leaves depth 1. Zero, or a level the picture
        // never reached, does nothing.
        const int n = p.i16(0);
        if (n < 0)
            saves_.restoreBack(-n);
        else if (n > 0)
            saves_.restoreBack(saves_.depth() - n + 1);
        break;
    }

    // ---- Objects
    case fn::CreatePenIndirect: {
        const int style = p.u16(0);
        const int width = p.i16(2);
        // The width is a point whose second value, at byte 4, is never read, so the colour starts
        // at byte 6.
        const int colour = colourRef(p.u32(6));
        if (p.bad())
            return false;
        // If the style has end-cap or join bits and is not null, it becomes a geometric extended
        // pen so those bits take effect. Otherwise only the base style is kept.
        const int caps = style & (gdi::ps::EndCapMask | gdi::ps::JoinMask);
        const gdi::Pen pen = caps && (style & gdi::ps::StyleMask) != gdi::ps::Null
            ? gdi::Pen::ext(style | gdi::ps::Geometric, std::abs(width), colour)
            : gdi::Pen::create(style & gdi::ps::StyleMask, std::abs(width), colour);
        return createObject(GdiObject::of(pen));
    }
    case fn::CreateBrushIndirect: {
        const int style = p.u16(0);
        const int colour = colourRef(p.u32(2));
        const int hatch = p.u16(6);
        if (p.bad())
            return false;
        gdi::Brush brush = gdi::Brush::solid(colour);
        if (style == brushstyle::Null)
            brush = gdi::Brush::hollow();
        else if (style == brushstyle::Hatched)
            brush = gdi::Brush::hatch(hatch, colour);
        return createObject(GdiObject::of(brush));
    }
    case fn::CreateFontIndirect: {
        gdi::LogFont f;
        f.height = p.i16(0);
        f.width = p.i16(2);
        f.escapement = p.i16(4);
        f.orientation = p.i16(6);
        f.weight = p.i16(8);
        f.italic = p.u8(10);
        f.underline = p.u8(11);
        f.strikeOut = p.u8(12);
        f.charSet = p.u8(13);
        f.outPrecision = p.u8(14);
        f.clipPrecision = p.u8(15);
        f.quality = p.u8(16);
        f.pitchAndFamily = p.u8(17);
        if (p.bad())
            return false;
        // The read of byte 17 succeeded, so at least 18 bytes exist and the length is never
        // negative. A 32-byte face with no NUL is kept whole.
        QByteArray face = p.bytes(18, std::min<std::int64_t>(32, p.size() - 18));
        const int nul = face.indexOf('\0');
        if (nul >= 0)
            face.truncate(nul);
        f.faceName = cp1252::decode(face);
        return createObject(GdiObject::of(f));
    }
    case fn::DibCreatePatternBrush: {
        const int style = p.u16(0);
        const int usage = p.u16(2);
        if (p.bad())
            return false;
        Dib dib;
        // The plain Pattern style decodes with usage 0, and other styles use the usage the record
        // gives.
        const DibStatus status = decodePackedDib(p.sub(4, p.size() - 4), style == brushstyle::Pattern ? 0 : usage, dib);
        if (status == DibStatus::Malformed)
            return false;
        gdi::Brush brush = gdi::Brush::hollow();
        if (status == DibStatus::Ok) {
            // A 1-bit pattern of the plain kind paints in the text and
            // background colours; other patterns paint their own colours.
            const bool mono = dib.image.format() == QImage::Format_Mono;
            brush = gdi::Brush::pattern(style == brushstyle::Pattern || !mono ? dib.image
                                                                             : dib.image.convertToFormat(QImage::Format_RGB32));
        }
        return createObject(GdiObject::of(brush));
    }
    case fn::CreatePatternBrush:
    case fn::CreatePalette:
    case fn::CreateRegion:
        // Objects we do not draw with still take their slot.
        return createObject(GdiObject::other());
    case fn::SelectObject: {
        const int index = p.u16(0);
        if (p.bad())
            return false;
        // An index past the table, or one that names an empty slot, selects nothing. The walk goes
        // on either way.
        if (std::size_t(index) < table_.size())
            selectInto(dc_, table_[std::size_t(index)]);
        break;
    }
    case fn::DeleteObject: {
        const int index = p.u16(0);
        if (p.bad())
            return false;
        if (std::size_t(index) < table_.size()) {
            // The slot goes back to Empty, so a later select of the same index does nothing until
            // a new object fills it.
            table_[std::size_t(index)] = GdiObject();
            taken_[std::size_t(index) / 64] &= ~(std::uint64_t(1) << (index % 64));
        }
        break;
    }
    case fn::SelectPalette:
    case fn::SelectClipRegion:
        break;

    // ---- Drawing
    case fn::MoveTo:
        dc_.moveTo(QPoint(p.i16(2), p.i16(0)));
        break;
    case fn::LineTo:
        if (p.has(0, 4))
            dc_.lineTo(QPoint(p.i16(2), p.i16(0)));
        break;
    case fn::Rectangle:
        if (p.has(0, 8))
            dc_.rectangle(p.i16(6), p.i16(4), p.i16(2), p.i16(0));
        break;
    case fn::Ellipse:
        if (p.has(0, 8))
            dc_.ellipse(p.i16(6), p.i16(4), p.i16(2), p.i16(0));
        break;
    case fn::RoundRect:
        if (p.has(0, 12))
            drawRoundRect(dc_, {p.i16(10), p.i16(8), p.i16(6), p.i16(4)}, QSize(p.i16(2), p.i16(0)));
        break;
    case fn::Arc:
    case fn::Pie:
    case fn::Chord:
        if (p.has(0, 16)) {
            // The end point takes bytes 0 to 3, the start point bytes 4 to 7 and the box bytes 8
            // to 15. Each is stored last first, and all three kinds are drawn with clockwise
            // false.
            const ArcKind kind = rec.function == fn::Arc ? ArcKind::Arc : rec.function == fn::Pie ? ArcKind::Pie : ArcKind::Chord;
            drawArc(dc_, {p.i16(14), p.i16(12), p.i16(10), p.i16(8)}, QPoint(p.i16(6), p.i16(4)), QPoint(p.i16(2), p.i16(0)),
                    kind, false);
        }
        break;
    case fn::Polygon:
    case fn::Polyline: {
        QVector<QPoint> pts;
        // The point count is read signed, so a count of 0x8000 or more fails in polyPoints.
        if (!polyPoints(p, 2, p.i16(0), pts))
            return false;
        const std::span<const QPoint> s(pts.constData(), std::size_t(pts.size()));
        if (rec.function == fn::Polygon)
            dc_.polygon(s);
        else
            dc_.polyline(s);
        break;
    }
    case fn::PolyPolygon: {
        const int polys = p.u16(0);
        if (p.bad() || !p.has(2, std::int64_t(polys) * 2))
            return false;
        QVector<int> counts(polys);
        std::int64_t total = 0;
        for (int i = 0; i < polys; ++i) {
            counts[i] = p.u16(2 + 2 * i);
            total += counts[i];
        }
        QVector<QPoint> pts;
        // The points follow the counts. For example, 3 polygons of 4 points each have counts at
        // bytes 2, 4 and 6, then 12 points starting at byte 8. The total must fit an int.
        if (total > 0x7FFFFFFF || !polyPoints(p, 2 + 2 * std::int64_t(polys), int(total), pts))
            return false;
        dc_.polyPolygon(std::span<const QPoint>(pts.constData(), std::size_t(pts.size())),
                        std::span<const int>(counts.constData(), std::size_t(counts.size())));
        break;
    }
    case fn::SetPixel:
        if (p.has(0, 8))
            dc_.setPixel(QPoint(p.i16(6), p.i16(4)), colourRef(p.u32(0)));
        break;
    case fn::TextOut:
        return text(p, false);
    case fn::ExtTextOut:
        return text(p, true);
    case fn::PatBlt:
        if (p.has(0, 12))
            gdi::patBlt(dc_, p.i16(10), p.i16(8), p.i16(6), p.i16(4), p.u32(0));
        break;
    case fn::DibBitBlt:
    case fn::DibStretchBlt:
    case fn::StretchDib:
    case fn::SetDibToDev:
        return dibRecord(rec);
    default:
        // Viewport records (the target is the viewport), clipping, palettes,
        // escapes and records we do not know are passed over.
        break;
    }
    // Any read that went beyond the parameters makes this false and ends the walk.
    return !p.bad();
}

}

bool isWmf(const QByteArray& bytes, bool* placeable)
{
    const auto layout = readLayout(bytes);
    // The placeable flag is written even when the bytes are refused, and it is then false.
    if (placeable)
        *placeable = layout && layout->placeable;
    return layout.has_value();
}

std::optional<QSize> wmfNaturalSize(const QByteArray& bytes)
{
    const auto layout = readLayout(bytes);
    if (!layout)
        return std::nullopt;
    if (layout->placeable) {
        if (layout->inch <= 0)
            return std::nullopt;
        // The extent is scaled from the file's units per inch to 96 per inch. For example, a width
        // of 1440 units at 1440 per inch gives 96.0, which is then passed to pixelsOf.
        const int w = pixelsOf(double(layout->bounds.r - layout->bounds.l) * 96.0 / layout->inch);
        const int h = pixelsOf(double(layout->bounds.b - layout->bounds.t) * 96.0 / layout->inch);
        if (w <= 0 || h <= 0)
            return std::nullopt;
        return QSize(w, h);
    }
    std::optional<QSize> size;
    // The walk's result is not needed, because the first SetWindowExt ends the search whether or
    // not it gives a usable size.
    walk(bytes, layout->recordsAt, [&](const Record& rec) {
        if (rec.function != fn::SetWindowExt)
            return true;
        Reader p = rec.params;
        const int h = p.i16(0), w = p.i16(2);
        if (!p.bad() && w != 0 && h != 0)
            size = QSize(std::abs(w), std::abs(h));
        return false; // the first one decides
    });
    return size;
}

bool playWmf(const QByteArray& bytes, gdi::DeviceContext& dc, const QRect& target, bool* beyondWork)
{
    const auto layout = readLayout(bytes);
    // An empty target, or bytes that are not a metafile, fail before anything is drawn.
    if (!layout || target.width() <= 0 || target.height() <= 0)
        return false;
    QPoint org;
    QSize ext;
    if (layout->placeable) {
        org = QPoint(layout->bounds.l, layout->bounds.t);
        ext = QSize(layout->bounds.r - layout->bounds.l, layout->bounds.b - layout->bounds.t);
    } else {
        // Without a placeable header, the origin stays at (0, 0) and the extent keeps its sign, so
        // a negative extent flips the picture.
        walk(bytes, layout->recordsAt, [&](const Record& rec) {
            if (rec.function != fn::SetWindowExt)
                return true;
            Reader p = rec.params;
            ext = QSize(p.i16(2), p.i16(0));
            return false;
        });
    }
    if (ext.width() == 0 || ext.height() == 0)
        return false;

    // The player is built first, so its SaveStack saves the caller's state before the budget and
    // defaults change anything. The budget is destroyed first, then the player, and between them
    // the caller's budget and state are put back.
    WmfPlayer player(dc);
    PaintBudget budget(dc, target);
    startFromDefaults(dc);
    // The picture's window covers the target.
    dc.setWindowOrg(org);
    dc.setWindowExt(ext);
    dc.setViewportOrg(target.topLeft());
    dc.setViewportExt(target.size());
    // Each record must play and leave budget to spare for the walk to go on. If a record spends
    // the budget, the walk stops right after it.
    const bool whole = walk(bytes, layout->recordsAt, [&](const Record& rec) { return player.play(rec) && !budget.spent(); });
    // beyondWork is set only when playing fails, and is true only when the cause was the budget
    // running out.
    if (!whole && beyondWork) *beyondWork = budget.spent();
    return whole;
}

}
