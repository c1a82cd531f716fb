// Rep.cpp - TRep over RegComp, RegExec and RegFree.
#include "text/Rep.h"

#include "platform/Ascii.h"

#include <patx32.h>

#include <array>

namespace lintrove {
namespace {

// Compiles a pattern on construction, runs it in Exec and releases it on destruction, with the
// handle and error code as the state between them. Exec checks IsCompiled first, so a pattern that
// failed never reaches the library. The texts are indexed by error code: their order matters, and
// the internal error stays at entry 12.
constexpr std::array<const char*, 13> ErrorTexts = {
    "No error",
    "No match found for regular expression",
    "Invalid parameter passed to function",
    "Regular expression too complex",
    "Out of memory",
    "Too many sub-expressions",
    "Unmatched (",
    "Invalid use of a repeat",
    "Nested repeats not allowed",
    "Invalid range specifier",
    "Unmatched [",
    "Invalid trailing character",
    "Internal PATX32.DLL error",
};
constexpr int32_t InternalErrorEntry = 12;

} // namespace

std::string EnginePatternText(const std::string& searchString, bool matchCase) {
    return matchCase ? searchString : UpperAscii(searchString);
}

TRep::TRep(const std::string& pattern) {
    Error = 0;
    PatternHandle = RegComp(pattern.c_str(), &Error);
    // A handle of 0 never names a pattern, whatever the error value says.
    if (PatternHandle == 0 && Error == 0) Error = InternalErrorEntry;
    IsCompiled = Error == 0;
    // A handle that came with an error is released here and zeroed, so the destructor does not
    // free it again.
    if (!IsCompiled && PatternHandle != 0) {
        RegFree(PatternHandle);
        PatternHandle = 0;
    }
}

TRep::~TRep() {
    if (PatternHandle != 0) RegFree(PatternHandle);
}

bool TRep::Exec(const char* subject, int32_t& start, int32_t& end) const {
    return Exec(subject, start, end, nullptr);
}

bool TRep::Exec(const char* subject, int32_t& start, int32_t& end,
                const std::atomic<bool>* stop) const {
    if (!IsCompiled || !subject) return false;
    // The library works on this copy, so a failed run leaves the caller's start and end untouched.
    int32_t span[2] = {start, end};
    // Without captures the lambda converts to a plain function pointer; the flag travels as the
    // void pointer and is only loaded, never written.
    const RegStopQuery asked = [](void* flag) -> int32_t {
        return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
    };
    const int32_t result = stop != nullptr
                               ? RegExecStoppable(PatternHandle, subject, span, asked,
                                                  const_cast<void*>(static_cast<const void*>(stop)))
                               : RegExec(PatternHandle, subject, span);
    if (result != 0) return false;
    start = span[0];
    end = span[1];
    return true;
}

std::string TRep::ErrorTextOf(int32_t code) {
    // Clamping comes before the cast: -1 would otherwise become a huge index. Both -1 and 13 read
    // as entry 12.
    if (code < 0 || code > InternalErrorEntry) code = InternalErrorEntry;
    return ErrorTexts[static_cast<std::size_t>(code)];
}

} // namespace lintrove
