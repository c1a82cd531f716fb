// SearchStats.h - TSearchStats, the published counters of the last run.
//
// The engine copies its counters here; the status bars read only this. The
// counters are 64-bit: a run can make more records than 32 bits count (one
// large file can hold that many matches).
#pragma once

#include "platform/dates/DateTime.h"

#include <cstdint>
#include <string>

namespace lintrove {

struct TSearchStats {
    std::string CurrentFile;
    std::string CurrentFolder; // the archive's path during a ZIP pass
    int64_t FilesCounted = 0;
    int64_t FilesSkipped = 0;
    int64_t MatchCount = 0;
    int64_t FilesSearched = 0;
    int64_t FilesWithMatches = 0;
    bool Completed = false;
    double BytesSearched = 0;
    TDateTime Elapsed = 0;

    void Reset() { *this = TSearchStats(); }
};

} // namespace lintrove
