// SoundexTest.cpp - phonetic codes, the word walk and the search.
#include "engine/Soundex.h"

#include "text/CharClass.h"

#include <gtest/gtest.h>

#include <string>

using namespace lintrove;

namespace {
// Checks the phonetic codes, the splitting of a line into words, the search that combines the two,
// and the character classes. NextWord gives a word and the position after it, SoundexCode turns a
// word into a first character and up to three digits, and SoundexFind reports the first word whose
// code equals that of the search text. C builds an expected code, with unused places left at zero.
TSoundexCode C(char first, unsigned char a = 0, unsigned char b = 0, unsigned char c = 0) {
    return TSoundexCode{static_cast<unsigned char>(first), a, b, c};
}
} // namespace

TEST(Soundex, Codes) {
    struct Case {
        const char* word;
        TSoundexCode code;
    } cases[] = {
        {"Robert", C('R', 1, 6, 3)},
        {"Rupert", C('R', 1, 6, 3)},
        {"Rubin", C('R', 1, 5)},
        {"Smith", C('S', 5, 3)},
        {"SMYTH", C('S', 5, 3)},
        {"Jackson", C('J', 2, 2, 2)}, // C and K both give a code
        {"Jaxon", C('J', 2, 5)},
        {"Pfister", C('P', 1, 2, 3)},  // the first letter's class is not compared
        {"Ashcraft", C('A', 2, 2, 6)}, // H gives no code and separates nothing
        {"Ann", C('A', 5)},
        {"Anne", C('A', 5)},
        {"Lloyd", C('L', 4, 3)}, // the second L is compared with the O after it
        {"lloyd", C('L', 4, 3)},
        {"Tymczak", C('T', 5, 2, 2)},
        {"aaa", C('A')},
        {"Robert Smith", C('R', 1, 6, 3)}, // blanks and all; only three codes
        {"1abc", C('1', 1, 2)},            // the first character whatever it is
        {"\xe9t\xe9", C('\xe9', 3)},       // bytes above 127 are kept, never coded
        {"", C('\0')},
    };
    // A letter gives no code when the same letter follows it, so Ann has a single 5. Different
    // letters of one class both count: the C, K and S of Jackson give 2, 2, 2. The first character
    // is stored in upper case, which makes lloyd equal Lloyd.
    for (const auto& c : cases)
        EXPECT_EQ(SoundexCode(c.word), c.code) << c.word;
}

TEST(Soundex, CodesAtMostThe255FirstCharacters) {
    // 255 vowels, then the letters that would give codes: ignored.
    const std::string word = "R" + std::string(254, 'a') + "bdl";
    // R and 254 vowels fill the 255 places, so b is the 256th character and is ignored. With one
    // vowel fewer b is the 255th and gives its 1, while d falls outside.
    EXPECT_EQ(SoundexCode(word), C('R'));
    EXPECT_EQ(SoundexCode("R" + std::string(253, 'a') + "bdl"), C('R', 1));
}

TEST(Soundex, NextWordSplitsAtEveryNonLetter) {
    const std::string line = "it was o'Brien's idea";
    std::vector<std::string> words;
    std::vector<int32_t> starts;
    std::string_view text = line, word;
    std::size_t base = 0;
    int32_t start = 0, length = 0;
    // Result and start are relative to the piece passed in, so base turns them into positions in
    // the line. After "was" base is 6, and the start of 1 found for "o" becomes 7. A negative
    // result ends the walk.
    for (int32_t after; (after = NextWord(text.substr(base), word, start, length)) >= 0;) {
        words.emplace_back(word);
        starts.push_back(static_cast<int32_t>(base) + start);
        EXPECT_EQ(length, static_cast<int32_t>(word.size()));
        base += static_cast<std::size_t>(after);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"it", "was", "o", "Brien", "s", "idea"}));
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 3, 7, 9, 15, 17}));

    struct Case {
        const char* text;
        int32_t result;
    } ends[] = {{"", -1}, {"  12 ,", -1}, {" \n abc", -1}, {"_x1", 2}, {"caf\xc3\xa9!", 5}};
    // A line end stops the scan even when a word follows. In "_x1" the word is x and the result 2,
    // just after it. The accented letter takes two bytes, both letters, which gives 5.
    for (const auto& c : ends) {
        const std::string t = c.text;
        EXPECT_EQ(NextWord(t, word, start, length), c.result) << c.text;
    }
    // The length is passed because the constructor would otherwise stop at the zero byte, and the
    // letters behind it would not be there to be ignored.
    const std::string withNul("  \0abc", 6);
    EXPECT_EQ(NextWord(withNul, word, start, length), -1);
}

TEST(Soundex, FindsTheFirstWordThatSoundsAlike) {
    struct Case {
        const char* search;
        const char* text;
        bool found;
        int32_t start, end;
    } cases[] = {
        {"Robert", "ask Rupert now", true, 4, 10},
        {"Robert", "Rubin", false, 0, 0},
        {"Smith", "Mr. SMYTH and Smyth", true, 4, 9},
        {"Smith", "smith", true, 0, 5},
        {"Jackson", "Jaxon", false, 0, 0},
        {"Ann", "Anne, Ann", true, 0, 4},
        {"Brian", "it was o'Brien's idea", true, 9, 14},
        {"Robert", "123 456 !!", false, 0, 0},
        {"Robert", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t s = -1, e = -1;
        EXPECT_EQ(SoundexFind(c.search, c.text, s, e), c.found) << c.search << " / " << c.text;
        // Start counts from 0 and the end is one past the word: Rupert in "ask Rupert now" is 4 to
        // 10. The positions are left unchecked when nothing is found.
        if (c.found) {
            EXPECT_EQ(s, c.start) << c.text;
            EXPECT_EQ(e, c.end) << c.text;
        }
    }
}

TEST(CharClass, WordCharacters) {
    struct Case {
        char c;
        bool letter, word;
    } cases[] = {
        {'a', true, true},      {'Z', true, true},    {'_', false, true},   {'0', false, false},
        {'9', false, false},    {' ', false, false},  {'\'', false, false}, {'\0', false, false},
        {'\x7f', false, false}, {'\x80', true, true}, {'\xe9', true, true}, {'\xff', true, true},
    };
    // Bytes from 128 up count as letters, the underscore only as a word character, and digits as
    // neither.
    for (const auto& c : cases) {
        EXPECT_EQ(IsLetter(c.c), c.letter) << int(static_cast<unsigned char>(c.c));
        EXPECT_EQ(IsWordChar(c.c), c.word) << int(static_cast<unsigned char>(c.c));
    }
    // The backquote and the brace are the neighbours of a and z in ASCII, so they catch a range
    // that is one too wide.
    EXPECT_EQ(UpperAscii(std::string_view("abz\xe9{`AZ")), "ABZ\xe9{`AZ");
}
