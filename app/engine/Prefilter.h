// Prefilter.h - TPrefilter, the literals that every match of a search holds.
//
// A search has a prefilter when every accepted match must contain one of a
// few literals: quick mode's search string, or in regular-expression mode a
// run of plain characters that each alternative of the pattern holds outside
// any repeat. Then a file whose bytes hold none of the literals has no match,
// and its line-by-line scan can be skipped: every line the reader gives is a
// piece of the file's bytes (the reader only drops a CR before a LF, the
// text after a NUL, everything after a Ctrl-Z, and cuts long lines), and
// every searched text is a piece of its line, so a match lies in the bytes.
// A literal cut by a long line's piece boundary is still in the bytes; such
// a file simply goes the normal way.
//
// With Invert the same literals tell that no line of a file holds a match, so
// every line is a record and no line needs searching.
//
// Without Match Case (and always in quick mode) the literals are upper-cased
// and compared with a-z taken as A-Z, as the scan folds both sides. There is
// no prefilter for soundex, for a pattern that does not compile, or whenever
// the pattern has a group, a repeat without an atom, or nothing that every
// alternative must hold.
// Chunk-read (binary) files never use it: a chunk drops bytes from the
// middle of the file's data.
#pragma once

#include "model/SearchData.h"

#include <string>
#include <string_view>
#include <vector>

namespace lintrove {

class TPrefilter {
public:
    TPrefilter() = default;
    // Derives the literals of the search; compiled tells whether the
    // regular expression (the case-folded one without Match Case) compiled.
    TPrefilter(const TSearchData& data, bool compiled);

    bool Active() const { return !Literals.empty(); }
    bool IgnoreCase() const { return NoCase; }
    const std::vector<std::string>& Needles() const { return Literals; }
    // Bytes a block must repeat from the end of the previous one so a literal
    // that straddles two blocks is seen: the longest literal's length - 1.
    std::size_t Overlap() const { return LongestNeedle > 0 ? LongestNeedle - 1 : 0; }

    // Whether bytes hold one of the literals (always true when inactive).
    bool Holds(std::string_view bytes) const;

private:
    std::vector<std::string> Literals;
    bool NoCase = false;
    std::size_t LongestNeedle = 0;
};

// The plain-character runs of a pattern (the text as compiled) that every
// match must contain: one per top-level alternative, the longest run of
// literal characters of that alternative that is not under a repeat. Empty
// when any alternative has none, or when the pattern has a group or is not
// understood (a stray repeat, an unclosed set, a trailing backslash).
std::vector<std::string> RequiredLiterals(std::string_view pattern);

} // namespace lintrove
