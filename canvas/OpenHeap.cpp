#include "canvas/OpenHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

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
constexpr int kDefaultTopPad = 128 * 1024;
constexpr int kDefaultTrimThreshold = 128 * 1024;
constexpr int kDefaultMmapMax = 65536;
// The highest the allocator raises its mapping threshold to by itself.
constexpr int kSettledMmapThreshold = 32 * 1024 * 1024;
// Blocks taken to use up the heap's free top so that it grows; below the
// size the allocator serves from separate mappings.
constexpr std::size_t kProbe = 64 * 1024;
constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;

} // namespace
#endif

OpenHeap::OpenHeap(qint64 fileBytes)
{
#ifdef QUORVEL_OPEN_HEAP
    if (fileBytes < MinFileBytes) return;
    const qint64 room = std::min(MaxRoom, fileBytes * BytesPerFileByte);
    // No trim while the open runs: the room stays, whatever is let go.
    if (mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max()) != 1) return;
    m_kept = true;
    // Large blocks come from the heap as well until LargeBlocksApart: the
    // file's decoded text, whose pages, once it is let go, serve what is
    // made next (the snapshot) instead of fresh ones.
    if (mallopt(M_MMAP_MAX, 0) == 1) m_inHeap = true;
    // Grow it now, by the room at once: blocks from the free top until the
    // break moves. Only their headers are written, all at the old top; the
    // new room is not touched before it is advised. Only this one growth
    // asks for the room: where the system refuses it, the open goes on
    // growing the heap as it would have.
    const auto brk = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
    const std::uintptr_t before = brk();
    if (before == std::uintptr_t(-1)) return;
    if (mallopt(M_TOP_PAD, int(room)) != 1) return;
    std::vector<void*> taken;
    try {
        // Once every free byte is taken the next block must grow the heap;
        // a heap that does not grow at its end (the system gave it memory
        // elsewhere) is left as it is.
        const std::size_t most = mallinfo2().fordblks / kProbe + 4;
        taken.reserve(most);
        while (brk() == before && taken.size() < most) {
            void* p = std::malloc(kProbe);
            if (!p) break;
            taken.push_back(p);
        }
    } catch (...) {
        // No room for the list: the heap grows as it would have.
    }
    mallopt(M_TOP_PAD, kDefaultTopPad);
    for (void* p : taken) std::free(p);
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
#endif
}

} // namespace canvas
