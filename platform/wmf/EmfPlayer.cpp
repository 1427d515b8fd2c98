// The enhanced metafile player: 32-bit records, objects at the indices the
// records name, and a page mapping and world transform of the picture's own
// that are folded, with the frame-to-target mapping, into the context's
// mapping. The context maps each axis on its own, so the turning and shearing
// parts of a world transform are not followed.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/GradientFill.h"
#include "platform/gdi/MemoryDC.h"
#include "platform/rt/Cp1252.h"
#include "platform/wmf/Formats.h"
#include "platform/wmf/PlayerSupport.h"
#include "platform/wmf/Records.h"

#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::wmf::detail {

namespace {

// The header fields read below end here: the last, at byte 84, is four bytes long.
constexpr std::int64_t kHeaderMinBytes = 88;

// What the player needs of the header record; pixels per millimetre default to 96 dots per inch.
struct HeaderInfo {
    Box bounds; // reference-device pixels, inclusive
    Box frame;  // 0.01 mm, inclusive
    int handles = 0;
    double pxPerMmX = 96 / 25.4;
    double pxPerMmY = 96 / 25.4;
};

// Accepts only bytes that start with a header record carrying the signature at byte 40, whose size
// is a multiple of four, at least kHeaderMinBytes and inside the bytes. The reference device's
// size in pixels (72, 76) over its size in millimetres (80, 84) gives pixels per millimetre, e.g.
// 1920 / 508 ≈ 3.78; a non-positive value on either side keeps the default for that axis.
std::optional<HeaderInfo> readHeader(const QByteArray& bytes)
{
    Reader r(bytes);
    if (r.u32(0) != emr::Header || r.u32(40) != emr::kSignature)
        return std::nullopt;
    const std::uint32_t size = r.u32(4);
    if (r.bad() || size < kHeaderMinBytes || size % 4 || !r.has(0, size))
        return std::nullopt;
    HeaderInfo h;
    h.bounds = {r.i32(8), r.i32(12), r.i32(16), r.i32(20)};
    h.frame = {r.i32(24), r.i32(28), r.i32(32), r.i32(36)};
    // The handle count at 56 bounds the object indices that store accepts.
    h.handles = r.u16(56);
    const std::int32_t devX = r.i32(72), devY = r.i32(76), mmX = r.i32(80), mmY = r.i32(84);
    if (devX > 0 && mmX > 0)
        h.pxPerMmX = double(devX) / mmX;
    if (devY > 0 && mmY > 0)
        h.pxPerMmY = double(devY) / mmY;
    if (r.bad())
        return std::nullopt;
    return h;
}

// The world transform: x' = x * m11 + y * m21 + dx, y' = x * m12 + y * m22 + dy.
struct XForm {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    // This transform first, then b.
    XForm then(const XForm& b) const
    {
        // Matrix product of the two transforms: a scale by 2 followed by a move of 5 across gives
        // m11 = 2 and dx = 5, so x' = 2x + 5.
        return {m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22, m21 * b.m11 + m22 * b.m21,
                m21 * b.m12 + m22 * b.m22, dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy};
    }
    // Nothing for values no drawing could use.
    static std::optional<XForm> read(Reader& r, std::int64_t at)
    {
        // Six floats from at, in the order m11, m12, m21, m22, dx, dy; a failed read marks r bad
        // for the caller to see.
        const XForm x{r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16), r.f32(at + 20)};
        for (double v : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy}) {
            // NaN, infinities and magnitudes over 1e9 reject the whole transform.
            if (!std::isfinite(v) || std::abs(v) > 1e9)
                return std::nullopt;
        }
        return x;
    }
};

// The picture's own mapping from logical units to its reference device.
struct Page {
    // Starts in the default mapping mode with unit extents and zero origins, so applyMapping gives
    // a page scale of 1 before any record changes it.
    int mode = gdi::mm::Text;
    std::int64_t wox = 0, woy = 0, wex = 1, wey = 1;
    std::int64_t vox = 0, voy = 0, vex = 1, vey = 1;
    XForm world;
    bool clockwise = false;
};

// Stock objects, selected by index with the top bit set.
std::optional<GdiObject> stockObject(std::uint32_t index)
{
    // Only the top bit is masked off; indices with no case give nothing, and SelectObject then
    // keeps the current selection.
    switch (index & 0x7FFFFFFFu) {
    case 0: return GdiObject::of(gdi::Brush::solid(0xFFFFFF));
    case 1: return GdiObject::of(gdi::Brush::solid(0xC0C0C0));
    case 2: return GdiObject::of(gdi::Brush::solid(0x808080));
    case 3: return GdiObject::of(gdi::Brush::solid(0x404040));
    case 4: return GdiObject::of(gdi::Brush::solid(0x000000));
    case 5: return GdiObject::of(gdi::Brush::hollow());
    case 6: return GdiObject::of(gdi::Pen::create(gdi::ps::Solid, 0, 0xFFFFFF));
    case 7: return GdiObject::of(gdi::Pen::create(gdi::ps::Solid, 0, 0));
    case 8: return GdiObject::of(gdi::Pen::null());
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17: return GdiObject::of(gdi::LogFont());
    case 18: return GdiObject::of(gdi::Brush::solid(0xFFFFFF));
    case 19: return GdiObject::of(gdi::Pen::create(gdi::ps::Solid, 0, 0));
    default: return std::nullopt;
    }
}

