// Effects that compute a pixel from its neighbours.
//
// All but Diffuse skip a step that cannot be computed (a neighbour outside the
// picture, an overflow, a division by zero): the channel's result variable then
// keeps what it held, which is the value written for that channel at the
// previous pixel, or 0 at the start of the run. Border pixels depend on this,
// so the result variables live for the whole run.
#include "effects/FilterRoutines.h"
#include "platform/Runtime.h"

#include <cstddef>
#include <cstdlib>
#include <limits>

namespace mFilterG::detail {

namespace {

using Byte = unsigned char;

bool Fits32(long long v)
{
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Two steps, as the routines clamp: the upper bound first, then the lower one.
void Clamp(int& v)
{
    if (v > 255) v = 255;
    if (v < 0) v = 0;
}

int RowPercent(int y, int h)
{
    return static_cast<int>(static_cast<long long>(y) * 100 / h);
}

// The poll after each pixel: on cancel, report the end and tell the caller to stop.
bool StopRequested(Run& r)
{
    if (!r.Cancelled()) return false;
    r.Report(100);
    return true;
}

std::size_t Offset(const Run& r, int x, int y)
{
    return (static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(r.W) + static_cast<std::size_t>(x - 1)) * 4;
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

}

void Sharpen(Run& r, int p)
{
    const int centre = Weight(p, 24);
    const int divisor = Weight(p, 8);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    int res[3] = {0, 0, 0};
    for (int y = 2; y <= r.H - 1; ++y) {
        for (int x = 2; x <= r.W - 1; ++x) {
            Byte* px = r.work + Offset(r, x, y);
            for (int c = 0; c < 3; ++c) {
                Byte* q = px + c;
                res[c] = Sum8(q, row);
                WeightedQuotient(centre, q[0], 2 * res[c], divisor, res[c]);
                Clamp(res[c]);
                *q = static_cast<Byte>(res[c]);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Blur(Run& r, int)
{
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    for (int y = 2; y <= r.H - 1; ++y) {
        for (int x = 2; x <= r.W - 1; ++x) {
            Byte* px = r.work + Offset(r, x, y);
            for (int c = 0; c < 3; ++c) px[c] = static_cast<Byte>(Sum8(px + c, row) / 8);
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Diffuse(Run& r, int p)
{
    using platform::rt::roundHalfEven;
    const double half = roundHalfEven(p / 2.0);
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            const float r1 = r.Rnd();
            const float r2 = r.Rnd();
            long long dx = static_cast<long long>(roundHalfEven(static_cast<double>(r1) * p - half));
            long long dy = static_cast<long long>(roundHalfEven(static_cast<double>(r2) * p - half));
            if (x + dx < 1 || x + dx > r.W) dx = 0;
            if (y + dy < 1 || y + dy > r.H) dy = 0;
            Byte* to = r.work + Offset(r, x, y);
            const Byte* from = r.work + Offset(r, static_cast<int>(x + dx), static_cast<int>(y + dy));
            for (int c = 0; c < 3; ++c) to[c] = from[c];
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Smooth(Run& r, int)
{
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    for (int y = 2; y <= r.H - 1; ++y) {
        for (int x = 2; x <= r.W - 1; ++x) {
            Byte* px = r.work + Offset(r, x, y);
            for (int c = 0; c < 3; ++c) {
                const Byte* q = px + c;
                px[c] = static_cast<Byte>((q[0] + q[-4] + q[-row] + q[row] + q[4]) / 5);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void EdgeEnhance(Run& r, int p)
{
    const int centre = Weight(p, 9);
    const int divisor = Weight(p, 1);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    int res[3] = {0, 0, 0};
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            Byte* px = r.work + Offset(r, x, y);
            const bool inside = Interior(r, x, y);
            for (int c = 0; c < 3; ++c) {
                Byte* q = px + c;
                if (inside) res[c] = Sum8(q, row);
                WeightedQuotient(centre, q[0], res[c], divisor, res[c]);
                Clamp(res[c]);
                *q = static_cast<Byte>(res[c]);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Contour(Run& r, int p)
{
    const Offsets off(p);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    int res[3] = {0, 0, 0};
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            const std::size_t at = Offset(r, x, y);
            const Byte* s = r.source + at;
            const bool inside = Interior(r, x, y);
            for (int c = 0; c < 3; ++c) {
                if (inside) res[c] = Sum8(s + c, row);
                res[c] = 8 * s[c] - res[c] + off.c[c];
                Clamp(res[c]);
                r.work[at + c] = static_cast<Byte>(res[c]);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

// Emboss and Engrave: the pixel against its lower right neighbour, read in place
// before either is written. sign = 1 for Emboss (V - v), -1 for Engrave (v - V).
static void DiagonalDifference(Run& r, int p, int sign)
{
    const Offsets off(p);
    const std::ptrdiff_t next = static_cast<std::ptrdiff_t>(r.W) * 4 + 4;
    int res[3] = {0, 0, 0};
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            Byte* px = r.work + Offset(r, x, y);
            const bool computable = x < r.W && y < r.H;
            for (int c = 0; c < 3; ++c) {
                if (computable) res[c] = std::abs(sign * (px[c] - px[c + next]) + off.c[c]);
                Clamp(res[c]);
                px[c] = static_cast<Byte>(res[c]);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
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
    const Offsets off(p);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    int res[3] = {0, 0, 0};
    for (int y = 2; y <= r.H; ++y) {
        for (int x = 2; x <= r.W; ++x) {
            const std::size_t at = Offset(r, x, y);
            const Byte* s = r.source + at;
            const bool computable = x < r.W && y < r.H;
            for (int c = 0; c < 3; ++c) {
                const Byte* q = s + c;
                if (computable) res[c] = q[-row - 4] + q[-4] + q[row - 4] - q[-row + 4] - q[4] - q[row + 4] + off.c[c];
                Clamp(res[c]);
                r.work[at + c] = static_cast<Byte>(res[c]);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void EngraveMore(Run& r, int p)
{
    const Offsets off(p);
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    int res[3] = {0, 0, 0};
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            const std::size_t at = Offset(r, x, y);
            const Byte* s = r.source + at;
            const bool inside = Interior(r, x, y);
            for (int c = 0; c < 3; ++c) {
                const Byte* q = s + c;
                if (inside) res[c] = q[-row + 4] + q[4] + q[row + 4] - q[-row - 4] - q[-4] - q[row - 4] + off.c[c];
                Clamp(res[c]);
                r.work[at + c] = static_cast<Byte>(res[c]);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Relief(Run& r, int)
{
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.W) * 4;
    int res[3] = {0, 0, 0};
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            const std::size_t at = Offset(r, x, y);
            const Byte* s = r.source + at;
            const bool inside = Interior(r, x, y);
            for (int c = 0; c < 3; ++c) {
                const Byte* q = s + c;
                // Kernel 2 1 0 / 1 0 -1 / 0 -1 -2.
                if (inside) res[c] = 2 * q[-row - 4] + q[-row] + q[-4] - q[4] - q[row] - 2 * q[row + 4];
                res[c] = (q[0] + res[c]) / 2 + 50;
                Clamp(res[c]);
                r.work[at + c] = static_cast<Byte>(res[c]);
            }
            if (StopRequested(r)) return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

}
