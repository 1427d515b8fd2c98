// Aqua, the 3 x 3 morphology filters and the tone curves. Aqua, Contrast
// Stretch, Add Noise, Saturation and Gamma Correction fail as a whole on a
// run-time error; Dilate, Erode, Connected Contour, Neon and 3d Grid pass over
// what falls outside the picture.
#include "effects/FilterRoutines.h"
#include "effects/RoutineSteps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace FilterEngine::detail {

using namespace steps;

namespace {

using Byte = unsigned char;

// The 3 x 3 morphology filters: per channel the largest value around a pixel
// (Dilate), the smallest (Erode), or the pixel's own value less the smallest
// (Connected Contour), the window cut off at the picture's edges.
enum class Morph { Largest, Smallest, OwnLessSmallest };

template <Morph kind>
inline Byte Pick(Byte a, Byte b)
{
    return kind == Morph::Largest ? std::max(a, b) : std::min(a, b);
}

// The extreme of each channel byte and its left and right neighbours in one row.
template <Morph kind>
void AlongRow(const Byte* row, int w, Byte* out)
{
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(w) * 4;
    if (w == 1) {
        std::memcpy(out, row, 4);
        return;
    }
    for (std::ptrdiff_t i = 0; i < 4; ++i) out[i] = Pick<kind>(row[i], row[i + 4]);
    for (std::ptrdiff_t i = 4; i < n - 4; ++i) out[i] = Pick<kind>(Pick<kind>(row[i - 4], row[i]), row[i + 4]);
    for (std::ptrdiff_t i = n - 4; i < n; ++i) out[i] = Pick<kind>(row[i - 4], row[i]);
}

// Visits the pixels at least inset pixels inside the picture's edges. The
// window splits into a pass along each row and one across three such rows;
// each row's pass is made before the row is written, so the picture is
// filtered in place with three rows of extremes. The cancel flag changes only
// during the yield after a row: found set as a row starts, it lets that row's
// first pixel through before the per-pixel poll stops the run.
template <Morph kind>
void MorphologyPass(Run& r, int inset)
{
    const int w = r.W;
    const int h = r.H;
    const std::size_t rb = static_cast<std::size_t>(w) * 4;
    std::vector<Byte> rows(rb * 4);
    Byte* up = rows.data();
    Byte* mid = up + rb;
    Byte* down = mid + rb;
    Byte* out = down + rb;
    const auto line = [&](int y) { return r.work + rb * static_cast<std::size_t>(y - 1); };
    // Blue, green and red of a pixel taken from one word, the fourth byte from another.
    static constexpr Byte kColourBytes[4] = {0xFF, 0xFF, 0xFF, 0};
    std::uint32_t colour = 0;
    std::memcpy(&colour, kColourBytes, 4);

    const int firstRow = 1 + inset;
    const int lastRow = h - inset;
    const int firstCol = 1 + inset;
    const int lastCol = w - inset;
    if (firstRow <= lastRow) {
        if (firstRow > 1) AlongRow<kind>(line(firstRow - 1), w, up);
        AlongRow<kind>(line(firstRow), w, mid);
    }
    for (int y = firstRow; y <= lastRow; ++y) {
        if (y < h) AlongRow<kind>(line(y + 1), w, down);
        // A missing row above or below takes no part: the row itself stands in for it.
        const Byte* above = y > 1 ? up : mid;
        const Byte* below = y < h ? down : mid;
        const bool stop = r.Cancelled() && firstCol <= lastCol;
        const int endCol = stop ? firstCol : lastCol;
        if (firstCol <= endCol) {
            Byte* px = line(y);
            const std::ptrdiff_t b0 = static_cast<std::ptrdiff_t>(firstCol - 1) * 4;
            const std::ptrdiff_t b1 = static_cast<std::ptrdiff_t>(endCol) * 4;
            for (std::ptrdiff_t i = b0; i < b1; ++i) {
                const Byte v = Pick<kind>(Pick<kind>(above[i], mid[i]), below[i]);
                out[i] = kind == Morph::OwnLessSmallest ? static_cast<Byte>(px[i] - v) : v;
            }
            for (std::ptrdiff_t i = b0; i < b1; i += 4) {
                std::uint32_t result, own;
                std::memcpy(&result, out + i, 4);
                std::memcpy(&own, px + i, 4);
                result = (result & colour) | (own & ~colour);
                std::memcpy(px + i, &result, 4);
            }
        }
        if (stop) {
            r.Report(100);
            return;
        }
        r.Report(RowPercent(y, h));
        std::swap(up, mid);
        std::swap(mid, down);
    }
    r.Report(100);
}

// Point filters: f changes the pixel whose bytes it is given, in place, with a
// poll after each pixel and a yield after each row. The flag changes only
// during the yield: found set as a row starts, it lets that row's first pixel
// through before the poll stops the run.
template <class PerPixel>
void PointPass(Run& r, PerPixel f)
{
    for (int y = 1; y <= r.H; ++y) {
        const bool stop = r.Cancelled();
        const int last = stop ? 1 : r.W;
        Byte* px = r.work + Offset(r, 1, y);
        for (int x = 1; x <= last; ++x, px += 4) f(px);
        if (stop) {
            r.Report(100);
            return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

// Adds noise to the channels of n pixels, three numbers per pixel.
[[gnu::always_inline]] inline void Noise(Byte* __restrict px, int n, const float* __restrict draws, int span, int p)
{
    for (int k = 0; k < n; ++k) {
        for (int c = 0; c < 3; ++c) {
            // Within 2^32 of 0, far inside the range RoundNear covers; the
            // clamp without branches, which random values would mispredict.
            const double v = RoundNear(px[4 * k + c] + static_cast<double>(draws[3 * k + c]) * span - p);
            px[4 * k + c] = static_cast<Byte>(std::min(std::max(v, 0.0), 255.0));
        }
    }
}

void NoisePlain(Byte* px, int n, const float* draws, int span, int p)
{
    Noise(px, n, draws, span, p);
}

#if defined(QUORVEL_WIDE_VECTORS)
QUORVEL_WIDE void NoiseWide(Byte* px, int n, const float* draws, int span, int p)
{
    Noise(px, n, draws, span, p);
}
#endif

}

void Aqua(Run& r, int)
{
    r.KeepSource(); // reads the neighbours it has already written
    // Upper-left corners of the four windows that have the pixel as a corner.
    static constexpr int kOffset[4][2] = {{-2, -2}, {0, -2}, {-2, 0}, {0, 0}};
    for (int y = 3; y <= r.H - 2; ++y) {
        for (int x = 3; x <= r.W - 2; ++x) {
            for (int c = 1; c <= 3; ++c) {
                int best = 99999;
                int chosen = 0;
                for (const auto& o : kOffset) {
                    int values[9];
                    int sum = 0;
                    for (int i = 0; i < 9; ++i) {
                        values[i] = r.Source(c, x + o[0] + i % 3, y + o[1] + i / 3);
                        sum += values[i];
                    }
                    const int mean = sum / 9;
                    int deviation = 0;
                    for (int v : values) deviation += std::abs(v - mean);
                    if (deviation < best) {
                        best = deviation;
                        chosen = mean;
                    }
                }
                r.Work(c, x, y) = static_cast<unsigned char>(chosen);
                if (StopWhenCancelled(r)) return;
            }
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Dilate(Run& r, int)
{
    MorphologyPass<Morph::Largest>(r, 0);
}

void Erode(Run& r, int)
{
    // The outermost rows and columns are left as they are.
    MorphologyPass<Morph::Smallest>(r, 1);
}

void ConnectedContour(Run& r, int)
{
    MorphologyPass<Morph::OwnLessSmallest>(r, 0);
}

void ContrastStretch(Run& r, int)
{
    // Smallest and largest byte per position of 16-byte blocks, kept in vector
    // registers; a row starts on a pixel, so position k holds channel k Mod 4.
    using Block = Byte __attribute__((vector_size(16)));
    Block lo16, hi16;
    for (int k = 0; k < 16; ++k) {
        lo16[k] = 255;
        hi16[k] = 0;
    }
    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(r.W) * 4;
    for (int y = 1; y <= r.H; ++y) {
        // Polled after each pixel; found set as a row starts, the run stops
        // after that row's first pixel, with nothing written.
        if (StopWhenCancelled(r)) return;
        const Byte* px = r.work + Offset(r, 1, y);
        std::ptrdiff_t i = 0;
        for (; i + 16 <= n; i += 16) {
            Block v;
            std::memcpy(&v, px + i, 16);
            lo16 = v < lo16 ? v : lo16;
            hi16 = v > hi16 ? v : hi16;
        }
        for (; i < n; ++i) {
            if (i % 4 == 3) continue;
            lo[i % 4] = std::min<int>(lo[i % 4], px[i]);
            hi[i % 4] = std::max<int>(hi[i % 4], px[i]);
        }
        r.Report(RowPercent(y, r.H, 0, 10));
    }
    for (int k = 0; k < 16; ++k) {
        if (k % 4 == 3) continue;
        lo[k % 4] = std::min<int>(lo[k % 4], lo16[k]);
        hi[k % 4] = std::max<int>(hi[k % 4], hi16[k]);
    }
    r.Report(10);

    // A channel with one value everywhere divides by zero at the first pixel,
    // before anything is written.
    for (int c = 0; c < 3; ++c)
        if (hi[c] == lo[c]) Fail();
    ChannelMaps map;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v <= 255; ++v)
            map.values[c][v] = static_cast<Byte>(Round(static_cast<double>((v - lo[c]) * 255) / (hi[c] - lo[c])));

    for (int y = 1; y <= r.H; ++y) {
        const bool stop = r.Cancelled();
        MapColours(r.work + Offset(r, 1, y), stop ? 1 : r.W, map);
        if (stop) {
            r.Report(100);
            return;
        }
        r.Report(RowPercent(y, r.H, 10, 90));
    }
    r.Report(100);
}

void AddNoise(Run& r, int p)
{
    const int span = Checked32(2LL * p + 1);
    platform::Random& random = *r.random;
    auto noise = &NoisePlain;
#if defined(QUORVEL_WIDE_VECTORS)
    if (HasWideVectors()) noise = &NoiseWide;
#endif
    // The numbers are drawn a stretch of a row at a time, three per pixel in
    // the order the channels take them, so that the run draws exactly what it
    // uses. Polled after each pixel: found set as a row starts, the flag lets
    // that row's first pixel through, as in PointPass.
    constexpr int kStretch = 512;
    float draws[3 * kStretch];
    for (int y = 1; y <= r.H; ++y) {
        const bool stop = r.Cancelled();
        const int last = stop ? 1 : r.W;
        Byte* px = r.work + Offset(r, 1, y);
        for (int x0 = 0; x0 < last; x0 += kStretch) {
            const int n = std::min(kStretch, last - x0);
            random.rndBlock(draws, 3 * static_cast<std::size_t>(n));
            noise(px + static_cast<std::ptrdiff_t>(x0) * 4, n, draws, span, p);
        }
        if (stop) {
            r.Report(100);
            return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Saturation(Run& r, int p)
{
    FillThirds(r);
    const float g = static_cast<float>(p / 100.0);
    // The result for every grey level and channel value, -1 where the rounded
    // value does not fit a 32-bit integer: such a run fails when it meets one,
    // possibly after its first rows, so it keeps the pixels to restore.
    std::vector<short> result(256 * 256);
    bool mayFail = false;
    for (int grey = 0; grey <= 255; ++grey)
        for (int v = 0; v <= 255; ++v) {
            const double n = platform::rt::roundHalfEven(v + static_cast<double>(g) * (v - grey));
            const bool fits = n >= static_cast<double>(INT_MIN) && n <= static_cast<double>(INT_MAX);
            mayFail = mayFail || !fits;
            result[static_cast<std::size_t>(grey * 256 + v)] = fits ? static_cast<short>(Clamp(static_cast<long long>(n))) : -1;
        }
    if (mayFail) r.KeepSource();
    const std::array<int, 766>& level = *r.levelTable;
    PointPass(r, [&](Byte* px) {
        const short* row = result.data() + static_cast<std::size_t>(level[static_cast<std::size_t>(px[0] + px[1] + px[2])]) * 256;
        for (int c = 0; c < 3; ++c) {
            const int n = row[px[c]];
            if (n < 0) Fail();
            px[c] = static_cast<Byte>(n);
        }
    });
}

void GammaCorrection(Run& r, int p)
{
    const float g = static_cast<float>(p / 100.0);
    if (g == 0.0f) Fail();
    const double exponent = 1.0 / static_cast<double>(g);
    // The curve for every channel value; -1 marks a value whose result would
    // not fit a channel (only with a negative gamma), which fails when it is met.
    int curve[256];
    for (int v = 0; v <= 255; ++v) {
        const double n = platform::rt::roundHalfEven(255.0 * std::pow(v / 255.0, exponent));
        curve[v] = n >= 0 && n <= 255 ? static_cast<int>(n) : -1;
    }
    if (std::find(std::begin(curve), std::end(curve), -1) != std::end(curve)) {
        // Such a run may fail after its first rows: it keeps the pixels to restore.
        r.KeepSource();
        PointPass(r, [&](Byte* px) {
            for (int c = 0; c < 3; ++c) {
                const int n = curve[px[c]];
                if (n < 0) Fail();
                px[c] = static_cast<Byte>(n);
            }
        });
        return;
    }
    ChannelMaps map;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v <= 255; ++v) map.values[c][v] = static_cast<Byte>(curve[v]);
    for (int y = 1; y <= r.H; ++y) {
        const bool stop = r.Cancelled();
        MapColours(r.work + Offset(r, 1, y), stop ? 1 : r.W, map);
        if (stop) {
            r.Report(100);
            return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.Report(100);
}

void Neon(Run& r, int)
{
    r.SetProgress(0);
    for (int y = 1; y <= r.H; ++y) {
        for (int x = 1; x <= r.W; ++x) {
            for (int c = 1; c <= 3; ++c) {
                // In place: the right and lower neighbours are not written yet.
                const int a = r.Work(c, x, y);
                // A missing right or lower neighbour counts as no difference.
                const int dr = x < r.W ? a - r.Work(c, x + 1, y) : 0;
                const int db = y < r.H ? a - r.Work(c, x, y + 1) : 0;
                r.Work(c, x, y) = static_cast<unsigned char>(Clamp(Round(2.0 * std::sqrt(static_cast<double>(dr * dr + db * db)))));
            }
            if (StopQuietlyWhenCancelled(r)) return;
            r.Report(RowPercent(y, r.H));
        }
    }
    r.SetProgress(100);
}

void Grid3d(Run& r, int p)
{
    r.SetProgress(0);
    // A negative spacing draws no arms; its node loop would not advance.
    if (p >= 0) {
        const long long step = static_cast<long long>(p) + 1;
        // Arm pixels beyond the picture are never written, so longer arms change nothing.
        const int reach = static_cast<int>(std::min<long long>(p, std::max(r.W, r.H)));
        for (long long ny = 1; ny <= r.H; ny += step) {
            const int y = static_cast<int>(ny);
            for (long long nx = 1; nx <= r.W; nx += step) {
                const int x = static_cast<int>(nx);
                int dark[3];
                // Arms stop short of the next node, so a node is never painted and is read in place.
                for (int c = 0; c < 3; ++c) dark[c] = r.Work(c + 1, x, y) - 20;
                auto paint = [&](int px, int py) {
                    if (!r.Inside(px, py)) return;
                    // A channel darkened below 0 cannot be stored and keeps what it had.
                    for (int c = 0; c < 3; ++c)
                        if (dark[c] >= 0) r.Work(c + 1, px, py) = static_cast<unsigned char>(dark[c]);
                };
                for (int i = 1; i <= reach; ++i) {
                    paint(x + i, y);
                    paint(x - i, y);
                    paint(x, y + i);
                    paint(x, y - i);
                }
                if (StopQuietlyWhenCancelled(r)) return;
                r.Report(RowPercent(y, r.H));
            }
        }
    }
    r.SetProgress(100);
}

}
