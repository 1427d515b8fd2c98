/*
 * Carries out raster transfers on device contexts. bitBlt, patBlt, stretchBlt and stretchDIBits
 * all map their rectangles to device spans and funnel into transfer(). transfer() builds brush
 * pixels with PatternSource, samples the source per row (nearest pixel, or a smooth pre-scale for
 * halftone) and combines pattern, source and destination with a ternary raster operation. Writes
 * go through a SurfaceWindow, which edits an RGB32 surface in place and any other format through
 * an RGB32 copy that commit() folds back. plgBlt draws through QPainter with an affine transform,
 * and alphaBlend mixes channels itself. Each of these drawing paths asks the destination's
 * spendPaint() before it writes.
 */
#include "platform/gdi/Blit.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/BlitSupport.h"
#include "platform/gdi/PaintCharges.h"

#include <QPolygonF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::gdi {

namespace detail {

int clampCoord(std::int64_t v)
{
    // Coordinates are held within plus or minus 2^29, so the difference of two clamped values (at
    // most 2^30) still fits in an int.
    constexpr std::int64_t limit = std::int64_t(1) << 29;
    return int(std::clamp(v, -limit, limit));
}

SurfaceWindow::SurfaceWindow(QImage& surface, const QRect& rect)
    : m_surface(surface), m_rect(rect.intersected(surface.rect()))
{
    if (m_rect.isEmpty()) return;
    // A non-RGB32 surface is worked on through an RGB32 copy of just the window.
    if (surface.format() != QImage::Format_RGB32) {
        m_direct = false;
        m_work = rgbCopy(surface, m_rect);
    }
}

QRgb* SurfaceWindow::row(int y)
{
    // Index 0 of the returned row is the window's left edge, whether it points into the surface or
    // into the copy.
    if (m_direct) return reinterpret_cast<QRgb*>(m_surface.scanLine(y)) + m_rect.left();
    return reinterpret_cast<QRgb*>(m_work.scanLine(y - m_rect.top()));
}

void SurfaceWindow::commit()
{
    // Only the first commit writes back; later calls do nothing.
    if (m_done) return;
    m_done = true;
    if (m_direct || m_rect.isEmpty()) return;
    if (m_surface.format() == QImage::Format_Mono || m_surface.format() == QImage::Format_MonoLSB) {
        // A colour lands on a 1-bit surface as its nearer end of the colour table.
        const QList<QRgb> table = m_surface.colorTable();
        // white is the index of the lighter table entry (0 when the table has fewer than two
        // entries). Pixels of grey 128 and above go to it, darker ones to the other index.
        const int white = table.size() > 1 && qGray(table[1]) > qGray(table[0]) ? 1 : 0;
        for (int y = 0; y < m_work.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(m_work.constScanLine(y));
            for (int x = 0; x < m_work.width(); ++x)
                m_surface.setPixel(m_rect.left() + x, m_rect.top() + y, qGray(line[x]) >= 128 ? white : 1 - white);
        }
        return;
    }
    QPainter painter(&m_surface);
    // Source mode replaces the window's pixels outright instead of blending the copy over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(m_rect.topLeft(), m_work);
}

QImage rgbCopy(const QImage& image, const QRect& rect, bool mapMono, QRgb zero, QRgb one)
{
    // The result always has rect's size; the parts of rect off the image stay opaque black.
    QImage out(rect.size(), QImage::Format_RGB32);
    if (out.isNull()) return out;
    out.fill(0xff000000u);
    const QRect part = rect.intersected(image.rect());
    if (part.isEmpty()) return out;
    QImage piece = image.copy(part);
    const bool mono = piece.format() == QImage::Format_Mono || piece.format() == QImage::Format_MonoLSB;
    if (mono && mapMono) {
        piece = piece.convertToFormat(QImage::Format_Mono);
        // Bits 0 and 1 take the given colours, made opaque, instead of the image's own table.
        piece.setColorTable({zero | 0xff000000u, one | 0xff000000u});
    }
    piece = piece.convertToFormat(QImage::Format_RGB32);
    // Where the image's part sits inside rect: a rect starting at x = -3 puts image column 0 at
    // column 3 of the result.
    const int dx = part.left() - rect.left(), dy = part.top() - rect.top();
    for (int y = 0; y < piece.height(); ++y)
        std::memcpy(out.scanLine(y + dy) + 4 * dx, piece.constScanLine(y), std::size_t(piece.width()) * 4);
    return out;
}

}