// Plays records one at a time into dc_: start() must run first to fix the frame and mapping, then
// play() is called for each record in order; the object table, page state and saved pages carry
// over between records.
class EmfPlayer {
public:
    EmfPlayer(gdi::DeviceContext& dc, const HeaderInfo& header, const QRect& target)
        : dc_(dc), saves_(dc), header_(header), target_(target)
    {
    }

    bool start();
    // False on a malformed record.
    bool play(std::uint32_t type, Reader rec);

private:
    void applyMapping();
    bool points(Reader& rec, std::int64_t at, std::int64_t count, bool small, QVector<QPoint>& out);
    bool poly(std::uint32_t type, Reader& rec, bool small);
    bool polyPoly(std::uint32_t type, Reader& rec, bool small);
    bool polyDraw(Reader& rec, bool small);
    bool text(Reader& rec, bool wide);
    bool blit(std::uint32_t type, Reader& rec);
    bool alphaBlend(Reader& rec);
    bool gradient(Reader& rec);
    void store(std::uint32_t index, GdiObject object);
    bool bitmapOf(Reader& rec, std::int64_t at, int usage, Dib& dib, bool& drawable);

    gdi::DeviceContext& dc_;
    SaveStack saves_;
    HeaderInfo header_;
    QRect target_;
    // Objects by the index their creating record gave; store grows it and DeleteObject empties a
    // slot.
    std::vector<GdiObject> table_;
    Page page_;
    // A page is pushed only when saves_.save() succeeds and popped by RestoreDC, so it stays as
    // deep as saves_.
    QVector<Page> pages_; // saved with the context
    // The picture's frame in reference pixels, set by start.
    double frameLeft_ = 0, frameTop_ = 0, frameWidth_ = 1, frameHeight_ = 1;
};

// Returns false when neither frame nor bounds give a positive size, which makes playEmf fail.
bool EmfPlayer::start()
{
    // The frame in reference pixels; a picture without one falls back on its bounds.
    double fl = header_.frame.l * header_.pxPerMmX / 100;
    double ft = header_.frame.t * header_.pxPerMmY / 100;
    // Frame values are in 0.01 mm: a frame 2540 wide at 96 dpi is 2540 * (96 / 25.4) / 100 = 96
    // reference pixels.
    double fw = (double(header_.frame.r) - header_.frame.l) * header_.pxPerMmX / 100;
    double fh = (double(header_.frame.b) - header_.frame.t) * header_.pxPerMmY / 100;
    // The negated tests also catch NaN; bounds are inclusive, hence the + 1.
    if (!(fw > 0) || !(fh > 0)) {
        fl = header_.bounds.l;
        ft = header_.bounds.t;
        fw = double(header_.bounds.r) - header_.bounds.l + 1;
        fh = double(header_.bounds.b) - header_.bounds.t + 1;
    }
    if (!(fw > 0) || !(fh > 0))
        return false;
    frameLeft_ = fl;
    frameTop_ = ft;
    frameWidth_ = fw;
    frameHeight_ = fh;
    startFromDefaults(dc_);
    applyMapping();
    return true;
}

// Folds the page scale, the diagonal of the world transform and the frame-to-target scale into one
// factor and offset per axis, then writes them as window and viewport extents and origins. Each
// record that changes the mapping calls it again.
void EmfPlayer::applyMapping()
{
    // Page scale: reference pixels per logical unit after the world transform.
    double sx = 1, sy = 1;
    auto metric = [&](double mmPerUnit) {
        sx = mmPerUnit * header_.pxPerMmX;
        // Metric modes put y upward, hence the negative y scale: in LoMetric at 3.78 px/mm a unit
        // is 0.378 reference pixels across and -0.378 down.
        sy = -mmPerUnit * header_.pxPerMmY;
    };
    switch (page_.mode) {
    case gdi::mm::LoMetric: metric(0.1); break;
    case gdi::mm::HiMetric: metric(0.01); break;
    case gdi::mm::LoEnglish: metric(0.254); break;
    case gdi::mm::HiEnglish: metric(0.0254); break;
    case gdi::mm::Twips: metric(25.4 / 1440); break;
    // Isotropic example: sx = 2 and sy = -3 become sx = 2 and sy = -2, each keeping its sign.
    case gdi::mm::Isotropic:
    case gdi::mm::Anisotropic:
        sx = double(page_.vex) / double(page_.wex);
        sy = double(page_.vey) / double(page_.wey);
        if (page_.mode == gdi::mm::Isotropic) {
            // Equal units across and down: the larger scale gives way.
            if (std::abs(sx) > std::abs(sy))
                sx = std::copysign(std::abs(sy), sx);
            else
                sy = std::copysign(std::abs(sx), sy);
        }
        break;
    default: break;
    }
    // Target pixels per frame pixel: a 96-pixel frame drawn into 192 pixels gives kx = 2.
    const double kx = target_.width() / frameWidth_;
    const double ky = target_.height() / frameHeight_;
    const XForm& w = page_.world;
    const double ax = w.m11 * sx * kx;
    const double ay = w.m22 * sy * ky;
    // Logical x maps to ((x * m11 + dx - wox) * sx + vox - frameLeft) * kx + target.left, which is
    // ax * x + bx.
    const double bx = target_.left() + ((w.dx - double(page_.wox)) * sx + double(page_.vox) - frameLeft_) * kx;
    const double by = target_.top() + ((w.dy - double(page_.woy)) * sy + double(page_.voy) - frameTop_) * ky;

    // device = logical * viewport / window + origin, with a window wide
    // enough that the whole-number viewport keeps the scale's precision.
    auto extents = [](double a, int& window, int& viewport) {
        // The window is 65536 units, so the rounded viewport keeps the scale to about 1/65536;
        // above 2^14 it shrinks to 2^30 / |a| so the viewport stays near 2^30. For a = 0.5 the
        // pair is 65536 and 32768; for a = 32768 it is 32768 and 2^30.
        const double mag = std::abs(a);
        window = mag > double(1 << 14) ? std::max(1, int(double(1 << 30) / mag)) : (1 << 16);
        double v = std::floor(a * window + 0.5);
        if (v == 0)
            v = a < 0 ? -1 : 1; // a picture squeezed to nothing
        viewport = int(std::clamp(v, -double(1 << 30), double(1 << 30)));
    };
    int wx, vx, wy, vy;
    extents(ax, wx, vx);
    extents(ay, wy, vy);
    // Origins are rounded to whole device pixels and held within ±2^30.
    auto origin = [](double v) { return int(std::clamp(std::floor(v + 0.5), -double(1 << 30), double(1 << 30))); };
    dc_.setWindowOrg(QPoint(0, 0));
    dc_.setWindowExt(QSize(wx, wy));
    dc_.setViewportOrg(QPoint(origin(bx), origin(by)));
    dc_.setViewportExt(QSize(vx, vy));
}

