// TestZip.h - a ZIP archive made by a test: plain members at the paths
// given, stored as UTF-8 names. Tests that need modes, dates, folders or
// encryption build their archives with libzip themselves. An archive whose
// central entries all point at one stored stream (how a small archive
// claims to hold far more than it does) is made from one libzip writes.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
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
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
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
