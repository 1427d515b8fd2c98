// Black-and-white dithering. Every routine writes 0 or 255 into all three
// channels of each pixel; none has error handling of its own, so any run-time
// error (a divisor of 0, an empty picture) ends the run as a whole.
#include "effects/FilterRoutines.h"
#include "effects/RoutineSteps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace FilterEngine::detail {

using namespace steps;

namespace {

// Sums the grey levels of the picture, before anything is written, for its
// mean, the threshold of the diffusion methods. 64 bits: a large light picture
// must not overflow. Returns false when the cancel flag stopped the pass (only
// when poll is set).
bool SumGrey(Run& r, bool poll, long long& sum, long long& count)
{
    sum = 0;
    count = 0;
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            sum += r.Level(WorkSum(r, x, y));
            ++count;
            if (poll && StopWhenCancelled(r)) return false;
        }
    }
    return true;
}

int Mean(long long sum, long long count)
{
    if (count == 0) Fail();
    return static_cast<int>(sum / count);
}

struct Term {
    int dx;
    int dy;
    int w;
};

// Terms in the order they are spread; dy selects the buffer row.
constexpr Term kFloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
constexpr Term kBurkes[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
constexpr Term kStucki[] = {{1, 0, 8},  {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                            {2, 1, 2},  {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2}, {2, 2, 1}};

template <size_t K>
void ErrorDiffusion(Run& r, int p, const Term (&terms)[K], int divisor, int rows, int firstProgress, bool pollWhileMoving)
{
    FillThirds(r);

    // Each term truncated on its own, for every error a clamped value can leave.
    std::vector<int> weight(K * 511);
    for (size_t k = 0; k < K; ++k)
        for (int e = -255; e <= 255; ++e) weight[k * 511 + static_cast<size_t>(e + 255)] = e * terms[k].w / divisor;

    const size_t w = static_cast<size_t>(r.W);
    std::vector<int> buffer(static_cast<size_t>(rows) * w, 0);
    auto cell = [&](int row, int x) -> int& { return buffer[static_cast<size_t>(row) * w + static_cast<size_t>(x - 1)]; };

    r.Report(firstProgress);
    long long sum = 0, count = 0;
    if (!SumGrey(r, true, sum, count)) return;
    const int mean = Mean(sum, count);
    r.Report(10);
    // A divisor of 0 fails at the first pixel, before anything is written.
    if (p == 0) Fail();

    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            // The buffered sums stay within a few times 255, far from overflowing.
            // The pixel is read before it is written, so in place.
            const int g = Clamp(r.Level(WorkSum(r, x, y)) + cell(0, x) * 10 / p);
            const int out = g < mean ? 0 : 255;
            WriteAll(r, x, y, out);

            const int e = g - out;
            for (size_t k = 0; k < K; ++k) {
                const int tx = x + terms[k].dx;
                if (tx < 1 || tx > r.W || y + terms[k].dy > r.H) continue;
                cell(terms[k].dy, tx) += weight[k * 511 + static_cast<size_t>(e + 255)];
            }
            if (StopWhenCancelled(r)) return;
        }
        for (int x = 1; x <= r.W; ++x) {
            for (int row = 0; row + 1 < rows; ++row) cell(row, x) = cell(row + 1, x);
            cell(rows - 1, x) = 0;
            if (pollWhileMoving && StopWhenCancelled(r)) return;
        }
        r.Report(RowPercent(y, r.H, 10, 90));
    }
    r.Report(100);
}

// The 4 x 4 Bayer thresholds plus one, indexed [(y - 1) Mod 4][(x - 1) Mod 4].
constexpr unsigned char kBayer[4][4] = {{1, 13, 4, 16}, {9, 5, 12, 8}, {3, 15, 2, 14}, {11, 7, 10, 6}};

