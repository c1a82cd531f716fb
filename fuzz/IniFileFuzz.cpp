// IniFileFuzz.cpp - the INI profile reader and writer on arbitrary files.
//
// Input: up to four (section, key, value) writes, then the file's bytes. The
// document parsed from the bytes must give them back unchanged; each write
// that is accepted must read back as the value (up to its first line end or
// NUL, cut as the reader cuts) both from the document and from its saved text
// parsed again, must leave every other key that was probed as it was, and
// must add no NUL to the file.
// Loading the same bytes from a file must read like parsing them.
#include "FuzzSupport.h"

#include "platform/persistence/IniFile.h"

#include <algorithm>
#include <vector>

namespace {

using lintrove::TIniFile;

// The reader's blanks around names: space, tab, vertical tab, form feed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

std::string Folded(const std::string& s) {
    std::string out = Trimmed(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct TWrite {
    std::string Section, Key, Value;
};

const char* const Default = "\x01missing";

// A written value ends at the first of these.
const std::string ValueEnds("\r\n\0", 3);

std::size_t Nuls(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\0'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::fuzz::TFuzzInput in(data, size);
    std::vector<TWrite> writes(in.Byte() % 5);
    for (auto& w : writes) {
        w.Section = in.Text(24);
        w.Key = in.Text(24);
        w.Value = in.Text(300);
    }
    const std::string text = in.Rest();

    TIniFile file;
    file.Parse(text);
    FUZZ_CHECK(file.Contents() == text);
    FUZZ_CHECK(!file.Modified());

    // Every probed pair as read before any write.
    std::vector<std::string> before;
    for (const auto& w : writes) {
        const std::string v = file.ReadString(w.Section, w.Key, Default);
        FUZZ_CHECK(v.size() <= lintrove::ProfileValueMax);
        before.push_back(v);
    }

    // The same bytes read from a file.
    const std::string path = lintrove::fuzz::WriteScratchFile("profile.ini", text);
    TIniFile loaded;
    FUZZ_CHECK(loaded.Load(path) == TIniFile::TLoadResult::Loaded);
    for (std::size_t i = 0; i < writes.size(); ++i)
        FUZZ_CHECK(loaded.ReadString(writes[i].Section, writes[i].Key, Default) == before[i]);
    if (!writes.empty())
        FUZZ_CHECK(lintrove::GetPrivateProfileString(writes[0].Section, writes[0].Key, Default,
                                                     path) == before[0]);

    std::vector<std::string> expected = before;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const TWrite& w = writes[i];
        if (!file.WriteString(w.Section, w.Key, w.Value)) continue;
        const std::string want =
            lintrove::CutProfileText(w.Value.substr(0, w.Value.find_first_of(ValueEnds)));
        FUZZ_CHECK(file.ReadString(w.Section, w.Key, Default) == want);
        for (std::size_t j = 0; j < writes.size(); ++j)
            if (Folded(writes[j].Section) == Folded(w.Section) &&
                Folded(writes[j].Key) == Folded(w.Key))
                expected[j] = want;
    }
    for (std::size_t j = 0; j < writes.size(); ++j)
        FUZZ_CHECK(file.ReadString(writes[j].Section, writes[j].Key, Default) == expected[j]);

    FUZZ_CHECK(Nuls(file.Contents()) <= Nuls(text));

    TIniFile reread;
    reread.Parse(file.Contents());
    for (std::size_t j = 0; j < writes.size(); ++j)
        FUZZ_CHECK(reread.ReadString(writes[j].Section, writes[j].Key, Default) == expected[j]);
    return 0;
}
