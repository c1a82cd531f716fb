// CommandLineTest.cpp - the window's command line into the search parameters.
#include "model/SearchData.h"

#include <gtest/gtest.h>

using lintrove::TSearchData;
using lintrove::TSearchMode;
using lintrove::TStringList;

namespace {
// Stands for the current folder. Parsed hands it to the parser, and it comes back as the single
// folder when no folder parameter is given.
const std::string Cwd = "/home/user/work";

// Recursion starts switched on so that "-r-" has something to turn off. code and parFile are
// outputs that callers reuse between calls, so a parse that failed to set them would show the
// previous result.
TSearchData Parsed(const TStringList& params, int& code, std::string& parFile) {
    TSearchData d;
    d.RecurseSubdirectories = true;
    code = d.ParseCommandLine(params, parFile, Cwd);
    return d;
}
} // namespace

// Two plain parameters are the least that make a search (code 3): with "hello" alone the code is 0
// and even SearchString stays empty. A fourth plain parameter makes the folder fall back to Cwd,
// although "/src" was given. File specifications split at blanks, while "/my files" stays one
// folder.
TEST(CommandLine, PositionalPartTable) {
    struct Case {
        TStringList params;
        int code;
        std::string search;
        TStringList specs, folders;
    } cases[] = {
        {{}, 0, "", {}, {}},
        {{"hello"}, 0, "", {}, {}},
        {{"hello", "*.txt"}, 3, "hello", {"*.txt"}, {Cwd}},
        {{"hello", "*.txt", "/src"}, 3, "hello", {"*.txt"}, {"/src"}},
        {{"hello", "*.txt", "/src", "extra"}, 3, "hello", {"*.txt"}, {Cwd}},
        {{"hello", "*.c *.h", "/my files"}, 3, "hello", {"*.c", "*.h"}, {"/my files"}},
        {{"/usr/include", "*.h"}, 3, "/usr/include", {"*.h"}, {Cwd}}, // "/" is positional
    };
    for (const auto& c : cases) {
        int code;
        std::string par;
        const TSearchData d = Parsed(c.params, code, par);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(d.SearchString, c.search);
        EXPECT_EQ(d.FileSpecs, c.specs);
        EXPECT_EQ(d.Folders, c.folders);
    }
}

TEST(CommandLine, OptionsComeFirstAndSwitchOnOrOff) {
    int code;
    std::string par;
    TSearchData d = Parsed({"-m", "-r-", "hello", "*.c", "-w"}, code, par);
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(d.MatchCase);
    EXPECT_FALSE(d.RecurseSubdirectories);
    EXPECT_FALSE(d.WholeWordsOnly) << "an option after the plain parameters is not read";

    d = Parsed({"-C", "-X", "-V", "-W", "-S"}, code, par);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(d.CountFilesFirst && d.StopAfterFirstMatch && d.Invert && d.WholeWordsOnly);
    EXPECT_EQ(d.SearchMode, TSearchMode::Soundex);
    // Mode options overwrite each other, so the last one counts: "-S" then "-q" leaves Quick, and
    // "-Q-" takes Quick back to Regex.
    d = Parsed({"-S", "-q"}, code, par);
    EXPECT_EQ(d.SearchMode, TSearchMode::Quick);
    d = Parsed({"-q", "-Q-"}, code, par);
    EXPECT_EQ(d.SearchMode, TSearchMode::Regex);
    // A lone dash and "-z" do not end the options, or "-mx" behind them would not be reached.
    d = Parsed({"-", "-z", "-mx"}, code, par);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(d.MatchCase) << "the third character decides only when it is a dash";
}

TEST(CommandLine, ParFileAndFolderOptions) {
    int code;
    std::string par;
    TSearchData d = Parsed({"-F/home/u/saved.par"}, code, par);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(par, "/home/u/saved.par");
    d = Parsed({"-F-"}, code, par);
    EXPECT_EQ(par, "-") << "F takes its value from the third character on";
    // par still holds "-" from the call before, so the empty text shows that a bare "-F"
    // overwrites it.
    d = Parsed({"-F"}, code, par);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(par, "");

    d = Parsed({"-P/work/my folder"}, code, par);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(d.Folders, (TStringList{"/work/my folder"}));

    d = Parsed({"-Fa.par", "-P/w"}, code, par);
    EXPECT_EQ(code, 2) << "the later option decides the code";
    d = Parsed({"-P/w", "-Fa.par"}, code, par);
    EXPECT_EQ(code, 1);
    d = Parsed({"-Fa.par", "x", "*.y"}, code, par);
    EXPECT_EQ(code, 3) << "a positional part always wins";

    const std::string longPath = "/" + std::string(400, 'd') + "/s.par";
    Parsed({"-F" + longPath}, code, par);
    EXPECT_EQ(par, longPath) << "a long path is not cut";
}