using detail::clampCoord;
using detail::rgbCopy;
using detail::SurfaceWindow;
using detail::toRgb;

std::uint32_t rop3Generic(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    // Bit i of the index is the result for one combination of inputs: bit 2 of i is the pattern,
    // bit 1 the source and bit 0 the destination. The terms for the set bits are ORed together on
    // all 32 bits at once. Index 0xCC sets bits 2, 3, 6 and 7, whose terms all contain s, so the
    // result is s.
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((index >> i) & 1u)) continue;
        r |= ((i & 4u) ? p : ~p) & ((i & 2u) ? s : ~s) & ((i & 1u) ? d : ~d);
    }
    return r;
}

std::uint32_t rop3(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    // Frequent indexes get their formula directly; every other index goes through the general term
    // loop.
    switch (index & 0xFFu) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0xFB: return p | ~s | d;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0xAA: return d;
    default: return rop3Generic(index, p, s, d);
    }
}

namespace {

// The operation over one row, the switch taken once per row.
void combineRow(unsigned index, const QRgb* p, const QRgb* s, QRgb* d, int n)
{
    // The byte-wise cases work on whole pixels, alpha byte included; alpha is forced back to 255
    // after the switch.
    switch (index) {
    case 0xCC: std::memcpy(d, s, std::size_t(n) * 4); break;
    case 0xEE: for (int i = 0; i < n; ++i) d[i] |= s[i]; break;
    case 0x88: for (int i = 0; i < n; ++i) d[i] &= s[i]; break;
    case 0x66: for (int i = 0; i < n; ++i) d[i] ^= s[i]; break;
    case 0xF0: std::memcpy(d, p, std::size_t(n) * 4); break;
    case 0x5A: for (int i = 0; i < n; ++i) d[i] ^= p[i]; break;
    case 0x55: for (int i = 0; i < n; ++i) d[i] = ~d[i]; break;
    case 0xAA: break;
    default:
        // A missing pattern or source row reads as 0. That only reaches operations that ignore
        // that input.
        for (int i = 0; i < n; ++i) d[i] = rop3(index, p ? p[i] : 0, s ? s[i] : 0, d[i]);
        break;
    }
    for (int i = 0; i < n; ++i) d[i] |= 0xff000000u;
}

// The selected brush as device pixels tiled from the brush origin.
class PatternSource {
public:
    explicit PatternSource(const DeviceContext& dc)
        : m_brush(dc.brush()), m_org(dc.brushOrg()), m_fore(toRgb(dc.textColor())), m_back(toRgb(dc.bkColor()))
    {
        // A pattern brush becomes an RGB32 tile once. A 1-bit pattern takes the text colour for 0
        // bits and the background colour for 1 bits.
        if (m_brush.style() == bs::Pattern && !m_brush.patternImage().isNull()) {
            const QImage& img = m_brush.patternImage();
            m_tile = rgbCopy(img, img.rect(), m_brush.isMonoPattern(), m_fore, m_back);
        }
    }

    bool usable() const
    {
        switch (m_brush.style()) {
        case bs::Solid: return true;
        // A hatch style without a bit table makes the brush unusable, and transfer() then fails
        // before drawing.
        case bs::Hatched: return Brush::hatchRows(m_brush.hatchStyle()) != nullptr;
        case bs::Pattern: return !m_tile.isNull();
        default: return false;
        }
    }

