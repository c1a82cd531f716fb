// SearchRunTest.cpp - the run driver against a recording host: the exact
// sequence of window effects, the status and details texts, stop during the
// counting pass, the end-of-run view, and failures.
#include "engine/SearchRun.h"

#include "EngineTestSupport.h"
#include "engine/SearchStatus.h"

#include <algorithm>
#include <clocale>
#include <limits>
#include <stdexcept>

using namespace lintrove;
using lintrove::testing::EngineRig;
using lintrove::testing::MakeTree;
using lintrove::testing::TestFolder;
using Calls = std::vector<std::string>;

// Checks the texts and the window calls of a search run against a host that records what it is
// told. The text tests fill a TSearchStats or TSearchData by hand and compare the strings made
// from it. The run tests build a folder tree, point the rig's Data at it, call RunSearch and then
// compare the recorded calls, the rows and the statistics. RunRig ties a TSearchRun to the engine
// of EngineRig, so host hooks and search data set on the rig take effect in that run. RunSearch
// returns only when the run is over, so the hooks must be in place before it is called.
TEST(SearchTexts, Summary) {
    struct Case {
        int64_t matches, withMatches, searched, skipped;
        const char* text;
    } cases[] = {
        {1, 1, 12, 0, ": 1 matches in 1 file. 12 files searched. 0 files skipped."},
        {0, 0, 0, 0, ": 0 matches in 0 files. 0 files searched. 0 files skipped."},
        {5, 2, 1, 1, ": 5 matches in 2 files. 1 file searched. 1 file skipped."},
        {123456, 10, 2000000, 3,
         ": 123456 matches in 10 files. 2000000 files searched. 3 files skipped."},
        // Totals past 32 bits are shown whole.
        {5000000000, 3000000000, 4294967301, 2147483653,
         ": 5000000000 matches in 3000000000 files. 4294967301 files searched. 2147483653 "
         "files skipped."},
    };
    // Only "file" follows the number: 1 gives "1 file", while 0 and 2 give "files". "matches"
    // stays plural even for 1, as the first case pins.
    for (const auto& c : cases) {
        TSearchStats s;
        s.MatchCount = c.matches;
        s.FilesWithMatches = c.withMatches;
        s.FilesSearched = c.searched;
        s.FilesSkipped = c.skipped;
        EXPECT_EQ(SummaryText(s), c.text);
    }
}

TEST(SearchTexts, Rate) {
    struct Case {
        double bytes;
        TDateTime elapsed;
        char sep;
        const char* text;
    } cases[] = {
        {0, 0, ',', "0,00 Kb searched in 0m 0s (0,00 K/s)"},
        {0, 0, '.', "0.00 Kb searched in 0m 0s (0.00 K/s)"},
        // Hours are neither shown nor counted: 1h 2m 3s divides by 123.
        {1234567, EncodeTime(1, 2, 3), '.', "1234.57 Kb searched in 2m 3s (10.04 K/s)"},
        {500, EncodeTime(0, 0, 0, 400), ',', "0,50 Kb searched in 0m 0s (0,50 K/s)"},
        {90000, EncodeTime(0, 0, 59), '.', "90.00 Kb searched in 0m 59s (1.53 K/s)"},
        {4294967301.0, EncodeTime(0, 10, 0), '.', "4294967.30 Kb searched in 10m 0s (7158.28 K/s)"},
        {1000, EncodeTime(2, 0, 0), '.', "1.00 Kb searched in 0m 0s (1.00 K/s)"},
    };
    // A Kb here is 1000 bytes, so 500 bytes show as 0.50. The rate divides by the minutes and
    // seconds shown, and by 1 when both are zero: 1234.567 Kb over 123 s gives 10.04, but 1 Kb in
    // exactly two hours gives 1.00.
    for (const auto& c : cases) {
        TSearchStats s;
        s.BytesSearched = c.bytes;
        s.Elapsed = c.elapsed;
        EXPECT_EQ(RateText(s, c.sep), c.text);
    }
}

TEST(SearchTexts, DecimalSeparatorOfTheLocale) {
    // The tests run in the C locale unless a locale with a comma exists here.
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
    // setlocale returns null when the locale is not installed, and the comma check is then
    // skipped. The setting holds for the entire process, so it is put back before other tests
    // format numbers.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(LocaleDecimalSeparator(), ',');
        std::setlocale(LC_NUMERIC, "C");
    }
    EXPECT_EQ(FormatFixed2(1234567.891, ','), "1234567,89") << "no grouping";
}

