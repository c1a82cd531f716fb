// ProfileTest.cpp - TProfile and the parameter files of TSearchData: text
// forms, the file layout, lists and their clean-up, dates, defaults, and
// files that are damaged, huge, read-only or shared by two windows.
#include "model/Profile.h"
#include "model/SearchData.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"
#include "support/TestProcesses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove {
namespace {

using testing::FolderEntries;
using testing::ReadBytes;
using testing::RunWithFileSizeLimit;
using testing::TChildProcesses;
using testing::TestFolder;

// Each test has its own config folder and fixed date formats.
class ParameterFile : public ::testing::Test {
protected:
    // The environment variable has to point at this test's folder before the code under test looks
    // for its configuration. The date format is fixed as well, because dates are stored as text
    // and would otherwise follow the machine's locale.
    void SetUp() override {
        ::setenv("LINTROVE_HOME", Folder.Path.c_str(), 1);
        InitDateFormats("en_GB"); // dd/MM/yyyy
    }
    // The variable belongs to the whole process, so without this later tests would inherit the
    // folder of a finished one.
    void TearDown() override { ::unsetenv("LINTROVE_HOME"); }

    // Starts from a new profile and new search data each time, so what a test sees comes from the
    // file or from the defaults and not from an earlier load.
    TSearchData Load(const std::string& path) {
        TProfile profile;
        profile.FileName = path;
        TSearchData data;
        data.LoadFromProfile(profile);
        return data;
    }
    // Returns nothing, because SaveToProfile gives no result here. A test that has to know whether
    // the file was written brackets the save with BeginUpdate and EndUpdate itself.
    void Save(const TSearchData& data, const std::string& path) {
        TProfile profile;
        profile.FileName = path;
        data.SaveToProfile(profile);
    }

