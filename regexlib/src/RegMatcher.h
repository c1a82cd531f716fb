// RegMatcher.h - runs a TRegProgram over a NUL-terminated 8-bit text and finds
// the first match: the leftmost start at which the program succeeds, with the
// end that the order of attempts reaches first: alternatives are tried left to
// right, repeats greedily (one more iteration before leaving the loop).
//
// Invariants:
// - The order of attempts is that of a recursive backtracking interpreter; the
//   recursion is replaced by an explicit stack, so no text can deepen the C
//   stack, and every span is the one the recursive order gives.
// - Whether the nodes from N match from position p depends only on N and p, so
//   a (node, position) pair that was entered once and failed fails again. The
//   failure memo remembers entered pairs for the whole run and fails them at
//   once; that bounds a run to nodes x positions without changing any result.
// - All match state is per thread and reused: the steady state allocates
//   nothing, and any number of threads may run programs at once.
#pragma once

#include "RegProgram.h"
#include "patx32.h"

#include <cstdint>

namespace patx {

enum class TRegMemo {
    Off,    // never remember failures (the plain backtracking order)
    Lazy,   // start remembering once a run has failed more often than its text is long
    Always, // remember from the first step
};

struct TRegRunStats {
    uint64_t Steps = 0;    // nodes entered
    uint64_t Failures = 0; // attempts of a node that failed
    bool MemoUsed = false;
    bool MemoLossy = false; // the memo was the hash table that forgets pairs when full
};

struct TRegMatchOptions {
    TRegMemo Memo = TRegMemo::Lazy;
    bool Groups = false; // also record the positions of groups 1..9
    // false: only the three hints (MustText, Anchored, FirstChar by memchr),
    // every other start position tried; true adds the exact search aids.
    bool SearchAids = true;
    TRegRunStats* Stats = nullptr; // filled when given
    // Asked every PATX32_STOP_INTERVAL failed attempts (backtracks) when
    // given; non-zero ends the run with RegErrStopped.
    RegStopQuery StopRequested = nullptr;
    void* StopContext = nullptr;
};

// Offsets into the text; -1 where a group took no part. [0] is the whole match.
struct TRegMatch {
    int64_t GroupStart[RegGroupCount];
    int64_t GroupEnd[RegGroupCount];
};

// The most backtracking entries one run may hold; a run that needs more stops
// with RegErrNoMemory instead of taking memory without bound.
constexpr size_t RegMaxFrames = size_t{1} << 23;

// Runs program over text. Returns 1 for a match (match is filled), 0 otherwise;
// error is set to a non-zero id when the run met a fault (0 otherwise).
int RegRunProgram(const TRegProgram* program, const char* text, TRegMatch& match, int32_t& error,
                  const TRegMatchOptions& options = {});

} // namespace patx
