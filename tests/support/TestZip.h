// TestZip.h - a ZIP archive made by a test: members at the paths given,
// stored as UTF-8 names, each with the attributes a test asks for (mode,
// date, compression, encryption) and libzip's defaults otherwise.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <zip.h>

#include "support/TestFiles.h"
#include "support/TestFolder.h"

namespace lintrove::testing {

// One member: a file holding Data, or a folder entry. The name is stored
// as given, so a file entry may carry a name a folder entry would have.
struct TZipMember {
    std::string Name = {};
    std::string Data = {};                  // the bytes of a file member
    std::uint32_t UnixMode = 0;             // file type and permission bits; 0 leaves libzip's
    std::time_t MTime = 0;                  // 0 leaves libzip's (now)
    std::uint16_t Encryption = ZIP_EM_NONE; // with the password "secret"
    bool Stored = false;                    // no compression
    bool Folder = false;                    // a folder entry (Data unused)
};

// Writes path holding the members in their order; false when libzip
// refuses one of them (the archive is then not written).
inline bool WriteZip(const std::string& path, const std::vector<TZipMember>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const TZipMember& m : members) {
        zip_int64_t index = -1;
        if (m.Folder) {
            index = zip_dir_add(archive, m.Name.c_str(), ZIP_FL_ENC_UTF_8);
        } else if (zip_source_t* source =
                       zip_source_buffer(archive, m.Data.data(), m.Data.size(), 0)) {
            index = zip_file_add(archive, m.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) zip_source_free(source);
        }
        bool ok = index >= 0;
        const auto i = static_cast<zip_uint64_t>(index);
        if (ok && m.UnixMode)
            ok = zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX,
                                                  m.UnixMode << 16) == 0;
        if (ok && m.Stored) ok = zip_set_file_compression(archive, i, ZIP_CM_STORE, 0) == 0;
        if (ok && m.MTime) ok = zip_file_set_mtime(archive, i, m.MTime, 0) == 0;
        if (ok && m.Encryption != ZIP_EM_NONE)
            ok = zip_file_set_encryption(archive, i, m.Encryption, "secret") == 0;
        if (!ok) {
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

// The bytes of an archive of the members (to nest it in another, or to
// damage it); empty when libzip refuses one of them.
inline std::string ZipBytes(const std::vector<TZipMember>& members) {
    TestFolder scratch;
    const std::string path = scratch / "z.zip";
    return WriteZip(path, members) ? ReadBytes(path) : std::string();
}

} // namespace lintrove::testing
