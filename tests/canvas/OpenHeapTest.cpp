// The heap while a drawing is opened: grown up front for a large file, and
// the allocator's own settings back once the open ends.
#include "canvas/OpenHeap.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__linux__) && defined(__GLIBC__)
// Bytes in blocks the allocator mapped apart from its heap.
std::size_t mappedBlockBytes()
{
    return mallinfo2().hblkhd;
}

// Whether the allocator is the one whose settings the open changes (an
// address sanitizer brings its own, which takes none of them).
bool tunableAllocator()
{
    return mallopt(M_TOP_PAD, 128 * 1024) == 1;
}
#endif

TEST(OpenHeap, SmallFileLeavesTheHeapAlone)
{
    const canvas::OpenHeap heap(canvas::OpenHeap::MinFileBytes - 1);
    EXPECT_EQ(heap.AdvisedBytes(), 0);
}

#if defined(__linux__) && defined(__GLIBC__)
// Whether the system backs memory with large pages where asked to.
bool largePagesOnAdvice()
{
    QFile setting("/sys/kernel/mm/transparent_hugepage/enabled");
    if (!setting.open(QIODevice::ReadOnly)) return false;
    const QByteArray modes = setting.readAll();
    return modes.contains("[always]") || modes.contains("[madvise]");
}

// Whether a block of `bytes` is mapped apart from the heap.
bool mappedApart(std::size_t bytes)
{
    const std::size_t before = mappedBlockBytes();
    void* block = std::malloc(bytes);
    if (!block) return false;
    const bool apart = mappedBlockBytes() >= before + bytes;
    std::free(block);
    return apart;
}

// A large block the heap has no room for comes from the heap while the
// file's text is made, and is mapped apart otherwise, so that letting it go
// gives its memory back at once; once the open ends, the heap's room that
// went unused is given back.
TEST(OpenHeap, LargeBlocksComeFromTheHeapOnlyWhileTheTextIsMade)
{
    if (!tunableAllocator()) GTEST_SKIP() << "the allocator takes no settings";
    constexpr qint64 kFile = 2 << 20;
    constexpr std::size_t kBlock = std::size_t(kFile * canvas::OpenHeap::BytesPerFileByte) * 4;
    {
        canvas::OpenHeap heap(kFile);
        EXPECT_FALSE(mappedApart(kBlock));
        heap.LargeBlocksApart();
        // Larger than the heap's room and the block just let go together.
        EXPECT_TRUE(mappedApart(3 * kBlock));
    }
    {
        const canvas::OpenHeap heap(kFile);
        EXPECT_FALSE(mappedApart(kBlock));
    }
    EXPECT_TRUE(mappedApart(kBlock));
}

// The room for a file at the size cap is more than the allocator's own
// top padding (an int) can ask for; grown short of it, the rest of such an
// open comes in small pages, each a fault of its own.
TEST(OpenHeap, RoomForTheLargestFileIsNotCutShort)
{
    if (!tunableAllocator()) GTEST_SKIP() << "the allocator takes no settings";
    constexpr qint64 kFile = qint64(512) << 20;
    if (!largePagesOnAdvice()) GTEST_SKIP() << "the system gives no large pages";
    const canvas::OpenHeap heap(kFile);
    // Only the ends may fall short of whole large pages.
    EXPECT_GE(heap.AdvisedBytes(), canvas::OpenHeap::MaxRoom - (qint64(4) << 20));
    EXPECT_GT(canvas::OpenHeap::MaxRoom, qint64(2) << 30);
}
#endif

} // namespace
