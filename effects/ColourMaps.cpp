// Per-channel tables applied to rows of pixels, the inner loop of the tone
// curves (Brighter, Contrast Stretch, Gamma Correction, the channel maps).
#include "effects/RoutineSteps.h"

#if defined(QUORVEL_WIDE_VECTORS)
#include <immintrin.h>
#endif

namespace FilterEngine::detail::steps {

void MapColoursPlain(unsigned char* px, int n, const ChannelMaps& map)
{
    // Byte by byte: faster here than loading and storing a pixel as one word.
    const unsigned char* b = map.values[0];
    const unsigned char* g = map.values[1];
    const unsigned char* r = map.values[2];
    for (int i = 0; i < n; ++i, px += 4) {
        px[0] = b[px[0]];
        px[1] = g[px[1]];
        px[2] = r[px[2]];
    }
}

#if defined(QUORVEL_WIDE_VECTORS)

namespace {

// A table of 256 bytes is four 64-byte registers: one permute picks from the
// lower 128 entries, one from the upper, and each byte's top bit chooses.
QUORVEL_WIDE_PERMUTES void MapColoursPermuting(unsigned char* px, int n, const ChannelMaps& map)
{
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k) table[c][k] = _mm512_loadu_si512(map.values[c] + 64 * k);
    // Bytes 0, 4, 8, ... are blue, 1, 5, ... green, 2, 6, ... red.
    constexpr __mmask64 kBlue = 0x1111111111111111ull;
    int i = 0;
    for (; i + 16 <= n; i += 16, px += 64) {
        const __m512i v = _mm512_loadu_si512(px);
        const __mmask64 upper = _mm512_movepi8_mask(v);
        __m512i out = v;
        for (int c = 0; c < 3; ++c) {
            const __m512i lo = _mm512_permutex2var_epi8(table[c][0], v, table[c][1]);
            const __m512i hi = _mm512_permutex2var_epi8(table[c][2], v, table[c][3]);
            out = _mm512_mask_mov_epi8(out, kBlue << c, _mm512_mask_blend_epi8(upper, lo, hi));
        }
        _mm512_storeu_si512(px, out);
    }
    MapColoursPlain(px, n - i, map);
}

}

#endif

bool HasWideVectors()
{
#if defined(QUORVEL_WIDE_VECTORS)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return has;
#else
    return false;
#endif
}

bool HasBytePermutes()
{
#if defined(QUORVEL_WIDE_VECTORS)
    static const bool has = HasWideVectors() && __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

void MapColours(unsigned char* px, int n, const ChannelMaps& map)
{
#if defined(QUORVEL_WIDE_VECTORS)
    if (HasBytePermutes()) {
        MapColoursPermuting(px, n, map);
        return;
    }
#endif
    MapColoursPlain(px, n, map);
}

}
