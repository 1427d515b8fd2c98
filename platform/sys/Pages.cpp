#include "platform/sys/Pages.h"

#include <cstdint>
#include <dlfcn.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::sys {

void preferLargePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (start + bytes) & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void ReleaseFreedMemory()
{
    // The program runs on jemalloc (cmake/QuorvelAllocator.cmake), the test
    // suites and sanitizer builds on the C library's allocator: ask the one
    // this process has. jemalloc keeps freed pages for a while after they
    // are let go, the C library's keeps those between live blocks for good.
    using Mallctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
    if (const auto mallctl = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"))) {
        mallctl("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
        // 4096: every arena.
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}