// The level i \ 3 \ 16 + 1 of a channel sum i is below threshold t exactly
// when i < 48 * (t - 1): one comparison of the sum, which a row can do with
// vector instructions.
constexpr bool DitherByComparingSums()
{
    for (int t = 1; t <= 16; ++t)
        for (int i = 0; i <= 765; ++i)
            if ((i / 3 / 16 + 1 < t) != (i < 48 * (t - 1))) return false;
    return true;
}
static_assert(DitherByComparingSums());

}

void BWEnhancedDiffusion(Run& r, int)
{
    r.KeepSource(); // reads the neighbours it has already written
    FillThirds(r);
    long long sum = 0, count = 0;
    SumGrey(r, false, sum, count);
    r.Report(5);
    const int mean = Mean(sum, count);

    // One error carried through the whole scan, across row ends too.
    int e = 0;
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            int v[3];
            const bool inner = x > 1 && x < r.W && y > 1 && y < r.H;
            for (int c = 1; c <= 3; ++c) {
                const int own = r.Source(c, x, y);
                if (!inner) {
                    v[c - 1] = own;
                    continue;
                }
                const int s8 = r.Source(c, x - 1, y - 1) + r.Source(c, x, y - 1) + r.Source(c, x + 1, y - 1) +
                               r.Source(c, x - 1, y) + r.Source(c, x + 1, y) +
                               r.Source(c, x - 1, y + 1) + r.Source(c, x, y + 1) + r.Source(c, x + 1, y + 1);
                v[c - 1] = Clamp((10 * own - s8) / 2);
            }
            const int g = Clamp(r.Level(v[0] + v[1] + v[2]) + e);
            const int out = g < mean ? 0 : 255;
            WriteAll(r, x, y, out);
            e = (g - out) / 4;
            if (StopWhenCancelled(r)) return;
        }
        r.Report(RowPercent(y, r.H, 5, 95));
    }
    r.Report(100);
}

void BWOrderedDither(Run& r, int)
{
    for (int i = 0; i <= 765; ++i) r.Level(i) = i / 3 / 16 + 1;
    const int w = r.W;
    for (int y = 1; y <= r.H; ++y) {
        // The flag changes only during a yield, after a row: found set here, it
        // lets the row's first pixel through before the per-pixel poll stops the run.
        const bool stop = r.Cancelled();
        const int last = stop ? std::min(1, w) : w;
        // Sum limits per column phase, the pattern's row repeated over 16 pixels.
        std::uint32_t below[16];
        for (int k = 0; k < 16; ++k) below[k] = 48u * (kBayer[(y - 1) % 4][k % 4] - 1u);
        unsigned char* px = r.work + Offset(r, 1, y);
        int x = 0;
        for (; x + 16 <= last; x += 16, px += 64) {
            for (int k = 0; k < 16; ++k) {
                std::uint32_t v;
                std::memcpy(&v, px + 4 * k, 4);
                const std::uint32_t sum = (v & 0xFFu) + ((v >> 8) & 0xFFu) + ((v >> 16) & 0xFFu);
                v = (v & 0xFF000000u) | (sum < below[k] ? 0u : 0xFFFFFFu);
                std::memcpy(px + 4 * k, &v, 4);
            }
        }
        for (; x < last; ++x, px += 4) {
            const int sum = px[0] + px[1] + px[2];
            const unsigned char out = sum < static_cast<int>(below[x % 16]) ? 0 : 255;
            px[0] = out;
            px[1] = out;
            px[2] = out;
        }
        if (stop) {
            r.Report(100);
            return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void BWFloydSteinberg(Run& r, int p)
{
    ErrorDiffusion(r, p, kFloydSteinberg, 16, 2, 2, false);
}

void BWBurke(Run& r, int p)
{
    ErrorDiffusion(r, p, kBurkes, 32, 2, 3, false);
}

void BWStucki(Run& r, int p)
{
    ErrorDiffusion(r, p, kStucki, 42, 3, 3, true);
}

}
