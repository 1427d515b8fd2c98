// A job on a stack of its own pauses where it likes and goes on where it
// paused; what it throws comes out where it was resumed.
#include "platform/rt/Fiber.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

} // namespace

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
