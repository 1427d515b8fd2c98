#pragma once
// A second stack on the calling thread, for a long job that stops at points of
// its own choosing and lets the thread's event loop run before it goes on.
// Only one of the two stacks runs at any time, so the job needs no locks: it
// sees the program exactly as it left it, unless the code that resumes it
// changes something in between (its owner decides what may).
#include <cstddef>
#include <exception>
#include <functional>

namespace platform::rt {

class Fiber {
public:
    // The job does not start until the first Resume.
    explicit Fiber(std::function<void()> job, std::size_t stackBytes = std::size_t(8) << 20);
    // A job that has not ended is never resumed again: its stack is let go
    // without unwinding, so its owner ends it first (see Resume).
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the job until it pauses or ends; true once it has ended. What the
    // job threw comes out of the Resume it ended in. False, doing nothing,
    // from inside the job itself.
    bool Resume();
    bool Ended() const { return m_ended; }
    // True when a stack could be made for the job: without one, Resume runs
    // it to its end on the caller's stack, pausing nowhere.
    bool HasOwnStack() const { return m_stack != nullptr; }

    // From inside a job: back to where it was resumed; returns when it is
    // resumed again. Anywhere else it does nothing.
    static void Pause();
    // The fiber whose job is running on this thread, or nullptr.
    static Fiber* Current();

private:
    struct Context;
    static void Entry(unsigned low, unsigned high);
    void SwitchIn();
    void SwitchOut(bool ending);

    std::function<void()> m_job;
    void* m_stack = nullptr; // the mapping, with its guard page
    std::size_t m_mapped = 0;
    std::size_t m_stackBytes = 0;
    Context* m_context = nullptr;
    std::exception_ptr m_thrown;
    bool m_started = false;
    bool m_ended = false;
    Fiber* m_resumedFrom = nullptr;
    // The sanitizer's view of the stacks it switches between.
    void* m_fakeStack = nullptr;
    const void* m_callerBottom = nullptr;
    std::size_t m_callerSize = 0;
};

}
