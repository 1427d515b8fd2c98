// Effects that compute a pixel from its own colour (Pixelize: from its block).
// None of them handles its own errors: an overflow or a division by zero ends
// the run on the engine's failure path, with nothing written back.
#include "effects/FilterRoutines.h"
#include "effects/RoutineSteps.h"
#include "platform/Runtime.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace mFilterG::detail {

namespace {

using Byte = unsigned char;


// The columns of one row to process. The cancel flag changes only while a
// routine yields, and the routines yield only between rows; so polling it after
// every pixel comes down to this: when it is found set as a row starts, that
// row's first pixel is still processed and the run stops after it. Otherwise a
// row is processed without looking at the flag.
struct RowSpan {
    int last;
    bool stop;
};

RowSpan Span(const Run& r)
{
    const bool stop = r.Cancelled() && r.W >= 1;
    return {stop ? 1 : r.W, stop};
}

// After a row: stop as the poll would have (true), or report progress.
bool EndRow(Run& r, const RowSpan& span, int progress)
{
    if (span.stop) {
        r.Report(100);
        return true;
    }
    r.Report(progress);
    return false;
}



// (p + 100) / 100 held in single precision; p + 100 itself is 32-bit.
float PercentFactor(int p)
{
    const long long sum = static_cast<long long>(p) + 100;
    if (sum > std::numeric_limits<int>::max()) throw FilterFailure{};
    return static_cast<float>(static_cast<double>(sum) / 100.0);
}

// Brings b, g and r into 0-255, handing half of each excess on to the other two
// channels before cutting it off. Each pass halves the excess, so this ends.
void SpreadExcess(int& b, int& g, int& r)
{
    using platform::rt::add32;
    const auto outside = [](int v) { return v < 0 || v > 255; };
    while (outside(b) || outside(g) || outside(r)) {
        if (b <= 0 && g <= 0 && r <= 0) b = g = r = 0;
        if (b >= 255 && g >= 255 && r >= 255) b = g = r = 255;
        if (b < 0) {
            g = add32(g, b / 2);
            r = add32(r, b / 2);
            b = 0;
        }
        if (b > 255) {
            g = add32(g, (b - 255) / 2);
            r = add32(r, (b - 255) / 2);
            b = 255;
        }
        if (g < 0) {
            b = add32(b, g / 2);
            r = add32(r, g / 2);
            g = 0;
        }
        if (g > 255) {
            b = add32(b, (g - 255) / 2);
            r = add32(r, (g - 255) / 2);
            g = 255;
        }
        if (r < 0) {
            g = add32(g, r / 2);
            b = add32(b, r / 2);
            r = 0;
        }
        if (r > 255) {
            g = add32(g, (r - 255) / 2);
            b = add32(b, (r - 255) / 2);
            r = 255;
        }
    }
}

}

void Negative(Run& r, int)
{
    // 255 - v is v with its bits flipped: one exclusive or per pixel, leaving the
    // fourth byte alone.
    static constexpr unsigned char kFlip[4] = {255, 255, 255, 0};
    std::uint32_t flip = 0;
    std::memcpy(&flip, kFlip, 4);
    // Held locally: the compiler cannot tell that the pixel stores leave r alone.
    const int w = r.W;
    // Runs to its end whatever the cancel flag says.
    for (int y = 1; y <= r.H; ++y) {
        Byte* px = r.work + steps::Offset(r, 1, y);
        for (int x = 1; x <= w; ++x, px += 4) {
            std::uint32_t v;
            std::memcpy(&v, px, 4);
            v ^= flip;
            std::memcpy(px, &v, 4);
        }
        r.Report(steps::RowPercent(y, r.H));
    }
    r.Report(100);
}