    // Built with the fixture, hence before SetUp, which needs its path.
    TestFolder Folder;
};

// Every field of a loaded object as the defaults of a missing key give it.
void ExpectDefaults(const TSearchData& d, const std::string& what) {
    // The same checks run for many files, so the trace names the case in a failure message.
    SCOPED_TRACE(what);
    EXPECT_EQ(d.SearchString, "Not specified");
    EXPECT_TRUE(d.CountFilesFirst);
    EXPECT_TRUE(d.RecurseSubdirectories);
    // The flags whose default is off; the two that default to on are checked above.
    for (bool b : {d.ShowLog, d.MatchCase, d.SkipTextFiles, d.SkipBinaryFiles, d.SearchZips,
                   d.SkipUnderscoreDirs, d.WholeWordsOnly, d.StopAfterFirstMatch, d.Invert})
        EXPECT_FALSE(b);
    EXPECT_EQ(d.SearchMode, TSearchMode::Regex);
    EXPECT_EQ(d.TextFileFormat, TTextFileFormat::WholeLine);
    EXPECT_EQ(d.DateFilterMode, TDateFilterMode::None);
    EXPECT_EQ(d.SizeFilterMode, TSizeFilterMode::None);
    EXPECT_EQ(d.MinDate, Today());
    EXPECT_EQ(d.MaxDate, Today());
    EXPECT_EQ(d.GreaterThanDays, 7);
    EXPECT_EQ(d.LessThanDays, 7);
    EXPECT_EQ(d.MinSize, 1000);
    EXPECT_EQ(d.MaxSize, 100000);
    EXPECT_EQ(d.LessThanSize, 1000);
    EXPECT_EQ(d.GreaterThanSize, 100000);
    EXPECT_EQ(d.FieldNumber, 1);
    EXPECT_EQ(d.FieldStart, 1);
    EXPECT_EQ(d.FieldWidth, 100);
    EXPECT_EQ(d.SeparatorChar, ",");
    EXPECT_TRUE(d.FileSpecs.empty());
    EXPECT_TRUE(d.Folders.empty());
}

// Nearly every value differs from its default, so a key lost while saving or loading shows up in
// ExpectSame. SkipTextFiles is the exception: it is false in both. The list items include a folder
// with a blank, and LessThanDays is negative to cover the sign.
TSearchData Sample() {
    TSearchData d;
    d.ShowLog = true;
    d.SearchString = "needle";
    d.MatchCase = true;
    d.SkipTextFiles = false;
    d.SkipBinaryFiles = true;
    d.SearchZips = true;
    d.SkipUnderscoreDirs = true;
    d.WholeWordsOnly = true;
    d.CountFilesFirst = false;
    d.RecurseSubdirectories = false;
    d.StopAfterFirstMatch = true;
    d.Invert = true;
    d.SearchMode = TSearchMode::Quick;
    d.TextFileFormat = TTextFileFormat::Delimited;
    d.DateFilterMode = TDateFilterMode::Between;
    d.MinDate = EncodeDate(2024, 3, 5);
    d.MaxDate = EncodeDate(2024, 12, 31);
    d.GreaterThanDays = 30;
    d.LessThanDays = -2;
    d.SizeFilterMode = TSizeFilterMode::Between;
    d.MinSize = 10;
    // Close to the top of a signed 32-bit integer (2147483647), but still inside it.
    d.MaxSize = 2000000000;
    d.LessThanSize = 5;
    d.GreaterThanSize = 6;
    d.FieldNumber = 3;
    d.FieldStart = 4;
    d.FieldWidth = 5;
    d.SeparatorChar = "Tab";
    d.FileSpecs = {"*.txt", "*.c"};
    d.Folders = {"/home/me/My Files", "/data"};
    return d;
}

// Compares field by field so that a failure names the field. A field added to TSearchData goes
// unnoticed until it is listed here, and it should also get a value in Sample that differs from
// its default.
void ExpectSame(const TSearchData& a, const TSearchData& b) {
    EXPECT_EQ(a.ShowLog, b.ShowLog);
    EXPECT_EQ(a.SearchString, b.SearchString);
    EXPECT_EQ(a.MatchCase, b.MatchCase);
    EXPECT_EQ(a.SkipTextFiles, b.SkipTextFiles);
    EXPECT_EQ(a.SkipBinaryFiles, b.SkipBinaryFiles);
    EXPECT_EQ(a.SearchZips, b.SearchZips);
    EXPECT_EQ(a.SkipUnderscoreDirs, b.SkipUnderscoreDirs);
    EXPECT_EQ(a.WholeWordsOnly, b.WholeWordsOnly);
    EXPECT_EQ(a.CountFilesFirst, b.CountFilesFirst);
    EXPECT_EQ(a.RecurseSubdirectories, b.RecurseSubdirectories);
    EXPECT_EQ(a.StopAfterFirstMatch, b.StopAfterFirstMatch);
    EXPECT_EQ(a.Invert, b.Invert);
    EXPECT_EQ(a.SearchMode, b.SearchMode);
    EXPECT_EQ(a.TextFileFormat, b.TextFileFormat);
    EXPECT_EQ(a.DateFilterMode, b.DateFilterMode);
    EXPECT_EQ(a.MinDate, b.MinDate);
    EXPECT_EQ(a.MaxDate, b.MaxDate);
    EXPECT_EQ(a.GreaterThanDays, b.GreaterThanDays);
    EXPECT_EQ(a.LessThanDays, b.LessThanDays);
    EXPECT_EQ(a.SizeFilterMode, b.SizeFilterMode);
    EXPECT_EQ(a.MinSize, b.MinSize);
    EXPECT_EQ(a.MaxSize, b.MaxSize);
    EXPECT_EQ(a.LessThanSize, b.LessThanSize);
    EXPECT_EQ(a.GreaterThanSize, b.GreaterThanSize);
    EXPECT_EQ(a.FieldNumber, b.FieldNumber);
    EXPECT_EQ(a.FieldStart, b.FieldStart);
    EXPECT_EQ(a.FieldWidth, b.FieldWidth);
    EXPECT_EQ(a.SeparatorChar, b.SeparatorChar);
    EXPECT_EQ(a.FileSpecs, b.FileSpecs);
    EXPECT_EQ(a.Folders, b.Folders);
}

// Puts the section header before the given lines. Text appended after the result may open further
// sections.
std::string General(const std::string& keys) {
    return "[General Search Parameters]\r\n" + keys;
}

// Each text is read both ways. The words for true also give 1 as a number, but a number is true
// for 1 alone: "2" is false and 2. The whole text must be a number, so "12abc" and "1.5" give 0,
// not 12 or 1. Out of range gives 0 and is not clamped: 2147483647 is kept, 2147483648 becomes 0.
// A leading blank is refused here, although one in a file is removed before the conversion.
TEST(ProfileTextForms, BooleansAndIntegers) {
    const struct {
        const char* Text;
        bool State;
        int32_t Value;
    } cases[] = {
        {"True", true, 1},
        {"true", true, 1},
        {"TRUE", true, 1},
        {"yes", true, 1},
        {"Yes", true, 1},
        {"1", true, 1},
        {"False", false, 0},
        {"0", false, 0},
        {"no", false, 0},
        {"on", false, 0},
        {" 1", false, 0},
        {"", false, 0},
        {"2", false, 2},
        {"-15", false, -15},
        {"+4", false, 4},
        {"12abc", false, 0},
        {"1.5", false, 0},
        {"2147483647", false, 2147483647},
        {"-2147483648", false, INT32_MIN},
        {"2147483648", false, 0},
        {"99999999999", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileTextToBool(c.Text), c.State) << '"' << c.Text << '"';
        EXPECT_EQ(ProfileTextToInteger(c.Text), c.Value) << '"' << c.Text << '"';
    }
    EXPECT_EQ(ProfileBoolText(true), "True");
    EXPECT_EQ(ProfileBoolText(false), "False");
}

TEST_F(ParameterFile, ProfileStartsOnWinIniAndNeedsAllThreeNames) {
    TProfile profile;
    EXPECT_EQ(profile.FileName, "WIN.INI");
    const std::string path = Folder / "p.ini";
    const struct {
        std::string File, Section, Entry;
    } incomplete[] = {{"", "S", "K"}, {path, "", "K"}, {path, "S", ""}};
    // Each round leaves one of the three names empty. Both reading and assigning must then do
    // nothing, and an assignment gives no sign that it was dropped.
    for (const auto& c : incomplete) {
        profile.FileName = c.File;
        profile.Section = c.Section;
        profile.Entry = c.Entry;
        profile.DefaultText = "default";
        EXPECT_EQ(profile.Text(), "") << "no read: not even the default";
        profile.SetText("v");
        profile.SetState(true);
        profile.SetValue(5);
    }
    // Checked once after the loop: a single stray write in any round would have left a file here.
    EXPECT_TRUE(FolderEntries(Folder.Path).empty()) << "nothing was written";
}

TEST_F(ParameterFile, ProfileReadsAndAssignsAtOnce) {
    TProfile profile;
    profile.FileName = Folder / "p.ini";
    profile.Section = "S";
    profile.Entry = "K";
    profile.DefaultText = "7";
    // The file does not exist yet, so Text falls back to DefaultText, and Value converts that same
    // text to 7.
    EXPECT_EQ(profile.Text(), "7");
    EXPECT_EQ(profile.Value(), 7);
    profile.SetValue(-3);
    // Reading the bytes directly, not through the profile, shows that the assignment reached the
    // disk and is not just held in memory.
    EXPECT_EQ(ReadBytes(profile.FileName), "[S]\r\nK=-3\r\n") << "written at once";
    EXPECT_EQ(profile.Value(), -3);
    profile.SetState(true);
    EXPECT_EQ(profile.Text(), "True");
    EXPECT_TRUE(profile.State());
    profile.SetText("");
    // A key that is present but empty differs from a missing one: DefaultText is still "7" here
    // and must not appear.
    EXPECT_EQ(profile.Text(), "") << "an empty value is not the default";
    EXPECT_EQ(ReadBytes(profile.FileName), "[S]\r\nK=\r\n") << "the key stays";
}

// The lists are emptied so that the file consists of the general section alone; an empty list
// leaves not even its section header. The exact comparison fixes key order, spelling and CR LF
// line ends. Modes are stored as numbers (Quick is 2, Delimited is 1, Between is 3), so
// renumbering these enums would change the meaning of saved files. Dates follow the format set in
// SetUp: 5 March 2024 is 05/03/2024.
TEST_F(ParameterFile, NewFileHoldsThe28KeysInOrder) {
    TSearchData d = Sample();
    d.FileSpecs.clear();
    d.Folders.clear();
    const std::string path = Folder / "new.par";
    Save(d, path);
    EXPECT_EQ(ReadBytes(path), General("Show Log=True\r\n"
                                       "Search String=needle\r\n"
                                       "Match Case=True\r\n"
                                       "Skip Text Files=False\r\n"
                                       "Skip Binary Files=True\r\n"
                                       "Search ZIPs=True\r\n"
                                       "Skip Underscore Dirs=True\r\n"
                                       "Whole Words Only=True\r\n"
                                       "Count Files First=False\r\n"
                                       "Recurse Subdirectories=False\r\n"
                                       "Stop after first match=True\r\n"
                                       "Invert=True\r\n"
                                       "Search Mode=2\r\n"
                                       "Text File Format=1\r\n"
                                       "Date Filter Mode=3\r\n"
                                       "Min Date=05/03/2024\r\n"
                                       "Max Date=31/12/2024\r\n"
                                       "Greater Than Days=30\r\n"
                                       "Less Than Days=-2\r\n"
                                       "Size Filter Mode=3\r\n"
                                       "Min Size=10\r\n"
                                       "Max Size=2000000000\r\n"
                                       "Less Than Size=5\r\n"
                                       "Greater Than Size=6\r\n"
                                       "Field Number=3\r\n"
                                       "Field Start=4\r\n"
                                       "Field Width=5\r\n"
                                       "Separator Char=Tab\r\n"));
}

// The loaded object is compared with the original first. The raw text is then searched as well,
// because a round trip alone would also succeed if writer and reader shared a wrong layout. Each
// list has its own section, with keys counted from 0.
TEST_F(ParameterFile, SavedParametersLoadBackTheSame) {
    const TSearchData d = Sample();
    const std::string path = Folder / "round.par";
    Save(d, path);
    ExpectSame(Load(path), d);
    EXPECT_NE(ReadBytes(path).find("[Active File Specifications]\r\n0=*.txt\r\n1=*.c\r\n"),
              std::string::npos);
    EXPECT_NE(ReadBytes(path).find(
                  "[Active Directory Specifications]\r\n0=/home/me/My Files\r\n1=/data\r\n"),
              std::string::npos);
}

// The key name alone is not enough: "Search String=x" below another section must not be picked up.
TEST_F(ParameterFile, MissingSectionGivesTheDefaults) {
    const std::string path = Folder.Write("other.par", "[Something Else]\r\nSearch String=x\r\n");
    ExpectDefaults(Load(path), "no General Search Parameters section");
}

// A key that is present does not fall back to its default even when its text makes no sense:
// "Field Width=wide" gives 0, while the cases without that key show the default of 100. Text is
// cleaned before the conversion, so " 42 " gives 42 and a quoted 17 gives 17. The words for true
// also work in a number field, which is why "Field Width=True" gives 1.
TEST_F(ParameterFile, KeyTextForms) {
    const struct {
        const char* Line;
        bool MatchCase;
        int32_t FieldWidth;
    } cases[] = {
        {"Match Case=yes", true, 100},   {"Match Case=TRUE", true, 100},
        {"Match Case=1", true, 100},     {"Match Case=on", false, 100},
        {"Match Case=", false, 100},     {"Field Width=True", false, 1},
        {"Field Width=", false, 0},      {"Field Width=wide", false, 0},
        {"Field Width= 42 ", false, 42}, {"Field Width=\"17\"", false, 17},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, so a key from the case before cannot leak
        // into the next.
        const std::string path = Folder.Write("forms.par", General(std::string(c.Line) + "\r\n"));
        const TSearchData d = Load(path);
        EXPECT_EQ(d.MatchCase, c.MatchCase) << c.Line;
        EXPECT_EQ(d.FieldWidth, c.FieldWidth) << c.Line;
    }
}

// The number is read as an integer and then cut to one byte: 258 is 256 + 2 and gives 2, 256 gives
// 0, -1 gives 255. No range check follows, so an enum loaded from a file can hold a value without
// a name, and code that switches on it has to expect that.
TEST_F(ParameterFile, ByteFieldsKeepTheLowEightBits) {
    const struct {
        const char* Text;
        uint8_t Byte;
    } cases[] = {{"1", 1}, {"256", 0}, {"258", 2}, {"-1", 255}, {"True", 1}};
    for (const auto& c : cases) {
        const std::string path =
            Folder.Write("bytes.par", General(std::string("Search Mode=") + c.Text +
                                              "\r\nSize Filter Mode=" + c.Text + "\r\n"));
        const TSearchData d = Load(path);
        EXPECT_EQ(static_cast<int>(d.SearchMode), c.Byte) << c.Text;
        EXPECT_EQ(static_cast<int>(d.SizeFilterMode), c.Byte) << c.Text;
    }
}

// Two rules meet here. A date that is missing or empty becomes today by itself and leaves the
// other alone. A date with text that does not convert makes both of them today, even if the other
// is good: "garbage" with 06/06/2024 loses the June date. A two-digit year is accepted (5/3/24 is
// 5 March 2024), but the year-first form is not, as it does not fit the format set in SetUp.
TEST_F(ParameterFile, DatesThatDoNotConvertMakeBothToday) {
    const TDateTime march5 = EncodeDate(2024, 3, 5), june6 = EncodeDate(2024, 6, 6);
    const TDateTime today = Today();
    const struct {
        const char* Keys;
        TDateTime Min, Max;
    } cases[] = {
        {"Min Date=05/03/2024\r\nMax Date=06/06/2024\r\n", march5, june6},
        {"Min Date=5/3/24\r\nMax Date=6/6/2024\r\n", march5, june6},
        {"", today, today},
        {"Min Date=\r\nMax Date=06/06/2024\r\n", today, june6},
        {"Min Date=05/03/2024\r\n", march5, today},
        {"Min Date=garbage\r\nMax Date=06/06/2024\r\n", today, today},
        {"Min Date=05/03/2024\r\nMax Date=99/99/2024\r\n", today, today},
        {"Min Date=2024-03-05\r\nMax Date=06/06/2024\r\n", today, today},
    };
    for (const auto& c : cases) {
        const std::string path = Folder.Write("dates.par", General(c.Keys));
        const TSearchData d = Load(path);
        EXPECT_EQ(d.MinDate, c.Min) << c.Keys;
        EXPECT_EQ(d.MaxDate, c.Max) << c.Keys;
    }
}

// Saving does not delete keys. When five items shrink to three, keys 3 and 4 stay with empty
// values, so that the old "d" and "e" do not come back as items on the next load.
TEST_F(ParameterFile, ShorterListLeavesEmptyKeysBehind) {
    const std::string path = Folder / "list.par";
    TSearchData d;
    d.FileSpecs = {"a", "b", "c", "d", "e"};
    Save(d, path);
    d.FileSpecs = {"x", "y", "z"};
    Save(d, path);
    EXPECT_NE(
        ReadBytes(path).find("[Active File Specifications]\r\n0=x\r\n1=y\r\n2=z\r\n3=\r\n4=\r\n"),
        std::string::npos);
    EXPECT_EQ(Load(path).FileSpecs, (TStringList{"x", "y", "z"}));
}

TEST_F(ParameterFile, MissingKeyEndsAList) {
    const std::string path =
        Folder.Write("gap.par", "[Active Directory Specifications]\r\n0=/a\r\n1=/b\r\n3=/d\r\n");
    // The reader counts upwards and stops at the first number it does not find. Key 2 is absent,
    // so "/d" under key 3 is not reached.
    EXPECT_EQ(Load(path).Folders, (TStringList{"/a", "/b"}));
}

// Saving a shorter list empties the leftover keys up to 99 and no further. After 120 folders
// shrink to 2, keys 2 to 99 are empty, while 100 to 119 still hold "/f100" to "/f119". The load
// nevertheless gives two folders, because an empty value ends a list just as a missing key does,
// so the old entries are out of reach.
TEST_F(ParameterFile, StaleKeyCleanUpStopsAtKey99) {
    const std::string path = Folder / "long.par";
    TSearchData d;
    for (int i = 0; i < 120; ++i)
        d.Folders.push_back("/f" + std::to_string(i));
    Save(d, path);
    EXPECT_EQ(Load(path).Folders.size(), 120u) << "the readers have no bound";
    d.Folders = {"/new0", "/new1"};
    Save(d, path);
    TProfile profile;
    profile.FileName = path;
    profile.Section = "Active Directory Specifications";
    for (int k = 2; k < 120; ++k) {
        // Looks at each stored key by itself, since loading the list would hide what lies behind
        // the first empty one.
        profile.Entry = std::to_string(k);
        EXPECT_EQ(profile.Text(), k <= 99 ? "" : "/f" + std::to_string(k)) << k;
    }
    EXPECT_EQ(Load(path).Folders, (TStringList{"/new0", "/new1"}));
}

// The limit of 255 characters applies to reading, not to writing. Loading such a file and saving
// it again therefore replaces the long value by its first 255 characters. List items are cut in
// the same way.
TEST_F(ParameterFile, ValuesLongerThan255ComeBackCut) {
    TSearchData d;
    d.SearchString = std::string(300, 's');
    d.FileSpecs = {std::string(10000, 'f')};
    const std::string path = Folder / "cut.par";
    Save(d, path);
    EXPECT_NE(ReadBytes(path).find("Search String=" + d.SearchString + "\r\n"), std::string::npos)
        << "the file holds the whole value";
    const TSearchData back = Load(path);
    EXPECT_EQ(back.SearchString, std::string(255, 's'));
    EXPECT_EQ(back.FileSpecs, TStringList{std::string(255, 'f')});
}

// An existing file is edited, not rebuilt. Keys already there change their value where they stand,
// foreign sections, comments and keys are kept, and missing keys are added at the end of the
// section in their usual order. The added lines end in a plain line feed like the rest of this
// file, not in the CR LF of a new one.
TEST_F(ParameterFile, SaveUpdatesAnExistingFileInPlace) {
    const std::string path = Folder.Write("mine.par", "; my notes\n"
                                                      "[Mine]\n"
                                                      "Colour=blue\n"
                                                      "[General Search Parameters]\n"
                                                      "Field Width=9\n"
                                                      "My Own Key=kept\n"
                                                      "Search String=old\n");
    TSearchData d = Sample();
    Save(d, path);
    const std::string after = ReadBytes(path);
    const std::string start = "; my notes\n"
                              "[Mine]\n"
                              "Colour=blue\n"
                              "[General Search Parameters]\n"
                              "Field Width=5\n"
                              "My Own Key=kept\n"
                              "Search String=needle\n"
                              "Show Log=True\n"
                              "Match Case=True\n";
    // Compares just the beginning, which ends with the first two added keys; the load below covers
    // the remaining ones.
    EXPECT_EQ(after.substr(0, start.size()), start) << after;
    ExpectSame(Load(path), d);
}

// Reading removes outer blanks and one pair of enclosing quotes, so the writer has to protect a
// text that itself begins or ends with them. Without that, " lead" would come back as "lead". The
// texts go through both a plain key and a list item, as the two are stored in different sections.
TEST_F(ParameterFile, QuotesAndEdgeBlanksComeBackExactly) {
    const std::string texts[] = {"\"abc\"", "'abc'", " lead", "trail ", "  ", "\"", "a \"b\""};
    for (const std::string& t : texts) {
        TSearchData d;
        d.SearchString = t;
        d.FileSpecs = {t};
        const std::string path = Folder / "quote.par";
        Save(d, path);
        const TSearchData back = Load(path);
        EXPECT_EQ(back.SearchString, t);
        EXPECT_EQ(back.FileSpecs, TStringList{t});
    }
    // A file written by hand with quotes around a value loses them.
    const std::string path = Folder.Write("hand.par", General("Search String=\"abc\"\r\n"));
    EXPECT_EQ(Load(path).SearchString, "abc");
}

// An empty value ends a list when it is read, so the save must not put one between two items. The
// empty item is dropped and "*.b" moves up behind "*.a".
TEST_F(ParameterFile, EmptyListItemDoesNotLoseTheItemsAfterIt) {
    TSearchData d;
    d.FileSpecs = {"*.a", "", "*.b"};
    const std::string path = Folder / "empty-item.par";
    Save(d, path);
    EXPECT_EQ(Load(path).FileSpecs, (TStringList{"*.a", "*.b"}));
}

TEST_F(ParameterFile, LineEndEndsAValue) {
    TSearchData d;
    // The second line imitates a key. Search String is written before Search Mode and the first of
    // two equal keys wins, so an uncut value would switch the mode to Quick.
    d.SearchString = "first\r\nSearch Mode=2";
    const std::string path = Folder / "crlf.par";
    Save(d, path);
    const TSearchData back = Load(path);
    EXPECT_EQ(back.SearchString, "first");
    EXPECT_EQ(back.SearchMode, TSearchMode::Regex) << "no key can be slipped in through a value";
}

// A value is read as a C string: it ends at a NUL in the file, and the file
// saved again holds no NUL (nor the rest of the old value).
TEST_F(ParameterFile, NulInsideAValueEndsIt) {
    // Built by count, because a string literal with a NUL would be cut there when converted to
    // std::string.
    const std::string nul(1, '\0');
    const std::string path =
        Folder.Write("nul.par", General("Search String=Wor" + nul + "ld\r\nSeparator Char=\";" +
                                        nul + "\"\r\n") +
                                    "[Active File Specifications]\r\n0=*.t" + nul + "xt\r\n");
    TSearchData d = Load(path);
    EXPECT_EQ(d.SearchString, "Wor");
    // The NUL sits between the semicolon and the closing quote, yet neither the NUL nor a quote
    // ends up in the value.
    EXPECT_EQ(d.SeparatorChar, ";");
    EXPECT_EQ(d.FileSpecs, TStringList{"*.t"});
    Save(d, path);
    EXPECT_EQ(ReadBytes(path).find('\0'), std::string::npos);
    // The length of 3 keeps the NUL inside the string, so this time it comes from memory and the
    // writer has to stop at it.
    d.SearchString = std::string("a\0b", 3);
    Save(d, path);
    EXPECT_EQ(ReadBytes(path).find('\0'), std::string::npos);
    EXPECT_EQ(Load(path).SearchString, "a");
}

// LoadFromProfile leaves DefaultText empty, whereas SaveToProfile leaves the caller's text as it
// was. A caller who goes on using the profile after a load has to set DefaultText again.
TEST_F(ParameterFile, SaveKeepsDefaultTextAndLoadEmptiesIt) {
    const std::string path = Folder / "dt.par";
    TProfile profile;
    profile.FileName = path;
    profile.DefaultText = "mine";
    TSearchData d;
    d.FileSpecs = {"*.x"};
    d.SaveToProfile(profile);
    EXPECT_EQ(profile.DefaultText, "mine");
    d.LoadFromProfile(profile);
    EXPECT_EQ(profile.DefaultText, "");
    EXPECT_EQ(d.FileSpecs, TStringList{"*.x"});
}

// Damaged and odd files: nothing crashes, and every missing key reads as its
// default.
TEST_F(ParameterFile, BadFilesReadAsDefaults) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += static_cast<char>(random() & 0xFF);
    // A line without an equals sign is no key, and a key above the first header belongs to no
    // section. In the duplicate case the first section holds Field Width=100, which equals the
    // default, so ExpectDefaults can still be used to show that the second section is ignored.
    const struct {
        const char* What;
        std::string Text;
    } cases[] = {
        {"empty file", ""},
        {"binary garbage", garbage},
        {"lines without =", General("Search String\r\nMatch Case\r\nnonsense\r\n")},
        {"key line before any section", "Search String=early\r\nMatch Case=True\r\n" + General("")},
        {"a later duplicate section is not read",
         General("Field Width=100\r\n") + General("Search String=second\r\nMatch Case=True\r\n")},
    };
    for (const auto& c : cases) {
        const std::string path = Folder.Write("bad.par", c.Text);
        ExpectDefaults(Load(path), c.What);
    }
    ExpectDefaults(Load(Folder / "missing.par"), "missing file");
}

