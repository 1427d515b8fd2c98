/*
 * Keeps large byte blocks in anonymous mappings on Linux and on the heap elsewhere. On Linux each
 * mapping begins with one header page whose first bytes hold the mapping's total length. m_data
 * points just past that page, so reserve, resize and release read the length back to remap, trim
 * or unmap. For the same reason, any pointer from take() must go back through release().
 * preferLargePages only advises the system and changes no contents.
 */
#include "platform/sys/Pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform::sys {

void preferLargePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // Only the 2 MB-aligned middle is advised: a block from 3 MB to 9 MB gives 4 MB to 8 MB, and a
    // block holding no whole large page asks for nothing.
    const std::uintptr_t from = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (start + bytes) & ~(kLarge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

namespace {

#if defined(__linux__)
// Each block starts with a header of a page: its room, so that release()
// knows what to unmap.
std::size_t pageSize()
{
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    return page;
}
std::size_t roundedUp(std::size_t n)
{
    const std::size_t page = pageSize();
    return (n + page - 1) / page * page;
}
#endif

} // namespace

PageBlock::PageBlock(std::size_t capacity)
{
    reserve(capacity);
}

PageBlock::~PageBlock()
{
    if (m_data) release(m_data);
}

PageBlock::PageBlock(PageBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept
{
    if (this != &other) {
        // The block's own pages go first; otherwise they would be lost once other's pointer
        // replaces m_data.
        if (m_data) release(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

bool PageBlock::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity && m_data) return true;
#if defined(__linux__)
    const std::size_t page = pageSize();
    // For 10000 bytes on 4096-byte pages, the room is 12288 plus the header page, so 16384 bytes
    // are mapped and capacity becomes 12288.
    const std::size_t mapped = roundedUp(capacity) + page;
    void* base = nullptr;
    if (!m_data) {
        base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    } else {
        char* const old = m_data - page;
        std::size_t oldMapped = 0;
        std::memcpy(&oldMapped, old, sizeof oldMapped);
        // The pages move with their contents, not copied.
        base = mremap(old, oldMapped, mapped, MREMAP_MAYMOVE);
    }
    // A failed map or remap leaves the old block and its fields untouched.
    if (base == MAP_FAILED || !base) return false;
    std::memcpy(base, &mapped, sizeof mapped);
    m_data = static_cast<char*>(base) + page;
    m_capacity = mapped - page;
#else
    // A request of 0 still asks for one byte so that a pointer comes back.
    void* grown = std::realloc(m_data, capacity ? capacity : 1);
    if (!grown) return false;
    m_data = static_cast<char*>(grown);
    m_capacity = capacity;
#endif
    return true;
}

bool PageBlock::append(const char* bytes, std::size_t n)
{
    // Nothing to add: a block not yet given memory has no place to copy to.
    if (n == 0) return true;
    // Each growth adds at least half the current room, so repeated appends remap rarely: with
    // 12288 bytes of room, reaching 13000 bytes reserves 18432.
    if (m_size + n > m_capacity && !reserve(std::max(m_size + n, m_capacity + m_capacity / 2))) return false;
    std::memcpy(m_data + m_size, bytes, n);
    m_size += n;
    return true;
}

bool PageBlock::resize(std::size_t n)
{
    if (n > m_capacity) {
        if (!reserve(n)) return false;
    } else if (m_data) {
#if defined(__linux__)
        // The whole pages beyond the new end go back.
        const std::size_t page = pageSize();
        char* const base = m_data - page;
        std::size_t mapped = 0;
        std::memcpy(&mapped, base, sizeof mapped);
        const std::size_t keep = roundedUp(n) + page;
        // If munmap fails, the header and capacity stay as they were, but the size still changes.
        if (keep < mapped && munmap(base + keep, mapped - keep) == 0) {
            std::memcpy(base, &keep, sizeof keep);
            m_capacity = keep - page;
        }
#endif
    }
    m_size = n;
    return true;
}

char* PageBlock::take()
{
    m_size = m_capacity = 0;
    return std::exchange(m_data, nullptr);
}

void PageBlock::release(void* data)
{
    if (!data) return;
#if defined(__linux__)
    char* const base = static_cast<char*>(data) - pageSize();
    std::size_t mapped = 0;
    std::memcpy(&mapped, base, sizeof mapped);
    munmap(base, mapped);
#else
    std::free(data);
#endif
}

}
