// Registry.cpp - the settings store as a REGEDIT4 file (see Registry.h).
//
// File form, as written:
//   REGEDIT4
//   <blank line>
//   [HKEY_CURRENT_USER\Software\...\General]
//   "Expert Mode"=dword:00000000
//   "Editor Command"="xdg-open $f"
//   <blank line>
// with CR LF line ends. In strings and names a backslash and a double quote
// are written with a backslash before them. A key is written when it has
// values or no subkeys; keys on the way to a subkey are implied by it.
// Reading is strict about everything a truncated or foreign file would get
// wrong (the header, brackets, quotes, exactly eight hex digits of a DWORD)
// and lenient about blanks, comments (";") and blank lines.
#include "platform/persistence/Registry.h"

#include "platform/Ascii.h"
#include "platform/persistence/AtomicFile.h"
#include "platform/persistence/ConfigFolder.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove {
namespace {

constexpr std::string_view FileHeader = "REGEDIT4";
// Parse drops this mark when a file starts with it. Serialize writes none, so it is gone after the
// next Flush that rewrites the file.
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// Resolve starts each path with this name or with Current, which itself starts with it. The tree's
// root is therefore a nameless node whose children are the hives.
constexpr const char* RootHive = "HKEY_CURRENT_USER";
// A settings file is a few kilobytes; anything near this is not ours.
constexpr std::size_t MaxRegistryFileSize = std::size_t{16} << 20;
// Bounds the search in MoveAside. When all these names are taken the move fails, and Flush then
// gives up with the file still in place.
constexpr int MaxAsideNames = 1000;

// The file form has no escape for a line end, so a name holding one would split its line when
// written. SplitPath, Resolve and Write refuse such names.
bool HasLineEnd(std::string_view t) {
    return t.find_first_of("\r\n") != std::string_view::npos;
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Type decides which of Text and DWord counts. An empty Name is the key's default value, read from
// and written as "@".
struct TValue {
    std::string Name;
    TRegDataType Type = TRegDataType::None;
    std::string Text; // String: the text; Other: the data as written after "="
    uint32_t DWord = 0;
};

// Subkeys are held by pointer so that a TKey keeps its address while the vector around it grows;
// Parse relies on this for its current key. Values and subkeys stay in the order they were added,
// and Emit writes them in that order.
struct TKey {
    std::string Name;
    std::vector<TValue> Values;
    std::vector<std::unique_ptr<TKey>> SubKeys;

    TKey* Find(std::string_view name) const {
        for (const auto& k : SubKeys)
            if (EqualNoCase(k->Name, name)) return k.get();
        return nullptr;
    }
    // The spelling that created the key stays: asking for "general" when "General" exists returns
    // the existing key unchanged.
    TKey& FindOrAdd(std::string_view name) {
        if (TKey* k = Find(name)) return *k;
        SubKeys.push_back(std::make_unique<TKey>());
        SubKeys.back()->Name = std::string(name);
        return *SubKeys.back();
    }
    const TValue* FindValue(std::string_view name) const {
        for (const auto& v : Values)
            if (EqualNoCase(v.Name, name)) return &v;
        return nullptr;
    }
    // Replaces in place, so position and spelling survive: writing "expert mode" over "Expert
    // Mode" changes only the data. Since Parse stores through here too, the last of several
    // duplicates in a file wins.
    void SetValue(const TValue& value) {
        for (auto& v : Values)
            if (EqualNoCase(v.Name, value.Name)) {
                v.Type = value.Type; // the stored spelling of the name stays
                v.Text = value.Text;
                v.DWord = value.DWord;
                return;
            }
        Values.push_back(value);
    }
};

using TPath = std::vector<std::string>; // from the top: the hive, then key names

// Returns null as soon as one name on the path is absent; an empty path gives the root itself.
// Nothing is created, unlike MakeKey.
TKey* FindKey(const TKey& root, const TPath& path) {
    const TKey* k = &root;
    for (const auto& name : path)
        if (!(k = k->Find(name))) return nullptr;
    return const_cast<TKey*>(k);
}

TKey& MakeKey(TKey& root, const TPath& path) {
    TKey* k = &root;
    for (const auto& name : path)
        k = &k->FindOrAdd(name);
    return *k;
}

// Splits a key path at backslashes; false for an empty name in it.
bool SplitPath(std::string_view text, TPath& out) {
    // Names are appended to out, which is not cleared, because Resolve passes in the path to start
    // from. Empty text adds nothing and succeeds, so a lone "\" resolves to the hive. On false,
    // out may already hold the first names.
    while (!text.empty()) {
        const std::size_t slash = text.find('\\');
        const std::string_view name = text.substr(0, slash);
        if (name.empty() || HasLineEnd(name)) return false;
        out.emplace_back(name);
        if (slash == std::string_view::npos) break;
        text.remove_prefix(slash + 1);
        if (text.empty()) return false; // a trailing backslash leaves an empty name
    }
    return true;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the
// closing quote.
bool ParseQuoted(std::string_view text, std::size_t& pos, std::string& out) {
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (pos + 1 >= text.size()) return false;
            const char e = text[pos + 1];
            // The inverse of Escaped: the file text "a\\b\"c" (with its outer quotes) yields
            // a\b"c. Stepping over the second character here keeps an escaped quote from being
            // taken for the closing one.
            if (e == '\\' || e == '"') {
                out += e;
                ++pos;
                continue;
            }
        }
        out += c; // any other backslash stands for itself
    }
    return false; // no closing quote: cut off
}

// Expects data that begins with "hex", which Parse has checked, hence the start at 3. Only the
// characters are checked and nothing is decoded, because the text is kept to be written back as it
// stands.
bool ParseHexData(std::string_view data) {
    // hex:aa,bb or hex(N):aa,bb
    std::size_t pos = 3;
    if (pos < data.size() && data[pos] == '(') {
        const std::size_t close = data.find(')', pos);
        if (close == std::string_view::npos || close == pos + 1) return false;
        for (std::size_t i = pos + 1; i < close; ++i)
            if (!IsHex(data[i])) return false;
        pos = close + 1;
    }
    if (pos >= data.size() || data[pos] != ':') return false;
    for (++pos; pos < data.size(); ++pos) {
        const char c = data[pos];
        if (!IsHex(c) && c != ',' && !IsBlank(c)) return false;
    }
    return true;
}

// The results are views into text, which must outlive them. Blank lines come out as empty views,
// but a final line end adds none: "a\r\n" gives one line, "a\n\nb" gives three.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        // Steps over CR LF as one line end, and over a lone CR or LF as one each. In "a\r\nb" pos
        // goes from 1 to 3.
        if (pos < text.size())
            pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    }
    return lines;
}