// The starting parameters were built by hand in several places, and two of
// them disagreed with a missing default.par on the search string and the
// counting pass.
TEST_F(ParameterFile, DefaultsAreWhatAMissingFileGives) {
    const TSearchData defaults = TSearchData::Defaults();
    ExpectDefaults(defaults, "factory");
    // Ties Defaults to the loader: a default changed in one of the two places and not in the other
    // fails here.
    ExpectSame(defaults, Load(Folder / "missing.par"));
}

// The first section and the first key decide, and later ones are not merged in. The repeated 0
// does not replace "*.a", and key 2 in the second section does not extend the list, which
// therefore ends after "*.c". The repeats in lower case change nothing either.
TEST_F(ParameterFile, DuplicateKeysTheFirstWins) {
    const std::string path =
        Folder.Write("dup.par", General("Search String=first\r\nsearch string=second\r\n") +
                                    "[Active File Specifications]\r\n0=*.a\r\n0=*.b\r\n1=*.c\r\n" +
                                    "[active file specifications]\r\n2=*.d\r\n");
    const TSearchData d = Load(path);
    EXPECT_EQ(d.SearchString, "first");
    EXPECT_EQ(d.FileSpecs, (TStringList{"*.a", "*.c"}));
}

// Each kind of field meets the same oversized text. Strings are cut to 255 characters, the date
// does not convert and becomes today, and the number becomes 0, not the default of 100, because
// its key exists.
TEST_F(ParameterFile, ValuesOfTenThousandCharacters) {
    const std::string longText(10000, 'q');
    const std::string path =
        Folder.Write("tenk.par", General("Search String=" + longText + "\r\nMin Date=" + longText +
                                         "\r\nField Width=" + longText + "\r\n") +
                                     "[Active File Specifications]\r\n0=" + longText + "\r\n");
    const TSearchData d = Load(path);
    EXPECT_EQ(d.SearchString, std::string(255, 'q'));
    EXPECT_EQ(d.MinDate, Today());
    EXPECT_EQ(d.FieldWidth, 0);
    EXPECT_EQ(d.FileSpecs, TStringList{std::string(255, 'q')});
}