    void fillRow(int y, int x0, int n, QRgb* out) const
    {
        switch (m_brush.style()) {
        case bs::Solid:
            std::fill(out, out + n, toRgb(m_brush.colour()));
            break;
        case bs::Hatched: {
            // Hatch rows are 8 x 8 bits with the leftmost pixel in the high bit, repeated from the
            // brush origin. Set bits take the brush colour, clear bits the background colour.
            const unsigned char bits = Brush::hatchRows(m_brush.hatchStyle())[wrap(y - m_org.y(), 8)];
            const QRgb ink = toRgb(m_brush.colour());
            for (int i = 0; i < n; ++i) out[i] = (bits >> (7 - wrap(x0 + i - m_org.x(), 8))) & 1 ? ink : m_back;
            break;
        }
        default: {
            const QRgb* line = reinterpret_cast<const QRgb*>(m_tile.constScanLine(wrap(y - m_org.y(), m_tile.height())));
            for (int i = 0; i < n; ++i) out[i] = line[wrap(x0 + i - m_org.x(), m_tile.width())];
            break;
        }
        }
    }

private:
    // A modulo that stays in 0..m-1 for negative v: wrap(-3, 8) = 5.
    static int wrap(std::int64_t v, int m) { return int(((v % m) + m) % m); }
    Brush m_brush;
    QPoint m_org;
    QRgb m_fore, m_back;
    QImage m_tile;
};

// A rectangle with signed extents: (x0, y0) maps to (x0', y0') and so on.
struct Span {
    int x0, y0, x1, y1;
    int w() const { return x1 - x0; }
    int h() const { return y1 - y0; }
    // Gives the covered rectangle whatever the signs: x0 = 10 and x1 = 4 give left 4 and width 6.
    QRect normal() const { return QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QSize(std::abs(w()), std::abs(h()))); }
};

Span deviceSpan(const DeviceContext& dc, int x, int y, int w, int h)
{
    // Both corners are mapped, so a mapping that mirrors an axis yields a negative extent there.
    const QPoint a = dc.toDevice(QPoint(clampCoord(x), clampCoord(y)));
    const QPoint b = dc.toDevice(QPoint(clampCoord(std::int64_t(x) + w), clampCoord(std::int64_t(y) + h)));
    // The mapping may carry the corners anywhere in the int range; held to
    // the coordinate range again, their differences (the extents) still fit.
    return {clampCoord(a.x()), clampCoord(a.y()), clampCoord(b.x()), clampCoord(b.y())};
}

// Where the source pixels come from: the part of the (normalised) source
// rectangle that lies on the source image, resolved to RGB32. `valid` is that
// part in coordinates relative to the source rectangle.
struct SourcePixels {
    QImage rgb;
    QRect valid;
    QSize size; // the whole source rectangle
};

SourcePixels resolveSource(const QImage& image, const QRect& rect, bool mapMono, QRgb zero, QRgb one)
{
    SourcePixels out;
    const QRect part = rect.intersected(image.rect());
    out.size = rect.size();
    // Relative to the source rectangle: a rect starting at x = -2 over an image starting at 0
    // gives valid.left() = 2.
    out.valid = part.translated(-rect.topLeft());
    if (!part.isEmpty()) out.rgb = rgbCopy(image, part, mapMono, zero, one);
    return out;
}

// The whole source rectangle with black where it leaves the image (for smooth scaling).
QImage wholeSource(const SourcePixels& src)
{
    // Each valid row is copied to its place, and the rest stays opaque black.
    QImage all(src.size, QImage::Format_RGB32);
    if (all.isNull()) return all;
    all.fill(0xff000000u);
    for (int y = 0; y < src.rgb.height(); ++y)
        std::memcpy(all.scanLine(src.valid.top() + y) + 4 * src.valid.left(), src.rgb.constScanLine(y),
                    std::size_t(src.rgb.width()) * 4);
    return all;
}