// Reads count points of 16-bit (small) or 32-bit coordinates from at. The INT_MAX / 8 cap keeps
// count * size and the vector size in range, and the has() test comes before the resize, so a huge
// count in a short record allocates nothing.
bool EmfPlayer::points(Reader& rec, std::int64_t at, std::int64_t count, bool small, QVector<QPoint>& out)
{
    const int size = small ? 4 : 8;
    if (count < 0 || count > INT_MAX / 8 || !rec.has(at, count * size))
        return false;
    out.resize(qsizetype(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t p = at + i * size;
        out[qsizetype(i)] = small ? QPoint(rec.i16(p), rec.i16(p + 2)) : QPoint(rec.i32(p), rec.i32(p + 4));
    }
    return !rec.bad();
}

bool EmfPlayer::poly(std::uint32_t type, Reader& rec, bool small)
{
    QVector<QPoint> pts;
    // A record too short for the count reads it as 0 and marks rec bad, which points reports as
    // failure.
    if (!points(rec, 28, rec.u32(24), small, pts))
        return false;
    const std::span<const QPoint> s(pts.constData(), std::size_t(pts.size()));
    switch (type) {
    case emr::PolyBezier:
    case emr::PolyBezier16: dc_.polyBezier(s); break;
    case emr::Polygon:
    case emr::Polygon16: dc_.polygon(s); break;
    case emr::Polyline:
    case emr::Polyline16: dc_.polyline(s); break;
    case emr::PolyBezierTo:
    case emr::PolyBezierTo16: dc_.polyBezierTo(s); break;
    case emr::PolylineTo:
    case emr::PolylineTo16: dc_.polylineTo(s); break;
    default: break;
    }
    return true;
}

bool EmfPlayer::polyPoly(std::uint32_t type, Reader& rec, bool small)
{
    // Layout: polygon count at 24, total points at 28, one count per polygon from 32, then the
    // points.
    const std::int64_t polys = rec.u32(24);
    const std::int64_t total = rec.u32(28);
    if (rec.bad() || !rec.has(32, polys * 4))
        return false;
    // The counts array is sized only after its bytes are known to be present.
    QVector<int> counts(static_cast<qsizetype>(polys));
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < polys; ++i) {
        const std::uint32_t c = rec.u32(32 + 4 * i);
        sum += c;
        counts[qsizetype(i)] = int(std::min<std::uint32_t>(c, INT_MAX));
    }
    // The sum uses the raw counts, so when it matches the total read, the spans cut below stay
    // inside pts.
    if (sum != total)
        return false;
    QVector<QPoint> pts;
    if (!points(rec, 32 + polys * 4, total, small, pts))
        return false;
    // Polygons go to the context in one call, polylines one span each.
    if (type == emr::PolyPolygon || type == emr::PolyPolygon16) {
        dc_.polyPolygon(std::span<const QPoint>(pts.constData(), std::size_t(pts.size())),
                        std::span<const int>(counts.constData(), std::size_t(counts.size())));
    } else {
        qsizetype k = 0;
        for (int c : counts) {
            dc_.polyline(std::span<const QPoint>(pts.constData() + k, std::size_t(c)));
            k += c;
        }
    }
    return true;
}

bool EmfPlayer::polyDraw(Reader& rec, bool small)
{
    const std::int64_t count = rec.u32(24);
    QVector<QPoint> pts;
    if (!points(rec, 28, count, small, pts))
        return false;
    const std::int64_t typesAt = 28 + count * (small ? 4 : 8);
    if (!rec.has(typesAt, count))
        return false;
    QVector<unsigned char> types(static_cast<qsizetype>(count));
    for (std::int64_t i = 0; i < count; ++i)
        types[qsizetype(i)] = rec.u8(typesAt + i);
    dc_.polyDraw(std::span<const QPoint>(pts.constData(), std::size_t(pts.size())),
                 std::span<const unsigned char>(types.constData(), std::size_t(types.size())));
    return true;
}

