// TestZip.h - a ZIP archive made by a test: members at the paths given,
// stored as UTF-8 names, each with the attributes a test asks for (mode,
// date, compression, encryption) and libzip's defaults otherwise. An
// archive whose central entries all point at one stored stream (how a small
// archive claims to hold far more than it does) is made from one libzip write.
#pragma once

#include <cstdint>
#include <ctime>
#include <fstream>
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

namespace detail {

inline std::uint32_t ZipRead(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

inline void ZipPut(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i, value >>= 8)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xff);
}

} // namespace detail

// Writes path as an archive of one compressed stream of data and names.size()
// central entries, each named by its entry of names and each pointing at
// that one stream; false when libzip refuses or the archive is not laid out
// as one member, its central entry and the end record.
inline bool WriteOverlappingZip(const std::string& path, const std::string& data,
                                const std::vector<std::string>& names) {
    if (names.empty() || !WriteZip(path, "stream", data)) return false;
    std::string bytes = ReadBytes(path);
    // The end record (22 bytes, no comment) names the central directory.
    constexpr std::size_t EndSize = 22, CentralSize = 46;
    if (bytes.size() < EndSize) return false;
    const std::size_t end = bytes.size() - EndSize;
    if (detail::ZipRead(bytes, end, 4) != 0x06054b50 || detail::ZipRead(bytes, end + 10, 2) != 1)
        return false;
    const std::size_t central = detail::ZipRead(bytes, end + 16, 4);
    if (central + CentralSize > end || detail::ZipRead(bytes, central, 4) != 0x02014b50)
        return false;
    // Each entry: the one entry's fixed part, a name of its own, no extra
    // field, no comment.
    const std::string fixed = bytes.substr(central, CentralSize);
    std::string directory;
    for (const std::string& name : names) {
        std::string entry = fixed;
        detail::ZipPut(entry, 28, static_cast<std::uint32_t>(name.size()), 2);
        detail::ZipPut(entry, 30, 0, 2);
        detail::ZipPut(entry, 32, 0, 2);
        directory += entry + name;
    }
    std::string record = bytes.substr(end, EndSize);
    detail::ZipPut(record, 8, static_cast<std::uint32_t>(names.size()), 2);
    detail::ZipPut(record, 10, static_cast<std::uint32_t>(names.size()), 2);
    detail::ZipPut(record, 12, static_cast<std::uint32_t>(directory.size()), 4);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes.substr(0, central) << directory << record;
    return static_cast<bool>(out.flush());
}

} // namespace lintrove::testing
