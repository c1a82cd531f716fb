// TestZip.h - a ZIP archive made by a test: plain members at the paths
// given, stored as UTF-8 names. Tests that need modes, dates, folders or
// encryption build their archives with libzip themselves.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <zip.h>

namespace lintrove::testing {

// Writes path holding each (name, data) member; false when libzip refuses.
inline bool WriteZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, data] : members) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// One member at the archive's top level.
inline bool WriteZip(const std::string& path, const std::string& name, const std::string& data) {
    return WriteZip(path, {{name, data}});
}

} // namespace lintrove::testing