bool EmfPlayer::text(Reader& rec, bool wide)
{
    // Layout: reference point at 36, character count at 44, string offset at 48 (from the record's
    // start), options at 52, rectangle at 56 and advance-array offset at 72.
    const int x = rec.i32(36), y = rec.i32(40);
    const std::int64_t chars = rec.u32(44);
    const std::int64_t offset = rec.u32(48);
    const std::uint32_t options = rec.u32(52);
    const Box box{rec.i32(56), rec.i32(60), rec.i32(64), rec.i32(68)};
    const std::int64_t offDx = rec.u32(72);
    if (rec.bad())
        return false;
    const std::int64_t bytes = chars * (wide ? 2 : 1);
    // An empty string skips this test; a string that does not fit fails the record.
    if (chars > 0 && !rec.has(offset, bytes))
        return false;
    // The opaque rectangle is painted before the glyph-index check, so such records still paint
    // their background.
    if (options & eto::Opaque)
        dc_.fillRect(box.l, box.t, box.r, box.b, gdi::Brush::solid(dc_.bkColor()));
    if (options & eto::GlyphIndex)
        return true; // glyph numbers of a font we do not have
    QString s;
    // Wide strings are taken one UTF-16 unit per QChar; narrow ones are decoded as code page 1252.
    if (wide) {
        s.resize(qsizetype(chars));
        for (std::int64_t i = 0; i < chars; ++i)
            s[qsizetype(i)] = QChar(rec.u16(offset + 2 * i));
    } else {
        s = cp1252::decode(rec.bytes(offset, chars));
    }
    // The advance of each character, or (with ETO_PDY) of each pair of
    // advances across and down, the first of which is the one we follow.
    std::vector<int> advances;
    const std::int64_t stride = options & eto::Pdy ? 8 : 4;
    // An advance array that is absent or does not fit leaves advances empty rather than failing
    // the record.
    if (offDx > 0 && chars > 0 && rec.has(offDx, chars * stride)) {
        advances.resize(std::size_t(chars));
        for (std::int64_t i = 0; i < chars; ++i)
            advances[std::size_t(i)] = rec.i32(offDx + i * stride);
    }
    spacedText(dc_, QPoint(x, y), s, advances);
    return !rec.bad();
}

// Reads the four-field bitmap descriptor at at and decodes the bitmap. Returns false only for
// reads or windows outside the record or a Malformed bitmap; with no header (cbBmi 0) or an
// Unsupported kind it returns true with drawable false, so the record draws nothing but playback
// goes on.
bool EmfPlayer::bitmapOf(Reader& rec, std::int64_t at, int usage, Dib& dib, bool& drawable)
{
    // at: offBmi, cbBmi, offBits, cbBits.
    const std::int64_t offBmi = rec.u32(at), cbBmi = rec.u32(at + 4), offBits = rec.u32(at + 8), cbBits = rec.u32(at + 12);
    if (rec.bad())
        return false;
    drawable = false;
    if (cbBmi == 0)
        return true;
    Reader info = rec.sub(offBmi, cbBmi);
    Reader bits = rec.sub(offBits, cbBits);
    if (rec.bad())
        return false;
    const DibStatus status = decodeDib(info, bits, usage, dib);
    if (status == DibStatus::Malformed)
        return false;
    drawable = status == DibStatus::Ok;
    return true;
}

// Two layouts: BitBlt and StretchBlt put the raster operation at 40, source corner at 44, usage at
// 80, the descriptor at 84 and StretchBlt's source size at 100; the DIB records put the source
// rectangle at 32, usage at 64, the descriptor at 48, and StretchDIBits' raster operation and
// destination size at 68 to 76.
bool EmfPlayer::blit(std::uint32_t type, Reader& rec)
{
    Dib dib;
    bool drawable = false;
    BlitRect dest, source;
    std::uint32_t rop = gdi::rop::SrcCopy;
    bool fromDc = true;
    if (type == emr::BitBlt || type == emr::StretchBlt) {
        dest = {rec.i32(24), rec.i32(28), rec.i32(32), rec.i32(36)};
        rop = rec.u32(40);
        const int usage = int(rec.u32(80));
        source = type == emr::StretchBlt ? BlitRect{rec.i32(44), rec.i32(48), rec.i32(100), rec.i32(104)}
                                         : BlitRect{rec.i32(44), rec.i32(48), dest.w, dest.h};
        if (rec.bad())
            return false;
        // A raster operation that needs no source is drawn as a pattern fill, and the bitmap is
        // not decoded.
        if (!gdi::rop::usesSource(rop)) {
            patBlt(dc_, dest, rop);
            return true;
        }
        if (!bitmapOf(rec, 84, usage, dib, drawable))
            return false;
    } else {
        // StretchDIBits and SetDIBitsToDevice: source rectangles in the bitmap's own rows.
        fromDc = false;
        const int usage = int(rec.u32(64));
        source = {rec.i32(32), rec.i32(36), rec.i32(40), rec.i32(44)};
        if (type == emr::StretchDiBits) {
            rop = rec.u32(68);
            dest = {rec.i32(24), rec.i32(28), rec.i32(72), rec.i32(76)};
        } else {
            // SetDIBitsToDevice copies without scaling, so the destination takes the source's
            // size.
            dest = {rec.i32(24), rec.i32(28), source.w, source.h};
        }
        if (rec.bad())
            return false;
        if (!gdi::rop::usesSource(rop)) {
            patBlt(dc_, dest, rop);
            return true;
        }
        if (!bitmapOf(rec, 48, usage, dib, drawable))
            return false;
    }
    if (drawable)
        drawDib(dc_, dest, source, dib, fromDc, rop);
    return true;
}

