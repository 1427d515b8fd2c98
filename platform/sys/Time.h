#pragma once
// Screen constants, the millisecond tick count and yielding to the event loop.
// The clock and the yield are injectable so tests can pin them.
#include <QtGlobal>
#include <functional>

namespace platform::sys {

constexpr int kTwipsPerPixel = 15;
constexpr int kDpi = 96;

// Lets the window system deliver pending events (long effects call it after each row).
void doEvents();
using YieldHook = std::function<void()>;
// Replaces what doEvents() does; an empty hook restores processEvents().
void setYieldHook(YieldHook hook);

// Milliseconds from an arbitrary start, as a signed 32-bit count that wraps.
int tickCount();
using Clock = std::function<qint64()>; // milliseconds, monotonic
// Replaces the clock behind tickCount(); an empty clock restores the steady clock.
void setClock(Clock clock);

// Processes pending events and then sleeps until another event arrives or
// maxMs milliseconds pass, whichever is first. Never spins.
void waitForEvents(int maxMs);

}
