// Half-picture mirrors and the artistic effects. None of them stops on a
// run-time error: a value that cannot be computed or stored leaves the channel
// as it was, and writes outside the picture are passed over.
#include "effects/FilterRoutines.h"
#include "effects/RoutineSteps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace FilterEngine::detail {

using namespace steps;

namespace {

using Byte = unsigned char;

// The frame every routine here shares: progress 0 at the start, a poll after
// each pixel (cancel ends without a yield), a yield after each row, and 100 at
// the end without a yield. row(y, last) does columns 1 to last of row y. The
// flag changes only during the yield: found set as a row starts, it lets the
// row's first pixel through before the poll stops the run.
template <class PerRow>
void FrameRows(Run& r, int lastColumn, int lastRow, PerRow row)
{
    r.SetProgress(0);
    for (int y = 1; y <= lastRow; ++y) {
        const bool stop = r.Cancelled() && lastColumn >= 1;
        row(y, stop ? 1 : lastColumn);
        if (stop) {
            r.SetProgress(100);
            return;
        }
        r.Report(RowPercent(y, r.H));
    }
    r.SetProgress(100);
}

template <class PerPixel>
void Frame(Run& r, int lastColumn, int lastRow, PerPixel f)
{
    FrameRows(r, lastColumn, lastRow, [&](int y, int last) {
        for (int x = 1; x <= last; ++x) f(x, y);
    });
}

// A per-value map of channels 1 to 3, in place; a negative entry leaves the channel as it is.
void MapChannels(Run& r, const int (&map)[256])
{
    ChannelMaps maps;
    for (auto& channel : maps.values)
        for (int v = 0; v <= 255; ++v) channel[v] = static_cast<Byte>(map[v] >= 0 ? map[v] : v);
    FrameRows(r, r.W, r.H, [&](int y, int last) { MapColours(r.work + Offset(r, 1, y), last, maps); });
}

void CopyPixel(Run& r, int toX, int toY, int fromX, int fromY)
{
    for (int c = 1; c <= 3; ++c) r.Work(c, toX, toY) = r.Source(c, fromX, fromY);
}

// Blue, green and red of one pixel's word, the fourth byte of another's.
std::uint32_t ColourMask()
{
    static constexpr Byte kColourBytes[4] = {0xFF, 0xFF, 0xFF, 0};
    std::uint32_t mask = 0;
    std::memcpy(&mask, kColourBytes, 4);
    return mask;
}

inline void CopyColour(Byte* to, const Byte* from, std::uint32_t mask)
{
    std::uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, to, 4);
    b = (a & mask) | (b & ~mask);
    std::memcpy(to, &b, 4);
}

// The mirrors copy one half onto the other in place: every pixel they read
// lies at or beyond the one they write, never where they wrote before.
// reversed: the pixels of `from` are taken from its end backwards.
void CopyColours(Byte* to, const Byte* from, int n, bool reversed)
{
    const std::uint32_t mask = ColourMask();
    if (reversed)
        for (int i = 0; i < n; ++i) CopyColour(to + 4 * i, from - 4 * i, mask);
    else
        for (int i = 0; i < n; ++i) CopyColour(to + 4 * i, from + 4 * i, mask);
}

int Half(int n)
{
    return Round(n / 2.0);
}

int Packed(const Run& r, int x, int y)
{
    return r.Source(3, x, y) + 256 * r.Source(2, x, y) + 65536 * r.Source(1, x, y);
}

// Red keeps the remainder's sign; green and blue are bytes of the two's-complement form.
void SplitPacked(int colour, int& red, int& green, int& blue)
{
    red = colour % 256;
    green = static_cast<int>((static_cast<unsigned>(colour) >> 8) & 0xFF);
    blue = static_cast<int>((static_cast<unsigned>(colour) >> 16) & 0xFF);
}

}

void MirrorRL(Run& r, int)
{
    FrameRows(r, Half(r.W), r.H, [&](int y, int last) {
        CopyColours(r.work + Offset(r, 1, y), r.work + Offset(r, r.W, y), last, true);
    });
}

void MirrorLR(Run& r, int)
{
    // Column W + 1 - x from column x: written from the right end leftwards.
    FrameRows(r, Half(r.W), r.H, [&](int y, int last) {
        const std::uint32_t mask = ColourMask();
        Byte* line = r.work + Offset(r, 1, y);
        for (int x = 1; x <= last; ++x) CopyColour(line + 4 * (r.W - x), line + 4 * (x - 1), mask);
    });
}

void MirrorDT(Run& r, int)
{
    FrameRows(r, r.W, Half(r.H), [&](int y, int last) {
        CopyColours(r.work + Offset(r, 1, y), r.work + Offset(r, 1, r.H + 1 - y), last, false);
    });
}

void MirrorTD(Run& r, int)
{
    FrameRows(r, r.W, Half(r.H), [&](int y, int last) {
        CopyColours(r.work + Offset(r, 1, r.H + 1 - y), r.work + Offset(r, 1, y), last, false);
    });
}

void Art(Run& r, int)
{
    int map[256];
    for (int v = 0; v <= 255; ++v) {
        // 255 divides by zero and most dark products exceed a channel: both keep the value.
        const long long n = v > 127 ? (v == 255 ? -1 : Round(v / static_cast<double>(255 - v))) : static_cast<long long>(v) * (255 - v);
        map[v] = IsByte(n) ? static_cast<int>(n) : -1;
    }
    MapChannels(r, map);
}

