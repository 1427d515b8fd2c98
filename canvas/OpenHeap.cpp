#include "canvas/OpenHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define QUORVEL_OPEN_HEAP 1
#endif

namespace canvas {

#ifdef QUORVEL_OPEN_HEAP
namespace {

// The allocator's own settings (its defaults).
constexpr int kDefaultTrimThreshold = 128 * 1024;
constexpr int kDefaultMmapMax = 65536;
// The highest the allocator raises its mapping threshold to by itself.
constexpr int kSettledMmapThreshold = 32 * 1024 * 1024;
// A block small enough to come from the heap, to make the allocator look
// at its top.
constexpr std::size_t kProbe = 64 * 1024;
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

} // namespace
#endif

OpenHeap::OpenHeap(qint64 fileBytes)
{
#ifdef QUORVEL_OPEN_HEAP
    if (fileBytes < MinFileBytes) return;
    const qint64 room = std::min(MaxRoom, fileBytes * BytesPerFileByte);
    // No trim while the open runs (-1: never): the room stays, whatever is
    // let go.
    if (mallopt(M_TRIM_THRESHOLD, -1) != 1) return;
    m_kept = true;
    // Large blocks come from the heap as well until LargeBlocksApart: the
    // file's decoded text, whose pages, once it is let go, serve what is
    // made next (the snapshot) instead of fresh ones.
    if (mallopt(M_MMAP_MAX, 0) == 1) m_inHeap = true;
    // Grow it now, by the room at once: one block of the room's size from
    // the heap's top, let go again at once. Only its header (at the old top)
    // and the free top's (at the new end) are written; the room between is
    // not touched before it is advised. A single block rather than the
    // allocator's top padding, which it keeps in an int and so cannot ask
    // for more than 2 GB. Only this one growth asks for the room: where the
    // system refuses it, the open goes on growing the heap as it would have.
    const auto brk = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
    const std::uintptr_t before = brk();
    if (before == std::uintptr_t(-1) || !m_inHeap) return;
    if (void* block = std::malloc(std::size_t(room))) std::free(block);
    const std::uintptr_t after = brk();
    if (after == std::uintptr_t(-1) || after <= before) return;
    const std::uintptr_t from = (before + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = after & ~(kLargePage - 1);
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0)
        m_advised = qint64(to - from);
#else
    (void)fileBytes;
#endif
}

void OpenHeap::LargeBlocksApart()
{
#ifdef QUORVEL_OPEN_HEAP
    if (m_inHeap) mallopt(M_MMAP_MAX, kDefaultMmapMax);
    // The options set above stop the allocator from raising its mapping
    // threshold as it would by itself, so it is raised here: otherwise every
    // block of a long path's points or scan lines is mapped, faulted in and
    // unmapped afresh while the open reads and paints.
    if (m_kept) mallopt(M_MMAP_THRESHOLD, kSettledMmapThreshold);
#endif
    m_inHeap = false;
}

OpenHeap::~OpenHeap()
{
    LargeBlocksApart();
#ifdef QUORVEL_OPEN_HEAP
    // The allocator's own setting again, and a trim now: letting go of a
    // block this large looks at the heap's top, and gives back whatever of
    // the room the open did not use.
    if (m_kept && mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold) == 1) {
        void* volatile block = std::malloc(kProbe);
        std::free(block);
        // Setting the allocator's options stops it from raising its
        // thresholds by itself as it sees large blocks come and go. The
        // paint's pictures and buffers (a few megabytes each, made and let
        // go at every paint) would then be mapped, faulted in and unmapped
        // each time: set the thresholds it would have reached instead.
        mallopt(M_MMAP_THRESHOLD, kSettledMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, 2 * kSettledMmapThreshold);
    }
    if (m_giveBack) malloc_trim(0);
#endif
}

} // namespace canvas
