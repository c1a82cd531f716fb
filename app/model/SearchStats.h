// SearchStats.h - TSearchStats, the published counters of the last run.
//
// The engine copies its counters here; the status bars read only this.
#pragma once

#include "platform/dates/DateTime.h"

#include <cstdint>
#include <string>

namespace lintrove {

struct TSearchStats {
    std::string CurrentFile;
    std::string CurrentFolder; // the archive's path during a ZIP pass
    int32_t FilesCounted = 0;
    int32_t FilesSkipped = 0;
    int32_t MatchCount = 0;
    int32_t FilesSearched = 0;
    int32_t FilesWithMatches = 0;
    bool Completed = false;
    double BytesSearched = 0;
    TDateTime Elapsed = 0;

    void Reset() { *this = TSearchStats(); }
};

} // namespace lintrove
