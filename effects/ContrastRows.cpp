// Increase Contrast's two passes over rows: the grey levels summed for the
// mean, and the table with the excess of a channel handed on to the others.
#include "effects/RoutineSteps.h"
#include "platform/Runtime.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#if defined(QUORVEL_WIDE_VECTORS)
// GCC 12's intrinsics leave the unused lanes of some results undefined on
// purpose (an extract's upper half, a shift's masked-off lanes), which its
// uninitialised-value check takes for a fault once they are inlined here.
#pragma GCC diagnostic push
#if !defined(__clang__) // clang has no such check, and warns of the name
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace FilterEngine::detail::steps {

namespace {

using Byte = unsigned char;

// Pixels whose grey levels are added in 32 bits before the total takes them.
constexpr int kSumStretch = 1 << 24;

// Brings b, g and r into 0-255, handing half of each excess on to the other two
// channels before cutting it off. Each pass halves the excess, so this ends.
void SpreadExcessChecked(int& b, int& g, int& r)
{
    using platform::rt::add32;
    const auto outside = [](int v) { return v < 0 || v > 255; };
    // Half of v's excess to each of the other two, in that order, v cut to 0-255.
    const auto spread = [](int& v, int& first, int& second) {
        if (v < 0) {
            first = add32(first, v / 2);
            second = add32(second, v / 2);
            v = 0;
        }
        if (v > 255) {
            first = add32(first, (v - 255) / 2);
            second = add32(second, (v - 255) / 2);
            v = 255;
        }
    };
    while (outside(b) || outside(g) || outside(r)) {
        if (b <= 0 && g <= 0 && r <= 0) b = g = r = 0;
        if (b >= 255 && g >= 255 && r >= 255) b = g = r = 255;
        spread(b, g, r);
        spread(g, b, r);
        spread(r, g, b);
    }
}

// The same steps for values too small to overflow a 32-bit sum, written
// without branches inside a pass: the colours of a picture would mispredict them.
inline int HandedOn(int v)
{
    return v < 0 ? v / 2 : v > 255 ? (v - 255) / 2 : 0;
}

inline int Cut(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

void SpreadExcess(int& b, int& g, int& r)
{
    while ((static_cast<unsigned>(b) | static_cast<unsigned>(g) | static_cast<unsigned>(r)) > 255u) {
        const bool low = b <= 0 && g <= 0 && r <= 0;
        b = low ? 0 : b;
        g = low ? 0 : g;
        r = low ? 0 : r;
        const bool high = b >= 255 && g >= 255 && r >= 255;
        b = high ? 255 : b;
        g = high ? 255 : g;
        r = high ? 255 : r;
        int e = HandedOn(b);
        g += e;
        r += e;
        b = Cut(b);
        e = HandedOn(g);
        b += e;
        r += e;
        g = Cut(g);
        e = HandedOn(r);
        g += e;
        b += e;
        r = Cut(r);
    }
}

#if defined(QUORVEL_WIDE_VECTORS)

// Both passes read a picture far larger than the caches, and the processor's
// own prefetching fetches too little ahead to keep them busy: each asks for
// the bytes this far on (into the next row at a row's end, where the next
// pass goes on), which about halves their time.
constexpr int kAhead = 2048;

// Counted as a number: the address may lie past the picture's end, where a
// prefetch does nothing.
inline void FetchAhead(const Byte* px, int bytes)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(px) + kAhead + bytes), _MM_HINT_T0);
}

