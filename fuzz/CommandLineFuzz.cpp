// CommandLineFuzz.cpp - TSearchData::ParseCommandLine on arbitrary
// parameters (the input split at NUL bytes; the first piece is the current
// folder).
//
// The start-up code is one of the four; an F option gives its whole value as
// the parameter file; a search started from the command line takes its
// search string whole, and a folder without quotes or edge blanks whole.
#include "FuzzSupport.h"

#include "model/SearchData.h"

namespace {

bool Plain(const std::string& s) {
    return !s.empty() && s.find('"') == std::string::npos &&
           static_cast<unsigned char>(s.front()) > 32 && static_cast<unsigned char>(s.back()) > 32;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::TStringList pieces;
    std::string piece;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += static_cast<char>(data[i]);
        }
    }
    pieces.push_back(piece);
    const std::string current = pieces.front();
    const lintrove::TStringList params(pieces.begin() + 1, pieces.end());

    lintrove::TSearchData search;
    std::string parFile = "stale";
    const int code = search.ParseCommandLine(params, parFile, current);
    FUZZ_CHECK(code >= lintrove::TSearchData::StartIdle &&
               code <= lintrove::TSearchData::StartSearch);
    FUZZ_CHECK(search.SearchMode <= lintrove::TSearchMode::Quick);

    // Where the positional part starts, if anywhere.
    std::size_t first = 0;
    while (first < params.size() && !params[first].empty() && params[first][0] == '-')
        ++first;
    if (code == lintrove::TSearchData::StartSearch) {
        FUZZ_CHECK(first + 1 < params.size());
        FUZZ_CHECK(search.SearchString == params[first]);
        const std::string& folder = first + 3 == params.size() ? params[first + 2] : current;
        if (Plain(folder)) FUZZ_CHECK(search.Folders == lintrove::TStringList{folder});
    } else {
        FUZZ_CHECK(first + 1 >= params.size());
    }
    if (code == lintrove::TSearchData::StartParFile) {
        bool named = false;
        for (std::size_t i = 0; i < first; ++i)
            if (params[i].size() >= 2 && (params[i][1] == 'F' || params[i][1] == 'f') &&
                params[i].substr(2) == parFile)
                named = true;
        FUZZ_CHECK(named);
    }
    if (code == lintrove::TSearchData::StartIdle) FUZZ_CHECK(parFile.empty());
    return 0;
}
