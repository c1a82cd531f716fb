// DocumentLinks.h - the link vocabulary of the results document.
//
// The window acts on the target text of a clicked link: the toggle targets
// flip a display setting, "SMW" + digit sets the match window, and
// "openfile?" + path + "&" + line + "|" + column opens a file at a match.
// The path inside an "openfile?" link is percent-encoded: every byte but the
// ASCII letters, digits, "-", ".", "_", "~" and "/" becomes %XX. The link is
// therefore pure ASCII, holds no "&", "|", quote, blank or markup character of
// the name, and DecodeOpenFileLink gives back the exact bytes of the path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lintrove {

inline constexpr std::string_view LinkTogglePlain = "TogglePlain";
inline constexpr std::string_view LinkToggleFileContents = "ToggleFileContents";
inline constexpr std::string_view LinkToggleFilenames = "ToggleFilenames";
inline constexpr std::string_view LinkToggleLineNumbers = "ToggleLineNumbers";
inline constexpr std::string_view LinkToggleMatchesOnly = "ToggleMatchesOnly";
inline constexpr std::string_view LinkToggleWordWrap = "ToggleWordWrap";
inline constexpr std::string_view LinkToggleFixedFont = "ToggleFixedFont";
// "SMW" followed by one digit 0..5.
inline constexpr std::string_view LinkSetMatchWindow = "SMW";
// "openfile?" + encoded path + "&" + line + "|" + 1-based start position.
inline constexpr std::string_view LinkOpenFile = "openfile?";

// A path made safe for a link target and an HTML attribute (see above).
std::string EncodeLinkPath(std::string_view path);

// Undoes %XX escapes (either case of hex digit); a "%" not followed by two
// hex digits stays as it is.
std::string DecodeLinkPath(std::string_view encoded);

// The target of the link of one match.
std::string OpenFileLink(std::string_view path, int64_t lineNumber, int32_t startPos);

struct TOpenFileLink {
    std::string Path;
    int64_t Line = 0;
    int32_t Column = 0;
};

// Reads a target of the form OpenFileLink writes: it starts with "openfile";
// the path lies between the first "?" and the first "&", the line is the
// decimal number between that "&" and the first "|", the column the decimal
// number at the start of the at most 10 characters after the "|". Gives
// nothing for any other text (a missing delimiter, no digits, a line that
// does not fit in 64 bits or a column that does not fit in 32).
std::optional<TOpenFileLink> DecodeOpenFileLink(std::string_view target);

// The line number as the document shows it: at least five digits with
// leading zeros, then a colon (12 gives "00012:").
std::string FormatLineNumber(int64_t lineNumber);

// The name of the anchor of a matching line: "Line" + FormatLineNumber.
std::string LineAnchorName(int64_t lineNumber);

} // namespace lintrove