// 16 pixels' (B + G + R) \ 3 in 32-bit lanes: the bytes weighted 1, 1, 1, 0
// and added in pairs, then (s * 43691) >> 17 as in FillThirds' check; the
// multiply takes the low 16 bits of each lane, where s lies, the high ones being 0.
QUORVEL_WIDE std::uint64_t GreySumWide(const Byte* px, int n)
{
    const __m512i weights = _mm512_set1_epi32(0x00010101);
    const __m512i ones = _mm512_set1_epi16(1);
    const __m512i third = _mm512_set1_epi32(43691);
    std::uint64_t total = 0;
    int i = 0;
    while (i + 16 <= n) {
        // 2^24 pixels at most between two totals: a lane then holds at most 255 * 2^20.
        const int end = n - i > kSumStretch ? i + kSumStretch : n;
        __m512i sum = _mm512_setzero_si512();
        for (; i + 16 <= end; i += 16, px += 64) {
            FetchAhead(px, 0);
            const __m512i v = _mm512_loadu_si512(px);
            const __m512i s = _mm512_madd_epi16(_mm512_maddubs_epi16(v, weights), ones);
            sum = _mm512_add_epi32(sum, _mm512_srli_epi32(_mm512_mulhi_epu16(s, third), 1));
        }
        const __m512i wide = _mm512_add_epi64(_mm512_cvtepu32_epi64(_mm512_castsi512_si256(sum)),
                                              _mm512_cvtepu32_epi64(_mm512_extracti64x4_epi64(sum, 1)));
        total += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(wide));
    }
    return total + GreySumPlain(px, n - i);
}

// Byte indexes into the 128 bytes of two registers (the second from 64 on).
struct Indexes {
    alignas(64) Byte at[64];
};

// The low and high bytes of 16 pixels' values (low in the first register,
// high in the second) as 16-bit numbers: blue in the lower 256 bits, green in
// the upper.
constexpr Indexes BlueGreenWords()
{
    Indexes x{};
    for (int j = 0; j < 16; ++j)
        for (int c = 0; c < 2; ++c) {
            x.at[32 * c + 2 * j] = static_cast<Byte>(4 * j + c);
            x.at[32 * c + 2 * j + 1] = static_cast<Byte>(64 + 4 * j + c);
        }
    return x;
}

// Red the same way, in the lower 256 bits (half 0) or the upper ones (half 1).
constexpr Indexes RedWords(int half)
{
    Indexes x{};
    for (int j = 0; j < 16; ++j) {
        x.at[32 * half + 2 * j] = static_cast<Byte>(4 * j + 2);
        x.at[32 * half + 2 * j + 1] = static_cast<Byte>(64 + 4 * j + 2);
    }
    return x;
}

// The low bytes of 32 blue words (first register) and 32 green ones (second).
constexpr Indexes LowBytes()
{
    Indexes x{};
    for (int j = 0; j < 32; ++j) {
        x.at[j] = static_cast<Byte>(2 * j);
        x.at[32 + j] = static_cast<Byte>(64 + 2 * j);
    }
    return x;
}

// Pixels 16 * half to 16 * half + 15 from those bytes (first register) and 32
// red words (second); their fourth bytes are taken from the picture afterwards.
constexpr Indexes PixelBytes(int half)
{
    Indexes x{};
    for (int j = 0; j < 16; ++j) {
        x.at[4 * j] = static_cast<Byte>(16 * half + j);
        x.at[4 * j + 1] = static_cast<Byte>(32 + 16 * half + j);
        x.at[4 * j + 2] = static_cast<Byte>(64 + 32 * half + 2 * j);
    }
    return x;
}

constexpr Indexes kBlueGreen = BlueGreenWords();
constexpr Indexes kRedFirst = RedWords(0);
constexpr Indexes kRedSecond = RedWords(1);
constexpr Indexes kLowBytes = LowBytes();
constexpr Indexes kPixelsFirst = PixelBytes(0);
constexpr Indexes kPixelsSecond = PixelBytes(1);

// 256 bytes, four registers: one permute picks from the lower 128 entries,
// one from the upper, and the index byte's top bit chooses.
struct ByteTable {
    __m512i part[4];
};

[[gnu::always_inline]] inline QUORVEL_WIDE_PERMUTES __m512i LookUp(const ByteTable& t, __m512i v, __mmask64 upper)
{
    return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.part[0], v, t.part[1]),
                                  _mm512_permutex2var_epi8(t.part[2], v, t.part[3]));
}

