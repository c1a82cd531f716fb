// IniFile.cpp - INI profile files by the Windows profile rules (see IniFile.h).
//
// The document keeps the file's bytes and a chain of line views into them;
// a changed or added line points into a text of its own. Sections are
// indexed by lower-case name (the first section of a name only), keys per
// section (the first key of a name only), so reads stay cheap on large files
// and the line order of the file is never disturbed.
#include "platform/persistence/IniFile.h"

#include "platform/Ascii.h"
#include "platform/persistence/AtomicFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lintrove {
namespace {

enum class TEol : uint8_t { None, LF, CRLF, CR };

std::string_view EolText(TEol eol) {
    switch (eol) {
    case TEol::LF:
        return "\n";
    case TEol::CRLF:
        return "\r\n";
    case TEol::CR:
        return "\r";
    case TEol::None:
        break;
    }
    return {};
}

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// Hash and equality of names without case, over views of the lines' own
// text, so indexing a large section allocates no name strings.
struct TNoCaseHash {
    std::size_t operator()(std::string_view text) const {
        std::size_t h = 1469598103934665603ull;
        for (char c : text)
            h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 1099511628211ull;
        return h;
    }
};
struct TNoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
        return true;
    }
};
using TKeyIndex = std::unordered_map<std::string_view, int32_t, TNoCaseHash, TNoCaseEqual>;

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool WhollyQuoted(std::string_view v) {
    return v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front();
}

enum class TKind { Other, Section, Key };

struct TParsed {
    TKind Kind = TKind::Other;
    std::string_view Name;
    std::size_t ValueStart = 0; // key lines: offset of the (trimmed) value in the line
    std::string_view Value;
};

// skip: bytes at the start of the line that are not text (a byte order mark).
TParsed Classify(std::string_view line, std::size_t skip) {
    TParsed p;
    const std::string_view body = line.substr(skip);
    const std::string_view t = TrimSpaceInLine(body);
    if (t.empty() || t.front() == ';') return p;
    if (t.front() == '[') {
        const std::size_t close = t.rfind(']');
        if (close == std::string_view::npos) return p;
        p.Kind = TKind::Section;
        p.Name = TrimSpaceInLine(t.substr(1, close - 1));
        return p;
    }
    const std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) return p;
    p.Name = TrimSpaceInLine(body.substr(0, eq));
    if (p.Name.empty()) return p;
    std::size_t v = eq + 1;
    while (v < body.size() && IsSpaceInLine(body[v]))
        ++v;
    p.Kind = TKind::Key;
    p.ValueStart = skip + v;
    p.Value = TrimSpaceInLine(body.substr(v));
    return p;
}

// Bytes that end a value: a line end cannot be stored in one, and a value is
// read as a C string, so a NUL ends it too.
constexpr std::string_view ValueEnds("\r\n\0", 3);

// A read value ends at its first NUL, as the text a C-string buffer holds.
std::string AsReadText(std::string_view text) {
    return CutProfileText(std::string(text.substr(0, text.find('\0'))));
}

bool ValidSectionName(std::string_view name) {
    return !name.empty() && name.find_first_of(ValueEnds) == std::string_view::npos;
}

bool ValidKeyName(std::string_view name) {
    return !name.empty() && name.find_first_of("\r\n=") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.front() != '[' && name.front() != ';';
}

