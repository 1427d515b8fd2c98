#pragma once
// Hints to the system about large blocks of memory: which to back with large
// pages, and which pages of a block still held are no longer needed.
#include <cstddef>
#include <cstdint>

namespace platform::sys {

// The granule both hints work in: whole pages of this size inside a block.
inline constexpr std::size_t LargePageBytes = std::size_t(2) << 20;

// Asks for large pages behind the whole large pages inside the block;
// nothing changes where the system has none.
void preferLargePages(void* data, std::size_t bytes);

// Gives the pages of a block back to the system from its start on, as its
// holder reads past them for the last time. Pages given back read as zeros
// afterwards, and the memory they held is free at once for the process's
// next allocations; the block stays its holder's and is freed as usual.
class PageRelease {
public:
    // Pages are given back `step` bytes or more at a time: a call to the
    // system for every little piece would cost more than it gives.
    PageRelease(const void* block, std::size_t step);
    // Nothing before `upTo` is read again.
    void passed(const void* upTo);
    // Bytes given back so far.
    std::size_t given() const { return given_; }

private:
    std::uintptr_t next_; // the first byte not given back, on a page boundary
    std::size_t step_;
    std::size_t given_ = 0;
};

}