// (s * 43691) >> 17 equals s \ 3 for every channel sum s of 0 to 765, the
// entries FillThirds puts in the table; computing it lets a row be done with
// vector instructions instead of one table lookup per pixel.
constexpr bool ThirdsByMultiplying()
{
    for (std::uint32_t s = 0; s <= 765; ++s)
        if ((s * 43691u) >> 17 != s / 3) return false;
    return true;
}
static_assert(ThirdsByMultiplying());

void GreyScale(Run& r, int)
{
    std::array<int, 766>& table = *r.levelTable;
    steps::FillThirds(r);
    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r);
        Byte* px = r.work + steps::Offset(r, 1, y);
        if constexpr (std::endian::native == std::endian::little) {
            // A pixel as one little-endian word: blue in the low byte, the fourth byte on top.
            for (int x = 1; x <= span.last; ++x, px += 4) {
                std::uint32_t v;
                std::memcpy(&v, px, 4);
                const std::uint32_t grey = (((v & 0xFFu) + ((v >> 8) & 0xFFu) + ((v >> 16) & 0xFFu)) * 43691u) >> 17;
                v = (v & 0xFF000000u) | (grey * 0x010101u);
                std::memcpy(px, &v, 4);
            }
        } else {
            for (int x = 1; x <= span.last; ++x, px += 4) {
                const Byte g = static_cast<Byte>(table[static_cast<std::size_t>(px[0] + px[1] + px[2])]);
                px[0] = g;
                px[1] = g;
                px[2] = g;
            }
        }
        if (EndRow(r, span, steps::RowPercent(y, r.H))) return;
    }
    r.Report(100);
}

void BrighterDarker(Run& r, int p)
{
    std::array<int, 766>& table = *r.levelTable;
    const float f = PercentFactor(p);
    Byte curve[256];
    for (int i = 0; i <= 255; ++i) {
        int v = platform::rt::clng(static_cast<double>(f) * i);
        if (v > 255) v = 255;
        if (v < 0) v = 0;
        table[static_cast<std::size_t>(i)] = v;
        curve[i] = static_cast<Byte>(v);
    }
    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r);
        const std::size_t row = steps::Offset(r, 1, y);
        const Byte* s = r.source + row;
        Byte* w = r.work + row;
        for (int x = 1; x <= span.last; ++x, s += 4, w += 4) {
            w[0] = curve[s[0]];
            w[1] = curve[s[1]];
            w[2] = curve[s[2]];
        }
        if (EndRow(r, span, steps::RowPercent(y, r.H))) return;
    }
    r.Report(100);
}

void Pixelize(Run& r, int p)
{
    const int n = p;
    // A block size of 0 divides by zero, a negative one gives an empty first
    // block (and so a division by a zero count), both at the first pixel.
    if (n <= 0) throw FilterFailure{};

    // Every row of a block gets the same means, so each block is summed once,
    // when its first row is reached; bandOf holds the top row of the block
    // whose means are kept, 0 for none yet.
    const int columns = (r.W - 1) / n + 1;
    std::vector<std::array<int, 3>> means(static_cast<std::size_t>(columns));
    std::vector<int> bandOf(static_cast<std::size_t>(columns), 0);
    std::array<int, 3> mean{0, 0, 0};

    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r);
        const int y0 = ((y - 1) / n) * n + 1;
        const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(y0) + n - 1, r.H));
        for (int x = 1; x <= span.last; ++x) {
            if ((x - 1) % n == 0) {
                const std::size_t block = static_cast<std::size_t>((x - 1) / n);
                if (bandOf[block] != y0) {
                    const int x0 = ((x - 1) / n) * n + 1;
                    const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(x0) + n - 1, r.W));
                    long long sum[3] = {0, 0, 0};
                    for (int yy = y0; yy <= y1; ++yy) {
                        const Byte* s = r.source + steps::Offset(r, x0, yy);
                        for (int xx = x0; xx <= x1; ++xx, s += 4) {
                            sum[0] += s[0];
                            sum[1] += s[1];
                            sum[2] += s[2];
                        }
                    }
                    const long long count = static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1);
                    for (int c = 0; c < 3; ++c) means[block][static_cast<std::size_t>(c)] = static_cast<int>(sum[c] / count);
                    bandOf[block] = y0;
                }
                mean = means[block];
            }
            Byte* w = r.work + steps::Offset(r, x, y);
            for (int c = 0; c < 3; ++c) w[c] = static_cast<Byte>(mean[static_cast<std::size_t>(c)]);
        }
        if (EndRow(r, span, steps::RowPercent(y, r.H))) return;
    }
    r.Report(100);
}

