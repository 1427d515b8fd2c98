#include "canvas/OpenHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The allocator's own padding of each growth of the heap (its default).
constexpr int kDefaultTopPad = 128 * 1024;
constexpr int kDefaultMmapMax = 65536;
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
    // Every growth of the heap from now on comes with this much room, and a
    // trim keeps as much: the room stays while the open runs.
    if (mallopt(M_TOP_PAD, int(room)) != 1) return;
    m_padded = true;
    // Large blocks come from the heap as well until LargeBlocksApart: the
    // file's decoded text, whose pages, once it is let go, serve what is
    // made next (the snapshot) instead of fresh ones.
    if (mallopt(M_MMAP_MAX, 0) == 1) m_inHeap = true;
    // Grow it now: blocks from the free top until the break moves. Only
    // their headers are written, all at the old top; the new room is not
    // touched before it is advised.
    const auto brk = [] { return reinterpret_cast<std::uintptr_t>(sbrk(0)); };
    const std::uintptr_t before = brk();
    if (before == std::uintptr_t(-1)) return;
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
#endif
    m_inHeap = false;
}

OpenHeap::~OpenHeap()
{
    LargeBlocksApart();
#ifdef QUORVEL_OPEN_HEAP
    // The allocator's own setting again; the next trim gives back whatever
    // of the room the open did not use.
    if (m_padded) mallopt(M_TOP_PAD, kDefaultTopPad);
#endif
}

} // namespace canvas
