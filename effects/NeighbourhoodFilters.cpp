// Effects that compute a pixel from its neighbours.
//
// All but Diffuse skip a step that cannot be computed (a neighbour outside the
// picture, an overflow, a division by zero): the channel's result variable then
// keeps what it held, which is the value written for that channel at the
// previous pixel, or 0 at the start of the run. Border pixels depend on this,
// so the result variables live for the whole run.
#include "effects/FilterRoutines.h"
#include "effects/RoutineSteps.h"
#include "platform/Runtime.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <vector>

namespace FilterEngine::detail {

namespace {

using Byte = unsigned char;

bool Fits32(long long v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Two steps, as the routines clamp: the upper bound first, then the lower one.
void Clamp(int& v)
{
    v = steps::Clamp(v);
}




bool Interior(const Run& r, int x, int y)
{
    return x > 1 && x < r.W && y > 1 && y < r.H;
}

// The eight neighbours of the channel byte q; row is the byte length of a row.
int Sum8(const Byte* q, std::ptrdiff_t row)
{
    return q[-row - 4] + q[-row] + q[-row + 4] + q[-4] + q[4] + q[row - 4] + q[row] + q[row + 4];
}

// (weight * v - sub) \ divisor in 32-bit arithmetic. Leaves out untouched and
// returns false when a step overflows or divides by zero.
bool WeightedQuotient(int weight, int v, int sub, int divisor, int& out)
{
    const long long product = static_cast<long long>(weight) * v;
    if (!Fits32(product)) return false;
    const long long difference = product - sub;
    if (!Fits32(difference) || divisor == 0) return false;
    const long long quotient = difference / divisor;
    if (!Fits32(quotient)) return false;
    out = static_cast<int>(quotient);
    return true;
}

// Weight p + k, worked out once per run; an overflowing sum leaves it 0.
int Weight(int p, int k)
{
    const long long w = static_cast<long long>(p) + k;
    return Fits32(w) ? static_cast<int>(w) : 0;
}

// Offsets per channel (blue, green, red) from an offset colour.
struct Offsets {
    int c[3] = {0, 0, 0};
    explicit Offsets(int colour) { SplitRGB(colour, c[2], c[1], c[0]); }
};

std::ptrdiff_t RowBytes(const Run& r)
{
    return static_cast<std::ptrdiff_t>(r.W) * 4;
}

// The columns of one row to process. The cancel flag changes only while a
// routine yields, and the routines yield only between rows; so polling it after
// every pixel comes down to this: when it is found set as a row starts, that
// row's first pixel is still processed and the run stops after it. Otherwise a
// row is processed without looking at the flag.
struct RowSpan {
    int first;
    int last;
    bool stop;
};

RowSpan Span(const Run& r, int first, int last)
{
    const bool stop = r.Cancelled() && first <= last;
    return {first, stop ? first : last, stop};
}

// After a row: stop as the poll would have, or report the row.
bool EndRow(Run& r, const RowSpan& span, int y)
{
    if (span.stop) {
        r.Report(100);
        return true;
    }
    r.Report(steps::RowPercent(y, r.H));
    return false;
}

// (centre * V - sum) \ divisor, clamped, for every V in 0-255 and sum in
// 0-maxSum, so that a kernel's checked division becomes one lookup. Left empty
// when the divisor is 0 or the weights would make it large; the routine then
// takes the checked steps, which also cover a failing division.
class QuotientTable {
public:
    QuotientTable(int centre, int divisor, int maxSum)
    {
        constexpr int kLargestCentre = 1024;
        if (divisor == 0 || centre < -kLargestCentre || centre > kLargestCentre) return;
        const int lo = std::min(0, 255 * centre) - maxSum;
        const int hi = std::max(0, 255 * centre);
        values_.resize(static_cast<std::size_t>(hi - lo + 1));
        for (int n = lo; n <= hi; ++n) {
            int v = n / divisor;
            Clamp(v);
            values_[static_cast<std::size_t>(n - lo)] = static_cast<Byte>(v);
        }
        zero_ = values_.data() - lo;
    }
    QuotientTable(const QuotientTable&) = delete; // zero_ points into values_
    QuotientTable& operator=(const QuotientTable&) = delete;
    bool Usable() const { return zero_ != nullptr; }
    // Indexed by centre * V - sum.
    const Byte* Entries() const { return zero_; }

private:
    std::vector<Byte> values_;
    const Byte* zero_ = nullptr;
};

// For each channel byte of the columns first..last of a row: the three values
// above it plus the three below. In-place kernels add these up before the row,
// since they do not depend on the row's own results.
void SumAboveBelow(const Byte* row, std::ptrdiff_t rb, int first, int last, std::vector<int>& out)
{
    const Byte* up = row - rb;
    const Byte* down = row + rb;
    int* o = out.data();
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(first - 1) * 4, end = static_cast<std::ptrdiff_t>(last) * 4; i < end; ++i)
        o[i] = up[i - 4] + up[i] + up[i + 4] + down[i - 4] + down[i] + down[i + 4];
}

// Runs an in-place 3 x 3 kernel along the interior columns first..last of one
// row. The pixel to the left already holds its new value, kept in prev; the one
// to the right and the pixel itself still hold source values. value(c, V, s8)
// gives the new byte of channel c.
template <class Value>
void InPlaceKernelRow(Byte* row, std::ptrdiff_t rb, int first, int last, std::vector<int>& around, Value value)
{
    SumAboveBelow(row, rb, first, last, around);
    Byte* px = row + static_cast<std::ptrdiff_t>(first - 1) * 4;
    int prev[3] = {px[-4], px[-3], px[-2]};
    const int* a = around.data() + static_cast<std::ptrdiff_t>(first - 1) * 4;
    for (int x = first; x <= last; ++x, px += 4, a += 4) {
        for (int c = 0; c < 3; ++c) {
            const int v = value(c, px[c], a[c] + px[c + 4] + prev[c]);
            px[c] = static_cast<Byte>(v);
            prev[c] = v;
        }
    }
}

// Visits rows firstRow..H and columns firstCol..W, reading in and writing the
// working copy. Pixels in rows cy0..cy1 and columns cx0..cx1 have all their
// neighbours: inside(c, pixel) computes them. At the others the neighbour step
// fails, and edge(c, pixel, carried) works with the result carried from the
// previous pixel in scan order. Both give unclamped values.
template <class Inside, class Edge>
void CarriedPass(Run& r, const Byte* in, int firstRow, int firstCol, int cx0, int cx1, int cy0, int cy1, Inside inside, Edge edge)
{
    const std::ptrdiff_t rb = RowBytes(r);
    int res[3] = {0, 0, 0};
    for (int y = firstRow; y <= r.H; ++y) {
        const RowSpan span = Span(r, firstCol, r.W);
        const Byte* from = in + rb * (y - 1);
        Byte* to = r.work + rb * (y - 1);
        const bool rowInside = y >= cy0 && y <= cy1;
        int x = span.first;
        while (x <= span.last) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x - 1) * 4;
            if (rowInside && x >= cx0 && x <= cx1) {
                const int end = std::min(span.last, cx1);
                const std::ptrdiff_t endAt = static_cast<std::ptrdiff_t>(end - 1) * 4;
                for (std::ptrdiff_t i = at; i <= endAt; i += 4) {
                    for (int c = 0; c < 3; ++c) {
                        int v = inside(c, from + i);
                        Clamp(v);
                        to[i + c] = static_cast<Byte>(v);
                    }
                }
                // What each channel's result variable holds after the last of them.
                for (int c = 0; c < 3; ++c) res[c] = to[endAt + c];
                x = end + 1;
            } else {
                for (int c = 0; c < 3; ++c) {
                    int v = edge(c, from + at, res[c]);
                    Clamp(v);
                    res[c] = v;
                    to[at + c] = static_cast<Byte>(v);
                }
                ++x;
            }
        }
        if (EndRow(r, span, y)) return;
    }
    r.Report(100);
}
}

