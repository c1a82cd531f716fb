// Processors.cpp - UsableProcessors over the affinity mask.
#include "platform/process/Processors.h"

#include <sched.h>
#include <thread>

namespace lintrove {

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    // Reached when the call fails, as it can when the kernel's mask is larger than cpu_set_t. The
    // standard lets this count be 0 for "unknown".
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

} // namespace lintrove
