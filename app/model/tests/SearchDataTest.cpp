// SearchDataTest.cpp - splitting and joining the file specification and folder lists.
#include "model/SearchData.h"

#include <gtest/gtest.h>

using lintrove::TSearchData;
using lintrove::TStringList;

// Blanks, tabs and line ends part entries, while commas and semicolons stay inside them. A quote
// opens a run in which blanks count as text, and its closing quote ends the entry, so "a""b"
// without a blank still gives a and b. An empty entry can only come from a pair of quotes.
TEST(ParseList, Table) {
    struct Case {
        std::string text;
        TStringList entries;
    } cases[] = {
        {"*.c *.h", {"*.c", "*.h"}},
        {"*.c,*.h", {"*.c,*.h"}},
        {"*.c;*.h", {"*.c;*.h"}},
        {"\"/My Files\" /Data", {"/My Files", "/Data"}},
        {"\"\"", {""}},
        {"   ", {}},
        {"", {}},
        {"\t *.txt \r\n", {"*.txt"}},
        {"ab\"c d\"", {"abc d"}}, // a quote inside a word joins what follows
        {"ab\"c\" d", {"abc", "d"}},
        {"\"unclosed run", {"unclosed run"}},
        {"a  b", {"a", "b"}},
        {"\"a\"\"b\"", {"a", "b"}},
        {"x \"\" y", {"x", "", "y"}},
    };
    for (const auto& c : cases) {
        TStringList list;
        TSearchData::ParseList(c.text, list);
        EXPECT_EQ(list, c.entries) << "[" << c.text << "]";
    }
}

// ParseList does not clear the list, so a caller who wants a fresh one must empty it first.
TEST(ParseList, AppendsToWhatTheListHolds) {
    TStringList list{"first"};
    TSearchData::ParseList("second", list);
    EXPECT_EQ(list, (TStringList{"first", "second"}));
}

TEST(JoinList, QuotesEntriesWithBlanksOnly) {
    TSearchData data;
    EXPECT_EQ(data.JoinFileSpecs(", "), "");
    data.Folders = {"Program Files"};
    EXPECT_EQ(data.JoinFolders(", "), "\"Program Files\"");
    data.Folders = {"/My Files", "/Data"};
    // The blank inside /My Files brings the quotes; the separator itself is never quoted.
    EXPECT_EQ(data.JoinFolders(" "), "\"/My Files\" /Data");
    data.FileSpecs = {"*.c", "*.h"};
    EXPECT_EQ(data.JoinFileSpecs(", "), "*.c, *.h");
}

TEST(SetLists, ReplaceTheListAndRoundTripThroughJoin) {
    TSearchData data;
    data.FileSpecs = {"old"};
    EXPECT_TRUE(data.SetFileSpecs("*.txt \"my notes.md\""));
    EXPECT_EQ(data.FileSpecs, (TStringList{"*.txt", "my notes.md"}));
    // Joining no folders gives an empty text, which is accepted and leaves the list empty.
    EXPECT_TRUE(data.SetFolders(data.JoinFolders(" ")));
    EXPECT_TRUE(data.Folders.empty());
    data.Folders = {"/a b", "/c"};
    const TStringList before = data.Folders;
    // The round trip needs a blank as separator, as ParseList does not split at commas: joined
    // with ", " the first of two plain entries would come back with a comma at its end.
    data.SetFolders(data.JoinFolders(" "));
    EXPECT_EQ(data.Folders, before);
}

TEST(SearchData, FreshObjectIsAllZero) {
    const TSearchData d;
    EXPECT_EQ(static_cast<int>(d.SearchMode) + static_cast<int>(d.TextFileFormat) +
                  static_cast<int>(d.DateFilterMode) + static_cast<int>(d.SizeFilterMode),
              0);
    EXPECT_FALSE(d.CountFilesFirst || d.RecurseSubdirectories || d.MatchCase || d.Invert ||
                 d.SearchFilesInList);
    EXPECT_EQ(d.FieldWidth + d.FieldNumber + d.MinSize + d.MaxSize + d.GreaterThanDays, 0);
    EXPECT_TRUE(d.SearchString.empty() && d.SeparatorChar.empty() && d.FileSpecs.empty());
}
