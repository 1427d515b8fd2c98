#include "platform/rt/Random.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace platform {

namespace {

constexpr std::uint32_t kMultiplier = 0x43FD43FDu;
constexpr std::uint32_t kIncrement = 0xC39EC3u;
constexpr std::uint32_t kMask = 0xFFFFFFu;

constexpr std::uint32_t Next(std::uint32_t s)
{
    return (s * kMultiplier + kIncrement) & kMask;
}

// 2^-24: the state as a fraction, exact for every 24-bit state.
inline float Fraction(std::uint32_t s)
{
    return static_cast<float>(s) / 16777216.0f;
}

// Each number waits for the one before it (a multiply and an add, about five
// cycles, ten for a vector multiply); a block is drawn as kLanes interleaved
// sequences instead, each stepping kLanes numbers at once, held in kGroups
// vector registers of kWidth lanes that step side by side.
constexpr int kWidth = 16;
constexpr int kGroups = 4;
constexpr int kLanes = kWidth * kGroups;

// The step over kLanes numbers: s -> a * s + c, modulo 2^24 like one step.
struct Jump {
    std::uint32_t a = 1;
    std::uint32_t c = 0;
};

constexpr Jump JumpOf(int steps)
{
    Jump j;
    for (int i = 0; i < steps; ++i) {
        j.a = (j.a * kMultiplier) & kMask;
        j.c = (j.c * kMultiplier + kIncrement) & kMask;
    }
    return j;
}

constexpr Jump kJump = JumpOf(kLanes);

static_assert([] {
    // The jump lands where kLanes single steps do.
    std::uint32_t s = 0x123456u;
    std::uint32_t t = s;
    for (int i = 0; i < kLanes; ++i) t = Next(t);
    return ((kJump.a * s + kJump.c) & kMask) == t;
}());

using Lanes = std::uint32_t __attribute__((vector_size(4 * kWidth)));
using Fractions = float __attribute__((vector_size(4 * kWidth)));

// Products are taken modulo 2^32 and masked to 24 bits, which 2^32 keeps
// exact. Returns the state after the last number drawn.
[[gnu::always_inline]] inline std::uint32_t DrawLanes(std::uint32_t seed, float* out, std::size_t n)
{
    std::size_t i = 0;
    if (n >= 2 * kLanes) {
        Lanes lane[kGroups];
        std::uint32_t s = seed;
        for (auto& group : lane)
            for (int k = 0; k < kWidth; ++k) group[k] = s = Next(s);
        for (; i + kLanes <= n; i += kLanes)
            for (int g = 0; g < kGroups; ++g) {
                const Fractions f = __builtin_convertvector(lane[g], Fractions) / 16777216.0f;
                std::memcpy(out + i + static_cast<std::size_t>(g * kWidth), &f, sizeof f);
                lane[g] = (lane[g] * kJump.a + kJump.c) & kMask;
            }
        // The last number written is the state over 2^24, exactly.
        seed = static_cast<std::uint32_t>(out[i - 1] * 16777216.0f);
    }
    for (; i < n; ++i) out[i] = Fraction(seed = Next(seed));
    return seed;
}

std::uint32_t DrawBlockPlain(std::uint32_t seed, float* out, std::size_t n)
{
    return DrawLanes(seed, out, n);
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) std::uint32_t DrawBlockAvx2(std::uint32_t seed, float* out, std::size_t n)
{
    return DrawLanes(seed, out, n);
}

__attribute__((target("avx512f"))) std::uint32_t DrawBlockAvx512(std::uint32_t seed, float* out, std::size_t n)
{
    return DrawLanes(seed, out, n);
}
#endif

// The widest vector registers the processor has, chosen once.
std::uint32_t DrawBlock(std::uint32_t seed, float* out, std::size_t n)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const int width = __builtin_cpu_supports("avx512f") ? 512 : __builtin_cpu_supports("avx2") ? 256 : 128;
    if (width == 512) return DrawBlockAvx512(seed, out, n);
    if (width == 256) return DrawBlockAvx2(seed, out, n);
#endif
    return DrawBlockPlain(seed, out, n);
}

}

float Random::rnd()
{
    seed_ = Next(seed_);
    return Fraction(seed_);
}

void Random::rndBlock(float* out, std::size_t n)
{
    if (typeid(*this) != typeid(Random)) {
        for (std::size_t i = 0; i < n; ++i) out[i] = rnd();
        return;
    }
    seed_ = DrawBlock(seed_, out, n);
}

void Random::randomize(double seed)
{
    // Mix the double's bytes into the middle of the 24-bit state.
    unsigned long long bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    unsigned hi = static_cast<unsigned>(bits >> 32);
    hi ^= hi >> 16;
    seed_ = (seed_ & 0xFF0000FFu) | ((hi & 0xFFFFu) << 8);
}

static Random* g_installed = nullptr;

Random& Random::instance()
{
    static Random def;
    return g_installed ? *g_installed : def;
}

void Random::install(Random* r)
{
    g_installed = r;
}

}
