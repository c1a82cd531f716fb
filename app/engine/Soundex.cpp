// Soundex.cpp - the phonetic code, the word walk and the search.
#include "engine/Soundex.h"

#include "text/CharClass.h"

namespace lintrove {
namespace {

// Consonant classes of A..Z; 0 means no code.
constexpr unsigned char LetterCodes[26] = {
    // A  B  C  D  E  F  G  H  I  J  K  L  M  N  O  P  Q  R  S  T  U  V  W  X  Y  Z
    0, 1, 2, 3, 0, 1, 2, 0, 0, 2, 2, 4, 5, 5, 0, 1, 2, 6, 2, 3, 0, 1, 0, 2, 0, 2};

inline unsigned char CodeOf(char upper) {
    return upper >= 'A' && upper <= 'Z' ? LetterCodes[upper - 'A'] : 0;
}

} // namespace

void SoundexCode(std::string_view word, TSoundexCode& code) {
    word = word.substr(0, SoundexMaxWord);
    code = {0, 0, 0, 0};
    if (word.empty()) return;
    code[0] = static_cast<unsigned char>(UpperAscii(word[0]));
    std::size_t next = 1;
    for (std::size_t i = 1; i < word.size() && next < code.size(); ++i) {
        const char c = UpperAscii(word[i]);
        // Of a run of equal characters only the last one is looked at.
        if (i + 1 < word.size() && UpperAscii(word[i + 1]) == c) continue;
        if (const unsigned char k = CodeOf(c)) code[next++] = k;
    }
}

TSoundexCode SoundexCode(std::string_view word) {
    TSoundexCode code;
    SoundexCode(word, code);
    return code;
}

int32_t NextWord(std::string_view text, std::string_view& word, int32_t& start, int32_t& length) {
    std::size_t i = 0;
    while (i < text.size() && !IsLetter(text[i])) {
        if (text[i] == '\0' || text[i] == '\n') return -1;
        ++i;
    }
    if (i == text.size()) return -1;
    std::size_t j = i;
    while (j < text.size() && IsLetter(text[j]))
        ++j;
    word = text.substr(i, j - i);
    start = static_cast<int32_t>(i);
    length = static_cast<int32_t>(j - i);
    return static_cast<int32_t>(j);
}

bool SoundexFind(const TSoundexCode& searchCode, std::string_view text, int32_t& start,
                 int32_t& end) {
    text = text.substr(0, SoundexMaxText);
    std::size_t offset = 0;
    std::string_view word;
    int32_t wordStart = 0, wordLength = 0;
    TSoundexCode code;
    for (;;) {
        const int32_t after = NextWord(text.substr(offset), word, wordStart, wordLength);
        if (after < 0) return false;
        SoundexCode(word, code);
        if (code == searchCode) {
            start = static_cast<int32_t>(offset) + wordStart;
            end = start + wordLength;
            return true;
        }
        offset += static_cast<std::size_t>(after);
    }
}

bool SoundexFind(std::string_view searchWord, std::string_view text, int32_t& start, int32_t& end) {
    return SoundexFind(SoundexCode(searchWord), text, start, end);
}

} // namespace lintrove
