// A job on a stack of its own pauses where it likes and goes on where it
// paused; what it throws comes out where it was resumed.
#include "platform/rt/Fiber.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using platform::rt::Fiber;

namespace {

// Deep enough to need a stack of its own beyond a few pages.
int nested(int depth)
{
    volatile char room[256] = {};
    room[0] = char(depth);
    if (depth == 0) {
        Fiber::Pause();
        return room[0];
    }
    return nested(depth - 1) + 1 + room[0] - char(depth);
}

// The start of the mapping that holds the address: the fiber's stack begins
// just above its guard page, which no mapping below can merge with.
std::uintptr_t mappingStart(const void* inside)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(inside);
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return 0;
    std::uintptr_t found = 0;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long long lo = 0, hi = 0;
        if (std::sscanf(line, "%llx-%llx", &lo, &hi) == 2 && lo <= at && at < hi) {
            found = std::uintptr_t(lo);
            break;
        }
    }
    std::fclose(maps);
    return found;
}

} // namespace

TEST(Fiber, MemoryMappedWhereAGoneFibersStackWasCanBeWritten)
{
    // Whichever way a fiber goes, the next owner of its stack's addresses
    // (a window's buffer after a resize, say) writes there freely.
    // As large as a paint's: the sanitizer wipes a small stack's marks
    // itself each time it is switched to, which would hide a slip here.
    constexpr std::size_t kStack = std::size_t(16) << 20;
    const struct {
        const char* how;
        bool endsFirst;
    } cases[] = {{"run to its end", true}, {"destroyed while paused deep down", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::uintptr_t start = 0;
        {
            Fiber fiber(
                [&] {
                    start = mappingStart(__builtin_frame_address(0));
                    nested(40);
                },
                kStack);
            ASSERT_FALSE(fiber.Resume());
            if (c.endsFirst) {
                ASSERT_TRUE(fiber.Resume());
            }
        }
        ASSERT_NE(start, 0u) << "the stack's mapping was not found";
        char* const stack = reinterpret_cast<char*>(start);
#if defined(__SANITIZE_ADDRESS__)
        const void* marked = __asan_region_is_poisoned(stack, kStack);
        ASSERT_EQ(marked, nullptr) << "still marked at " << (static_cast<const char*>(marked) - stack)
                                   << " bytes into the stack";
#endif
        void* again = mmap(stack, kStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
                           -1, 0);
        ASSERT_EQ(again, static_cast<void*>(stack)) << "the stack's addresses were taken again before the test";
        std::memset(again, 0x5a, kStack);
        EXPECT_EQ(static_cast<unsigned char*>(again)[kStack - 1], 0x5a);
        munmap(again, kStack);
    }
}

TEST(Fiber, AJobPausesAndGoesOnWhereItPaused)
{
    std::string trace;
    Fiber fiber([&] {
        trace += "a";
        EXPECT_EQ(Fiber::Current(), &fiber);
        Fiber::Pause();
        trace += "b";
        Fiber::Pause();
        trace += "c";
    });
    EXPECT_TRUE(fiber.HasOwnStack());
    EXPECT_EQ(trace, "");
    EXPECT_FALSE(fiber.Resume());
    EXPECT_EQ(trace, "a");
    EXPECT_EQ(Fiber::Current(), nullptr);
    trace += "-";
    EXPECT_FALSE(fiber.Resume());
    EXPECT_EQ(trace, "a-b");
    EXPECT_TRUE(fiber.Resume());
    EXPECT_EQ(trace, "a-bc");
    EXPECT_TRUE(fiber.Ended());
    EXPECT_TRUE(fiber.Resume()) << "an ended job stays ended";
    EXPECT_EQ(trace, "a-bc");
}

TEST(Fiber, WhatTheJobThrowsComesOutOfTheResumeItEndedIn)
{
    Fiber fiber([] {
        Fiber::Pause();
        throw std::runtime_error("broken");
    });
    EXPECT_FALSE(fiber.Resume());
    EXPECT_THROW(fiber.Resume(), std::runtime_error);
    EXPECT_TRUE(fiber.Ended());
}

TEST(Fiber, PausingOutsideAJobDoesNothingAndAJobCannotResumeItself)
{
    Fiber::Pause();
    bool resumedItself = true;
    Fiber fiber([&] { resumedItself = Fiber::Current()->Resume(); });
    EXPECT_TRUE(fiber.Resume());
    EXPECT_FALSE(resumedItself);
}

TEST(Fiber, ADeepJobPausesFromItsDepthsAndUnwindsWhole)
{
    int result = -1;
    Fiber fiber([&] { result = nested(2000); }, std::size_t(4) << 20);
    EXPECT_FALSE(fiber.Resume());
    EXPECT_TRUE(fiber.Resume());
    EXPECT_EQ(result, 2000);
}
