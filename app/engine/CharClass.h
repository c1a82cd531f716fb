// CharClass.h - the character tests and case folding of the search engine.
//
// Text is bytes. Case folding touches the 26 ASCII letters only. A letter is
// an ASCII letter or any byte of 128 and above, so the letters of UTF-8 and
// of 8-bit code pages both stay inside words. A word character is a letter
// or "_"; digits are not word characters.
#pragma once

#include <string>
#include <string_view>

namespace lintrove {

inline bool IsLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

inline bool IsWordChar(char c) {
    return IsLetter(c) || c == '_';
}

inline char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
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

} // namespace lintrove