// On false, root may be partly filled, so both callers replace it by an empty key. Text with
// nothing but blank lines succeeds with an empty tree, since the header is only checked on the
// first line that has content.
bool Parse(std::string_view text, TKey& root) {
    if (text.substr(0, Utf8Bom.size()) == Utf8Bom) text.remove_prefix(Utf8Bom.size());
    const std::vector<std::string_view> lines = SplitLines(text);
    bool header = false;
    TKey* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = TrimBlanks(lines[i]);
        if (t.empty()) continue;
        if (!header) {
            if (t != FileHeader) return false;
            header = true;
            continue;
        }
        if (t.front() == ';') continue;
        if (t.front() == '[') {
            TPath path;
            // The length test refuses "[]". The brackets are stripped and the rest split as it
            // stands, because key paths are written without escapes.
            if (t.back() != ']' || t.size() < 3 || !SplitPath(t.substr(1, t.size() - 2), path))
                return false;
            // A key line that names an existing key continues it, so its values are merged with
            // the earlier ones.
            current = &MakeKey(root, path);
            continue;
        }
        if (!current || (t.front() != '"' && t.front() != '@')) return false;
        TValue value;
        std::size_t pos = 0;
        if (t.front() == '@') {
            pos = 1;
        } else if (!ParseQuoted(t, pos, value.Name)) {
            return false;
        }
        while (pos < t.size() && IsBlank(t[pos]))
            ++pos;
        if (pos >= t.size() || t[pos] != '=') return false;
        ++pos;
        while (pos < t.size() && IsBlank(t[pos]))
            ++pos;
        const std::string_view data = t.substr(pos);
        // Only blanks may follow the closing quote; a comment after the value makes the whole file
        // unparsable.
        if (!data.empty() && data.front() == '"') {
            std::size_t end = 0;
            if (!ParseQuoted(data, end, value.Text) || !TrimBlanks(data.substr(end)).empty())
                return false;
            value.Type = TRegDataType::String;
        } else if (data.size() >= 6 && EqualNoCase(data.substr(0, 6), "dword:")) {
            const std::string_view digits = TrimBlanks(data.substr(6));
            if (digits.size() != 8) return false;
            for (char c : digits)
                if (!IsHex(c)) return false;
            value.Type = TRegDataType::DWord;
            // Eight checked hex digits fit 32 bits, so the conversion can neither throw nor
            // overflow: "0000001f" gives 31.
            value.DWord = static_cast<uint32_t>(std::stoul(std::string(digits), nullptr, 16));
        } else if (data.size() >= 4 && EqualNoCase(data.substr(0, 3), "hex")) {
            // Possibly continued over several lines, each but the last ending in "\".
            std::string joined(data);
            // Advancing the outer index consumes the continuation lines, so they are not parsed
            // again as lines of their own. "hex:01,\" followed by "  02" becomes "hex:01,02". A
            // backslash on the last line of the file means the data was cut off, which fails the
            // parse.
            while (!joined.empty() && joined.back() == '\\') {
                joined.pop_back();
                if (++i >= lines.size()) return false;
                joined += TrimBlanks(lines[i]);
            }
            if (!ParseHexData(joined)) return false;
            value.Type = TRegDataType::Other;
            value.Text = std::move(joined);
        } else {
            return false;
        }
        current->SetValue(value);
    }
    return true;
}

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