// The text to put after "=" so that the reader gives value back unchanged.
std::string StoredValue(const std::string& value) {
    std::string v = value.substr(0, value.find_first_of(ValueEnds));
    if (!v.empty() && (IsSpaceInLine(v.front()) || IsSpaceInLine(v.back()) || WhollyQuoted(v)))
        v = '"' + v + '"';
    return v;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

std::string CutProfileText(const std::string& text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t cut = max;
    // Look back over at most three continuation bytes for the sequence's lead.
    std::size_t lead = cut;
    while (lead > 0 && cut - lead < 3 && IsContinuation(static_cast<unsigned char>(text[lead - 1])))
        --lead;
    if (lead > 0) {
        const std::size_t start = lead - 1;
        const std::size_t length = Utf8Length(static_cast<unsigned char>(text[start]));
        bool whole = length > 0 && start + length > cut && start + length <= text.size();
        for (std::size_t i = start + 1; whole && i < start + length; ++i)
            whole = IsContinuation(static_cast<unsigned char>(text[i]));
        if (whole) cut = start; // drop the sequence the cut would split
    }
    return text.substr(0, cut);
}

struct TIniFile::TImpl {
    struct TLine {
        std::string_view Text; // without the line end
        TEol Eol = TEol::None;
        int32_t Next = -1;
    };
    struct TSection {
        int32_t LastLine = -1; // header or last key line of the section: new keys go after it
        // The loaded lines First .. End-1 (load order) are the section's; its
        // key index is built from them when first needed.
        int32_t First = 0;
        int32_t End = 0;
        bool Indexed = false;
        TKeyIndex Keys; // name (viewing the key's line) -> first key line
    };

    std::string Data;            // the bytes as loaded; lines view into it
    std::deque<std::string> Own; // texts of changed and added lines (stable addresses)
    std::vector<TLine> Lines;    // in load order; the file order is the Next chain
    int32_t Head = -1;
    int32_t Tail = -1;
    std::size_t Bom = 0;      // length of a byte order mark opening the first line
    TEol NewEol = TEol::CRLF; // line end of added lines
    std::unordered_map<std::string, TSection> Sections; // lower-case name -> first section
    bool Modified = false;
    bool CanSave = true;

    void Clear() {
        Data.clear();
        Own.clear();
        Lines.clear();
        Sections.clear();
        Head = Tail = -1;
        Bom = 0;
        NewEol = TEol::CRLF;
        Modified = false;
        CanSave = true;
    }

    std::size_t SkipOf(int32_t line) const { return line == 0 ? Bom : 0; }

    void Build() {
        const std::size_t n = Data.size();
        if (std::string_view(Data).substr(0, Utf8Bom.size()) == Utf8Bom) Bom = Utf8Bom.size();
        TSection* current = nullptr; // nullptr: before any section, or in a duplicate
        TSection* ranged = nullptr;  // the first section of its name whose lines these are
        const auto Find = [&](char c, std::size_t from) {
            const void* hit = std::memchr(Data.data() + from, c, n - from);
            return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - Data.data()) : n;
        };
        std::size_t nextLf = Find('\n', 0), nextCr = Find('\r', 0);
        std::size_t pos = 0;
        while (pos < n) {
            // The line ends at the first LF or CR. Each kind's next position is
            // kept until passed, so files with only one kind stay linear.
            if (nextLf < pos) nextLf = Find('\n', pos);
            if (nextCr < pos) nextCr = Find('\r', pos);
            const std::size_t end = std::min(nextLf, nextCr);
            TEol eol = TEol::None;
            std::size_t next = end;
            if (end < n) {
                if (Data[end] == '\n') {
                    eol = TEol::LF;
                    next = end + 1;
                } else if (end + 1 < n && Data[end + 1] == '\n') {
                    eol = TEol::CRLF;
                    next = end + 2;
                } else {
                    eol = TEol::CR;
                    next = end + 1;
                }
            }
            const auto index = static_cast<int32_t>(Lines.size());
            Lines.push_back({std::string_view(Data).substr(pos, end - pos), eol, -1});
            if (Tail >= 0)
                Lines[static_cast<std::size_t>(Tail)].Next = index;
            else
                Head = index;
            Tail = index;

            const TParsed p = Classify(Lines.back().Text, SkipOf(index));
            if (p.Kind == TKind::Section) {
                if (ranged) ranged->End = index;
                ranged = nullptr;
                auto [it, fresh] = Sections.try_emplace(LowerAscii(p.Name));
                current = fresh ? &it->second : nullptr;
                if (current) {
                    current->LastLine = index;
                    current->First = index + 1;
                    ranged = current;
                }
            } else if (current && p.Kind == TKind::Key) {
                current->LastLine = index;
            }
            pos = next;
        }
        if (ranged) ranged->End = static_cast<int32_t>(Lines.size());
        if (!Lines.empty() && Lines.front().Eol != TEol::None) NewEol = Lines.front().Eol;
    }

    // The section's key index (first key of a name wins), built on first use:
    // sections never asked for cost nothing on a large file.
    TKeyIndex& KeysOf(TSection& section) {
        if (!section.Indexed) {
            section.Indexed = true;
            section.Keys.reserve(static_cast<std::size_t>(section.End - section.First));
            for (int32_t i = section.First; i < section.End; ++i) {
                const TParsed p = Classify(Lines[static_cast<std::size_t>(i)].Text, SkipOf(i));
                if (p.Kind == TKind::Key) section.Keys.try_emplace(p.Name, i);
            }
        }
        return section.Keys;
    }

    int32_t InsertAfter(int32_t after, std::string text) {
        Own.push_back(std::move(text));
        const auto index = static_cast<int32_t>(Lines.size());
        TLine line{Own.back(), NewEol, -1};
        if (after < 0) {
            // Only into an empty document.
            Head = Tail = index;
        } else {
            TLine& prev = Lines[static_cast<std::size_t>(after)];
            if (prev.Eol == TEol::None) prev.Eol = NewEol; // the old last line gets its end
            line.Next = prev.Next;
            prev.Next = index;
            if (Tail == after) Tail = index;
        }
        Lines.push_back(line);
        Modified = true;
        return index;
    }
};