TEST(SearchTexts, ProgressOfFileCountsPastTheProgressBarsRange) {
    constexpr int64_t Most = std::numeric_limits<int>::max();
    const struct {
        int64_t value, total;
        int units;
    } cases[] = {
        {0, 0, 0},
        {5, 10, 5},
        {Most, Most, static_cast<int>(Most)},
        {12, 10, 10}, // kept within the range
        {-1, 10, 0},
        // Past an int, both are scaled by one factor (here 3).
        {int64_t{3} << 31, int64_t{3} << 31, static_cast<int>((int64_t{3} << 31) / 4)},
        {int64_t{1} << 32, int64_t{1} << 32, static_cast<int>((int64_t{1} << 32) / 3)},
        {int64_t{1} << 31, int64_t{1} << 32, static_cast<int>((int64_t{1} << 31) / 3)},
    };
    // The scaled cases fit a factor of total / Most + 1. For 2^32 the whole quotient is 2, so the
    // factor is 3 and the range becomes 1431655765; for three times 2^31 the quotient is 3 and the
    // factor 4. Value and total must share the factor, or the bar would show a wrong proportion.
    for (const auto& c : cases)
        EXPECT_EQ(ProgressUnits(c.value, c.total), c.units) << c.value << " of " << c.total;

    // The running status line sets the position in the units of the range.
    lintrove::testing::RecordingHost host;
    TSearchStats s;
    s.FilesCounted = int64_t{1} << 32;
    s.FilesSearched = int64_t{1} << 31;
    ShowSearchStatus(host, s, true, true);
    // 2^31 is one more than an int can hold, so the unscaled count could not be passed on as a
    // position. Scaled by 3 it is 715827882, about half of the range made from 2^32.
    EXPECT_NE(std::find(host.Calls.begin(), host.Calls.end(),
                        "SetProgressPosition(" + std::to_string((int64_t{1} << 31) / 3) + ")"),
              host.Calls.end());
}

TEST(SearchTexts, StatusLineAndDescription) {
    struct Case {
        const char* folder;
        const char* file;
        const char* text;
    } cases[] = {
        {"/", "a.txt", "Searching /a.txt"},
        {"/d", "a", "Searching /d/a"},
        {"", "", "Searching /"},
        {"/d/x.zip", "m.txt", "Searching /d/x.zip/m.txt"},
    };
    // One slash joins folder and file, and none is added when the folder already ends in one. With
    // both empty a lone slash remains, which is the "Searching /" that the run tests meet before
    // the first file and after the last.
    for (const auto& c : cases) {
        TSearchStats s;
        s.CurrentFolder = c.folder;
        s.CurrentFile = c.file;
        EXPECT_EQ(SearchingText(s), c.text);
    }
    TSearchData d;
    d.SearchString = "it's";
    d.FileSpecs = {"*.txt", "my docs*.doc"};
    // The search text goes between single quotes as it is, with its own apostrophe unescaped. A
    // specification gets double quotes when it contains a blank, since the list is joined with
    // commas and blanks.
    EXPECT_EQ(DescriptionText(d), "'it's' in *.txt, \"my docs*.doc\"");
}

namespace {

// Engine belongs to the base class and is therefore constructed before Run, which takes it in its
// initializer.
struct RunRig : EngineRig {
    TSearchRun Run{Engine};
    RunRig() {
        // A fixed separator keeps the expected details texts independent of the machine's locale,
        // and a clock that stands still makes the elapsed time zero, hence "0m 0s".
        Run.DecimalSeparator = ',';
        Engine.Timer = [] { return 0.0; };
    }
};

} // namespace

