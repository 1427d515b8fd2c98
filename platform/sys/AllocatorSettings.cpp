// The settings of the allocator the program is linked with (jemalloc; see
// cmake/QuorvelAllocator.cmake), which it reads from this variable at its
// start. Only the program and the benchmarks take this file in.
//
// thp:always: its memory on large pages. A drawing's open and paint walk a
// few hundred megabytes of small blocks; on small pages the misses of the
// address cache cost more than the work (the open of 100,000 shapes took
// about half as long again). narenas:1: one arena for every thread, so that
// the blocks a paint's threads let go of are handed back with the rest when
// a drawing is closed, not kept per thread.
extern "C" {
extern const char* malloc_conf;
const char* malloc_conf = "thp:always,narenas:1";
}