bool EmfPlayer::alphaBlend(Reader& rec)
{
    const BlitRect dest{rec.i32(24), rec.i32(28), rec.i32(32), rec.i32(36)};
    const std::uint32_t blend = rec.u32(40);
    BlitRect source{rec.i32(44), rec.i32(48), rec.i32(100), rec.i32(104)};
    Dib dib;
    bool drawable = false;
    if (rec.bad() || !bitmapOf(rec, 84, int(rec.u32(80)), dib, drawable))
        return false;
    if (!drawable)
        return true;
    // A source rectangle reaching outside the bitmap keeps its size but moves to the corner:
    // source (5,5,20,20) on a 16 x 16 bitmap becomes (0,0,20,20).
    if (source.x + source.w > dib.image.width() || source.y + source.h > dib.image.height() || source.x < 0 || source.y < 0)
        source.x = source.y = 0;
    // Extents beyond the bitmap and the coordinate range draw nothing more.
    const auto extent = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -(1 << 29), 1 << 29)); };
    gdi::MemoryDC memory;
    memory.select(gdi::Bitmap(dib.image.convertToFormat(QImage::Format_RGB32)));
    // Per-pixel alpha is beyond our blend; such a picture leaves this part out.
    gdi::alphaBlend(dc_, extent(dest.x), extent(dest.y), extent(dest.w), extent(dest.h), memory, extent(source.x),
                    extent(source.y), extent(source.w), extent(source.h), gdi::BlendFunction::fromPacked(blend));
    return true;
}

bool EmfPlayer::gradient(Reader& rec)
{
    // Layout: vertex count at 24, triangle or rectangle count at 28, mode at 32, 16-byte vertices
    // from 36 (x, y and four 16-bit channels), then 12-byte index triples in triangle mode or
    // 8-byte index pairs otherwise.
    const std::int64_t nVer = rec.u32(24), nTri = rec.u32(28);
    const std::uint32_t mode = rec.u32(32);
    if (rec.bad() || !rec.has(36, nVer * 16))
        return false;
    QVector<gdi::TriVertex> v(static_cast<qsizetype>(nVer));
    for (std::int64_t i = 0; i < nVer; ++i) {
        const std::int64_t at = 36 + i * 16;
        v[qsizetype(i)] = {rec.i32(at), rec.i32(at + 4), rec.u16(at + 8), rec.u16(at + 10), rec.u16(at + 12), rec.u16(at + 14)};
    }
    const std::int64_t at = 36 + nVer * 16;
    const std::span<const gdi::TriVertex> vs(v.constData(), std::size_t(v.size()));
    if (mode == gdi::gradient::Triangle) {
        if (!rec.has(at, nTri * 12))
            return false;
        QVector<gdi::GradientTriangle> t(static_cast<qsizetype>(nTri));
        for (std::int64_t i = 0; i < nTri; ++i)
            t[qsizetype(i)] = {rec.u32(at + 12 * i), rec.u32(at + 12 * i + 4), rec.u32(at + 12 * i + 8)};
        gdi::gradientFill(dc_, vs, std::span<const gdi::GradientTriangle>(t.constData(), std::size_t(t.size())));
    } else {
        if (!rec.has(at, nTri * 8))
            return false;
        QVector<gdi::GradientRect> r(static_cast<qsizetype>(nTri));
        for (std::int64_t i = 0; i < nTri; ++i)
            r[qsizetype(i)] = {rec.u32(at + 8 * i), rec.u32(at + 8 * i + 4)};
        gdi::gradientFill(dc_, vs, std::span<const gdi::GradientRect>(r.constData(), std::size_t(r.size())), int(mode));
    }
    return !rec.bad();
}

// A header count of 0 is treated as 1, which turns every index away; with 5 handles, indices 1 to
// 4 are kept.
void EmfPlayer::store(std::uint32_t index, GdiObject object)
{
    // Index 0 stands for the picture itself; indices past the header's count
    // are ignored. The table grows as far as the indices used: slots past its
    // end are empty.
    if (index == 0 || index >= std::uint32_t(std::max(header_.handles, 1)))
        return;
    if (index >= table_.size())
        table_.resize(std::size_t(index) + 1);
    table_[index] = std::move(object);
}

// Builds a pen from a style word: the width's magnitude is used, capped at INT_MAX; a null style
// gives the null pen, geometric and user styles an extended pen from the low 16 style bits, and
// cosmetic pens with a cap or join become geometric extended pens of the same width.
gdi::Pen penOf(std::uint32_t style, std::int64_t width, int colour, const QVector<int>& dashes = {})
{
    const int basic = int(style & gdi::ps::StyleMask);
    const int capsJoin = int(style & (gdi::ps::EndCapMask | gdi::ps::JoinMask));
    const int w = int(std::clamp<std::int64_t>(width < 0 ? -width : width, 0, INT_MAX));
    if (basic == gdi::ps::Null)
        return gdi::Pen::null();
    if (style & gdi::ps::Geometric || basic == gdi::ps::UserStyle)
        return gdi::Pen::ext(int(style & 0xFFFF) | gdi::ps::Geometric, w, colour, dashes);
    if (capsJoin)
        return gdi::Pen::ext(basic | capsJoin | gdi::ps::Geometric, w, colour);
    // The alternate style (every other pixel) draws as dots.
    return gdi::Pen::create(basic == 8 ? gdi::ps::Dot : basic, w, colour);
}

