/*
 * Routes yielding and time through injectable hooks. doEvents and tickCount use the installed
 * function when one is set, and otherwise fall back to the event loop and the steady clock.
 */
#include "platform/sys/Time.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace platform::sys {

namespace {
YieldHook& yieldHook()
{
    static YieldHook h;
    return h;
}
Clock& clock()
{
    static Clock c;
    return c;
}
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}

void doEvents()
{
    if (yieldHook()) {
        yieldHook()();
        return;
    }
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void setYieldHook(YieldHook hook)
{
    yieldHook() = std::move(hook);
}

int tickCount()
{
    // A clock reading of 2147483648 ms comes out as -2147483648, and 4294967301 ms comes out as 5.
    const qint64 ms = clock() ? clock()() : steadyMs();
    // Keep the low 32 bits, read as signed: the count wraps like the system's.
    return static_cast<int>(static_cast<quint32>(static_cast<quint64>(ms)));
}

void setClock(Clock c)
{
    clock() = std::move(c);
}

void waitForEvents(int maxMs)
{
    // A negative wait becomes zero; the timer then fires at once, and the call returns after the
    // pending events.
    if (maxMs < 0) maxMs = 0;
    // Without an application there is no event loop to wait in, so the wait is a plain sleep.
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
        return;
    }
    // The timer's own event wakes the wait when nothing else arrives.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(maxMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}
