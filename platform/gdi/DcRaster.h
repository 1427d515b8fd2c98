#pragma once
// Pixel work shared by the device contexts: coverage masks in device pixels
// and their application to the target with a binary raster operation, so that
// every primitive touches each pixel exactly once per pass and all sixteen
// draw modes follow their bitwise truth table on every target format.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <cstdint>

namespace platform::gdi::raster {

// 0x00BBGGRR colour -> 0x00RRGGBB pixel value, and back.
inline std::uint32_t rgbOf(int colour)
{
    const auto c = std::uint32_t(colour);
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline int colourOf(std::uint32_t rgb)
{
    return int(((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16));
}

// The binary raster operation `code` (1..16) of pen p on destination d, 24 bits.
std::uint32_t rop2(int code, std::uint32_t p, std::uint32_t d);

// Reads and writes 0x00RRGGBB values on a 32-bit, 24-bit or 1-bit image.
class Target {
public:
    explicit Target(QImage& image);
    bool isNull() const { return image_ == nullptr || image_->isNull(); }
    QRect rect() const { return isNull() ? QRect() : image_->rect(); }
    std::uint32_t read(int x, int y) const;
    void write(int x, int y, std::uint32_t rgb);
    // The colour a pen of this value really has on the target (1-bit targets
    // know only their two table colours).
    std::uint32_t nearest(std::uint32_t rgb) const;

private:
    QImage* image_;
    enum class Kind { Rgb32, Bgr888, Rgb888, Mono, Other } kind_ = Kind::Other;
    std::uint32_t table_[2] = {0x000000u, 0xFFFFFFu};
};

// Mask values.
constexpr unsigned char kInk = 255;
constexpr unsigned char kGap = 128; // gap of a styled line, drawn in the background colour

// A coverage mask over part of the device surface (Format_Alpha8, 0 or a value above).
struct Mask {
    QRect rect; // device pixels covered by img
    QImage img;

    // A cleared mask over `bounds` grown by `margin`, cut to the surface; null when nothing is left.
    static Mask over(const QRectF& bounds, int margin, const QRect& surface);
    bool isNull() const { return img.isNull(); }
    void set(int x, int y, unsigned char v)
    {
        if (rect.contains(x, y)) {
            unsigned char* p = img.scanLine(y - rect.top()) + (x - rect.left());
            if (*p < v)
                *p = v;
        }
    }
};

// The steps k0..k1 (none when k0 > k1) of a one-pixel line through the
// device points a..b (b itself only with includeEnd) whose major coordinate
// falls inside `clip`: the only ones drawn.
struct LineSteps {
    long long k0 = 0, k1 = -1;
    long long count() const { return k1 >= k0 ? k1 - k0 + 1 : 0; }
};
inline LineSteps lineSteps(const QRect& clip, QPoint a, QPoint b, bool includeEnd)
{
    const long long dx = (long long)b.x() - a.x();
    const long long dy = (long long)b.y() - a.y();
    const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const long long n = adx > ady ? adx : ady;
    const long long steps = includeEnd ? n + 1 : n;
    if (steps <= 0 || clip.isEmpty())
        return {};
    const bool xMajor = adx >= ady;
    const long long lo = xMajor ? clip.left() : clip.top();
    const long long hi = xMajor ? clip.right() : clip.bottom();
    const long long a0 = xMajor ? a.x() : a.y();
    const bool forward = (xMajor ? dx : dy) >= 0;
    LineSteps r;
    r.k0 = forward ? lo - a0 : a0 - hi;
    r.k1 = forward ? hi - a0 : a0 - lo;
    if (r.k0 < 0)
        r.k0 = 0;
    if (r.k1 > steps - 1)
        r.k1 = steps - 1;
    return r;
}

// A one-pixel line through the device points a..b walked step by step:
// only the steps whose major coordinate falls inside the clip (`range`),
// and at each the minor offset `m`, k * minor / major rounded half up, that
// is the quotient of (2 k minor + major) / (2 major); stepped, the remainder
// grows by 2 minor a step and m by one whenever it passes the divisor.
struct LineWalk {
    bool xMajor;
    int sx, sy;
    long long major, minor, divisor, m = 0, remainder = 0;
    LineSteps range;
    LineWalk(const QRect& clip, QPoint a, QPoint b, bool includeEnd)
    {
        const long long dx = (long long)b.x() - a.x();
        const long long dy = (long long)b.y() - a.y();
        const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        sx = dx < 0 ? -1 : 1;
        sy = dy < 0 ? -1 : 1;
        xMajor = adx >= ady;
        major = xMajor ? adx : ady;
        minor = xMajor ? ady : adx;
        range = lineSteps(clip, a, b, includeEnd);
        divisor = 2 * major;
        if (divisor > 0 && range.k0 == 0) {
            // The usual start, without a division: a flattened curve is
            // many lines of a step or two.
            remainder = major;
        } else if (divisor > 0 && range.k0 <= range.k1) {
            const long long numerator = 2 * range.k0 * minor + major;
            m = numerator / divisor;
            remainder = numerator % divisor;
        }
    }
    void step()
    {
        if (divisor > 0) {
            remainder += 2 * minor;
            if (remainder >= divisor) {
                remainder -= divisor;
                ++m;
            }
        }
    }
};

// The pixels of a one-pixel line through the device points a..b (b itself
// only with includeEnd) that fall inside `clip`, in drawing order, with
// whether a styling cycle of on/off pixels has them on. The cycle's phase
// runs on in `phase` from line to line; an empty cycle is solid.
template <class Fn>
void linePixels(const QRect& clip, QPoint a, QPoint b, const QVector<bool>& onOff, long long& phase, bool includeEnd, Fn&& fn)
{
    LineWalk w(clip, a, b, includeEnd);
    const long long start = phase;
    const long long cycle = onOff.size();
    // The phase is kept within the cycle, which spares a division where a
    // line is shorter than the cycle.
    phase += w.major;
    if (cycle && phase >= cycle)
        phase %= cycle;
    if (w.range.k0 > w.range.k1)
        return;
    // The place in the cycle runs on with the steps, rather than a division
    // a pixel.
    long long at = 0;
    if (cycle) {
        at = start + w.range.k0;
        if (at >= cycle)
            at %= cycle;
    }
    for (long long k = w.range.k0; k <= w.range.k1; ++k, w.step()) {
        const bool on = cycle == 0 || onOff[int(at)];
        if (cycle && ++at == cycle)
            at = 0;
        const long long x = w.xMajor ? a.x() + w.sx * k : a.x() + w.sx * w.m;
        const long long y = w.xMajor ? a.y() + w.sy * w.m : a.y() + w.sy * k;
        if (y < clip.top() || y > clip.bottom() || x < clip.left() || x > clip.right())
            continue;
        fn(int(x), int(y), on);
    }
}

// linePixels for a solid line set straight into a 32-bit picture: the same
// pixels, each set to `px`; `bits()` gives the picture's top-left pixel,
// `stride` bytes a row, and is asked once, at the first pixel set. The
// major coordinate of the steps visited lies in the clip already; only the
// minor one is checked.
template <class Bits>
void solidLine32(Bits&& bits, qsizetype stride, const QRect& clip, QPoint a, QPoint b, bool includeEnd, std::uint32_t px)
{
    LineWalk w(clip, a, b, includeEnd);
    const long long major0 = w.xMajor ? a.x() : a.y(), minor0 = w.xMajor ? a.y() : a.x();
    const long long sMajor = w.xMajor ? w.sx : w.sy, sMinor = w.xMajor ? w.sy : w.sx;
    const long long minorLo = w.xMajor ? clip.top() : clip.left(), minorHi = w.xMajor ? clip.bottom() : clip.right();
    // A step along the major axis moves this far in memory; one along the
    // minor axis that far.
    const qsizetype majorStep = w.xMajor ? 4 : stride, minorStep = w.xMajor ? stride : 4;
    uchar* base = nullptr;
    for (long long k = w.range.k0; k <= w.range.k1; ++k, w.step()) {
        const long long mc = minor0 + sMinor * w.m;
        if (mc < minorLo || mc > minorHi)
            continue;
        if (!base)
            base = bits();
        *reinterpret_cast<std::uint32_t*>(base + (major0 + sMajor * k) * majorStep + mc * minorStep) = px;
    }
}

// The same line into a mask: ink, and gap pixels as kGap when `gaps` is set.
inline void line(Mask& mask, QPoint a, QPoint b, const QVector<bool>& onOff, long long& phase, bool includeEnd, bool gaps)
{
    linePixels(mask.rect, a, b, onOff, phase, includeEnd, [&](int x, int y, bool on) {
        if (on)
            mask.set(x, y, kInk);
        else if (gaps)
            mask.set(x, y, kGap);
    });
}

}