TIniFile::TIniFile() : D(std::make_unique<TImpl>()) {}
TIniFile::~TIniFile() = default;

TIniFile::TLoadResult TIniFile::Load(const std::string& fileName) {
    D->Clear();
    std::string bytes;
    switch (ReadWholeFile(fileName, MaxProfileFileSize, bytes)) {
    case TReadResult::Read:
        D->Data = std::move(bytes);
        D->Build();
        return TLoadResult::Loaded;
    case TReadResult::Missing:
        return TLoadResult::Missing;
    case TReadResult::NotAFile:
    case TReadResult::TooLarge:
    case TReadResult::Unreadable:
        break;
    }
    D->CanSave = false; // never replace what we could not read
    return TLoadResult::Unreadable;
}

void TIniFile::Parse(std::string text) {
    D->Clear();
    D->Data = std::move(text);
    D->Build();
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultText) const {
    const std::string_view s = TrimSpaceInLine(section), k = TrimSpaceInLine(key);
    if (s.empty() || k.empty()) return AsReadText(defaultText);
    const auto sec = D->Sections.find(LowerAscii(s));
    if (sec == D->Sections.end()) return AsReadText(defaultText);
    const auto& keys = D->KeysOf(sec->second);
    const auto entry = keys.find(k);
    if (entry == keys.end()) return AsReadText(defaultText);
    const int32_t index = entry->second;
    std::string_view value =
        Classify(D->Lines[static_cast<std::size_t>(index)].Text, D->SkipOf(index)).Value;
    if (WhollyQuoted(value)) value = value.substr(1, value.size() - 2);
    return AsReadText(value);
}