// One channel hands half its excess to the two others and is cut to 0-255:
// the excess is the value less the cut one, halved toward zero as / does.
[[gnu::always_inline]] inline QUORVEL_WIDE_PERMUTES void HandOn(__m512i& from, __m512i& to1, __m512i& to2)
{
    const __m512i cut = _mm512_min_epi16(_mm512_max_epi16(from, _mm512_setzero_si512()), _mm512_set1_epi16(255));
    const __m512i excess = _mm512_sub_epi16(from, cut);
    const __m512i half = _mm512_srai_epi16(_mm512_add_epi16(excess, _mm512_srli_epi16(excess, 15)), 1);
    to1 = _mm512_add_epi16(to1, half);
    to2 = _mm512_add_epi16(to2, half);
    from = cut;
}

// SpreadExcess on 32 pixels at once, in 16-bit lanes, their values given as
// low and high bytes (first and second 16 pixels); returns the pixels' blue,
// green and red bytes. A pass leaves values already in range as they are, so
// the first pass is made whatever the values, which spares a branch that the
// colours of a picture would mispredict, and the passes go on until the last
// pixel's values fit.
[[gnu::always_inline]] inline QUORVEL_WIDE_PERMUTES void Spread32(__m512i low1, __m512i high1, __m512i low2,
                                                                  __m512i high2, __m512i& out1, __m512i& out2)
{
    const __m512i bg1 = _mm512_permutex2var_epi8(low1, _mm512_load_si512(kBlueGreen.at), high1);
    const __m512i bg2 = _mm512_permutex2var_epi8(low2, _mm512_load_si512(kBlueGreen.at), high2);
    __m512i b = _mm512_shuffle_i64x2(bg1, bg2, 0x44);
    __m512i g = _mm512_shuffle_i64x2(bg1, bg2, 0xEE);
    __m512i r = _mm512_mask_blend_epi64(0xF0, _mm512_permutex2var_epi8(low1, _mm512_load_si512(kRedFirst.at), high1),
                                        _mm512_permutex2var_epi8(low2, _mm512_load_si512(kRedSecond.at), high2));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i top = _mm512_set1_epi16(255);
    do {
        // At most one of the two holds for a pixel, so both are read before either is applied.
        const __mmask32 allLow = _mm512_cmple_epi16_mask(_mm512_max_epi16(_mm512_max_epi16(b, g), r), zero);
        const __mmask32 allHigh = _mm512_cmpge_epi16_mask(_mm512_min_epi16(_mm512_min_epi16(b, g), r), top);
        if ((allLow | allHigh) != 0) {
            b = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(b, allLow, zero), allHigh, top);
            g = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(g, allLow, zero), allHigh, top);
            r = _mm512_mask_mov_epi16(_mm512_mask_mov_epi16(r, allLow, zero), allHigh, top);
        }
        HandOn(b, g, r);
        HandOn(g, b, r);
        HandOn(r, g, b);
    } while (_mm512_cmpgt_epu16_mask(_mm512_or_si512(_mm512_or_si512(b, g), r), top) != 0);
    const __m512i blueGreen = _mm512_permutex2var_epi8(b, _mm512_load_si512(kLowBytes.at), g);
    out1 = _mm512_permutex2var_epi8(blueGreen, _mm512_load_si512(kPixelsFirst.at), r);
    out2 = _mm512_permutex2var_epi8(blueGreen, _mm512_load_si512(kPixelsSecond.at), r);
}