void Sharpen(Run& r, int p)
{
    const int centre = Weight(p, 24);
    const int divisor = Weight(p, 8);
    const std::ptrdiff_t row = RowBytes(r);
    const QuotientTable table(centre, divisor, 2 * 8 * 255);
    std::vector<int> around(table.Usable() ? static_cast<std::size_t>(row) : 0);
    int res[3] = {0, 0, 0};
    for (int y = 2; y <= r.H - 1; ++y) {
        const RowSpan span = Span(r, 2, r.W - 1);
        if (table.Usable()) {
            if (span.first <= span.last) {
                const Byte* q = table.Entries();
                InPlaceKernelRow(r.work + row * (y - 1), row, span.first, span.last, around,
                                 [q, centre](int, int v, int s8) { return q[centre * v - 2 * s8]; });
            }
        } else {
            for (int x = span.first; x <= span.last; ++x) {
                Byte* px = r.work + steps::Offset(r, x, y);
                for (int c = 0; c < 3; ++c) {
                    Byte* q = px + c;
                    res[c] = Sum8(q, row);
                    WeightedQuotient(centre, q[0], 2 * res[c], divisor, res[c]);
                    Clamp(res[c]);
                    *q = static_cast<Byte>(res[c]);
                }
            }
        }
        if (EndRow(r, span, y)) return;
    }
    r.Report(100);
}

