// Match.h - TMatch, one match in one line.
//
// Positions are 1-based characters of the line; EndPos is just after the
// match, so MatchLength = EndPos - StartPos (0 for an empty match). For a
// file read in chunks LineNumber counts chunks.
#pragma once

#include <cstdint>

namespace lintrove {

struct TMatch {
    int32_t LineNumber = 0;
    int32_t LineLength = 0;
    int32_t MatchLength = 0;
    int32_t StartPos = 0;
    int32_t EndPos = 0;

    TMatch() = default;
    TMatch(int32_t lineNumber, int32_t lineLength, int32_t startPos, int32_t endPos)
        : LineNumber(lineNumber), LineLength(lineLength), MatchLength(endPos - startPos),
          StartPos(startPos), EndPos(endPos) {}

    friend bool operator==(const TMatch&, const TMatch&) = default;
};

} // namespace lintrove
