// Processors.h - how many processors this process may run on.
#pragma once

namespace lintrove {

// The processors of the process's affinity mask (what taskset or a
// container allows), at least 1.
int UsableProcessors();

} // namespace lintrove
