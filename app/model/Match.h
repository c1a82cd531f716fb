// Match.h - TMatch, one match in one line.
//
// Positions are 1-based characters of the line; EndPos is just after the
// match, so MatchLength = EndPos - StartPos (0 for an empty match). For a
// file read in chunks LineNumber counts chunks. A file can have more lines
// than 32 bits count, so LineNumber is 64-bit; positions stay within one
// line as read (at most a few thousand characters).
#pragma once

#include <cstdint>
#include <string_view>

namespace lintrove {

struct TMatch {
    int64_t LineNumber = 0;
    int32_t LineLength = 0;
    int32_t MatchLength = 0;
    int32_t StartPos = 0;
    int32_t EndPos = 0;
    // A check value of the matched text as the search saw it (MatchTextHash),
    // so a replace can tell that the text still stands at the position; 0:
    // not recorded. Not part of what the match is: == ignores it.
    uint32_t TextHash = 0;

    TMatch() = default;
    TMatch(int64_t lineNumber, int32_t lineLength, int32_t startPos, int32_t endPos)
        : LineNumber(lineNumber), LineLength(lineLength), MatchLength(endPos - startPos),
          StartPos(startPos), EndPos(endPos) {}

    friend bool operator==(const TMatch& a, const TMatch& b) {
        return a.LineNumber == b.LineNumber && a.LineLength == b.LineLength &&
               a.MatchLength == b.MatchLength && a.StartPos == b.StartPos && a.EndPos == b.EndPos;
    }
};

// The check value of a matched text (32-bit FNV-1a, never 0).
inline uint32_t MatchTextHash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash != 0 ? hash : 1;
}

} // namespace lintrove