// The heart of every source transfer: dst span (device) from the source
// pixels, mirrored where the spans' directions differ.
bool transfer(DeviceContext& dst, const Span& d, const std::optional<Span>& s, const SourcePixels* src, std::uint32_t code)
{
    QImage* surface = dst.surface();
    if (!surface || surface->isNull()) return false;
    const unsigned index = rop::index(code);
    const bool needSource = rop::usesSource(code);
    const bool needPattern = rop::usesPattern(code);
    // An empty destination fails. So does a source operation without a source rectangle of some
    // area.
    if (d.w() == 0 || d.h() == 0) return false;
    if (needSource && (!s || !src || s->w() == 0 || s->h() == 0)) return false;

    std::optional<PatternSource> pattern;
    if (needPattern) {
        pattern.emplace(dst);
        // An unusable brush fails the whole call before the surface is touched.
        if (!pattern->usable()) return false;
    }

    const QRect D = d.normal();
    SurfaceWindow win(*surface, D);
    // A destination wholly off the surface draws nothing, yet the call succeeds.
    if (win.isEmpty()) return true;
    // A halftone stretch first scales the whole source to the destination's
    // size, off the surface too.
    const bool halftone = needSource && dst.stretchBltMode() == sbm::Halftone && s->normal().size() != D.size() &&
                          bitmapSizeOk(s->normal().width(), s->normal().height()) && bitmapSizeOk(D.width(), D.height());
    // Charges the window, plus a per-pixel cost over the whole destination when halftoning. A
    // refused charge fails the call before any pixel changes.
    if (!dst.spendPaint(win.rect(), halftone ? charge::kPerHalftonePixel * pixelCount(D) : 0)) return false;
    const QRect& clip = win.rect();
    const int n = clip.width();

    bool flipX = false, flipY = false;
    QImage scaled; // halftone source, already at the destination's size
    QRect S;
    if (needSource) {
        // An axis flips when the two extents differ in sign: w = -50 against sw = 50 mirrors
        // horizontally.
        flipX = (d.w() < 0) != (s->w() < 0);
        flipY = (d.h() < 0) != (s->h() < 0);
        S = s->normal();
        // Nothing of the source on its surface: nothing to lay down.
        if (src->valid.isEmpty() || src->rgb.isNull()) return true;
        if (halftone) {
            // Scaling the whole source, with its off-surface parts black, keeps the result
            // independent of how much of the destination lies on the surface. The mirror is
            // applied after scaling.
            scaled = wholeSource(*src).scaled(D.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).mirrored(flipX, flipY);
            if (scaled.isNull()) return false;
        }
    }

    const bool sameWidth = S.width() == D.width();
    // Scratch rows sized to the clipped width. have marks which destination pixels found a source
    // pixel.
    std::vector<QRgb> srow(static_cast<std::size_t>(n)), prow(static_cast<std::size_t>(n));
    std::vector<char> have(static_cast<std::size_t>(n), 1);
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        QRgb* drow = win.row(y);
        if (pattern) pattern->fillRow(y, clip.left(), n, prow.data());
        int runStart = -1;
        if (needSource) {
            if (!scaled.isNull()) {
                const QRgb* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y - D.top()));
                std::memcpy(srow.data(), line + (clip.left() - D.left()), std::size_t(n) * 4);
            } else {
                // The nearest source row to the centre of destination row y': v = ((2y' + 1) * Sh)
                // / (2 * Dh). With Dh = 4 and Sh = 2, rows 0 to 3 read source rows 0, 0, 1, 1.
                std::int64_t v = ((2 * std::int64_t(y - D.top()) + 1) * S.height()) / (2 * std::int64_t(D.height()));
                // The flip is applied to the sampled index, so it mirrors within the whole source
                // rectangle.
                if (flipY) v = S.height() - 1 - v;
                const bool rowValid = v >= src->valid.top() && v <= src->valid.bottom();
                const QRgb* line = rowValid ? reinterpret_cast<const QRgb*>(src->rgb.constScanLine(int(v - src->valid.top()))) : nullptr;
                for (int i = 0; i < n; ++i) {
                    std::int64_t u = clip.left() + i - D.left(); // same width: one to one
                    if (!sameWidth) u = ((2 * u + 1) * S.width()) / (2 * std::int64_t(D.width()));
                    if (flipX) u = S.width() - 1 - u;
                    const bool ok = rowValid && u >= src->valid.left() && u <= src->valid.right();
                    have[std::size_t(i)] = ok;
                    if (ok) srow[std::size_t(i)] = line[u - src->valid.left()];
                }
                // Pixels whose source lies outside the source surface stay as they are.
                for (int i = 0; i <= n; ++i) {
                    // i == n closes the last run. Each run of pixels with a source is combined,
                    // and gaps are skipped, so the surface keeps its pixels there.
                    const bool ok = i < n && have[std::size_t(i)];
                    if (ok && runStart < 0) runStart = i;
                    if (!ok && runStart >= 0) {
                        combineRow(index, pattern ? prow.data() + runStart : nullptr, srow.data() + runStart, drow + runStart,
                                   i - runStart);
                        runStart = -1;
                    }
                }
                continue;
            }
        }
        // Without a source, or with the halftone-scaled one, every pixel of the row has its
        // inputs, so the row is combined in one call.
        combineRow(index, pattern ? prow.data() : nullptr, needSource ? srow.data() : nullptr, drow, n);
    }
    return true;
}

