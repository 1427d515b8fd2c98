#pragma once
// What an effect routine sees of a run: the two pixel copies, the picture size,
// the caller's progress variable, the shared level table, cancel polling,
// yielding and the random source. Only the engine creates a Run.
#include "platform/rt/Random.h"

#include <array>
#include <functional>

namespace mFilterG::detail {

// Thrown by a routine that has no error handling of its own; the engine then
// takes its failure path ("Filter Error", nothing written back).
struct FilterFailure {};

struct Run {
    int W = 0;
    int H = 0;
    // 4 * W * H bytes each, top-down rows of blue, green, red, fourth byte.
    unsigned char* work = nullptr;
    const unsigned char* source = nullptr;
    int* progress = nullptr;
    std::array<int, 766>* levelTable = nullptr;
    const bool* cancel = nullptr;
    std::function<void()> yieldHook;
    platform::Random* random = nullptr;

    // 1-based access as the routines are written: channel c 1..4 (1 blue, 2 green,
    // 3 red, 4 fourth byte), column x 1..W, row y 1..H. No range check here.
    unsigned char& Work(int c, int x, int y) { return work[(static_cast<long long>(y - 1) * W + (x - 1)) * 4 + (c - 1)]; }
    unsigned char Source(int c, int x, int y) const { return source[(static_cast<long long>(y - 1) * W + (x - 1)) * 4 + (c - 1)]; }
    bool Inside(int x, int y) const { return x >= 1 && x <= W && y >= 1 && y <= H; }
    int& Level(int i) { return (*levelTable)[static_cast<size_t>(i)]; }

    bool Cancelled() const { return *cancel; }
    void SetProgress(int p) { *progress = p; }
    void Yield() { if (yieldHook) yieldHook(); }
    // Sets the progress and yields, as routines do after each row.
    void Report(int p) { SetProgress(p); Yield(); }
    float Rnd() { return random->rnd(); }
};

}
