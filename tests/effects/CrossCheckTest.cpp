// The routines that work in place, a row or 16 pixels at a time, against
// plain per-pixel versions of their rules that read an untouched copy of the
// picture. Random pictures of many sizes (wide enough for the vector blocks
// and their tails), random parameters and random numbers.
#include "RoutineFixture.h"

#include "effects/RoutineSteps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

using namespace routinetest;
using namespace FilterEngine::detail;

namespace {

// A picture read with 1-based x and y.
struct Picture {
    // The picture is w pixels wide and h high, and px holds its w * h pixels row after row, so
    // at(x, y) reads index (y - 1) * w + (x - 1); with w = 4, at(2, 3) is index 9. Callers keep x
    // in 1..w and y in 1..h.
    int w;
    int h;
    std::vector<Px> px;
    Px& at(int x, int y) { return px[static_cast<size_t>((y - 1) * w + (x - 1))]; }
    const Px& at(int x, int y) const { return px[static_cast<size_t>((y - 1) * w + (x - 1))]; }
};

// Channel 0 is blue, 1 is green and any other number is red; every reference below counts channels
// this way, and this one gives a reference that can be written through.
int& Channel(Px& p, int c)
{
    return c == 0 ? p.b : c == 1 ? p.g : p.r;
}

int Channel(const Px& p, int c)
{
    return c == 0 ? p.b : c == 1 ? p.g : p.r;
}

// nearbyint rounds halves to even in the default rounding mode: Half(3) = 2, Half(5) = 2 and
// Half(7) = 4. Mirror uses it to choose how many columns or rows it visits.
int Half(int n)
{
    return static_cast<int>(std::nearbyint(n / 2.0));
}

// The value is clamped while it is still a long long, so a product past 255 or below 0 is limited
// instead of wrapping when it is narrowed to int.
int Clamp255(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

// The reference gets the picture, the parameter and the random numbers the routine will draw.
using Reference = std::function<Picture(const Picture&, int, const std::vector<float>&)>;

// Each channel of each pixel, leaving out a border inset pixels wide, takes the largest or
// smallest value of its 3 x 3 neighbourhood, clipped at the picture's edges. All values are read
// from in, so a result never feeds a later pixel. With ownLess the pixel keeps its own value minus
// the smallest one. Dilate uses inset 0, Erode inset 1, and the connected contour uses inset 0
// with ownLess.
Picture Extreme(const Picture& in, bool largest, int inset, bool ownLess)
{
    // Pixels in the inset border are never visited, so starting from a copy leaves them as they
    // were.
    Picture out = in;
    for (int y = 1 + inset; y <= in.h - inset; ++y)
        for (int x = 1 + inset; x <= in.w - inset; ++x)
            for (int c = 0; c < 3; ++c) {
                // Starting from the pixel's own value means a neighbourhood clipped at a corner
                // still gives a result; that value is part of every window.
                int best = Channel(in.at(x, y), c);
                for (int ny = std::max(1, y - 1); ny <= std::min(in.h, y + 1); ++ny)
                    for (int nx = std::max(1, x - 1); nx <= std::min(in.w, x + 1); ++nx)
                        best = largest ? std::max(best, Channel(in.at(nx, ny), c)) : std::min(best, Channel(in.at(nx, ny), c));
                // The smallest value of the window can be no more than the pixel's own, so own
                // minus smallest stays within 0..255.
                Channel(out.at(x, y), c) = ownLess ? Channel(in.at(x, y), c) - best : best;
            }
    return out;
}

// Each channel is replaced by f(channel number, value), reading only that pixel, so the order of
// pixels does not matter.
Picture EachChannel(const Picture& in, const std::function<int(int c, int v)>& f)
{
    Picture out = in;
    for (Px& p : out.px)
        for (int c = 0; c < 3; ++c) Channel(p, c) = f(c, Channel(p, c));
    return out;
}

// With horizontal set, each row is mirrored on its own across its columns; otherwise each column
// is mirrored across its rows. Only the first Half(w) columns or Half(h) rows are visited. fromEnd
// copies the far side onto the near side; otherwise the near side is copied onto the far side.
// Both read from in.
Picture Mirror(const Picture& in, bool horizontal, bool fromEnd)
{
    Picture out = in;
    const int lastX = horizontal ? Half(in.w) : in.w;
    const int lastY = horizontal ? in.h : Half(in.h);
    for (int y = 1; y <= lastY; ++y)
        for (int x = 1; x <= lastX; ++x) {
            // The partner position: with w = 4, x = 1 pairs with 4 and x = 2 with 3. With an odd
            // width the middle column pairs with itself.
            const int ox = horizontal ? in.w + 1 - x : x;
            const int oy = horizontal ? y : in.h + 1 - y;
            if (fromEnd)
                out.at(x, y) = in.at(ox, oy);
            else
                out.at(ox, oy) = in.at(x, y);
        }
    return out;
}

// Blue, green, then red hands half its excess to the other two, until all three fit.
void SpreadReference(int (&v)[3])
{
    // A pass visits blue, green and red in turn. A channel below 0 hands half its value, truncated
    // toward zero, to each of the other two and becomes 0; a channel above 255 hands on half its
    // excess and becomes 255. Passes repeat while any channel is outside. Example {-10, 100, 260}:
    // blue gives -5 each, giving {0, 95, 255}, and nothing is left outside.
    const auto outside = [](int a) { return a < 0 || a > 255; };
    while (outside(v[0]) || outside(v[1]) || outside(v[2])) {
        // When all three are at or below 0, or all at or above 255, they are set to that limit at
        // once, and the loop then ends.
        if (v[0] <= 0 && v[1] <= 0 && v[2] <= 0) v[0] = v[1] = v[2] = 0;
        if (v[0] >= 255 && v[1] >= 255 && v[2] >= 255) v[0] = v[1] = v[2] = 255;
        for (int c = 0; c < 3; ++c) {
            // The excess is computed before the range test; a channel inside 0..255 gets 0 and
            // hands nothing on.
            const int excess = v[c] < 0 ? v[c] / 2 : v[c] > 255 ? (v[c] - 255) / 2 : 0;
            if (v[c] < 0 || v[c] > 255) {
                for (int o = 0; o < 3; ++o)
                    if (o != c) v[o] += excess;
                v[c] = v[c] < 0 ? 0 : 255;
            }
        }
    }
}

// The mean is the integer average of the pixels' truncated greys. Each value i maps to round(f *
// (i - mean) + mean) with f = (p + 100) / 100, and then each pixel's three mapped values are
// spread. Example: p = 100 and mean 100 map 200 to 300, which SpreadReference brings back within
// range.
Picture ContrastReference(const Picture& in, int p)
{
    long long sum = 0;
    for (const Px& q : in.px) sum += (q.b + q.g + q.r) / 3;
    const int mean = static_cast<int>(sum / static_cast<long long>(in.px.size()));
    // f is rounded to float and then widened again, so the table uses the float's value; for p =
    // 10 that is 1.1f, not exactly 1.1.
    const float f = static_cast<float>((p + 100) / 100.0);
    int table[256];
    for (int i = 0; i <= 255; ++i) table[i] = static_cast<int>(std::nearbyint(static_cast<double>(f) * (i - mean) + mean));
    Picture out = in;
    for (Px& q : out.px) {
        int v[3] = {table[q.b], table[q.g], table[q.r]};
        SpreadReference(v);
        q = Px(v[0], v[1], v[2]);
    }
    return out;
}

// Each channel is stretched linearly from its own lowest and highest value in the picture onto
// 0..255, and rounded. The test below handles a ContrastStretch that fails apart from this
// reference.
Picture Stretch(const Picture& in)
{
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (const Px& q : in.px)
        for (int c = 0; c < 3; ++c) {
            lo[c] = std::min(lo[c], Channel(q, c));
            hi[c] = std::max(hi[c], Channel(q, c));
        }
    return EachChannel(in, [&](int c, int v) {
        return static_cast<int>(std::nearbyint(static_cast<double>((v - lo[c]) * 255) / (hi[c] - lo[c])));
    });
}

// A pixel turns black only when all three of its channels are below the three thresholds that
// SplitRGB takes from p; otherwise it turns white.
Picture Nearest(const Picture& in, int p)
{
    int red = 0, green = 0, blue = 0;
    SplitRGB(p, red, green, blue);
    Picture out = in;
    for (Px& q : out.px) q = Px(q.r < red && q.g < green && q.b < blue ? 0 : 255);
    return out;
}

// grey / 16 + 1 lies in 1..16 and is compared with the 4 x 4 threshold table, which repeats over
// the picture. Grey 100 gives 7: white at (1, 1), where the threshold is 1, and black at (2, 1),
// where it is 13.
Picture Ordered(const Picture& in)
{
    static constexpr int kBayer[4][4] = {{1, 13, 4, 16}, {9, 5, 12, 8}, {3, 15, 2, 14}, {11, 7, 10, 6}};
    Picture out = in;
    for (int y = 1; y <= in.h; ++y)
        for (int x = 1; x <= in.w; ++x) {
            const Px& q = in.at(x, y);
            out.at(x, y) = Px((q.b + q.g + q.r) / 3 / 16 + 1 < kBayer[(y - 1) % 4][(x - 1) % 4] ? 0 : 255);
        }
    return out;
}

// Each channel moves away from the pixel's grey by g = p / 100 times its distance from it. The
// result is rounded and clamped. With p = 100, v = 200 and grey 100 the result is 300, limited to
// 255.
Picture Saturated(const Picture& in, int p)
{
    const float g = static_cast<float>(p / 100.0);
    Picture out = in;
    for (Px& q : out.px) {
        const int grey = (q.b + q.g + q.r) / 3;
        for (int c = 0; c < 3; ++c) {
            const int v = Channel(q, c);
            Channel(q, c) = Clamp255(static_cast<long long>(std::nearbyint(v + static_cast<double>(g) * (v - grey))));
        }
    }
    return out;
}

// Each channel takes the next draw r, going round the list with a modulo, and becomes round(v + r
// * (2p + 1) - p), clamped to 0..255. With p = 50, v = 100 and r = 0.5 this is 100.5, which rounds
// to even, giving 100.
Picture Noisy(const Picture& in, int p, const std::vector<float>& draws)
{
    Picture out = in;
    size_t next = 0;
    for (Px& q : out.px)
        for (int c = 0; c < 3; ++c) {
            const double n = std::nearbyint(Channel(q, c) + static_cast<double>(draws[next++ % draws.size()]) * (2 * p + 1) - p);
            Channel(q, c) = static_cast<int>(std::clamp(n, 0.0, 255.0));
        }
    return out;
}

// Diffuse reads in place: a pixel may take a colour already moved there.
Picture Diffused(const Picture& in, int p, const std::vector<float>& draws)
{
    Picture out = in;
    size_t next = 0;
    // Each pixel uses two draws: dx = round(r1 * p - half) and dy likewise, with half = round(p /
    // 2). With p = 6, half is 3 and r1 = 0.9 gives round(2.4) = 2. An offset that would leave the
    // picture is set to 0 on that axis only.
    const double half = std::nearbyint(p / 2.0);
    for (int y = 1; y <= in.h; ++y)
        for (int x = 1; x <= in.w; ++x) {
            const float r1 = draws[next++ % draws.size()];
            const float r2 = draws[next++ % draws.size()];
            long long dx = static_cast<long long>(std::nearbyint(static_cast<double>(r1) * p - half));
            long long dy = static_cast<long long>(std::nearbyint(static_cast<double>(r2) * p - half));
            if (x + dx < 1 || x + dx > in.w) dx = 0;
            if (y + dy < 1 || y + dy > in.h) dy = 0;
            // The pixel is read from out, so it may take a colour that an earlier pixel in the
            // scan has already moved there.
            out.at(x, y) = out.at(static_cast<int>(x + dx), static_cast<int>(y + dy));
        }
    return out;
}

// Row p - 1 of kFrom names the source channels of the new blue, green and red; p = 1 takes blue
// from green, green from red and red from blue. Any p outside 1..5 leaves the picture as it is.
Picture Swapped(const Picture& in, int p)
{
    static constexpr int kFrom[5][3] = {{1, 2, 0}, {2, 0, 1}, {1, 0, 2}, {2, 1, 0}, {0, 2, 1}};
    if (p < 1 || p > 5) return in;
    Picture out = in;
    for (Px& q : out.px) {
        // The pixel is copied first because q is overwritten while its old channels are still
        // needed.
        const Px s = q;
        q = Px(Channel(s, kFrom[p - 1][0]), Channel(s, kFrom[p - 1][1]), Channel(s, kFrom[p - 1][2]));
    }
    return out;
}

// The picture is cut into n x n tiles from the top left, clipped at the right and bottom edges;
// with w = 5 and n = 2 the columns group as 1-2, 3-4 and 5. Each tile is filled with its truncated
// per-channel mean. n must be at least 1, or the loops never advance; the test draws n from 1..7.
Picture Pixelized(const Picture& in, int n)
{
    Picture out = in;
    for (int y0 = 1; y0 <= in.h; y0 += n)
        for (int x0 = 1; x0 <= in.w; x0 += n) {
            const int y1 = std::min(in.h, y0 + n - 1), x1 = std::min(in.w, x0 + n - 1);
            long long sum[3] = {0, 0, 0};
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    for (int c = 0; c < 3; ++c) sum[c] += Channel(in.at(x, y), c);
            const long long count = static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    out.at(x, y) = Px(static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                                      static_cast<int>(sum[2] / count));
        }
    return out;
}

// Each channel takes the difference from its right-hand and lower neighbours, counted as 0 in the
// last column or row, and becomes round(2 * sqrt(dr^2 + db^2)), clamped. dr = 3 and db = 4 give
// 10.
Picture Neoned(const Picture& in)
{
    Picture out = in;
    for (int y = 1; y <= in.h; ++y)
        for (int x = 1; x <= in.w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int a = Channel(in.at(x, y), c);
                const int dr = x < in.w ? a - Channel(in.at(x + 1, y), c) : 0;
                const int db = y < in.h ? a - Channel(in.at(x, y + 1), c) : 0;
                Channel(out.at(x, y), c) = Clamp255(static_cast<long long>(std::nearbyint(2.0 * std::sqrt(dr * dr + db * db))));
            }
    return out;
}

// One routine under test: param draws its parameter for a trial, and reference computes the
// expected pixels from the untouched input.
struct CrossCase {
    const char* name;
    Routine routine;
    std::function<int(std::mt19937&)> param;
    Reference reference;
};

// Both lo and hi can be drawn.
int Between(std::mt19937& rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

TEST(CrossCheck, InPlaceRoutinesMatchPlainRules)
{
    // Routines with no parameter get 0.
    const auto none = [](std::mt19937&) { return 0; };
    const std::vector<CrossCase> cases = {
        {"dilate", Dilate, none, [](const Picture& in, int, auto&) { return Extreme(in, true, 0, false); }},
        {"erode", Erode, none, [](const Picture& in, int, auto&) { return Extreme(in, false, 1, false); }},
        {"connected contour", ConnectedContour, none, [](const Picture& in, int, auto&) { return Extreme(in, false, 0, true); }},
        {"brighter", BrighterDarker, [](std::mt19937& g) { return Between(g, -100, 300); },
         [](const Picture& in, int p, auto&) {
             // Each channel is multiplied by (p + 100) / 100, rounded and clamped; p = -100 turns
             // every pixel black.
             const float f = static_cast<float>((p + 100) / 100.0);
             return EachChannel(in, [f](int, int v) { return Clamp255(static_cast<long long>(std::nearbyint(static_cast<double>(f) * v))); });
         }},
        {"gamma", GammaCorrection, [](std::mt19937& g) { return Between(g, 1, 400); },
         [](const Picture& in, int p, auto&) {
             // The exponent is 1 / (p / 100); with p = 200, v = 64 gives 255 * sqrt(64 / 255) =
             // 127.75, which rounds to 128.
             const double e = 1.0 / static_cast<double>(static_cast<float>(p / 100.0));
             return EachChannel(in, [e](int, int v) { return static_cast<int>(std::nearbyint(255.0 * std::pow(v / 255.0, e))); });
         }},
        {"fog", Fog, [](std::mt19937& g) { return Between(g, -300, 300); },
         [](const Picture& in, int p, auto&) {
             return EachChannel(in, [p](int, int v) {
                 // Values above 127 move down by p and the others move up, but never past 127. A
                 // result outside 0..255, which only a negative p can give, leaves v unchanged.
                 // With p = 50, 200 becomes 150 and 100 becomes 127; with p = -300, 100 stays 100.
                 long long n = v > 127 ? v - p : v + p;
                 if (v > 127 && n < 127) n = 127;
                 if (v <= 127 && n > 127) n = 127;
                 return n >= 0 && n <= 255 ? static_cast<int>(n) : v;
             });
         }},
        {"contrast stretch", ContrastStretch, none, [](const Picture& in, int, auto&) { return Stretch(in); }},
        {"contrast", Contrast, [](std::mt19937& g) { return Between(g, -150, 400); },
         [](const Picture& in, int p, auto&) { return ContrastReference(in, p); }},
        {"nearest colour", BWNearestColor, [](std::mt19937& g) { return Between(g, -0x1000000, 0x1FFFFFF); },
         [](const Picture& in, int p, auto&) { return Nearest(in, p); }},
        {"ordered dither", BWOrderedDither, none, [](const Picture& in, int, auto&) { return Ordered(in); }},
        {"saturation", Saturation, [](std::mt19937& g) { return Between(g, -200, 400); },
         [](const Picture& in, int p, auto&) { return Saturated(in, p); }},
        {"add noise", AddNoise, [](std::mt19937& g) { return Between(g, 0, 300); },
         [](const Picture& in, int p, const std::vector<float>& d) { return Noisy(in, p, d); }},
        {"diffuse", Diffuse, [](std::mt19937& g) { return Between(g, 0, 12); },
         [](const Picture& in, int p, const std::vector<float>& d) { return Diffused(in, p, d); }},
        {"swap colours", SwapColors, [](std::mt19937& g) { return Between(g, 0, 6); },
         [](const Picture& in, int p, auto&) { return Swapped(in, p); }},
        {"pixelize", Pixelize, [](std::mt19937& g) { return Between(g, 1, 7); },
         [](const Picture& in, int p, auto&) { return Pixelized(in, p); }},
        {"neon", Neon, none, [](const Picture& in, int, auto&) { return Neoned(in); }},
        {"mirror RL", MirrorRL, none, [](const Picture& in, int, auto&) { return Mirror(in, true, true); }},
        {"mirror LR", MirrorLR, none, [](const Picture& in, int, auto&) { return Mirror(in, true, false); }},
        {"mirror DT", MirrorDT, none, [](const Picture& in, int, auto&) { return Mirror(in, false, true); }},
        {"mirror TD", MirrorTD, none, [](const Picture& in, int, auto&) { return Mirror(in, false, false); }},
    };
    // A fixed seed gives every run the same pictures, parameters and draws.
    std::mt19937 rng(20261214);
    for (const CrossCase& c : cases) {
        for (int trial = 0; trial < 40; ++trial) {
            // Mostly small, some wide enough for 16-pixel blocks and a tail.
            const int w = trial % 4 == 3 ? Between(rng, 16, 53) : Between(rng, 1, 9);
            const int h = Between(rng, 1, 7);
            // Narrow value ranges now and then, so that tone curves leave the channel range.
            const int lo = trial % 3 == 0 ? Between(rng, 0, 200) : 0;
            const int hi = trial % 3 == 0 ? Between(rng, lo, 255) : 255;
            // Pixels are built from three random channel values each, in Channel order.
            Picture in{w, h, {}};
            for (int i = 0; i < w * h; ++i) in.px.emplace_back(Between(rng, lo, hi), Between(rng, lo, hi), Between(rng, lo, hi));
            const int p = c.param(rng);
            std::vector<float> draws;
            // The same 29 numbers are handed to the fixture and to the reference.
            for (int i = 0; i < 29; ++i) draws.push_back(std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
            SCOPED_TRACE(::testing::Message() << c.name << " " << w << "x" << h << " p " << p << " trial " << trial);

            RoutineFixture f(w, h, in.px);
            f.random.values = draws;
            bool failed = false;
            try {
                f.Call(c.routine, p);
            } catch (const FilterFailure&) {
                failed = true;
            }
            // A failing ContrastStretch is accepted only when some channel has one value
            // throughout, and the picture must then be left unchanged.
            if (c.routine == ContrastStretch && failed) {
                // Only a channel with one value everywhere divides by zero.
                const Picture stretched = in;
                bool flat = false;
                for (int ch = 0; ch < 3; ++ch) {
                    const auto [mn, mx] = std::minmax_element(in.px.begin(), in.px.end(), [ch](const Px& a, const Px& b) {
                        return Channel(a, ch) < Channel(b, ch);
                    });
                    flat = flat || Channel(*mn, ch) == Channel(*mx, ch);
                }
                EXPECT_TRUE(flat);
                EXPECT_EQ(f.Pixels(), in.px);
                continue;
            }
            ASSERT_FALSE(failed);
            // The routine's in-place result must equal the reference computed from the untouched
            // copy.
            EXPECT_EQ(f.Pixels(), c.reference(in, p, draws).px);
            EXPECT_TRUE(f.UntouchedBytesKept());
        }
    }
}

// Random per-channel tables are applied to n pixels, 4 bytes each. Only the first three bytes of
// each pixel are mapped, so the fourth byte and the spare byte after the last pixel must come out
// unchanged from both versions.
TEST(CrossCheck, ColourMapsWithAndWithoutVectorInstructions)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 50; ++trial) {
        steps::ChannelMaps map;
        for (auto& channel : map.values)
            for (auto& v : channel) v = static_cast<unsigned char>(Between(rng, 0, 255));
        const int n = Between(rng, 0, 70);
        std::vector<unsigned char> a(static_cast<size_t>(n) * 4 + 1);
        for (auto& v : a) v = static_cast<unsigned char>(Between(rng, 0, 255));
        std::vector<unsigned char> b = a;
        std::vector<unsigned char> expected = a;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) expected[static_cast<size_t>(4 * i + c)] = map.values[c][expected[static_cast<size_t>(4 * i + c)]];
        steps::MapColours(a.data(), n, map);
        steps::MapColoursPlain(b.data(), n, map);
        EXPECT_EQ(a, expected) << n;
        EXPECT_EQ(b, expected) << n;
    }
}

TEST(CrossCheck, ContrastRowsWithAndWithoutVectorInstructions)
{
    // Tables as the effect makes them and arbitrary ones, with values up to
    // the largest that 16-bit lanes take (8191) and just past it; rows long
    // enough for blocks of 32 and 16 pixels and a tail.
    std::mt19937 rng(17);
    // Builds a table as ContrastReference does, with factor f and a random mean. For f = 31 and
    // mean 0, value 255 maps to 7905, still within the 8191 that narrow maps allow.
    const auto about = [&rng](double f) {
        const int mean = Between(rng, 0, 255);
        std::vector<int> t(256);
        for (int i = 0; i <= 255; ++i) t[static_cast<size_t>(i)] = static_cast<int>(std::nearbyint(f * (i - mean) + mean));
        return t;
    };
    const auto uniform = [&rng](int lo, int hi) {
        std::vector<int> t(256);
        for (int& v : t) v = Between(rng, lo, hi);
        return t;
    };
    struct TableCase {
        const char* name;
        std::function<std::vector<int>()> make;
        bool narrow;
    };
    const std::vector<TableCase> tables = {
        {"p 20", [&] { return about(1.2); }, true},
        {"p 400", [&] { return about(5.0); }, true},
        {"p -250", [&] { return about(-1.5); }, true},
        {"p 3000", [&] { return about(31.0); }, true},
        {"a little out", [&] { return uniform(-300, 600); }, true},
        {"all below", [&] { return uniform(-5000, -1); }, true},
        {"all above", [&] { return uniform(256, 8000); }, true},
        {"16-bit edge", [&] {
             std::vector<int> t = uniform(-8191, 8191);
             t[7] = -8191;
             t[200] = 8191;
             return t;
         }, true},
        {"past the edge", [&] {
             std::vector<int> t = uniform(-8191, 8191);
             t[9] = 8192;
             return t;
         }, false},
        {"far out", [&] { return uniform(-3000000, 3000000); }, false},
    };
    for (const TableCase& c : tables) {
        for (int trial = 0; trial < 25; ++trial) {
            const std::vector<int> t = c.make();
            int values[256];
            std::copy(t.begin(), t.end(), values);
            const steps::ContrastMap map(values);
            ASSERT_EQ(map.narrow, c.narrow) << c.name;
            ASSERT_FALSE(map.checked) << c.name;
            const int n = Between(rng, 0, 100);
            std::vector<unsigned char> a(static_cast<size_t>(n) * 4);
            for (auto& v : a) v = static_cast<unsigned char>(Between(rng, 0, 255));
            std::vector<unsigned char> b = a;
            std::vector<unsigned char> expected = a;
            for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
                // The expected pixel looks up its first three bytes and spreads them as the
                // contrast reference does; the fourth byte is left as it was.
                int v[3] = {values[a[4 * i]], values[a[4 * i + 1]], values[a[4 * i + 2]]};
                SpreadReference(v);
                for (size_t ch = 0; ch < 3; ++ch) expected[4 * i + ch] = static_cast<unsigned char>(v[ch]);
            }
            steps::ContrastColours(a.data(), n, map);
            steps::ContrastColoursPlain(b.data(), n, map);
            EXPECT_EQ(a, expected) << c.name << " " << n;
            EXPECT_EQ(b, expected) << c.name << " " << n;
        }
    }
}