TEST(RunSearch, TheWholeRunAsTheWindowSeesIt) {
    TestFolder dir;
    // A trailing slash makes a folder and the text after "=" becomes the file's content. big.txt
    // has 1501 bytes, so the limit of 1000 set below leaves it out.
    MakeTree(dir.Path, {"one/", "one/a.txt=x\nyx\nzzzz\n", "two/",
                        "two/big.txt=" + std::string(1500, 'x') + "\n"});
    // The two states differ in two calls only: the tray notice after the window was found hidden,
    // and ShowAllMatches at the very end.
    for (const bool windowState : {false, true}) {
        RunRig rig;
        rig.Data.Folders = {dir / "one", dir / "two", dir / "missing"};
        rig.Data.CountFilesFirst = true;
        rig.Data.ShowLog = true;
        rig.Data.SizeFilterMode = TSizeFilterMode::SmallerThan;
        rig.Data.LessThanSize = 1000;
        rig.Host.Hidden = rig.Host.Omwas = windowState;
        rig.Run.RunSearch();

        // The order is part of the contract. The range is 1 because the counting pass already
        // applies the size filter, and the missing folder is reported once, in the search pass,
        // although both passes are given it.
        Calls expected = {
            "SetRunState(1)",
            "SetBusyCursor(true)",
            "SetViewMode(0)",
            "UpdateCommandStates",
            "UpdateViewButtons",
            "ClearResults",
            "ClearView",
            "BeginDocument",
            "SetDetailsText(0,'x' in *.*)",
            "SetDetailsText(1,)",
            "SetListPopupEnabled(false)",
            "SetStatusText(Counting files. Please wait...)",
            "SetProgressRange(0,1)",
            "SetProgressPosition(0)",
            "SetStatusText(Searching /)",
            "SetProgressPosition(0)",
            "SetStatusText(Searching " + dir / "one/a.txt" + ")",
            "SetProgressPosition(1)",
            "AddFileRow(" + dir / "one/a.txt" + ")",
            "WriteMessageLine(Skipped: " + dir / "two/big.txt" +
                ", not within file size filter criteria)",
            // A skipped file leaves the name of the last file searched.
            "SetStatusText(Searching " + dir / "two/a.txt" + ")",
            "SetProgressPosition(1)",
            "ShowInfo(Search Error|An error has occured:|Unable to search in folder " +
                dir / "missing" + ")",
            "SetStatusText(Searching /)",
            "SetProgressPosition(1)",
            "SetRunState(0)",
            "WindowHidden?",
        };
        // The notice must be added here, before the closing calls, because it comes directly after
        // the question whether the window is hidden.
        if (windowState) expected.push_back("ShowTrayNotice(Lintrove search complete)");
        for (const char* call :
             {"ClearSelection", "SetProgressPosition(0)", "SetStatusText(Search complete)",
              "SetDetailsText(0,'x' in *.*: 2 matches in 1 file. 1 file searched. 1 file skipped.)",
              "SetDetailsText(1,0,01 Kb searched in 0m 0s (0,01 K/s))", "SetListPopupEnabled(true)",
              "SetViewContent(0)", "SetViewMode(0)", "UpdateCommandStates", "SetBusyCursor(false)",
              "EndDocument", "OMWAS?"})
            expected.push_back(call);
        if (windowState) expected.push_back("ShowAllMatches");
        EXPECT_EQ(rig.Host.Calls, expected);

        ASSERT_EQ(rig.List.Count(), 1);
        const TFileData& found = *rig.List[0];
        // The first two values are the line number. The last two are columns counted from 1, with
        // the end one past the match: x is at 1 to 2 in "x" and at 2 to 3 in "yx".
        EXPECT_EQ(std::vector<TMatch>(found.Matches.begin(), found.Matches.end()),
                  (std::vector<TMatch>{TMatch(1, 1, 1, 2), TMatch(2, 2, 2, 3)}));
        EXPECT_EQ(found.FileClass, FileClassText);
        // The lines take 2, 3 and 5 bytes with their line ends, 10 in all, which the details text
        // shows as 0,01 Kb.
        EXPECT_EQ(found.Size, 10);
        // The row holds the same object as the result list, not a copy.
        EXPECT_EQ(rig.Host.Rows, (std::vector<TFileData*>{rig.List[0]}));
        EXPECT_EQ(rig.Stats.FilesCounted, 1);
        EXPECT_TRUE(rig.Stats.Completed);
        EXPECT_FALSE(rig.Run.Running());
    }
}

TEST(RunSearch, StopDuringTheCountingPassRunsNoSearch) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt", "b.txt", "sub/", "sub/c.txt"});
    RunRig rig;
    // The second folder does not exist, so a search pass that ran in spite of the stop would give
    // itself away with a ShowInfo call.
    rig.Data.Folders = {dir.Path, "/nonexistent/lintrove"};
    rig.Data.CountFilesFirst = true;
    rig.Host.OnPump = [&] { rig.Engine.Stop(); };
    rig.Run.RunSearch();
    const Calls& calls = rig.Host.Calls;
    EXPECT_EQ(
        std::count(calls.begin(), calls.end(), "SetStatusText(Counting files. Please wait...)"), 1);
    // rfind with position 0 can match only at the start of the string, so each line is a test for
    // a prefix.
    for (const auto& c : calls) {
        EXPECT_EQ(c.rfind("SetProgressRange", 0), std::string::npos);
        EXPECT_EQ(c.rfind("SetStatusText(Searching", 0), std::string::npos);
        EXPECT_EQ(c.rfind("ShowInfo", 0), std::string::npos);
    }
    EXPECT_EQ(rig.Host.Statuses.back(), "Search terminated by user");
    // Leaves off the last six calls, which in a full run are those from SetViewContent to OMWAS?,
    // and takes the five before them. A call added to the closing sequence shifts these offsets.
    const Calls tail(calls.end() - 11, calls.end() - 6);
    EXPECT_EQ(tail, (Calls{"SetProgressPosition(0)", "SetStatusText(Search terminated by user)",
                           "SetDetailsText(0,'x' in *.*: 0 matches in 0 files. 0 files searched. "
                           "0 files skipped.)",
                           "SetDetailsText(1,0,00 Kb searched in 0m 0s (0,00 K/s))",
                           "SetListPopupEnabled(true)"}));
    EXPECT_TRUE(rig.List.Empty());
}

