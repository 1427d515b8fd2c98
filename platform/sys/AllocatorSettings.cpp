// The settings of the allocator the program is linked with (jemalloc; see
// cmake/QuorvelAllocator.cmake), which it reads from this variable at its
// start. Only the program and the benchmarks take this file in.
//
// thp:always: its memory on large pages. A drawing's open and paint walk a
// few hundred megabytes of small blocks; on small pages the misses of the
// address cache cost more than the work (the open of 100,000 shapes took
// about half as long again). narenas:1: one arena for every thread, so that
// what a paint's threads let go of serves the whole program and goes back
// to the system with the rest.
//
// Freed memory goes back to the system in the allocator's own time, never
// on the way to the next step: its own thread (below) hands back pages left
// unused for about ten seconds (its default decay), so a closed drawing's
// memory comes down while the program sits idle, and what an open or a
// paint lets go of is still there for the step that follows. Handing
// everything back at once when a drawing was opened or closed made the next
// paint or open take it back a page fault at a time.
// lg_extent_max_active_fit:16: the next drawing may be made in the large
// runs of pages the drawing before let go of, however small its blocks;
// by default a run more than 64 times the block asked for is passed over,
// so a second open right after New took fresh pages beside them and peaked
// up to 50 MB higher than the first. muzzy_decay_ms:0: pages go back for
// good, not merely lent to the system until it runs short (the resident
// memory would not come down); older versions of the allocator lent them
// by default.
#include <cstddef>

extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,narenas:1,lg_extent_max_active_fit:16,muzzy_decay_ms:0";

// Weak: the platform library holds this file too, in builds on the C
// library's allocator, which has no such call.
int mallctl(const char* name, void* oldp, std::size_t* oldlenp, void* newp, std::size_t newlen) __attribute__((weak));
}

namespace {

// The allocator's thread that hands unused pages back, started once the
// allocator is up: its manual advises against starting it from the
// settings above, while the allocator itself is being set up. Without it,
// pages go back only while the program allocates, so an idle program
// would keep a closed drawing's memory.
[[maybe_unused]] const bool handsBackInItsOwnThread = [] {
    bool on = true;
    return mallctl && mallctl("background_thread", nullptr, nullptr, &on, sizeof on) == 0;
}();

} // namespace
