// Rep.h - TRep, one compiled regular expression over libpatx32.
//
// The pattern is compiled once at construction and released with the
// object; the library owns the compiled program meanwhile. A pattern that
// does not compile matches nothing. The error texts are the program's own,
// indexed by the library's error code; every code above 12 (the library's
// internal error is 20) reads as entry 12.
//
// Exec may run on several threads at once, on one TRep too (each call keeps
// its own match state); compiling and freeing serialise inside libpatx32. A
// TRep must not be destroyed while an Exec on it is under way.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace lintrove {

// The pattern text the search compiles for a search string: the string as
// typed with Match Case, else with a-z made A-Z throughout (escapes and class
// names included), as every subject is upper-cased too. The dialogs
// test-compile this same text.
std::string EnginePatternText(const std::string& searchString, bool matchCase);

class TRep {
public:
    explicit TRep(const std::string& pattern);
    ~TRep();
    TRep(const TRep&) = delete;
    TRep& operator=(const TRep&) = delete;

    // True when the pattern compiled.
    bool Compiled() const { return IsCompiled; }
    int32_t ErrorCode() const { return Error; }
    int32_t Handle() const { return PatternHandle; }

    // First match in the NUL-terminated subject: true, with start the 0-based
    // offset of the first matched byte and end the offset just after the
    // last. Any other library result counts as no match and leaves both as
    // they were.
    bool Exec(const char* subject, int32_t& start, int32_t& end) const;
    // The same, and a run that sees stop set (it looks every few thousand
    // steps) ends at once as no match. stop may be null.
    bool Exec(const char* subject, int32_t& start, int32_t& end,
              const std::atomic<bool>* stop) const;

    // The text of ErrorCode.
    std::string ErrorText() const { return ErrorTextOf(Error); }
    static std::string ErrorTextOf(int32_t code);

private:
    bool IsCompiled = false;
    int32_t Error = 0;         // what RegComp reported, 0 for none
    int32_t PatternHandle = 0; // 0 when compiling failed
};

} // namespace lintrove