void Stranges(Run& r, int p)
{
    int map[256];
    for (int v = 0; v <= 255; ++v) {
        if (p == 0) {
            map[v] = -1; // the division fails: every channel keeps its value
            continue;
        }
        const double n = platform::rt::roundHalfEven(v > 127 ? 255 - v / static_cast<double>(p) : v / static_cast<double>(p));
        map[v] = n >= 0 && n <= 255 ? static_cast<int>(n) : -1;
    }
    MapChannels(r, map);
}

void Fog(Run& r, int p)
{
    int map[256];
    for (int v = 0; v <= 255; ++v) {
        // A step that overflows leaves the value where it was before the limit to 127.
        long long n = v > 127 ? static_cast<long long>(v) - p : static_cast<long long>(v) + p;
        if (n < INT_MIN || n > INT_MAX) n = v;
        if (v > 127 && n < 127) n = 127;
        if (v <= 127 && n > 127) n = 127;
        map[v] = IsByte(n) ? static_cast<int>(n) : -1;
    }
    MapChannels(r, map);
}

void Snow(Run& r, int p)
{
    r.KeepSource(); // reads the upper-left neighbour it has already written
    // Each channel's sum lives through the run, so a product or sum that
    // overflows keeps the value it had at the previous pixel.
    int s[3] = {0, 0, 0};
    Frame(r, r.W, r.H, [&](int x, int y) {
        for (int c = 0; c < 3; ++c) {
            const int v = r.Source(c + 1, x, y);
            // The first row and column have no upper-left neighbour: they keep their value.
            const int n = x > 1 && y > 1 ? r.Source(c + 1, x - 1, y - 1) : v;
            const long long product = static_cast<long long>(p) * (v - n);
            if (product < INT_MIN || product > INT_MAX) continue;
            const long long sum = v + product;
            if (sum >= INT_MIN && sum <= INT_MAX) s[c] = static_cast<int>(sum);
        }
        for (int c = 0; c < 3; ++c) r.Work(c + 1, x, y) = static_cast<unsigned char>(std::min<long long>(std::llabs(s[c]), 255));
    });
}

void Wave(Run& r, int p)
{
    r.KeepSource(); // moves pixels to rows it has yet to read
    Frame(r, r.W, r.H, [&](int x, int y) {
        const double t = y + p * std::sin(static_cast<double>(x));
        if (!(t > 0)) return;
        const double row = platform::rt::roundHalfEven(t);
        if (row >= 1 && row <= r.H) CopyPixel(r, x, static_cast<int>(row), x, y);
    });
}

void Sepia(Run& r, int)
{
    Frame(r, r.W, r.H, [&](int x, int y) {
        // The pixel is read before it is written, so in place.
        const int light = Round(0.114 * r.Work(1, x, y)) + Round(0.587 * r.Work(2, x, y)) + Round(0.299 * r.Work(3, x, y));
        int blue = light;
        int red = light;
        // Each test looks at red as the previous one left it.
        if (red < 63) {
            red = Round(red * 1.1);
            blue = Round(blue * 0.9);
        }
        if (red > 62 && red < 192) {
            red = Round(red * 1.15);
            blue = Round(blue * 0.85);
        }
        if (red > 191) {
            red = Round(red * 1.08);
            if (red > 255) red = 255;
            blue = Round(blue * 0.93);
        }
        r.Work(1, x, y) = static_cast<unsigned char>(blue);
        r.Work(2, x, y) = static_cast<unsigned char>(light);
        r.Work(3, x, y) = static_cast<unsigned char>(red);
    });
}

void Rect(Run& r, int)
{
    r.KeepSource(); // reads the neighbours above and to the left after writing them
    Frame(r, r.W, r.H, [&](int x, int y) {
        // A missing neighbour repeats the colour taken just before it.
        const int c0 = Packed(r, x, y);
        const int c1 = x < r.W ? Packed(r, x + 1, y) : c0;
        const int c2 = x > 1 ? Packed(r, x - 1, y) : c1;
        const int c3 = y < r.H ? Packed(r, x, y + 1) : c2;
        const int c4 = y > 1 ? Packed(r, x, y - 1) : c3;
        const int h = Round(c0 - (static_cast<double>(c1) + c2 + c3 + c4) / 4);
        int red, green, blue;
        SplitPacked(h, red, green, blue);
        r.Work(1, x, y) = static_cast<unsigned char>(Clamp(blue));
        r.Work(2, x, y) = static_cast<unsigned char>(Clamp(green));
        r.Work(3, x, y) = static_cast<unsigned char>(Clamp(red));
    });
}

void Comic(Run& r, int)
{
    Frame(r, r.W, r.H, [&](int x, int y) {
        const int B = r.Work(1, x, y), G = r.Work(2, x, y), R = r.Work(3, x, y);
        int red = Round(std::abs((2 * G - B + R) * R) / 256.0);
        int green = Round(std::abs((2 * B - G + red) * red) / 256.0);
        int blue = Round(std::abs((2 * B - green + red) * green) / 256.0);
        red = std::min(red, 255);
        green = std::min(green, 255);
        blue = std::min(blue, 255);
        WriteAll(r, x, y, Round((red + green + blue) / 3.0));
    });
}

void Ice(Run& r, int)
{
    Frame(r, r.W, r.H, [&](int x, int y) {
        const int B = r.Work(1, x, y), G = r.Work(2, x, y), R = r.Work(3, x, y);
        const int red = Round(1.5 * std::abs(R - G - B));
        const int green = Round(1.5 * std::abs(G - B - red));
        const int blue = Round(1.5 * std::abs(B - red - green));
        r.Work(1, x, y) = static_cast<unsigned char>(Clamp(blue));
        r.Work(2, x, y) = static_cast<unsigned char>(Clamp(green));
        r.Work(3, x, y) = static_cast<unsigned char>(Clamp(red));
    });
}

}
