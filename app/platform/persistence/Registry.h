// Registry.h - the per-user settings store: hierarchical keys holding DWORD
// and string values, kept as a REGEDIT4 text file.
//
// Invariants:
// - Key and value names compare without case (ASCII letters); a name keeps
//   the spelling it was first stored with. A backslash separates a key from
//   its subkey; a path beginning with a backslash starts at the root key
//   HKEY_CURRENT_USER, any other path at the open key.
// - Reads see the file as it was when the TRegistry was made (or last
//   flushed) plus this object's own writes. Writes are kept in memory and
//   written by Flush (CloseKey and the destructor flush too): under the
//   file's lock the file is read again, only the values and keys this object
//   wrote are changed, and the file is replaced atomically. Two processes
//   writing different values therefore both keep theirs, and no reader ever
//   sees half a file.
// - A file that cannot be parsed reads as having no keys; before it would be
//   replaced it is renamed aside ("registry.reg.bad", "registry.reg.bad2",
//   ...), so its contents stay available. A file that cannot be read at all
//   (a folder in its place, no permission) is never replaced.
// - A string value ends at its first CR or LF: a REGEDIT4 line cannot hold
//   one. Values of other types found in the file (hex:...) are kept as they
//   are and read as "another type".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lintrove {

// The key below HKEY_CURRENT_USER that holds everything the program stores.
inline constexpr const char* SettingsRootKey = "Software\\Lintrove\\Lintrove\\Current Version";

// The absolute path of subKey below SettingsRootKey ("" gives the root key
// itself), for OpenKey and KeyExists.
std::string SettingsKeyPath(const std::string& subKey);

// registry.reg in the config folder.
std::string RegistryFileName();

// The failure of a typed read: the value is missing or of another type.
class ERegistryError : public std::runtime_error {
public:
    ERegistryError(const std::string& valueName, bool missing);
    const std::string& ValueName() const { return Name; }
    bool Missing() const { return IsMissing; }

private:
    std::string Name;
    bool IsMissing;
};

enum class TRegDataType { None, String, DWord, Other };

class TRegistry {
public:
    // The store in RegistryFileName().
    TRegistry();
    // The store in fileName (tests, tools).
    explicit TRegistry(const std::string& fileName);
    // Flushes; a failure is not reported.
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    const std::string& FileName() const;
    // True when the file existed but could not be parsed (it then reads as
    // having no keys).
    bool Unparsable() const;

    // Makes key the open key. Without canCreate a missing key gives false and
    // the open key stays as it was; with canCreate the key (and any keys on
    // the way) is created. False also for a path with an empty name in it or
    // a name holding CR or LF.
    bool OpenKey(const std::string& key, bool canCreate);
    // Flushes and makes the root key the open key.
    void CloseKey();
    // The open key's path from the root, without a leading backslash.
    std::string CurrentPath() const;

    bool KeyExists(const std::string& key) const;
    bool ValueExists(const std::string& name) const;
    TRegDataType GetDataType(const std::string& name) const;
    // Names in stored order.
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetKeyNames() const;

    // Typed reads of the open key's values. ReadInteger and ReadBool throw
    // ERegistryError when the value is missing or not a DWORD; ReadString
    // gives an empty text for a missing value and throws when the value is
    // not a string.
    int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;
    std::string ReadString(const std::string& name) const;
    // The same without exceptions: nothing for a missing value or another type.
    std::optional<int32_t> TryReadInteger(const std::string& name) const;
    std::optional<bool> TryReadBool(const std::string& name) const;
    std::optional<std::string> TryReadString(const std::string& name) const;

    // Writes into the open key (kept in memory until Flush). Booleans are
    // DWORD 0 or 1. False when the name holds CR or LF (nothing is written).
    bool WriteInteger(const std::string& name, int32_t value);
    bool WriteBool(const std::string& name, bool value);
    bool WriteString(const std::string& name, const std::string& value);

    // Merges the pending writes into the file (see above). True when there
    // was nothing to write or the file was replaced; on failure the writes
    // stay pending and the file stays as it was.
    bool Flush();

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

} // namespace lintrove
