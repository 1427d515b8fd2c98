#pragma once
// What an effect routine sees of a run: the picture's pixels, the picture size,
// the caller's progress variable, the shared level table, cancel polling,
// yielding and the random source. Only the engine creates a Run.
#include "platform/rt/Random.h"

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

namespace FilterEngine::detail {

// Thrown by a routine that has no error handling of its own; the engine then
// takes its failure path ("Filter Error", nothing written back).
struct FilterFailure {};

struct Run {
    int W = 0;
    int H = 0;
    // 4 * W * H bytes, top-down rows of blue, green, red, fourth byte: the
    // picture's own pixels, changed in place, so that a cancelled run leaves
    // its partial result there without a copy.
    unsigned char* work = nullptr;
    // The pixels as they were before the routine's first write, in the same
    // layout; null until KeepSource. Routines that read neighbours they may
    // already have changed keep it, and so do those that could still fail
    // after their first write.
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

    // Copies work into source, once; call it before the first write.
    void KeepSource();
    // The failure path: work gets the kept copy back, when there is one.
    void PutSourceBack();

private:
    struct FreeBytes {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, FreeBytes> kept_;
};

}