void Emit(const TKey& key, const std::string& path, std::string& out) {
    // Skipping a key that has only subkeys loses nothing, since MakeKey rebuilds it from the
    // longer path. An empty key without subkeys must be written, or it would vanish on the next
    // read.
    if (!key.Values.empty() || key.SubKeys.empty()) {
        out += "[" + path + "]\r\n";
        for (const auto& v : key.Values) {
            out += v.Name.empty() ? std::string("@") : Escaped(v.Name);
            out += '=';
            switch (v.Type) {
            case TRegDataType::String:
                out += Escaped(v.Text);
                break;
            case TRegDataType::DWord: {
                // The longest result is 6 characters of prefix, 8 digits and the terminating NUL,
                // 15 bytes in all. The value 31 becomes "dword:0000001f".
                char hex[16];
                std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<unsigned>(v.DWord));
                out += hex;
                break;
            }
            // The text of such data still has its "hex" prefix, so it goes out without quotes or
            // escapes.
            case TRegDataType::Other:
            case TRegDataType::None:
                out += v.Text;
                break;
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    for (const auto& sub : key.SubKeys)
        Emit(*sub, path + "\\" + sub->Name, out);
}

std::string Serialize(const TKey& root) {
    std::string out = std::string(FileHeader) + "\r\n\r\n";
    for (const auto& hive : root.SubKeys)
        Emit(*hive, hive->Name, out);
    return out;
}

// Creates each folder from the top down: "/a/b" makes "/a", then "/a/b". Starting at 1 avoids an
// empty name for the leading slash, and running to size() includes the last part. EEXIST is
// accepted because the upper folders normally exist already and another process may create one at
// the same moment.
bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return true;
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != '/') continue;
        const std::string part = folder.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Renames an unparsable file to the first free "<name>.bad", "<name>.bad2", ...
bool MoveAside(const std::string& fileName) {
    for (int i = 1; i <= MaxAsideNames; ++i) {
        const std::string aside = fileName + ".bad" + (i == 1 ? std::string() : std::to_string(i));
        struct stat st {};
        // rename would silently replace an existing target, so taken names are skipped to keep
        // earlier copies. lstat does not follow links, so a dangling link counts as taken too.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        return ::rename(fileName.c_str(), aside.c_str()) == 0;
    }
    return false;
}

// One change waiting to be saved. It holds a path instead of a TKey pointer because Flush replays
// it on a tree freshly read from the file, not on the one it was made in.
struct TOp {
    TPath Path;
    bool IsValue = false; // false: create the key
    TValue Value;
};

} // namespace

// The leading backslash makes Resolve start at the hive, whatever key is currently open.
std::string SettingsKeyPath(const std::string& subKey) {
    std::string path = std::string("\\") + SettingsRootKey;
    if (!subKey.empty()) path += "\\" + subKey;
    return path;
}

std::string RegistryFileName() {
    return ConfigFolder() + "/registry.reg";
}

ERegistryError::ERegistryError(const std::string& valueName, bool missing)
    : std::runtime_error("The stored setting \"" + valueName +
                         (missing ? "\" is missing." : "\" has the wrong type.")),
      Name(valueName), IsMissing(missing) {}