TEST_F(ParameterFile, FiftyMegabyteFileLoadsAndSaves) {
    std::string big = General("Search String=found\r\n");
    // Room for the padding is taken at once, to avoid copying many megabytes each time the string
    // grows.
    big.reserve(51u << 20);
    big += "[Padding]\r\n";
    const std::string filler(100, 'p');
    // The loop is bounded by size and not by count; i just makes the key names differ.
    for (int i = 0; big.size() < (50u << 20); ++i)
        big += "P" + std::to_string(i) + "=" + filler + "\r\n";
    big += "[Active File Specifications]\r\n";
    // A list of 100 000 items: the reader looks each key up once, cheaply.
    for (int i = 0; i < 100000; ++i)
        big += std::to_string(i) + "=*." + std::to_string(i) + "\r\n";
    const std::string path = Folder.Write("big.par", big);

    const TSearchData d = Load(path);
    EXPECT_EQ(d.SearchString, "found");
    ASSERT_EQ(d.FileSpecs.size(), 100000u);
    EXPECT_EQ(d.FileSpecs.back(), "*.99999");

    TSearchData small;
    small.SearchString = "changed";
    small.FileSpecs = {"*.one"};
    // The short list replaces 100 000 items, but the clean-up ends at key 99, so the larger keys
    // remain in the file. The load still finds one item because key 1 is now empty.
    Save(small, path);
    const TSearchData back = Load(path);
    EXPECT_EQ(back.SearchString, "changed");
    EXPECT_EQ(back.FileSpecs, TStringList{"*.one"});
    EXPECT_GT(ReadBytes(path).size(), 50u << 20) << "the padding is kept";
}

