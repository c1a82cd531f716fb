// RegMessages.cpp - the message table; ids 0..11, 20 and 22 have a message.
#include "RegMessages.h"

#include "patx32.h"

namespace patx {

namespace {

// Maps an error id to its fixed text by a linear scan over a constant table; the returned pointer
// refers to a string literal, so callers must not free it.
struct TRegMessageEntry {
    int32_t Id;
    const char* Text;
};

// Ids have gaps, so the id is stored in the row and is not the array index; row order matters only
// if an id appears twice, when the first wins.
constexpr TRegMessageEntry Messages[] = {
    {RegErrNone, "No error"},
    {RegErrNoMatch, "No match found for regular expression"},
    {RegErrParam, "Invalid parameter passed to function"},
    {RegErrTooComplex, "Regular expression too complex"},
    {RegErrNoMemory, "Out of memory"},
    {RegErrTooManyGroups, "Too many sub-expressions"},
    {RegErrUnmatchedParen, "Unmatched '('"},
    {RegErrBadRepeat, "Invalid use of a repeat"},
    {RegErrNestedRepeat, "Nested repeats not allowed"},
    {RegErrBadRange, "Invalid range specifier"},
    {RegErrUnmatchedBracket, "Unmatched '['"},
    {RegErrTrailingBackslash, "Trailing '\\' not allowed"},
    {RegErrInternal, "*** internal PATXENG.DLL error ***"},
    {RegErrStopped, "Stopped before the end of the run"},
};

} // namespace

const char* RegMessage(int32_t id) {
    for (const TRegMessageEntry& entry : Messages)
        if (entry.Id == id) return entry.Text;
    // An id such as 15 matches no row and ends here, so the result is never null.
    return "";
}

} // namespace patx