TEST(RunSearch, ASearchAgainCountsNothingFirst) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt", "b.txt=y\n"});
    RunRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Run.RunSearch();
    // b.txt holds only y, so a.txt is the only entry that the second run can take from the list.
    ASSERT_EQ(rig.List.Count(), 1);
    rig.Host.Calls.clear();
    // Searching the files in the list wins over CountFilesFirst, which is switched on here to show
    // that it has no effect. Only the second run's calls are examined, since the record was
    // cleared.
    rig.Data.SearchFilesInList = true;
    rig.Data.CountFilesFirst = true;
    rig.Run.RunSearch();
    for (const auto& c : rig.Host.Calls)
        EXPECT_EQ(c.find("Counting"), std::string::npos);
    EXPECT_EQ(rig.Host.RowPaths(), (std::vector<std::string>{dir / "a.txt"}));
    EXPECT_EQ(rig.Stats.FilesSearched, 1);
}

TEST(RunSearch, ElapsedShowsMinutesAndSecondsOnly) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt=" + std::string(12299, 'x') + "\n"});
    RunRig rig;
    rig.Data.Folders = {dir.Path};
    int calls = 0;
    // The first reading is the start and all later ones give the same end, so the result does not
    // depend on how often the clock is read. The file has 12300 bytes: 12.30 Kb over 123 s is 0.10
    // K/s.
    rig.Engine.Timer = [&] { return calls++ == 0 ? 2.0 : 2.0 + EncodeTime(1, 2, 3); };
    rig.Run.RunSearch();
    const auto& c = rig.Host.Calls;
    EXPECT_NE(
        std::find(c.begin(), c.end(), "SetDetailsText(1,12,30 Kb searched in 2m 3s (0,10 K/s))"),
        c.end());
}

TEST(RunSearch, AFailureInsideAFolderEndsOnlyThatFolder) {
    TestFolder dir;
    MakeTree(dir.Path, {"one/", "one/a.txt", "one/b.txt", "two/", "two/c.txt"});
    RunRig rig;
    rig.Data.Folders = {dir / "one", dir / "two"};
    int fails = 0;
    rig.Host.OnStatus = [&](const std::string& s) {
        // Throws only the first time a file of "one" is announced. If the walk went on to the
        // other file there, no second failure would stop it and its row would appear below, so the
        // single row shows that the folder was given up.
        if (s.find("/one/") != std::string::npos && fails++ == 0) throw std::runtime_error("boom");
    };
    rig.Run.RunSearch();
    EXPECT_EQ(rig.Host.Infos,
              (std::vector<std::string>{
                  "Search Error|An error has occured:|Unable to search in folder " + dir / "one"}));
    EXPECT_EQ(rig.Host.RowPaths(), (std::vector<std::string>{dir / "two/c.txt"}));
    EXPECT_TRUE(rig.Stats.Completed);
}

TEST(RunSearch, AFailureOutsideTheWalkRestoresTheWindowAndIsRethrown) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt"});
    RunRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Host.OnStatus = [&](const std::string& s) {
        // This exact text is shown before the first file, outside the walk of a folder, so the
        // exception is not turned into a message about a folder but reaches the caller.
        if (s == "Searching /") throw std::runtime_error("boom");
    };
    EXPECT_THROW(rig.Run.RunSearch(), std::runtime_error);
    const Calls& c = rig.Host.Calls;
    // Only the presence of these calls is checked, not their order. They undo the busy cursor, the
    // run state and the open document even though the run failed.
    for (const char* call : {"SetRunState(0)", "SetStatusText(Search terminated by user)",
                             "SetBusyCursor(false)", "EndDocument"})
        EXPECT_NE(std::find(c.begin(), c.end(), call), c.end()) << call;
    EXPECT_EQ(std::find(c.begin(), c.end(), "OMWAS?"), c.end());
    EXPECT_FALSE(rig.Run.Running());

    // The same rig must be able to run again once the hook is gone, which would fail if the first
    // run had left itself marked as running.
    rig.Host.OnStatus = nullptr;
    rig.Run.RunSearch();
    EXPECT_TRUE(rig.Stats.Completed);
}

TEST(RunSearch, IsNotReenteredFromAPumpedCommand) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt", "b.txt"});
    RunRig rig;
    rig.Data.Folders = {dir.Path};
    // Each pump asks for another run while one is active. That request must do nothing; a nested
    // run would pump again in its turn and could start yet another.
    rig.Host.OnPump = [&] { rig.Run.RunSearch(); };
    rig.Run.RunSearch();
    EXPECT_EQ(std::count(rig.Host.Calls.begin(), rig.Host.Calls.end(), "SetRunState(1)"), 1);
    EXPECT_EQ(rig.List.Count(), 2);
}
