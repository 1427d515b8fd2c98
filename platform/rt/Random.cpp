#include "platform/rt/Random.h"

#include <cstring>

namespace platform {

float Random::rnd()
{
    seed_ = (seed_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(seed_) / 16777216.0f;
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