// A 1-bit source lands on the destination with 0 bits in its text colour and 1 bits in its
// background colour.
QRgb monoZero(const DeviceContext& dst) { return toRgb(dst.textColor()); }
QRgb monoOne(const DeviceContext& dst) { return toRgb(dst.bkColor()); }

}

bool stretchBlt(DeviceContext& dst, int x, int y, int w, int h, DeviceContext* src, int sx, int sy, int sw, int sh,
                std::uint32_t code)
{
    const Span d = deviceSpan(dst, x, y, w, h);
    // A code that reads no source needs no source context, so src may be null here.
    if (!rop::usesSource(code)) return transfer(dst, d, std::nullopt, nullptr, code);
    if (!src) return false;
    QImage* image = src->surface();
    if (!image || image->isNull()) return false;
    const Span s = deviceSpan(*src, sx, sy, sw, sh);
    // A zero source extent fails even when the destination has area.
    if (s.w() == 0 || s.h() == 0) return false;
    // The source rectangle is cut to its surface before sampling.
    const SourcePixels pixels = resolveSource(*image, s.normal(), true, monoZero(dst), monoOne(dst));
    return transfer(dst, d, s, &pixels, code);
}

bool bitBlt(DeviceContext& dst, int x, int y, int w, int h, DeviceContext* src, int sx, int sy, std::uint32_t code)
{
    // Equal extents, so transfer() takes the one-to-one column path with no scaling.
    return stretchBlt(dst, x, y, w, h, src, sx, sy, w, h, code);
}

bool patBlt(DeviceContext& dst, int x, int y, int w, int h, std::uint32_t code)
{
    // A code that reads a source fails here, since there is none.
    if (rop::usesSource(code)) return false;
    return transfer(dst, deviceSpan(dst, x, y, w, h), std::nullopt, nullptr, code);
}

bool stretchDIBits(DeviceContext& dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const QImage& image,
                   bool bottomUp, std::uint32_t code)
{
    const Span d = deviceSpan(dst, x, y, w, h);
    if (!rop::usesSource(code)) return transfer(dst, d, std::nullopt, nullptr, code);
    if (image.isNull()) return false;
    // Source coordinates are image pixels and are not mapped through any context.
    Span s{clampCoord(sx), clampCoord(sy), clampCoord(std::int64_t(sx) + sw), clampCoord(std::int64_t(sy) + sh)};
    if (bottomUp) {
        // Rows counted from the bottom: the rectangle sy..sy+sh covers picture rows H-sy-sh..H-sy.
        const std::int64_t H = image.height();
        // With H = 100, sy = 10 and sh = 20 the span runs from row 70 to row 90 of the image.
        s.y0 = clampCoord(H - sy - sh);
        s.y1 = clampCoord(H - sy);
    }
    if (s.w() == 0 || s.h() == 0) return false;
    // The image keeps its own colours: with mapMono off, a 1-bit image uses its own colour table.
    const SourcePixels pixels = resolveSource(image, s.normal(), false, 0, 0);
    return transfer(dst, d, s, &pixels, code);
}