// Root is what reads see, and Pending lists the changes not yet in the file. Write and OpenKey put
// each change in both, so it is readable at once and still reaches the file on Flush. Current is a
// path, not a pointer, because Load and Flush replace the tree.
struct TRegistry::TImpl {
    std::string FileName;
    TKey Root;
    TPath Current{RootHive};
    std::vector<TOp> Pending;
    bool Unparsable = false;

    void Load() {
        Root = TKey{};
        Unparsable = false;
        std::string text;
        switch (ReadWholeFile(FileName, MaxRegistryFileSize, text)) {
        case TReadResult::Read:
            if (!Parse(text, Root)) {
                Root = TKey{};
                // Only this object's view becomes empty. The file itself stays untouched until a
                // Flush with pending changes moves it aside.
                Unparsable = true;
            }
            break;
        case TReadResult::TooLarge:
            Unparsable = true;
            break;
        // These cases read as an empty store without setting Unparsable. Flush tells them apart
        // later: it creates a missing file but refuses to replace the other two.
        case TReadResult::Missing:
        case TReadResult::NotAFile:
        case TReadResult::Unreadable:
            break;
        }
    }

    // With Software open, "A" means Software\A and "\A" means A directly under the hive. An empty
    // key gives the current path.
    bool Resolve(const std::string& key, TPath& out) const {
        std::string_view k = key;
        if (HasLineEnd(k)) return false;
        if (!k.empty() && k.front() == '\\') {
            out = TPath{RootHive};
            k.remove_prefix(1);
        } else {
            out = Current;
        }
        // SplitPath would refuse the empty name after a trailing backslash, so "A\" is brought to
        // "A" first.
        while (!k.empty() && k.back() == '\\')
            k.remove_suffix(1);
        return SplitPath(k, out);
    }

    const TKey* CurrentKey() const { return FindKey(Root, Current); }

    const TValue* Find(const std::string& name) const {
        const TKey* k = CurrentKey();
        return k ? k->FindValue(name) : nullptr;
    }

    bool Write(const std::string& name, const TValue& value) {
        if (HasLineEnd(name)) return false;
        // The current key may be absent from the tree, as the hive is when no file exists, so it
        // is made here rather than looked up.
        MakeKey(Root, Current).SetValue(value);
        Pending.push_back({Current, true, value});
        return true;
    }
};

TRegistry::TRegistry() : TRegistry(RegistryFileName()) {}

TRegistry::TRegistry(const std::string& fileName) : D(std::make_unique<TImpl>()) {
    D->FileName = fileName;
    D->Load();
}

// The result is dropped here, so a caller that must know whether the changes were saved has to
// call Flush first.
TRegistry::~TRegistry() {
    Flush();
}

const std::string& TRegistry::FileName() const {
    return D->FileName;
}

bool TRegistry::Unparsable() const {
    return D->Unparsable;
}

// On false the current key stays as it was, because the path is built in a local. A created key is
// queued as an operation of its own, so it reaches the file even if no value is ever written to
// it.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    TPath path;
    if (!D->Resolve(key, path)) return false;
    if (!FindKey(D->Root, path)) {
        if (!canCreate) return false;
        MakeKey(D->Root, path);
        D->Pending.push_back({path, false, {}});
    }
    D->Current = std::move(path);
    return true;
}

// If the flush fails, its changes stay pending for a later one. Resetting Current does not affect
// them, as each carries its own path.
void TRegistry::CloseKey() {
    Flush();
    D->Current = TPath{RootHive};
}

// The hive at index 0 is left out: with HKEY_CURRENT_USER\Software\X open this gives Software\X,
// and at the hive itself an empty string.
std::string TRegistry::CurrentPath() const {
    std::string path;
    for (std::size_t i = 1; i < D->Current.size(); ++i) {
        if (i > 1) path += '\\';
        path += D->Current[i];
    }
    return path;
}

bool TRegistry::KeyExists(const std::string& key) const {
    TPath path;
    return D->Resolve(key, path) && FindKey(D->Root, path);
}