void Blur(Run& r, int)
{
    const std::ptrdiff_t row = RowBytes(r);
    std::vector<int> around(static_cast<std::size_t>(row));
    for (int y = 2; y <= r.H - 1; ++y) {
        const RowSpan span = Span(r, 2, r.W - 1);
        if (span.first <= span.last)
            InPlaceKernelRow(r.work + row * (y - 1), row, span.first, span.last, around,
                             [](int, int, int s8) { return s8 / 8; });
        if (EndRow(r, span, y)) return;
    }
    r.Report(100);
}

namespace {

// Where each of n pixels of row y from column x0 on takes its colour from,
// as a byte offset, from two numbers per pixel: dx, then dy. Each is rounded
// from below 2^31 in size (|r * p - half| stays under 2^30 for any p), well
// inside the range RoundNear covers; a move that would leave the picture is
// not made in that direction.
[[gnu::always_inline]] inline void DiffuseOffsets(const float* draws, int n, int x0, int y, int w, int h, int p,
                                                  double half, std::ptrdiff_t rb, std::ptrdiff_t* offset)
{
    for (int k = 0; k < n; ++k) {
        const long long x = x0 + k;
        long long dx = static_cast<int>(steps::RoundNear(static_cast<double>(draws[2 * k]) * p - half));
        long long dy = static_cast<int>(steps::RoundNear(static_cast<double>(draws[2 * k + 1]) * p - half));
        dx = x + dx < 1 || x + dx > w ? 0 : dx;
        dy = y + dy < 1 || y + dy > h ? 0 : dy;
        offset[k] = static_cast<std::ptrdiff_t>(dy) * rb + static_cast<std::ptrdiff_t>(dx) * 4;
    }
}

void DiffuseOffsetsPlain(const float* draws, int n, int x0, int y, int w, int h, int p, double half, std::ptrdiff_t rb,
                         std::ptrdiff_t* offset)
{
    DiffuseOffsets(draws, n, x0, y, w, h, p, half, rb, offset);
}

#if defined(QUORVEL_WIDE_VECTORS)
QUORVEL_WIDE void DiffuseOffsetsWide(const float* draws, int n, int x0, int y, int w, int h, int p, double half,
                                     std::ptrdiff_t rb, std::ptrdiff_t* offset)
{
    DiffuseOffsets(draws, n, x0, y, w, h, p, half, rb, offset);
}
#endif

}

