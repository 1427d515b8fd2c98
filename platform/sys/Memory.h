#pragma once
// What memory the machine has, as the limits on pictures and shapes read
// from outside are derived from it.
#include <QString>

#include <cstdint>

namespace platform::sys {

// The memory this process may use: the machine's physical memory, or the
// limit of the control group the process runs in where that is lower.
// Never below kLeastMemoryBytes, also where neither can be read.
std::int64_t physicalMemoryBytes();

// The least physical memory assumed: a machine that tells nothing is taken
// to have this much.
constexpr std::int64_t kLeastMemoryBytes = std::int64_t(1) << 30;

// What the pictures of one reading (a drawing opened, a text pasted, one
// picture imported) may take in memory: half the physical memory, the other
// half left for the system, the program and the copies of a picture that
// showing it, an effect or an export make.
std::int64_t pictureMemoryBytes();

// What the shapes of one reading may take in memory: half the physical
// memory, as for pictures. A drawing of more shapes than fit there even at
// the least a shape costs cannot be held, whatever else it holds.
std::int64_t shapeMemoryBytes();

namespace testing {
// Makes physicalMemoryBytes answer `bytes`, so that tests meet the limits
// with small pictures and few shapes; 0 puts the machine's own figure back.
void setPhysicalMemoryBytes(std::int64_t bytes);
// Makes physicalMemoryBytes read the control group's limit from this folder
// (as from /sys/fs/cgroup: "memory.max", or "memory/memory.limit_in_bytes"),
// so that tests meet a process limited below the machine; empty puts the
// system's back.
void setControlGroupRoot(const QString& folder);
}

}