// Handles one record, already cut to its own size; offsets are from the record's start, with type
// and size at 0 and 4 and the fields from 8. Cases that do not return directly end at the final
// check, so a read past the record fails it.
bool EmfPlayer::play(std::uint32_t type, Reader rec)
{
    switch (type) {
    // ---- Mapping
    case emr::SetMapMode: {
        const int mode = int(rec.u32(8));
        // Modes outside the known range are ignored.
        if (mode >= gdi::mm::Text && mode <= gdi::mm::Anisotropic) {
            page_.mode = mode;
            applyMapping();
        }
        break;
    }
    case emr::SetWindowExtEx:
    case emr::SetViewportExtEx: {
        const std::int64_t cx = rec.i32(8), cy = rec.i32(12);
        // A zero extent would give an infinite or undefined scale, so such a record changes
        // nothing.
        if (cx != 0 && cy != 0 && !rec.bad()) {
            (type == emr::SetWindowExtEx ? page_.wex : page_.vex) = cx;
            (type == emr::SetWindowExtEx ? page_.wey : page_.vey) = cy;
            applyMapping();
        }
        break;
    }
    case emr::SetWindowOrgEx:
    case emr::SetViewportOrgEx:
        (type == emr::SetWindowOrgEx ? page_.wox : page_.vox) = rec.i32(8);
        (type == emr::SetWindowOrgEx ? page_.woy : page_.voy) = rec.i32(12);
        applyMapping();
        break;
    case emr::ScaleWindowExtEx:
    case emr::ScaleViewportExtEx: {
        // Each extent becomes ext * num / den in whole numbers, truncated: a window extent of 100
        // scaled by 3/2 becomes 150. A zero denominator, a zero result or a result of 2^40 or more
        // leaves both extents as they were.
        const std::int64_t xNum = rec.i32(8), xDen = rec.i32(12), yNum = rec.i32(16), yDen = rec.i32(20);
        std::int64_t& ex = type == emr::ScaleWindowExtEx ? page_.wex : page_.vex;
        std::int64_t& ey = type == emr::ScaleWindowExtEx ? page_.wey : page_.vey;
        if (xDen && yDen && !rec.bad()) {
            const std::int64_t nx = ex * xNum / xDen, ny = ey * yNum / yDen;
            if (nx && ny && std::abs(nx) < (std::int64_t(1) << 40) && std::abs(ny) < (std::int64_t(1) << 40)) {
                ex = nx;
                ey = ny;
                applyMapping();
            }
        }
        break;
    }
    case emr::SetWorldTransform:
    case emr::ModifyWorldTransform: {
        const auto x = XForm::read(rec, 8);
        // SetWorldTransform acts as mode 4, replacement. For modification, mode 1 resets to
        // identity, 2 applies the new transform before the current one and 3 after it; an
        // unreadable transform changes nothing except under mode 1, and applyMapping runs either
        // way.
        const std::uint32_t mode = type == emr::SetWorldTransform ? 4 : rec.u32(32);
        if (rec.bad())
            return false;
        if (mode == 1)
            page_.world = XForm{};
        else if (x && mode == 2)
            page_.world = x->then(page_.world);
        else if (x && mode == 3)
            page_.world = page_.world.then(*x);
        else if (x && mode == 4)
            page_.world = *x;
        applyMapping();
        break;
    }
    case emr::SaveDC:
        if (saves_.save())
            pages_.append(page_);
        break;
    case emr::RestoreDC: {
        // Only relative restores are followed: with three saves, -2 restores the second saved page
        // and leaves one on the stack. Zero, positive or too-deep values are ignored.
        const std::int64_t n = rec.i32(8);
        // Only as far back as the picture saved; -n in 64 bits, so the most
        // negative field is just one more level than any picture has.
        if (n < 0 && -n <= saves_.depth() && saves_.restoreBack(int(-n))) {
            page_ = pages_[qsizetype(pages_.size() + n)];
            pages_.resize(qsizetype(pages_.size() + n));
            applyMapping();
        }
        break;
    }

    // ---- State
    case emr::SetBkMode: dc_.setBkMode(int(rec.u32(8))); break;
    case emr::SetPolyFillMode: dc_.setPolyFillMode(int(rec.u32(8))); break;
    case emr::SetRop2: dc_.setRop2(int(rec.u32(8))); break;
    case emr::SetStretchBltMode: dc_.setStretchBltMode(int(rec.u32(8))); break;
    case emr::SetTextAlign: dc_.setTextAlign(int(rec.u32(8) & 0x1F)); break;
    case emr::SetTextColor: dc_.setTextColor(colourRef(rec.u32(8))); break;
    case emr::SetBkColor: dc_.setBkColor(colourRef(rec.u32(8))); break;
    case emr::SetBrushOrgEx: dc_.setBrushOrg(QPoint(rec.i32(8), rec.i32(12))); break;
    case emr::SetArcDirection: page_.clockwise = rec.u32(8) == 2; break;
    case emr::SetMiterLimit: {
        // Written as a float by most programs and as a whole number by some.
        const std::uint32_t raw = rec.u32(8);
        const float f = rec.f32(8);
        // A raw value below 0x10000 is taken as a whole number: 10 stays 10, while the float 10.0
        // has bits 0x41200000 and is read as a float.
        dc_.setMiterLimit(raw < 0x10000 ? float(raw) : f);
        break;
    }

    // ---- Objects
    case emr::CreatePen: {
        // Index at 8, style at 12, width at 16 and colour at 24.
        const std::uint32_t index = rec.u32(8);
        const gdi::Pen pen = penOf(rec.u32(12), rec.i32(16), colourRef(rec.u32(24)));
        if (rec.bad())
            return false;
        store(index, GdiObject::of(pen));
        break;
    }
    // Layout: index at 8, style at 28, width at 32, brush style at 36, colour at 40, dash count at
    // 48 and dashes from 52. All dashes must be present, but only the first 64 are used, each
    // capped at INT_MAX.
    case emr::ExtCreatePen: {
        const std::uint32_t index = rec.u32(8);
        const std::uint32_t style = rec.u32(28);
        const std::uint32_t width = rec.u32(32);
        const std::uint32_t brushStyle = rec.u32(36);
        const int colour = colourRef(rec.u32(40));
        const std::int64_t entries = rec.u32(48);
        if (rec.bad() || !rec.has(52, entries * 4))
            return false;
        QVector<int> dashes;
        for (std::int64_t i = 0; i < std::min<std::int64_t>(entries, 64); ++i)
            dashes.append(int(std::min<std::uint32_t>(rec.u32(52 + 4 * i), INT_MAX)));
        const bool geometric = style & gdi::ps::Geometric;
        // A null brush style gives the null pen; a cosmetic pen is made with width 0.
        gdi::Pen pen = brushStyle == std::uint32_t(brushstyle::Null) ? gdi::Pen::null()
                                                                    : penOf(style, geometric ? std::int64_t(width) : 0, colour, dashes);
        store(index, GdiObject::of(pen));
        break;
    }
    case emr::CreateBrushIndirect: {
        const std::uint32_t index = rec.u32(8);
        const std::uint32_t style = rec.u32(12);
        const int colour = colourRef(rec.u32(16));
        const std::uint32_t hatch = rec.u32(20);
        if (rec.bad())
            return false;
        gdi::Brush brush = gdi::Brush::solid(colour);
        // Styles other than null and hatched become solid brushes; the hatch index is capped at
        // 99.
        if (style == std::uint32_t(brushstyle::Null))
            brush = gdi::Brush::hollow();
        else if (style == std::uint32_t(brushstyle::Hatched))
            brush = gdi::Brush::hatch(int(std::min<std::uint32_t>(hatch, 99)), colour);
        store(index, GdiObject::of(brush));
        break;
    }
    case emr::CreateMonoBrush:
    case emr::CreateDibPatternBrushPt: {
        const std::uint32_t index = rec.u32(8);
        const int usage = int(rec.u32(12));
        Dib dib;
        bool drawable = false;
        // A mono brush reads its table as RGB colours whatever the usage field says; a bitmap that
        // cannot be drawn still stores a hollow brush at the index.
        if (!bitmapOf(rec, 16, type == emr::CreateMonoBrush ? 0 : usage, dib, drawable))
            return false;
        gdi::Brush brush = gdi::Brush::hollow();
        if (drawable) {
            // A mono brush paints in the text and background colours; a DIB
            // pattern in the colours of its own table.
            const bool mono = dib.image.format() == QImage::Format_Mono;
            // A 1-bit DIB pattern is turned into RGB32, so its own two colours are kept.
            brush = gdi::Brush::pattern(type == emr::CreateMonoBrush || !mono ? dib.image
                                                                              : dib.image.convertToFormat(QImage::Format_RGB32));
        }
        store(index, GdiObject::of(brush));
        break;
    }
    case emr::ExtCreateFontIndirectW: {
        const std::uint32_t index = rec.u32(8);
        gdi::LogFont f;
        // The logical font's fields lie from 12 to 39, followed by a face name of up to 32 UTF-16
        // units from 40, cut at the first NUL or the record's end.
        f.height = rec.i32(12);
        f.width = rec.i32(16);
        f.escapement = rec.i32(20);
        f.orientation = rec.i32(24);
        f.weight = rec.i32(28);
        f.italic = rec.u8(32);
        f.underline = rec.u8(33);
        f.strikeOut = rec.u8(34);
        f.charSet = rec.u8(35);
        f.outPrecision = rec.u8(36);
        f.clipPrecision = rec.u8(37);
        f.quality = rec.u8(38);
        f.pitchAndFamily = rec.u8(39);
        if (rec.bad())
            return false;
        for (int i = 0; i < 32 && rec.has(40 + 2 * i, 2); ++i) {
            const QChar c(rec.u16(40 + 2 * i));
            if (c.isNull())
                break;
            f.faceName.append(c);
        }
        // Escapement is in tenths of a degree and kept within one turn, sign and all: 3650 becomes
        // 50, -3650 becomes -50.
        f.escapement %= 3600;
        store(index, GdiObject::of(f));
        break;
    }
    case emr::SelectObject: {
        const std::uint32_t index = rec.u32(8);
        if (rec.bad())
            return false;
        // Indices with the top bit set name stock objects; others are table slots, and indices
        // past the table's end select nothing.
        if (index & 0x80000000u) {
            if (const auto stock = stockObject(index))
                selectInto(dc_, *stock);
        } else if (index < table_.size()) {
            selectInto(dc_, table_[index]);
        }
        break;
    }
    case emr::DeleteObject: {
        const std::uint32_t index = rec.u32(8);
        if (rec.bad())
            return false;
        // Index 0 and slots past the table are left alone.
        if (index > 0 && index < table_.size())
            table_[index] = GdiObject();
        break;
    }

    // ---- Drawing
    case emr::MoveToEx: dc_.moveTo(QPoint(rec.i32(8), rec.i32(12))); break;
    case emr::LineTo:
        // A record too short for the point draws nothing and, having read nothing, does not fail
        // playback.
        if (rec.has(8, 8))
            dc_.lineTo(QPoint(rec.i32(8), rec.i32(12)));
        break;
    case emr::SetPixelV:
        if (rec.has(8, 12))
            dc_.setPixel(QPoint(rec.i32(8), rec.i32(12)), colourRef(rec.u32(16)));
        break;
    case emr::Rectangle:
    case emr::Ellipse: {
        const Box b{rec.i32(8), rec.i32(12), rec.i32(16), rec.i32(20)};
        if (rec.bad())
            return false;
        if (type == emr::Rectangle)
            dc_.rectangle(b.l, b.t, b.r, b.b);
        else
            dc_.ellipse(b.l, b.t, b.r, b.b);
        break;
    }
    case emr::RoundRect: {
        const Box b{rec.i32(8), rec.i32(12), rec.i32(16), rec.i32(20)};
        const QSize corner(rec.i32(24), rec.i32(28));
        if (rec.bad())
            return false;
        drawRoundRect(dc_, b, corner);
        break;
    }
    case emr::Arc:
    case emr::ArcTo:
    case emr::Chord:
    case emr::Pie: {
        const Box b{rec.i32(8), rec.i32(12), rec.i32(16), rec.i32(20)};
        const QPoint start(rec.i32(24), rec.i32(28)), end(rec.i32(32), rec.i32(36));
        if (rec.bad())
            return false;
        // The arc kind follows the record type, and the direction is the one the last
        // SetArcDirection chose.
        const ArcKind kind = type == emr::Arc ? ArcKind::Arc : type == emr::ArcTo ? ArcKind::ArcTo
            : type == emr::Chord                                                  ? ArcKind::Chord
                                                                                  : ArcKind::Pie;
        drawArc(dc_, b, start, end, kind, page_.clockwise);
        break;
    }
    case emr::PolyBezier:
    case emr::Polygon:
    case emr::Polyline:
    case emr::PolyBezierTo:
    case emr::PolylineTo: return poly(type, rec, false);
    case emr::PolyBezier16:
    case emr::Polygon16:
    case emr::Polyline16:
    case emr::PolyBezierTo16:
    case emr::PolylineTo16: return poly(type, rec, true);
    case emr::PolyPolyline:
    case emr::PolyPolygon: return polyPoly(type, rec, false);
    case emr::PolyPolyline16:
    case emr::PolyPolygon16: return polyPoly(type, rec, true);
    case emr::PolyDraw: return polyDraw(rec, false);
    case emr::PolyDraw16: return polyDraw(rec, true);
    case emr::ExtTextOutA: return text(rec, false);
    case emr::ExtTextOutW: return text(rec, true);

    // ---- Paths
    case emr::BeginPath: dc_.beginPath(); break;
    case emr::EndPath: dc_.endPath(); break;
    case emr::CloseFigure: dc_.closeFigure(); break;
    case emr::FillPath: dc_.fillPath(); break;
    case emr::StrokePath: dc_.strokePath(); break;
    case emr::StrokeAndFillPath: dc_.strokeAndFillPath(); break;
    case emr::AbortPath:
    case emr::SelectClipPath: dc_.abortPath(); break; // a clip path uses the path up; we do not clip

    // ---- Bitmaps
    case emr::BitBlt:
    case emr::StretchBlt:
    case emr::StretchDiBits:
    case emr::SetDiBitsToDevice: return blit(type, rec);
    case emr::AlphaBlend: return alphaBlend(rec);
    case emr::GradientFill: return gradient(rec);

    default:
        // Comments (EMF+ among them: their plain twin records follow),
        // clipping, palettes and records we do not know are passed over.
        break;
    }
    // A read past the record in the cases above marks rec bad and fails the record.
    return !rec.bad();
}

}