bool plgBlt(DeviceContext& dst, const std::array<QPoint, 3>& corners, DeviceContext& src, int sx, int sy, int sw, int sh,
            const Bitmap* mask, int, int)
{
    // Only the unmasked form is drawn; any mask makes the call fail.
    if (mask) return false;
    QImage* surface = dst.surface();
    QImage* image = src.surface();
    if (!surface || surface->isNull() || !image || image->isNull()) return false;
    const Span s = deviceSpan(src, sx, sy, sw, sh);
    if (s.w() == 0 || s.h() == 0) return false;
    const QRect S = s.normal();
    const QRect part = S.intersected(image->rect());
    if (part.isEmpty()) return false;
    // Mirrored source extents flip the picture before it is laid down.
    const bool flipX = s.w() < 0, flipY = s.h() < 0;
    // A whole 32-bit picture is laid down as it is: a copy of a large one on
    // every redraw would hold its pixels twice and pass over all of them.
    const bool whole = part == image->rect() && image->format() == QImage::Format_RGB32;
    // Otherwise only the on-image part is converted to RGB32, with 1-bit pixels in the
    // destination's text and background colours.
    const QImage piece = (whole ? *image : rgbCopy(*image, part, true, monoZero(dst), monoOne(dst))).mirrored(flipX, flipY);
    if (piece.isNull()) return false;
    const int ox = part.left() - S.left(), oy = part.top() - S.top();
    // Where that part sits in the possibly mirrored source rectangle. With S 100 wide and the part
    // starting 10 in and 50 wide, a flip puts it at 40.
    const QPointF at(flipX ? S.width() - ox - part.width() : ox, flipY ? S.height() - oy - part.height() : oy);

    // The corners are logical coordinates of the destination, mapped here to device pixels.
    const QPointF p0 = dst.toDevice(corners[0]), p1 = dst.toDevice(corners[1]), p2 = dst.toDevice(corners[2]);
    const double w = S.width(), h = S.height();
    // Maps source-rectangle coordinates so that (0, 0) goes to p0, (w, 0) to p1 and (0, h) to p2.
    const QTransform t((p1.x() - p0.x()) / w, (p1.y() - p0.y()) / w, (p2.x() - p0.x()) / h, (p2.y() - p0.y()) / h, p0.x(), p0.y());
    if (!t.isInvertible()) return true; // a flat parallelogram covers no pixel
    // Each pixel of the parallelogram is taken from the picture through the
    // transform, smoothly for halftone; the box is charged besides.
    const QRectF reach = QPolygonF({p0, p1, p2, p1 + p2 - p0}).boundingRect();
    // The bounding box is cut to the surface and rounded outward to whole pixels.
    const QRect covered = reach.intersected(QRectF(surface->rect())).toAlignedRect();
    if (!dst.spendPaint(covered, (charge::perPlgBltPixel(S.size(), p0, p1, p2) - 1) * pixelCount(covered))) return false;

    QPainter painter(surface);
    if (!painter.isActive()) return false;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, dst.stretchBltMode() == sbm::Halftone);
    // Source mode writes the picture's pixels as they are, with no blending against the surface.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setTransform(t);
    painter.drawImage(at, piece);
    return true;
}

BlendFunction BlendFunction::fromPacked(std::uint32_t packed)
{
    // Byte 0 of the packed value goes to the first field and byte 3 to the last.
    return {static_cast<unsigned char>(packed & 0xFF), static_cast<unsigned char>((packed >> 8) & 0xFF),
            static_cast<unsigned char>((packed >> 16) & 0xFF), static_cast<unsigned char>((packed >> 24) & 0xFF)};
}