// The folder itself stays writable, so the file's own mode is the one thing in the way; a new file
// renamed over the old one would get past it. The save has to respect the mode and give up
// silently.
TEST_F(ParameterFile, ReadOnlyFileSaveReportsNothingAndChangesNothing) {
    const std::string path = Folder / "ro.par";
    Save(Sample(), path);
    const std::string before = ReadBytes(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    TSearchData d;
    d.SearchString = "other";
    Save(d, path); // no exception, no message
    EXPECT_EQ(ReadBytes(path), before);
    ExpectSame(Load(path), Sample());
    // Also shows that the refused save left no second file behind in the folder.
    EXPECT_EQ(FolderEntries(Folder.Path), std::vector<std::string>{"ro.par"});
}

// A folder at the path counts as a file that cannot be read, so loading gives the defaults. The
// save must fail quietly and leave the folder standing, which the stat call confirms.
TEST_F(ParameterFile, FolderInPlaceOfTheFile) {
    const std::string path = Folder / "dir.par";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ExpectDefaults(Load(path), "a folder");
    Save(Sample(), path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ParameterFile, DiskFullWhileSavingKeepsThePreviousFile) {
    const std::string path = Folder / "full.par";
    Save(Sample(), path);
    const std::string before = ReadBytes(path);
    // 100 folders of 208 characters need more than 20000 bytes, so the write has to fail at the
    // limit of 4096.
    const int saved = RunWithFileSizeLimit(4096, [&] {
        TSearchData d;
        for (int i = 0; i < 100; ++i)
            d.Folders.push_back("/folder/" + std::string(200, 'x'));
        TProfile profile;
        profile.FileName = path;
        // Brackets the save to learn its outcome, which EndUpdate returns; Save would hide it. The
        // lambda turns it into 1 for success and 0 for failure.
        profile.BeginUpdate();
        d.SaveToProfile(profile);
        return profile.EndUpdate() ? 1 : 0;
    });
    EXPECT_EQ(saved, 0) << "the save failed";
    EXPECT_EQ(ReadBytes(path), before);
    // The failed attempt must not leave a half-written file next to the good one.
    EXPECT_EQ(FolderEntries(Folder.Path), std::vector<std::string>{"full.par"});
}

// Two windows closing at once both save default.par: the file is always one
// window's parameters whole, never a mixture, and always readable.
TEST_F(ParameterFile, TwoWindowsSavingAtOnceNeverMix) {
    const std::string path = Folder / "default.par";
    constexpr int Rounds = 12;
    // Two processes, numbered 0 and 1, save to one path while this process keeps loading it. Each
    // save carries its window and round in every field that is set, so one load is enough to tell
    // whether its parts belong together.
    TChildProcesses windows(2, [&](int c) {
        for (int i = 0; i < Rounds; ++i) {
            TSearchData d;
            const std::string tag = std::to_string(c) + "-" + std::to_string(i);
            d.SearchString = "window " + tag;
            // Encodes the same pair as the tag: window 1 in round 3 gives 1003. With 12 rounds the
            // two ranges cannot overlap.
            d.FieldWidth = c * 1000 + i;
            // Lists of different lengths, so a mixture would show.
            for (int k = 0; k < (c == 0 ? 3 : 7); ++k)
                d.FileSpecs.push_back(tag + "." + std::to_string(k));
            Save(d, path);
        }
        return true;
    });
    ASSERT_EQ(windows.Started(), 2);
    int loads = 0;
    // Tests the condition last, so at least one load takes place even if both children have
    // already finished.
    do {
        const TSearchData d = Load(path);
        ++loads;
        // The default text means that neither window has written the file yet, so there is nothing
        // to compare.
        if (d.SearchString != "Not specified") {
            // Skips the 7 characters of "window ". From "window 1-11" the tag is "1-11": its first
            // character is the window, and the text from position 2 is the round, 11.
            const std::string tag = d.SearchString.substr(7);
            const int c = tag[0] - '0';
            EXPECT_EQ(d.FieldWidth, c * 1000 + std::stoi(tag.substr(2))) << tag;
            // Stops the test on a wrong count, so the loop below does not compare items of a mixed
            // list. When window 0 saves over window 1, keys 3 to 6 are left over and must have
            // been emptied for the count to be 3.
            ASSERT_EQ(d.FileSpecs.size(), c == 0 ? 3u : 7u) << tag;
            for (std::size_t k = 0; k < d.FileSpecs.size(); ++k)
                EXPECT_EQ(d.FileSpecs[k], tag + "." + std::to_string(k));
        }
    } while (windows.Running());
    EXPECT_EQ(windows.Wait(), 0);
    const TSearchData last = Load(path);
    // Whichever window saved last did so in its final round, number 11, so these two texts are the
    // possible ends.
    EXPECT_TRUE(last.SearchString == "window 0-11" || last.SearchString == "window 1-11")
        << last.SearchString << " after " << loads << " loads";
}

} // namespace
} // namespace lintrove