void Diffuse(Run& r, int p)
{
    const double half = platform::rt::roundHalfEven(p / 2.0);
    platform::Random& random = *r.random;
    const int w = r.W;
    const int h = r.H;
    const std::ptrdiff_t rb = RowBytes(r);
    auto offsets = &DiffuseOffsetsPlain;
#if defined(QUORVEL_WIDE_VECTORS)
    if (steps::HasWideVectors()) offsets = &DiffuseOffsetsWide;
#endif
    // The numbers are drawn a stretch of a row at a time, two per pixel in the
    // order the pixels take them, so that the run draws exactly what it uses.
    constexpr int kStretch = 512;
    float draws[2 * kStretch];
    std::ptrdiff_t offset[kStretch];
    for (int y = 1; y <= h; ++y) {
        // The flag changes only during the yield after a row: found set as a
        // row starts, it lets that row's first pixel through before the
        // per-pixel poll stops the run.
        const bool stop = r.Cancelled();
        const int last = stop ? 1 : w;
        Byte* to = r.work + steps::Offset(r, 1, y);
        for (int x0 = 1; x0 <= last; x0 += kStretch) {
            const int n = std::min(kStretch, last - x0 + 1);
            random.rndBlock(draws, 2 * static_cast<std::size_t>(n));
            offsets(draws, n, x0, y, w, h, p, half, rb, offset);
            // In place and in order: a pixel may take a colour moved a moment ago.
            for (int k = 0; k < n; ++k, to += 4) {
                const Byte* from = to + offset[k];
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
        if (stop) {
            r.Report(100);
            return;
        }
        r.Report(steps::RowPercent(y, h));
    }
    r.Report(100);
}

void Smooth(Run& r, int)
{
    const std::ptrdiff_t row = RowBytes(r);
    for (int y = 2; y <= r.H - 1; ++y) {
        const RowSpan span = Span(r, 2, r.W - 1);
        if (span.first <= span.last) {
            Byte* px = r.work + steps::Offset(r, span.first, y);
            // The left neighbour already holds its new value, kept in prev; the
            // upper one too, the right and lower ones still their source values.
            int prev[3] = {px[-4], px[-3], px[-2]};
            for (int x = span.first; x <= span.last; ++x, px += 4) {
                for (int c = 0; c < 3; ++c) {
                    const int v = (px[c] + prev[c] + px[c - row] + px[c + row] + px[c + 4]) / 5;
                    px[c] = static_cast<Byte>(v);
                    prev[c] = v;
                }
            }
        }
        if (EndRow(r, span, y)) return;
    }
    r.Report(100);
}

void EdgeEnhance(Run& r, int p)
{
    const int centre = Weight(p, 9);
    const int divisor = Weight(p, 1);
    const std::ptrdiff_t row = RowBytes(r);
    const QuotientTable table(centre, divisor, 8 * 255);
    std::vector<int> around(table.Usable() ? static_cast<std::size_t>(row) : 0);
    int res[3] = {0, 0, 0};
    // The checked steps, for every pixel when there is no table and for the
    // outermost rows and columns, whose neighbour sum fails and which work with
    // the result carried from the previous pixel instead.
    const auto pixel = [&](int x, int y) {
        Byte* px = r.work + steps::Offset(r, x, y);
        const bool inside = Interior(r, x, y);
        for (int c = 0; c < 3; ++c) {
            Byte* q = px + c;
            if (inside) res[c] = Sum8(q, row);
            WeightedQuotient(centre, q[0], res[c], divisor, res[c]);
            Clamp(res[c]);
            *q = static_cast<Byte>(res[c]);
        }
    };
    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r, 1, r.W);
        if (!table.Usable() || y == 1 || y == r.H) {
            for (int x = span.first; x <= span.last; ++x) pixel(x, y);
        } else {
            pixel(1, y);
            const int end = std::min(span.last, r.W - 1);
            if (end >= 2) {
                const Byte* q = table.Entries();
                Byte* line = r.work + row * (y - 1);
                InPlaceKernelRow(line, row, 2, end, around, [q, centre](int, int v, int s8) { return q[centre * v - s8]; });
                for (int c = 0; c < 3; ++c) res[c] = line[(end - 1) * 4 + c];
            }
            if (span.last == r.W && r.W > 1) pixel(r.W, y);
        }
        if (EndRow(r, span, y)) return;
    }
    r.Report(100);
}