bool alphaBlend(DeviceContext& dst, int x, int y, int w, int h, DeviceContext& src, int sx, int sy, int sw, int sh,
                BlendFunction blend)
{
    // Only blend op 0 with alpha format 0 is drawn; anything else fails.
    if (blend.blendOp != 0 || blend.alphaFormat != 0) return false;
    QImage* surface = dst.surface();
    QImage* image = src.surface();
    if (!surface || surface->isNull() || !image || image->isNull()) return false;
    const Span d = deviceSpan(dst, x, y, w, h);
    const Span s = deviceSpan(src, sx, sy, sw, sh);
    // Mirrored or empty extents fail here, unlike the stretch paths.
    if (d.w() <= 0 || d.h() <= 0 || s.w() <= 0 || s.h() <= 0) return false;
    const QRect S = s.normal(), D = d.normal();
    // The source rectangle must lie wholly on its image, so no partial source is drawn. The
    // destination must also pass the allocation limits.
    if (!image->rect().contains(S) || !bitmapSizeOk(D.width(), D.height())) return false;

    SurfaceWindow win(*surface, D);
    if (win.isEmpty()) return true;
    if (!dst.spendPaint(win.rect())) return false;
    const QRect& clip = win.rect();

    QImage pixels = rgbCopy(*image, S, true, monoZero(dst), monoOne(dst));
    // The nearest pixel is taken where each destination pixel lands, as a
    // stretched copy takes it, so that the part on the surface does not
    // depend on how much of the destination the surface holds. A smooth
    // stretch scales the picture whole, unless the destination is far
    // larger than the surface.
    const bool sampled = S.size() != D.size()
        && (dst.stretchBltMode() != sbm::Halftone
            || std::int64_t(D.width()) * D.height() > std::int64_t(surface->width()) * surface->height());
    // In the smooth case the source is scaled once to D's size, so rows are read straight at yy -
    // D.top().
    if (S.size() != D.size() && !sampled)
        pixels = pixels.scaled(D.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (pixels.isNull()) return false;

    const unsigned a = blend.sourceConstantAlpha, na = 255 - a;
    std::vector<QRgb> line(static_cast<std::size_t>(clip.width()));
    for (int yy = clip.top(); yy <= clip.bottom(); ++yy) {
        QRgb* drow = win.row(yy);
        const QRgb* srow;
        if (sampled) {
            // The same centre sampling as transfer(), without mirroring because both extents are
            // positive; v and u stay below S's height and width.
            const std::int64_t v = ((2 * std::int64_t(yy - D.top()) + 1) * S.height()) / (2 * std::int64_t(D.height()));
            const QRgb* from = reinterpret_cast<const QRgb*>(pixels.constScanLine(int(v)));
            for (int i = 0; i < clip.width(); ++i) {
                const std::int64_t u = ((2 * std::int64_t(clip.left() + i - D.left()) + 1) * S.width()) / (2 * std::int64_t(D.width()));
                line[std::size_t(i)] = from[u];
            }
            srow = line.data();
        } else {
            srow = reinterpret_cast<const QRgb*>(pixels.constScanLine(yy - D.top())) + (clip.left() - D.left());
        }
        for (int i = 0; i < clip.width(); ++i) {
            const QRgb sp = srow[i], dp = drow[i];
            // A rounded weighted mean per channel: (s * a + d * (255 - a) + 127) / 255. With a =
            // 128, mixing 255 over 0 gives 128.
            auto mix = [&](int shift) { return ((((sp >> shift) & 0xFFu) * a + ((dp >> shift) & 0xFFu) * na + 127u) / 255u) << shift; };
            // The destination keeps its own alpha byte.
            drow[i] = (dp & 0xff000000u) | mix(16) | mix(8) | mix(0);
        }
    }
    return true;
}

int getDeviceCaps(const DeviceContext& dc, int index)
{
    // Reports a 32-bit, single-plane, 96 dpi device with no shade-blend capabilities. Only the
    // resolution comes from the context, and unknown indexes give 0.
    switch (index) {
    case caps::BitsPixel: return 32;
    case caps::Planes: return 1;
    case caps::LogPixelsX:
    case caps::LogPixelsY: return 96;
    case caps::ShadeBlendCaps: return 0;
    case caps::HorzRes: return dc.deviceSize().width();
    case caps::VertRes: return dc.deviceSize().height();
    default: return 0;
    }
}

}