bool TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    const std::string_view s = TrimSpaceInLine(section), k = TrimSpaceInLine(key);
    if (!ValidSectionName(s) || !ValidKeyName(k)) return false;
    const std::string stored = StoredValue(value);

    auto sec = D->Sections.find(LowerAscii(s));
    if (sec == D->Sections.end()) {
        int32_t after = D->Tail;
        if (after >= 0 && !TrimSpaceInLine(D->Lines[static_cast<std::size_t>(after)].Text.substr(
                                               D->SkipOf(after)))
                               .empty())
            after = D->InsertAfter(after, std::string()); // a blank line between sections
        const int32_t header = D->InsertAfter(after, "[" + std::string(s) + "]");
        TImpl::TSection& fresh = D->Sections[LowerAscii(s)];
        const int32_t line = D->InsertAfter(header, std::string(k) + "=" + stored);
        fresh.LastLine = line;
        fresh.Indexed = true;
        fresh.Keys.emplace(std::string_view(D->Own.back()).substr(0, k.size()), line);
        return true;
    }

    TImpl::TSection& target = sec->second;
    auto& keys = D->KeysOf(target);
    const auto entry = keys.find(k);
    if (entry == keys.end()) {
        const int32_t line = D->InsertAfter(target.LastLine, std::string(k) + "=" + stored);
        target.LastLine = line;
        keys.emplace(std::string_view(D->Own.back()).substr(0, k.size()), line);
        return true;
    }

    const int32_t index = entry->second;
    TImpl::TLine& line = D->Lines[static_cast<std::size_t>(index)];
    const TParsed p = Classify(line.Text, D->SkipOf(index));
    if (p.Value == stored) return true; // already so: the line stays as it is
    std::string text = std::string(line.Text.substr(0, p.ValueStart)) + stored;
    D->Own.push_back(std::move(text));
    line.Text = D->Own.back();
    D->Modified = true;
    return true;
}

bool TIniFile::Modified() const {
    return D->Modified;
}

bool TIniFile::CanSave() const {
    return D->CanSave;
}

std::string TIniFile::Contents() const {
    std::string out;
    out.reserve(D->Data.size() + 64 * D->Own.size());
    for (int32_t i = D->Head; i >= 0; i = D->Lines[static_cast<std::size_t>(i)].Next) {
        const TImpl::TLine& line = D->Lines[static_cast<std::size_t>(i)];
        out.append(line.Text);
        out.append(EolText(line.Eol));
    }
    return out;
}

bool TIniFile::Save(const std::string& fileName) const {
    return D->CanSave && ReplaceFileAtomically(fileName, Contents());
}

struct TIniFileUpdate::TImpl {
    explicit TImpl(const std::string& fileName)
        : FileName(fileName), Lock(LockFileNameFor(fileName)) {}
    std::string FileName;
    TFileLock Lock;
    bool Locked = false;
    bool Done = false;
    TIniFile File;
};

TIniFileUpdate::TIniFileUpdate(const std::string& fileName) : D(std::make_unique<TImpl>(fileName)) {
    // The file is read only after the lock is held, so no other writer's
    // change can slip in between this read and the replacement.
    D->Locked = !fileName.empty() && D->Lock.TryLock(SettingsLockTimeoutMs);
    if (!fileName.empty()) D->File.Load(fileName);
}

TIniFileUpdate::~TIniFileUpdate() = default;

const std::string& TIniFileUpdate::FileName() const {
    return D->FileName;
}

TIniFile& TIniFileUpdate::File() {
    return D->File;
}

bool TIniFileUpdate::Commit() {
    if (D->Done) return false;
    D->Done = true;
    const bool ok = !D->File.Modified() || (D->Locked && D->File.Save(D->FileName));
    D->Lock.Unlock();
    return ok;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText, const std::string& fileName) {
    if (TrimSpaceInLine(section).empty() || TrimSpaceInLine(key).empty() || fileName.empty())
        return AsReadText(defaultText);
    TIniFile file;
    file.Load(fileName);
    return file.ReadString(section, key, defaultText);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName) {
    if (fileName.empty() || !ValidSectionName(TrimSpaceInLine(section)) ||
        !ValidKeyName(TrimSpaceInLine(key)))
        return false;
    TIniFileUpdate update(fileName);
    return update.File().WriteString(section, key, value) && update.Commit();
}

} // namespace lintrove
