// ParseListFuzz.cpp - TSearchData::ParseList and JoinList on arbitrary text.
//
// Entries never hold a double quote (it only groups). Joining the non-empty
// entries and splitting the result again gives them back, as long as the
// first and last entries do not begin or end with a control byte or blank
// (the list's text is trimmed of those before splitting, and the join only
// quotes entries that hold a blank).
#include "FuzzSupport.h"

#include "model/SearchData.h"

namespace {

bool EdgeTrimmed(const lintrove::TStringList& list) {
    if (list.empty()) return false;
    const auto low = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    return low(list.front().front()) || low(list.back().back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    lintrove::TStringList list;
    lintrove::TSearchData::ParseList(text, list);

    lintrove::TStringList kept;
    for (const std::string& entry : list) {
        FUZZ_CHECK(entry.find('"') == std::string::npos);
        if (!entry.empty()) kept.push_back(entry);
    }
    // Appending keeps what is already in the list.
    lintrove::TStringList appended{"first"};
    lintrove::TSearchData::ParseList(text, appended);
    FUZZ_CHECK(appended.size() == list.size() + 1 && appended.front() == "first");

    if (EdgeTrimmed(kept)) return 0;
    const std::string joined = lintrove::TSearchData::JoinList(kept, " ");
    lintrove::TStringList again;
    lintrove::TSearchData::ParseList(joined, again);
    FUZZ_CHECK(again == kept);

    lintrove::TSearchData search;
    search.SetFolders(joined);
    FUZZ_CHECK(search.Folders == kept && search.JoinFolders(" ") == joined);
    return 0;
}
