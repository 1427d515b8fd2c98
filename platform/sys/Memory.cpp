/*
 * Works out how much memory this process may use. The figure starts from the physical memory that
 * sysconf reports, is lowered to the control group's limit when that is smaller, and never falls
 * under kLeastMemoryBytes. The system's figure is computed once and cached. The two test
 * overrides, a fixed figure and another control-group folder, are checked first on every call and
 * bypass that cache. The picture and shape budgets are each half of the resulting figure.
 */
#include "platform/sys/Memory.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#if defined(__unix__)
#include <unistd.h>
#endif

namespace platform::sys {

namespace {

std::atomic<std::int64_t> g_setForTests{0};

const QString kGroupRoot = QStringLiteral("/sys/fs/cgroup");

std::atomic<bool> g_rootSet{false};
std::mutex g_rootLock;
QString g_rootForTests;

QString rootForTests()
{
    // The flag is read first, so ordinary calls take no lock; its acquire pairs with the release
    // store in setControlGroupRoot.
    if (!g_rootSet.load(std::memory_order_acquire)) return {};
    const std::lock_guard<std::mutex> lock(g_rootLock);
    return g_rootForTests;
}

// The limit of the process's control group (version 2, then version 1);
// none when there is none or it cannot be read.
std::int64_t groupLimit(const QString& root)
{
    // The version 2 file is tried before the version 1 file; a file that cannot be opened or
    // parsed just moves on to the next.
    for (const char* file : {"/memory.max", "/memory/memory.limit_in_bytes"}) {
        QFile f(root + QLatin1String(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        bool ok = false;
        const qint64 v = f.readLine(64).trimmed().toLongLong(&ok);
        // "max", or version 1's huge number for none.
        if (ok && v > 0 && v < (std::int64_t(1) << 60)) return v;
    }
    return std::numeric_limits<std::int64_t>::max();
}

std::int64_t machineMemory(const QString& groupRoot)
{
    std::int64_t bytes = 0;
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) bytes = std::int64_t(pages) * page;
#endif
    if (bytes <= 0) bytes = kLeastMemoryBytes;
    // For example, 16 GiB of pages under a 512 MiB group limit gives 512 MiB, which is then raised
    // to the 1 GiB floor.
    return std::max(kLeastMemoryBytes, std::min(bytes, groupLimit(groupRoot)));
}

} // namespace

std::int64_t physicalMemoryBytes()
{
    if (const std::int64_t set = g_setForTests.load(std::memory_order_relaxed); set > 0) return set;
    // A test folder is read again on each call and never cached, so tests can change it between
    // calls.
    if (const QString root = rootForTests(); !root.isEmpty()) return machineMemory(root);
    // The machine does not change while the program runs.
    static const std::int64_t bytes = machineMemory(kGroupRoot);
    return bytes;
}

std::int64_t pictureMemoryBytes()
{
    return physicalMemoryBytes() / 2;
}

std::int64_t shapeMemoryBytes()
{
    return physicalMemoryBytes() / 2;
}

void testing::setPhysicalMemoryBytes(std::int64_t bytes)
{
    g_setForTests.store(std::max<std::int64_t>(bytes, 0), std::memory_order_relaxed);
}

void testing::setControlGroupRoot(const QString& folder)
{
    const std::lock_guard<std::mutex> lock(g_rootLock);
    g_rootForTests = folder;
    g_rootSet.store(!folder.isEmpty(), std::memory_order_release);
}

}
