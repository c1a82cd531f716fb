// ReplaceTestSupport.h - fixtures of the replace tests: files with a date in
// the past and the records a search makes of them.
#pragma once

#include "engine/LineScanner.h"
#include "model/FileData.h"
#include "model/SearchData.h"
#include "platform/files/Paths.h"
#include "text/OpenFile.h"

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace lintrove::testing {

inline void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
    // An hour ago, so a replace within the same two seconds still changes the date.
    const std::time_t past = std::time(nullptr) - 3600;
    const timespec times[2] = {{past, 0}, {past, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The record a search for text (quick mode, whole lines) makes of path.
inline std::unique_ptr<TFileData> Searched(const std::string& path, const std::string& text) {
    auto record = std::make_unique<TFileData>(DirName(path), BaseName(path));
    TSearchData data;
    data.SearchString = text;
    data.SearchMode = TSearchMode::Quick;
    data.FieldNumber = 1;
    data.FieldStart = 1;
    data.FieldWidth = 100;
    const TLineScanner scanner(data);
    const TScanControl control{[] { return false; }, [] {}};
    ScanFile(*record, scanner, control, record->Matches);
    return record;
}

} // namespace lintrove::testing