QUORVEL_WIDE_PERMUTES void ContrastColoursWide(Byte* px, int n, const ContrastMap& map)
{
    ByteTable low;
    ByteTable high;
    for (int k = 0; k < 4; ++k) {
        low.part[k] = _mm512_loadu_si512(map.low + 64 * k);
        high.part[k] = _mm512_loadu_si512(map.high + 64 * k);
    }
    // Bytes 0, 1, 2 of every 4: blue, green, red.
    constexpr __mmask64 kColour = 0x7777777777777777ull;
    int i = 0;
    for (; i + 32 <= n; i += 32, px += 128) {
        FetchAhead(px, 0);
        FetchAhead(px, 64);
        const __m512i v1 = _mm512_loadu_si512(px);
        const __m512i v2 = _mm512_loadu_si512(px + 64);
        const __mmask64 upper1 = _mm512_movepi8_mask(v1);
        const __mmask64 upper2 = _mm512_movepi8_mask(v2);
        __m512i out1 = LookUp(low, v1, upper1);
        __m512i out2 = LookUp(low, v2, upper2);
        const __m512i high1 = LookUp(high, v1, upper1);
        const __m512i high2 = LookUp(high, v2, upper2);
        if (_mm512_test_epi8_mask(_mm512_or_si512(high1, high2), _mm512_set1_epi32(0x00FFFFFF)) != 0)
            Spread32(out1, high1, out2, high2, out1, out2);
        _mm512_storeu_si512(px, _mm512_mask_blend_epi8(kColour, v1, out1));
        _mm512_storeu_si512(px + 64, _mm512_mask_blend_epi8(kColour, v2, out2));
    }
    if (i + 16 <= n) {
        // The last 16 twice over.
        const __m512i v = _mm512_loadu_si512(px);
        const __mmask64 upper = _mm512_movepi8_mask(v);
        const __m512i lows = LookUp(low, v, upper);
        const __m512i highs = LookUp(high, v, upper);
        __m512i out;
        __m512i same;
        Spread32(lows, highs, lows, highs, out, same);
        _mm512_storeu_si512(px, _mm512_mask_blend_epi8(kColour, v, out));
        i += 16;
        px += 64;
    }
    ContrastColoursPlain(px, n - i, map);
}

#endif

}

std::uint64_t GreySumPlain(const unsigned char* px, int n)
{
    // The levels of up to 2^24 pixels fit 32 bits and add up with vector
    // instructions; the entry i \ 3 by multiplying, as in GreyScale.
    std::uint64_t total = 0;
    for (int i = 0; i < n;) {
        const int end = n - i > kSumStretch ? i + kSumStretch : n;
        std::uint32_t sum = 0;
        for (; i < end; ++i, px += 4) sum += ((std::uint32_t{px[0]} + px[1] + px[2]) * 43691u) >> 17;
        total += sum;
    }
    return total;
}

std::uint64_t GreySum(const unsigned char* px, int n)
{
#if defined(QUORVEL_WIDE_VECTORS)
    if (HasWideVectors()) return GreySumWide(px, n);
#endif
    return GreySumPlain(px, n);
}

ContrastMap::ContrastMap(const int (&table)[256])
{
    int largest = 0;
    for (int i = 0; i <= 255; ++i) {
        const int v = table[i];
        values[i] = v;
        low[i] = static_cast<Byte>(v);
        high[i] = static_cast<Byte>(static_cast<unsigned>(v) >> 8);
        inRange[i] = IsByte(v) ? 1 : 0;
        largest = std::max(largest, v == INT_MIN ? INT_MAX : std::abs(v));
    }
    // Handing on the excess can overflow only with entries this far out (the
    // values it forms stay within three times the largest entry).
    checked = largest > (1 << 27);
    narrow = largest <= 8191;
}

void ContrastColoursPlain(unsigned char* px, int n, const ContrastMap& map)
{
    for (int x = 0; x < n; ++x, px += 4) {
        const Byte v0 = px[0], v1 = px[1], v2 = px[2];
        if (map.inRange[v0] & map.inRange[v1] & map.inRange[v2]) {
            px[0] = map.low[v0];
            px[1] = map.low[v1];
            px[2] = map.low[v2];
            continue;
        }
        int b = map.values[v0];
        int g = map.values[v1];
        int r = map.values[v2];
        if (map.checked)
            SpreadExcessChecked(b, g, r);
        else
            SpreadExcess(b, g, r);
        px[0] = static_cast<Byte>(b);
        px[1] = static_cast<Byte>(g);
        px[2] = static_cast<Byte>(r);
    }
}

void ContrastColours(unsigned char* px, int n, const ContrastMap& map)
{
#if defined(QUORVEL_WIDE_VECTORS)
    if (map.narrow && HasBytePermutes()) {
        ContrastColoursWide(px, n, map);
        return;
    }
#endif
    ContrastColoursPlain(px, n, map);
}

}

#if defined(QUORVEL_WIDE_VECTORS)
#pragma GCC diagnostic pop
#endif
