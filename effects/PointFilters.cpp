// Effects that compute a pixel from its own colour (Pixelize: from its block).
// None of them handles its own errors: an overflow or a division by zero ends
// the run on the engine's failure path, with nothing written back.
#include "effects/FilterRoutines.h"
#include "effects/RoutineSteps.h"
#include "platform/Runtime.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace FilterEngine::detail {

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
    steps::ChannelMaps curve;
    for (int i = 0; i <= 255; ++i) {
        int v = platform::rt::clng(static_cast<double>(f) * i);
        if (v > 255) v = 255;
        if (v < 0) v = 0;
        table[static_cast<std::size_t>(i)] = v;
        for (auto& channel : curve.values) channel[i] = static_cast<Byte>(v);
    }
    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r);
        steps::MapColours(r.work + steps::Offset(r, 1, y), span.last, curve);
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
    // whose means are kept, 0 for none yet. A block is summed before any of
    // its pixels is written, so it is read in place.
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
                        const Byte* s = r.work + steps::Offset(r, x0, yy);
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
            Byte* w = r.work + steps::Offset(r, 1, y);
            for (int x = 1; x <= span.last; ++x, w += 4) {
                const Byte s[3] = {w[0], w[1], w[2]};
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
        sum += static_cast<long long>(steps::GreySum(r.work + steps::Offset(r, 1, y), r.W));
        count += r.W;
    }
    if (count == 0) throw FilterFailure{};
    const int mean = static_cast<int>(sum / count);

    const float f = PercentFactor(p);
    int values[256];
    for (int i = 0; i <= 255; ++i) {
        values[i] = platform::rt::clng(static_cast<double>(f) * (i - mean) + mean);
        table[static_cast<std::size_t>(i)] = values[i];
    }
    const steps::ContrastMap map(values);
    // A run whose handing on may overflow can fail after its first rows: it
    // keeps the pixels to restore.
    if (map.checked) r.KeepSource();
    r.Report(5);

    for (int y = 1; y <= r.H; ++y) {
        const RowSpan span = Span(r);
        steps::ContrastColours(r.work + steps::Offset(r, 1, y), span.last, map);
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
    // Four pixels at a time: a byte is below a threshold of 0 or less never, so
    // each threshold fits a byte; the fourth byte counts as below.
    using Block = Byte __attribute__((vector_size(16)));
    using Words = std::uint32_t __attribute__((vector_size(16)));
    const auto asByte = [](int t) { return static_cast<Byte>(std::clamp(t, 0, 255)); };
    const Byte lb = asByte(tBlue), lg = asByte(tGreen), lr = asByte(tRed);
    const Block limits = {lb, lg, lr, 0, lb, lg, lr, 0, lb, lg, lr, 0, lb, lg, lr, 0};
    const Block fourth = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    static constexpr Byte kColourBytes[16] = {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0};
    Words colour;
    std::memcpy(&colour, kColourBytes, 16);
    for (int y = 1; y <= r.H; ++y) {
        Byte* w = r.work + steps::Offset(r, 1, y);
        int x = 1;
        for (; x + 4 <= r.W + 1; x += 4, w += 16) {
            Block v;
            std::memcpy(&v, w, 16);
            // All three channels below their thresholds: every byte of the word set.
            const Words below = reinterpret_cast<Words>(reinterpret_cast<Block>(v < limits) | fourth);
            const Words black = below == ~Words{};
            Words px = reinterpret_cast<Words>(v);
            px = (px & ~colour) | (~black & colour);
            std::memcpy(w, &px, 16);
        }
        for (; x <= r.W; ++x, w += 4) {
            // Without branches, which the picture's colours would mispredict.
            const Byte v = static_cast<Byte>(((w[2] < tRed) & (w[1] < tGreen) & (w[0] < tBlue)) - 1);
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