bool isEmf(const QByteArray& bytes)
{
    // True exactly when the header passes the same checks that playEmf starts with.
    return readHeader(bytes).has_value();
}

std::optional<QSize> emfNaturalSize(const QByteArray& bytes)
{
    const auto h = readHeader(bytes);
    if (!h)
        return std::nullopt;
    // The frame, in 0.01 mm, is turned into 96-dpi pixels: 2540 hundredths of a millimetre make
    // one inch, 96 pixels. Without a positive frame the inclusive bounds are used.
    int w = pixelsOf((double(h->frame.r) - h->frame.l) * 96.0 / 2540.0);
    int ht = pixelsOf((double(h->frame.b) - h->frame.t) * 96.0 / 2540.0);
    if (w <= 0 || ht <= 0) {
        w = pixelsOf(double(h->bounds.r) - h->bounds.l + 1);
        ht = pixelsOf(double(h->bounds.b) - h->bounds.t + 1);
    }
    if (w <= 0 || ht <= 0)
        return std::nullopt;
    return QSize(w, ht);
}

// Plays the whole picture into target on dc. Each record must have at least 8 bytes, a size that
// is a multiple of four and lie inside the bytes; the end record returns true, and anything else
// that stops the loop returns false: a bad record, a second header, a record that fails, or a
// spent paint budget, which is reported through beyondWork when given.
bool playEmf(const QByteArray& bytes, gdi::DeviceContext& dc, const QRect& target, bool* beyondWork)
{
    const auto header = readHeader(bytes);
    if (!header || target.width() <= 0 || target.height() <= 0)
        return false;
    EmfPlayer player(dc, *header, target);
    PaintBudget budget(dc, target);
    if (!player.start())
        return false;
    Reader r(bytes);
    // readHeader has checked that this size lies inside the bytes, so the first record starts
    // here.
    std::int64_t at = r.u32(4); // after the header record
    while (true) {
        if (!r.has(at, 8))
            return false;
        const std::uint32_t type = r.u32(at);
        const std::uint32_t size = r.u32(at + 4);
        if (size < 8 || size % 4 || !r.has(at, size))
            return false;
        if (type == emr::Eof)
            return true;
        if (type == emr::Header)
            return false; // a second header: two pictures run together
        if (!player.play(type, r.sub(at, size)) || budget.spent()) {
            if (beyondWork) *beyondWork = budget.spent();
            return false;
        }
        at += size;
    }
}

}
