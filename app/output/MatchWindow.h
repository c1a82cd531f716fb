// MatchWindow.h - which lines of a file the matches view writes.
//
// The view writes every matching line with up to `window` lines before and
// after it. The lines are decided one at a time, in order, from the line
// number and an index k into the file's matches: k is the first match whose
// line has not been passed yet, so k only grows, and the file is read only up
// to the line after the last window (which gets the separator when the window
// is not empty).
#pragma once

#include "model/MatchList.h"

#include <cstdint>

namespace lintrove {

struct TLineChoice {
    bool Write = false;     // write the line with WriteFileLine ...
    int64_t MatchIndex = 0; // ... giving it this index into the matches
    bool Separator = false; // write the separator (the line itself is not written)
    bool Stop = false;      // read no further line
};

// Moves k past every match on a line before lineNumber; gives the new k.
int64_t SkipMatchesBefore(const TMatchList& matches, int64_t k, int64_t lineNumber);

// The decision for line n of the matches view (lines are 1-based and come
// in order); k is updated. A negative window counts as 0.
TLineChoice ChooseMatchLine(int64_t n, const TMatchList& matches, int64_t& k, int window);

} // namespace lintrove
