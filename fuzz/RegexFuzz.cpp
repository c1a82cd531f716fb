// RegexFuzz.cpp - libpatx32 on arbitrary pattern/text pairs.
//
// Each input is a pattern (up to 96 bytes) and a text (the rest, up to the
// first NUL). The pattern is compiled through the public RegComp and through
// the compiler itself; the two must agree on success and error id. A program
// is then run in every matcher configuration, which must all report the same
// result, span and group positions: the failure memo and the search aids only
// skip attempts that are certain to fail. The plain order without the memo
// can take exponential time, so it is compared only on short texts.
#include "FuzzSupport.h"

#include "RegCompiler.h"
#include "RegMatcher.h"
#include "patx32.h"

#include <cstring>

namespace {

constexpr std::size_t MaxPattern = 96;
// The plain order is compared only where its exponential cost stays small:
// a chain of groups of empty alternatives, 90 bytes long, takes 25 million
// steps on a 7-byte text without the memo (970 with it).
constexpr std::size_t MaxUnmemoisedText = 10;
constexpr std::size_t MaxUnmemoisedPattern = 40;

struct TRun {
    int Found = 0;
    int32_t Error = 0;
    patx::TRegMatch Match{};
};

TRun Run(const patx::TRegProgram* program, const std::string& text, patx::TRegMemo memo, bool aids,
         bool groups) {
    TRun r;
    patx::TRegMatchOptions options;
    options.Memo = memo;
    options.SearchAids = aids;
    options.Groups = groups;
    r.Found = patx::RegRunProgram(program, text.c_str(), r.Match, r.Error, options);
    return r;
}

void SameRun(const TRun& a, const TRun& b, bool groups) {
    FUZZ_CHECK(a.Error == b.Error);
    FUZZ_CHECK(a.Found == b.Found);
    if (!a.Found || a.Error) return;
    const int n = groups ? patx::RegGroupCount : 1;
    for (int g = 0; g < n; ++g) {
        FUZZ_CHECK(a.Match.GroupStart[g] == b.Match.GroupStart[g]);
        FUZZ_CHECK(a.Match.GroupEnd[g] == b.Match.GroupEnd[g]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::fuzz::TFuzzInput in(data, size);
    std::string pattern = in.Text(MaxPattern);
    std::string text = in.Rest();
    pattern.resize(std::strlen(pattern.c_str()));
    text.resize(std::strlen(text.c_str()));

    int32_t apiError = -1;
    const int32_t handle = RegComp(pattern.c_str(), &apiError);
    int32_t error = 0;
    const auto program = patx::TRegCompiler::Compile(pattern.c_str(), error);
    FUZZ_CHECK((handle != 0) == (program != nullptr));
    if (!program) {
        FUZZ_CHECK(apiError == error && error != 0);
        return 0;
    }
    FUZZ_CHECK(apiError == -1); // untouched on success

    const TRun base = Run(program.get(), text, patx::TRegMemo::Lazy, true, false);
    int32_t span[2] = {-7, -7};
    const int32_t apiResult = RegExec(handle, text.c_str(), span);
    if (base.Error) {
        FUZZ_CHECK(apiResult == base.Error);
    } else if (base.Found) {
        FUZZ_CHECK(apiResult == 0);
        FUZZ_CHECK(span[0] == base.Match.GroupStart[0] && span[1] == base.Match.GroupEnd[0]);
        FUZZ_CHECK(0 <= span[0] && span[0] <= span[1] &&
                   span[1] <= static_cast<int32_t>(text.size()));
    } else {
        FUZZ_CHECK(apiResult == RegErrNoMatch);
        FUZZ_CHECK(span[0] == -7 && span[1] == -7);
    }
    int32_t start = -7, end = -7;
    FUZZ_CHECK(RegExecEx(handle, text.c_str(), &start, &end) == apiResult);
    if (apiResult == 0) FUZZ_CHECK(start == span[0] && end == span[1]);
    // A stoppable run never told to stop is RegExec; one told to stop at its
    // first question ends with RegErrStopped or finished before asking.
    int32_t stoppable[2] = {-7, -7};
    FUZZ_CHECK(RegExecStoppable(
                   handle, text.c_str(), stoppable, [](void*) { return 0; }, nullptr) == apiResult);
    if (apiResult == 0) FUZZ_CHECK(stoppable[0] == span[0] && stoppable[1] == span[1]);
    int asked = 0;
    const int32_t stopped = RegExecStoppable(
        handle, text.c_str(), stoppable, [](void* n) { return ++*static_cast<int*>(n); }, &asked);
    FUZZ_CHECK(asked == 0 ? stopped == apiResult : stopped == RegErrStopped);
    FUZZ_CHECK(RegFree(handle) == 0);

    const TRun lazyGroups = Run(program.get(), text, patx::TRegMemo::Lazy, true, true);
    SameRun(base, lazyGroups, false);
    SameRun(lazyGroups, Run(program.get(), text, patx::TRegMemo::Always, true, true), true);
    SameRun(lazyGroups, Run(program.get(), text, patx::TRegMemo::Always, false, true), true);
    if (text.size() <= MaxUnmemoisedText && pattern.size() <= MaxUnmemoisedPattern) {
        SameRun(lazyGroups, Run(program.get(), text, patx::TRegMemo::Off, false, true), true);
        SameRun(lazyGroups, Run(program.get(), text, patx::TRegMemo::Off, true, true), true);
    }
    return 0;
}
