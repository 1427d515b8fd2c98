#include "platform/rt/Fiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

// GCC names AddressSanitizer with a macro; clang 14 only as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_FIBER_ASAN 1
#endif
#endif
#if defined(QUORVEL_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform::rt {

struct Fiber::Context {
    ucontext_t job;
    ucontext_t caller;
};

namespace {
thread_local Fiber* g_current = nullptr;
}

Fiber::Fiber(std::function<void()> job, std::size_t stackBytes) : m_job(std::move(job))
{
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    m_stackBytes = (stackBytes + page - 1) / page * page;
    // A page that may not be touched below the stack: running off its end
    // stops the program at once instead of writing over other memory.
    m_mapped = m_stackBytes + page;
    void* mapped = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return;
    if (mprotect(mapped, page, PROT_NONE) != 0) {
        munmap(mapped, m_mapped);
        return;
    }
    m_stack = mapped;
    m_context = new Context();
}

Fiber::~Fiber()
{
    if (m_stack) {
#ifdef QUORVEL_FIBER_ASAN
        // Frames that never returned (the entry, the last switch out, or
        // every frame of a job destroyed while paused) keep their guard
        // zones marked; memory mapped here later would trip over them.
        const std::size_t page = m_mapped - m_stackBytes;
        __asan_unpoison_memory_region(static_cast<char*>(m_stack) + page, m_stackBytes);
#endif
        munmap(m_stack, m_mapped);
    }
    delete m_context;
}

Fiber* Fiber::Current()
{
    return g_current;
}

void Fiber::Entry(unsigned low, unsigned high)
{
    Fiber* self = reinterpret_cast<Fiber*>((std::uintptr_t(high) << 32) | std::uintptr_t(low));
#ifdef QUORVEL_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &self->m_callerBottom, &self->m_callerSize);
#endif
    try {
        self->m_job();
    } catch (...) {
        self->m_thrown = std::current_exception();
    }
    self->m_ended = true;
    self->SwitchOut(true);
}

void Fiber::SwitchIn()
{
    m_resumedFrom = g_current;
    g_current = this;
#ifdef QUORVEL_FIBER_ASAN
    const std::size_t page = m_mapped - m_stackBytes;
    __sanitizer_start_switch_fiber(&m_fakeStack, static_cast<char*>(m_stack) + page, m_stackBytes);
#endif
    swapcontext(&m_context->caller, &m_context->job);
#ifdef QUORVEL_FIBER_ASAN
    __sanitizer_finish_switch_fiber(m_fakeStack, nullptr, nullptr);
#endif
    g_current = m_resumedFrom;
}

void Fiber::SwitchOut(bool ending)
{
#ifdef QUORVEL_FIBER_ASAN
    // A job that ends leaves its stack for good: the sanitizer forgets it.
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(ending ? nullptr : &fake, m_callerBottom, m_callerSize);
#else
    (void)ending;
#endif
    swapcontext(&m_context->job, &m_context->caller);
#ifdef QUORVEL_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake, &m_callerBottom, &m_callerSize);
#endif
}

bool Fiber::Resume()
{
    if (m_ended) return true;
    if (g_current == this) return false;
    if (!m_stack) {
        // No stack of its own: the job runs through here and now.
        Fiber* outer = g_current;
        g_current = this;
        try {
            m_job();
        } catch (...) {
            m_thrown = std::current_exception();
        }
        g_current = outer;
        m_ended = true;
    } else {
        if (!m_started) {
            m_started = true;
            getcontext(&m_context->job);
            const std::size_t page = m_mapped - m_stackBytes;
            m_context->job.uc_stack.ss_sp = static_cast<char*>(m_stack) + page;
            m_context->job.uc_stack.ss_size = m_stackBytes;
            m_context->job.uc_link = nullptr;
            const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(this);
            makecontext(&m_context->job, reinterpret_cast<void (*)()>(&Fiber::Entry), 2, unsigned(self & 0xffffffffu),
                        unsigned(self >> 32));
        }
        SwitchIn();
    }
    if (m_ended && m_thrown) std::rethrow_exception(std::exchange(m_thrown, nullptr));
    return m_ended;
}

void Fiber::Pause()
{
    Fiber* self = g_current;
    if (!self || !self->m_stack || self->m_ended) return;
    self->SwitchOut(false);
}

}
