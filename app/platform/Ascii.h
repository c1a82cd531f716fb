// Ascii.h - the ASCII character rules every layer shares: case folding,
// blanks and trimming.
//
// Text is bytes. Case folding touches the 26 ASCII letters only, and no rule
// here depends on the locale: a byte of 128 and above is never changed and
// is never a blank.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lintrove {

constexpr char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Replaces out by text with a-z turned into A-Z (out keeps its capacity).
inline void UpperAsciiInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = UpperAscii(text[i]);
}

inline std::string UpperAscii(std::string_view text) {
    std::string out;
    UpperAsciiInto(text, out);
    return out;
}

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// Orders two texts by their upper-cased bytes, taken as unsigned: -1, 0 or
// 1. A text that is the start of the other comes first.
constexpr int CompareUpperCased(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
        const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A blank: the space or the tab.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// White space that does not end a line: the blanks, the vertical tab and the
// form feed.
constexpr bool IsSpaceInLine(char c) {
    return IsBlank(c) || c == '\v' || c == '\f';
}

// text without the bytes at either end for which drop holds.
template <class TPredicate>
constexpr std::string_view TrimWhere(std::string_view text, TPredicate drop) {
    while (!text.empty() && drop(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && drop(text.back()))
        text.remove_suffix(1);
    return text;
}

// text without the blanks at either end.
constexpr std::string_view TrimBlanks(std::string_view text) {
    return TrimWhere(text, IsBlank);
}

// text without the white space that does not end a line at either end.
constexpr std::string_view TrimSpaceInLine(std::string_view text) {
    return TrimWhere(text, IsSpaceInLine);
}

} // namespace lintrove