void SwapColors(Run& r, int p)
{
    // For each permutation, the source channel of the new blue, green and red.
    static constexpr int kFrom[5][3] = {{1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {2, 1, 0}, {0, 2, 1}};
    const bool known = p >= 1 && p <= 5; // any other p writes nothing: the picture keeps its colours
    const int* from = known ? kFrom[p - 1] : kFrom[0];
    const int b = from[0];
    const int g = from[1];
    const int red = from[2];
    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r);
        if (known) {
            const std::size_t row = steps::Offset(r, 1, y);
            const Byte* s = r.source + row;
            Byte* w = r.work + row;
            for (int x = 1; x <= span.last; ++x, s += 4, w += 4) {
                w[0] = s[b];
                w[1] = s[g];
                w[2] = s[red];
            }
        }
        if (EndRow(r, span, steps::RowPercent(y, r.H))) return;
    }
    r.Report(100);
}

void Contrast(Run& r, int p)
{
    std::array<int, 766>& table = *r.levelTable;
    steps::FillThirds(r);

    // Mean grey of the whole picture; the sum is 64-bit so that large light
    // pictures do not overflow it.
    long long sum = 0;
    long long count = 0;
    for (int y = 1; y <= r.H; ++y) {
        const Byte* s = r.source + steps::Offset(r, 1, y);
        for (int x = 1; x <= r.W; ++x, s += 4) {
            sum += table[static_cast<std::size_t>(s[0] + s[1] + s[2])];
            ++count;
        }
    }
    if (count == 0) throw FilterFailure{};
    const int mean = static_cast<int>(sum / count);

    const float f = PercentFactor(p);
    for (int i = 0; i <= 255; ++i)
        table[static_cast<std::size_t>(i)] = platform::rt::clng(static_cast<double>(f) * (i - mean) + mean);
    r.Report(5);

    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r);
        const std::size_t row = steps::Offset(r, 1, y);
        const Byte* s = r.source + row;
        Byte* w = r.work + row;
        for (int x = 1; x <= span.last; ++x, s += 4, w += 4) {
            int b = table[s[0]];
            int g = table[s[1]];
            int red = table[s[2]];
            SpreadExcess(b, g, red);
            w[0] = static_cast<Byte>(b);
            w[1] = static_cast<Byte>(g);
            w[2] = static_cast<Byte>(red);
        }
        if (EndRow(r, span, 5 + static_cast<int>(static_cast<long long>(y) * 95 / r.H))) return;
    }
    r.Report(100);
}

void BWNearestColor(Run& r, int p)
{
    int tRed = 0;
    int tGreen = 0;
    int tBlue = 0;
    SplitRGB(p, tRed, tGreen, tBlue);
    for (int y = 1; y <= r.H; ++y) {
        const std::size_t row = steps::Offset(r, 1, y);
        const Byte* s = r.source + row;
        Byte* w = r.work + row;
        for (int x = 1; x <= r.W; ++x, s += 4, w += 4) {
            const Byte v = (s[2] < tRed && s[1] < tGreen && s[0] < tBlue) ? 0 : 255;
            w[0] = v;
            w[1] = v;
            w[2] = v;
        }
        // Polled once per row, so a cancelled run stops with its row complete.
        if (r.Cancelled()) {
            r.Report(100);
            return;
        }
        r.Report(steps::RowPercent(y, r.H));
    }
    r.Report(100);
}

}
