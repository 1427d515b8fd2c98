#pragma once
// Memory: hints to the system about large blocks, and blocks in pages of
// their own.
#include <cstddef>

namespace platform::sys {

// Asks for large pages behind the whole large pages (2 MB) inside the block;
// nothing changes where the system has none.
void preferLargePages(void* data, std::size_t bytes);

// A block of bytes in pages of its own, outside the heap: the room reserved
// costs nothing until it is written, and letting go of the block (or of
// its end) gives its pages back to the system at once, however the heap
// is set. For the largest blocks a program holds for a while (a picture's
// file read from a drawing, then its pixels).
class PageBlock {
public:
    PageBlock() = default;
    // Room for `capacity` bytes; an empty block when it cannot be had.
    explicit PageBlock(std::size_t capacity);
    ~PageBlock();
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool isEmpty() const { return m_size == 0; }

    // Appends the bytes, growing the room where needed; false (nothing
    // appended) when it cannot grow.
    bool append(const char* bytes, std::size_t n);
    // Makes the size n: shorter, the pages beyond go back; longer (bytes
    // not set), the room grows where needed; false when it cannot.
    bool resize(std::size_t n);

    // Hands the pages over: the caller lets them go with release().
    char* take();
    static void release(void* data);

private:
    bool reserve(std::size_t capacity);
    char* m_data = nullptr;
    std::size_t m_size = 0, m_capacity = 0;
};

}