bool TRegistry::ValueExists(const std::string& name) const {
    return D->Find(name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
    const TValue* v = D->Find(name);
    return v ? v->Type : TRegDataType::None;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (const TKey* k = D->CurrentKey())
        for (const auto& v : k->Values)
            names.push_back(v.Name);
    return names;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
    std::vector<std::string> names;
    if (const TKey* k = D->CurrentKey())
        for (const auto& s : k->SubKeys)
            names.push_back(s->Name);
    return names;
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
    const TValue* v = D->Find(name);
    if (!v) throw ERegistryError(name, true);
    if (v->Type != TRegDataType::DWord) throw ERegistryError(name, false);
    // DWORDs are stored unsigned, so ffffffff reads as -1; WriteInteger makes the opposite
    // conversion.
    return static_cast<int32_t>(v->DWord);
}

bool TRegistry::ReadBool(const std::string& name) const {
    return ReadInteger(name) != 0;
}

// Unlike ReadInteger, a missing value gives an empty string instead of an exception; only a wrong
// type throws.
std::string TRegistry::ReadString(const std::string& name) const {
    const TValue* v = D->Find(name);
    if (!v) return std::string();
    if (v->Type != TRegDataType::String) throw ERegistryError(name, false);
    return v->Text;
}

// A missing value and one of another type both give nullopt, so callers cannot tell them apart
// here; GetDataType can.
std::optional<int32_t> TRegistry::TryReadInteger(const std::string& name) const {
    const TValue* v = D->Find(name);
    if (!v || v->Type != TRegDataType::DWord) return std::nullopt;
    return static_cast<int32_t>(v->DWord);
}

std::optional<bool> TRegistry::TryReadBool(const std::string& name) const {
    const auto v = TryReadInteger(name);
    if (!v) return std::nullopt;
    return *v != 0;
}

std::optional<std::string> TRegistry::TryReadString(const std::string& name) const {
    const TValue* v = D->Find(name);
    if (!v || v->Type != TRegDataType::String) return std::nullopt;
    return v->Text;
}

bool TRegistry::WriteInteger(const std::string& name, int32_t value) {
    TValue v;
    v.Name = name;
    v.Type = TRegDataType::DWord;
    v.DWord = static_cast<uint32_t>(value);
    return D->Write(name, v);
}

bool TRegistry::WriteBool(const std::string& name, bool value) {
    return WriteInteger(name, value ? 1 : 0);
}

bool TRegistry::WriteString(const std::string& name, const std::string& value) {
    TValue v;
    v.Name = name;
    v.Type = TRegDataType::String;
    // Keeps the text before the first CR or LF, because a string must fit on one line of the file:
    // "ab\r\ncd" is stored as "ab". Without a line end, find_first_of gives npos and the whole
    // text is kept.
    v.Text = value.substr(0, value.find_first_of("\r\n"));
    return D->Write(name, v);
}

// With nothing pending the file is not touched, not even an unparsable one. On every false return
// Pending and Root are unchanged, so the call can be repeated.
bool TRegistry::Flush() {
    if (D->Pending.empty()) return true;
    const std::size_t slash = D->FileName.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(D->FileName.substr(0, slash)))
        return false;

    // Held until the function returns, so that reading, merging and replacing form one step for
    // others who take the same lock. Locking only around the replacement would let a change made
    // after the read be lost.
    TFileLock lock(LockFileNameFor(D->FileName));
    if (!lock.TryLock(SettingsLockTimeoutMs)) return false;

    // Merge into the file as it is now, not as it was when this object read it.
    TKey fresh;
    std::string text;
    switch (ReadWholeFile(D->FileName, MaxRegistryFileSize, text)) {
    case TReadResult::Read:
        if (!Parse(text, fresh)) {
            fresh = TKey{};
            // Giving up when the move fails keeps the unparsable content from being overwritten.
            if (!MoveAside(D->FileName)) return false;
        }
        break;
    case TReadResult::TooLarge:
        if (!MoveAside(D->FileName)) return false;
        break;
    case TReadResult::Missing:
        break;
    case TReadResult::NotAFile:
    case TReadResult::Unreadable:
        return false;
    }
    // Replayed in the order made, so the last write to a value wins. Values not named here keep
    // what the file holds: if another process saved A=1 and this object wrote B=2, the result has
    // both.
    for (const TOp& op : D->Pending) {
        TKey& key = MakeKey(fresh, op.Path);
        if (op.IsValue) key.SetValue(op.Value);
    }
    if (!ReplaceFileAtomically(D->FileName, Serialize(fresh))) return false;
    // Done only after the replacement succeeded. Root now also shows what others have saved since
    // the last read, and every TKey or TValue pointer taken from the old tree is dead.
    D->Root = std::move(fresh);
    D->Pending.clear();
    D->Unparsable = false;
    return true;
}

} // namespace lintrove
