#include "platform/sys/Pages.h"

#include <algorithm>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform::sys {

namespace {

std::uintptr_t roundUp(std::uintptr_t v) { return (v + LargePageBytes - 1) & ~std::uintptr_t(LargePageBytes - 1); }
std::uintptr_t roundDown(std::uintptr_t v) { return v & ~std::uintptr_t(LargePageBytes - 1); }

}

void preferLargePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = roundUp(start), to = roundDown(start + bytes);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// Only whole pages inside the block: the page it starts in may hold what
// the allocator keeps in front of it.
PageRelease::PageRelease(const void* block, std::size_t step)
    : next_(roundUp(reinterpret_cast<std::uintptr_t>(block))), step_(std::max(step, LargePageBytes))
{
}

void PageRelease::passed(const void* upTo)
{
    const std::uintptr_t to = roundDown(reinterpret_cast<std::uintptr_t>(upTo));
    if (to <= next_ || to - next_ < step_) return;
#if defined(__linux__)
    // Taken back at once (not lazily, as MADV_FREE would): the pages are
    // wanted for what the holder makes next.
    if (madvise(reinterpret_cast<void*>(next_), to - next_, MADV_DONTNEED) != 0) return;
    given_ += to - next_;
    next_ = to;
#endif
}

}