void Contour(Run& r, int p)
{
    r.KeepSource(); // reads the neighbours it has already written
    const Offsets off(p);
    const std::ptrdiff_t row = RowBytes(r);
    CarriedPass(
        r, r.source, 1, 1, 2, r.W - 1, 2, r.H - 1,
        [&](int c, const Byte* s) { return 8 * s[c] - Sum8(s + c, row) + off.c[c]; },
        [&](int c, const Byte* s, int carried) { return 8 * s[c] - carried + off.c[c]; });
}

// Emboss and Engrave: the pixel against its lower right neighbour, read in place
// before either is written. sign = 1 for Emboss (V - v), -1 for Engrave (v - V).
static void DiagonalDifference(Run& r, int p, int sign)
{
    const Offsets off(p);
    const std::ptrdiff_t next = RowBytes(r) + 4;
    CarriedPass(
        r, r.work, 1, 1, 1, r.W - 1, 1, r.H - 1,
        [&](int c, const Byte* px) { return std::abs(sign * (px[c] - px[c + next]) + off.c[c]); },
        [](int, const Byte*, int carried) { return carried; });
}

void Emboss(Run& r, int p)
{
    DiagonalDifference(r, p, 1);
}

void Engrave(Run& r, int p)
{
    DiagonalDifference(r, p, -1);
}

void EmbossMore(Run& r, int p)
{
    r.KeepSource(); // reads the neighbours it has already written
    const Offsets off(p);
    const std::ptrdiff_t row = RowBytes(r);
    CarriedPass(
        r, r.source, 2, 2, 2, r.W - 1, 2, r.H - 1,
        [&](int c, const Byte* s) {
            const Byte* q = s + c;
            return q[-row - 4] + q[-4] + q[row - 4] - q[-row + 4] - q[4] - q[row + 4] + off.c[c];
        },
        [](int, const Byte*, int carried) { return carried; });
}

void EngraveMore(Run& r, int p)
{
    r.KeepSource(); // reads the neighbours it has already written
    const Offsets off(p);
    const std::ptrdiff_t row = RowBytes(r);
    CarriedPass(
        r, r.source, 1, 1, 2, r.W - 1, 2, r.H - 1,
        [&](int c, const Byte* s) {
            const Byte* q = s + c;
            return q[-row + 4] + q[4] + q[row + 4] - q[-row - 4] - q[-4] - q[row - 4] + off.c[c];
        },
        [](int, const Byte*, int carried) { return carried; });
}

void Relief(Run& r, int)
{
    r.KeepSource(); // reads the neighbours it has already written
    const std::ptrdiff_t row = RowBytes(r);
    // Kernel 2 1 0 / 1 0 -1 / 0 -1 -2.
    CarriedPass(
        r, r.source, 1, 1, 2, r.W - 1, 2, r.H - 1,
        [&](int c, const Byte* s) {
            const Byte* q = s + c;
            const int k = 2 * q[-row - 4] + q[-row] + q[-4] - q[4] - q[row] - 2 * q[row + 4];
            return (q[0] + k) / 2 + 50;
        },
        [](int c, const Byte* s, int carried) { return (s[c] + carried) / 2 + 50; });
}

}