TEST(CrossCheck, GreySumsWithAndWithoutVectorInstructions)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 40; ++trial) {
        // The first trial uses an empty row, whose sum must be 0.
        const int n = trial == 0 ? 0 : Between(rng, 1, 150);
        const int hi = trial % 2 ? 255 : Between(rng, 0, 255); // all white now and then
        std::vector<unsigned char> row(static_cast<size_t>(n) * 4);
        for (auto& v : row) v = static_cast<unsigned char>(trial % 4 == 1 ? 255 : Between(rng, 0, hi));
        std::uint64_t expected = 0;
        // Each pixel adds the truncated average of its first three bytes: (1, 2, 2) adds 1. The
        // sum is kept in 64 bits.
        for (size_t i = 0; i < row.size(); i += 4) expected += (row[i] + row[i + 1] + row[i + 2]) / 3;
        EXPECT_EQ(steps::GreySum(row.data(), n), expected) << n;
        EXPECT_EQ(steps::GreySumPlain(row.data(), n), expected) << n;
    }
}

TEST(CrossCheck, ContrastOnWidePicturesWithMuchExcess)
{
    // Most channels leave 0-255 at these parameters, in pictures wide enough
    // for the 32-pixel blocks, a 16-pixel one and a tail on every row.
    const int params[] = {20, 100, 300, 1000, 5000, -150, -300, -2000, 1000000};
    std::mt19937 rng(99);
    for (const int p : params) {
        for (int trial = 0; trial < 6; ++trial) {
            const int w = Between(rng, 30, 120);
            const int h = Between(rng, 1, 4);
            const int lo = trial % 2 ? Between(rng, 0, 128) : 0;
            const int hi = trial % 3 ? 255 : Between(rng, lo, 255);
            Picture in{w, h, {}};
            for (int i = 0; i < w * h; ++i) in.px.emplace_back(Between(rng, lo, hi), Between(rng, lo, hi), Between(rng, lo, hi));
            SCOPED_TRACE(::testing::Message() << "p " << p << " " << w << "x" << h << " trial " << trial);
            RoutineFixture f(w, h, in.px);
            f.Call(Contrast, p);
            EXPECT_EQ(f.Pixels(), ContrastReference(in, p).px);
            EXPECT_TRUE(f.UntouchedBytesKept());
            EXPECT_EQ(f.progress, 100);
        }
    }
}

