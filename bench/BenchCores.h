#pragma once
// Which cores a benchmark may run on: the paired benchmarks pin themselves
// to one so that both sides of a pair meet the same machine.
#include <sched.h>

namespace benchcores {

// How many cores this process may run on (-1 when that cannot be read), and
// in `first` the lowest of them.
inline int allowedCores(int& first)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    first = -1;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set) && first < 0) first = i;
    return CPU_COUNT(&set);
}

} // namespace benchcores