TEST(CrossCheck, DiffuseAndNoiseTakeTheGeneratorsNumbersInOrder)
{
    // The toolkit's generator, which hands out its numbers in blocks, against
    // a twin drawn one number at a time: the routines use the same numbers
    // for the same pixels, and draw exactly as many, also when cancelled.
    struct RandomCase {
        const char* name;
        Routine routine;
        int p;
        // How many numbers each pixel draws: two offsets for Diffuse and one per channel for
        // AddNoise.
        int perPixel;
        std::function<Picture(const Picture&, int, const std::vector<float>&)> reference;
    };
    const RandomCase cases[] = {
        {"diffuse", Diffuse, 6, 2, Diffused},
        {"diffuse far", Diffuse, 40, 2, Diffused},
        {"add noise", AddNoise, 50, 3, Noisy},
    };
    std::mt19937 rng(5);
    for (const RandomCase& c : cases) {
        // cancelAt 0 runs the whole picture; 2 cancels at the second yield.
        for (const int cancelAt : {0, 2}) {
            // Rows longer than the 512 pixels drawn at a time.
            const int w = Between(rng, 500, 1100);
            const int h = 4;
            Picture in{w, h, {}};
            for (int i = 0; i < w * h; ++i) in.px.emplace_back(Between(rng, 0, 255), Between(rng, 0, 255), Between(rng, 0, 255));
            SCOPED_TRACE(::testing::Message() << c.name << " " << w << "x" << h << " cancelled at yield " << cancelAt);
            platform::Random generator;
            platform::Random twin;
            // Both generators are seeded alike with w, so the twin gives the same sequence one
            // number at a time.
            generator.randomize(w);
            twin.randomize(w);
            // A cancelled run handles the first cancelAt * w + 1 pixels: with w = 600 and cancelAt
            // 2, that is 1201 pixels.
            const int pixels = cancelAt ? cancelAt * w + 1 : w * h;
            std::vector<float> draws;
            for (int i = 0; i < pixels * c.perPixel; ++i) draws.push_back(twin.rnd());

            RoutineFixture f(w, h, in.px);
            f.generator = &generator;
            f.cancelAtYield = cancelAt;
            f.Call(c.routine, c.p);
            Picture expected = c.reference(in, c.p, draws);
            // Pixels past the cut keep their input. Each earlier pixel read them only before they
            // changed, so the reference's values for them do not matter.
            for (size_t i = static_cast<size_t>(pixels); i < in.px.size(); ++i) expected.px[i] = in.px[i];
            EXPECT_EQ(f.Pixels(), expected.px);
            // The next number from each generator must match, which holds only if the routine drew
            // exactly pixels * perPixel numbers.
            EXPECT_EQ(generator.rnd(), twin.rnd());
        }
    }
}

}
