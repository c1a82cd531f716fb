// SettingsTest.cpp - the stored preferences: TProgramData, TReplaceData, the
// history lists, the assistant's choices, column widths and window bounds,
// read and written through the user's settings store.
#include "model/ProgramData.h"
#include "model/ReplaceData.h"
#include "model/StoredSettings.h"
#include "platform/persistence/Registry.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace lintrove {
namespace {

using testing::TestFolder;

// Points LINTROVE_HOME at a test folder for the length of one test, so that reading and writing
// never touch the settings of whoever runs it. GoogleTest builds a new fixture for each test, and
// Folder exists before SetUp asks for its path. The variable belongs to the whole process, so
// these tests must not run side by side in threads.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("LINTROVE_HOME", Folder.Path.c_str(), 1); }
    void TearDown() override { ::unsetenv("LINTROVE_HOME"); }

    // Writes values into a key of the user's store and flushes.
    void Store(const std::string& key, const std::function<void(TRegistry&)>& write) {
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // with a store that lacks the values.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SettingsKeyPath(key), true));
        write(reg);
        ASSERT_TRUE(reg.Flush());
    }

    TestFolder Folder;
};

// Every value of key "General", less those named in omit.
void StoreGeneral(TRegistry& r, const std::vector<std::string>& omit = {}) {
    // An omitted value is simply not written, so an older one would survive in the store; callers
    // remove the file first. Apart from Horizontal Split, the values written differ from false, 0
    // and empty, which lets a test tell a value that was read from one that was not reached.
    const auto keep = [&](const char* name) {
        return std::find(omit.begin(), omit.end(), name) == omit.end();
    };
    if (keep("Expert Mode")) r.WriteBool("Expert Mode", true);
    if (keep("Horizontal Split")) r.WriteBool("Horizontal Split", false);
    if (keep("Editor Command")) r.WriteString("Editor Command", "kate $f");
    if (keep("Short Filenames")) r.WriteBool("Short Filenames", true);
    if (keep("Match Window")) r.WriteInteger("Match Window", 3);
    if (keep("OMWAS")) r.WriteBool("OMWAS", true);
    if (keep("ExitConfirm")) r.WriteBool("ExitConfirm", true);
    if (keep("ShowDlgOnStart")) r.WriteBool("ShowDlgOnStart", true);
}

TEST_F(Settings, FirstStartGivesTheDefaults) {
    TProgramData program;
    // SetDefaults is not called here: with no key "General" in the store, ReadSettings has to
    // supply the defaults itself.
    program.ReadSettings();
    EXPECT_FALSE(program.ExpertMode);
    EXPECT_TRUE(program.HorizontalSplit);
    EXPECT_EQ(program.EditorCommand, "xdg-open $f");
    EXPECT_FALSE(program.ShortFilenames);
    EXPECT_EQ(program.MatchWindow, 0);
    EXPECT_FALSE(program.OMWAS);
    EXPECT_TRUE(program.ExitConfirm);
    EXPECT_TRUE(program.ShowDlgOnStart);
    EXPECT_EQ(program.RunState, RunStateIdle);
    EXPECT_EQ(program.SelectedItem, nullptr);
    EXPECT_EQ(program.ViewedFile, nullptr);

    TReplaceData replace;
    replace.ReadSettings();
    EXPECT_EQ(replace.ReplaceString, "");
    EXPECT_FALSE(replace.Confirmation);
    EXPECT_FALSE(replace.Overwrite);
    EXPECT_EQ(replace.Mode, ReplaceModeAllFiles);
    EXPECT_FALSE(replace.MakeBackup);
    EXPECT_FALSE(std::ifstream(RegistryFileName()).good()) << "reading writes nothing";
}

TEST_F(Settings, ProgramDataRoundTrip) {
    // Every stored field gets a value other than its default, so a value lost on the way cannot
    // pass by falling back to the default.
    TProgramData program;
    program.ExpertMode = true;
    program.HorizontalSplit = false;
    program.EditorCommand = "vi +$l \"$f\"";
    program.ShortFilenames = true;
    program.MatchWindow = 7;
    program.OMWAS = true;
    program.ExitConfirm = false;
    program.ShowDlgOnStart = false;
    program.RunState = RunStateSearching; // never stored
    program.WriteSettings();

    TProgramData back;
    back.ReadSettings();
    EXPECT_TRUE(back.ExpertMode);
    EXPECT_FALSE(back.HorizontalSplit);
    EXPECT_EQ(back.EditorCommand, "vi +$l \"$f\"");
    EXPECT_TRUE(back.ShortFilenames);
    EXPECT_EQ(back.MatchWindow, 7);
    EXPECT_TRUE(back.OMWAS);
    EXPECT_FALSE(back.ExitConfirm);
    EXPECT_FALSE(back.ShowDlgOnStart);
    EXPECT_EQ(back.RunState, RunStateIdle);

    // The stored types matter as much as the values, because ReadSettings stops at a boolean or
    // integer of another type.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKeyPath(GeneralKey), false));
    for (const char* name : {"Expert Mode", "Horizontal Split", "Short Filenames", "Match Window",
                             "OMWAS", "ExitConfirm", "ShowDlgOnStart"})
        EXPECT_EQ(reg.GetDataType(name), TRegDataType::DWord) << name;
    EXPECT_EQ(reg.ReadInteger("Expert Mode"), 1) << "booleans are DWORD 0 or 1";
    EXPECT_EQ(reg.GetDataType("Editor Command"), TRegDataType::String);
}

// With key "General" present, a missing or mistyped boolean or integer ends
// the reading: what was read stays, the rest is false, 0 or empty.
TEST_F(Settings, ProgramDataReadingEndsAtTheFirstBadValue) {
    // The expected values show how far the reading came. With OMWAS missing, ExitConfirm and
    // ShowDlgOnStart come out false although both are stored as true, while Match Window, read
    // earlier, keeps its 3. Editor Command is the exception: missing it is just empty, but with
    // another type it ends the reading like the rest.
    struct Fields {
        bool ExpertMode, HorizontalSplit;
        const char* EditorCommand;
        bool ShortFilenames;
        int32_t MatchWindow;
        bool OMWAS, ExitConfirm, ShowDlgOnStart;
    };
    const auto none = [](TRegistry&) {};
    const struct {
        const char* What;
        std::vector<std::string> Omit;
        std::function<void(TRegistry&)> Change;
        Fields Expected;
    } cases[] = {
        {"all present", {}, none, {true, false, "kate $f", true, 3, true, true, true}},
        {"no OMWAS", {"OMWAS"}, none, {true, false, "kate $f", true, 3, false, false, false}},
        {"no Editor Command: empty, and the reading goes on",
         {"Editor Command"},
         none,
         {true, false, "", true, 3, true, true, true}},
        {"no Expert Mode",
         {"Expert Mode"},
         none,
         {false, false, "", false, 0, false, false, false}},
        {"no ShowDlgOnStart",
         {"ShowDlgOnStart"},
         none,
         {true, false, "kate $f", true, 3, true, true, false}},
        {"Editor Command of another type",
         {},
         [](TRegistry& r) { r.WriteInteger("Editor Command", 5); },
         {true, false, "", false, 0, false, false, false}},
        {"Horizontal Split stored as text",
         {},
         [](TRegistry& r) { r.WriteString("Horizontal Split", "1"); },
         {true, false, "", false, 0, false, false, false}},
        {"Match Window 7",
         {},
         [](TRegistry& r) { r.WriteInteger("Match Window", 7); },
         {true, false, "kate $f", true, 7, true, true, true}},
        {"Match Window above 10 is kept to 10",
         {},
         [](TRegistry& r) { r.WriteInteger("Match Window", 25); },
         {true, false, "kate $f", true, 10, true, true, true}},
        {"Match Window below 0 is kept to 0",
         {},
         [](TRegistry& r) { r.WriteInteger("Match Window", -3); },
         {true, false, "kate $f", true, 0, true, true, true}},
        {"value names without case",
         {},
         [](TRegistry& r) { r.WriteString("EDITOR COMMAND", "nano $f"); },
         {true, false, "nano $f", true, 3, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts without a store; otherwise a value named in Omit would still be there
        // from the case before.
        std::remove(RegistryFileName().c_str());
        Store(GeneralKey, [&](TRegistry& r) {
            StoreGeneral(r, c.Omit);
            // Change runs after the full set is written, so it overwrites single values. "EDITOR
            // COMMAND" replaces "Editor Command" in this way, as names are compared without case.
            c.Change(r);
        });
        TProgramData p;
        // This sets ExitConfirm to true, yet the case without OMWAS expects false: once the key
        // exists, ReadSettings must clear the fields and not leave earlier contents in those it
        // does not reach.
        p.SetDefaults(); // not kept when the key exists
        p.ReadSettings();
        EXPECT_EQ(p.ExpertMode, c.Expected.ExpertMode);
        EXPECT_EQ(p.HorizontalSplit, c.Expected.HorizontalSplit);
        EXPECT_EQ(p.EditorCommand, c.Expected.EditorCommand);
        EXPECT_EQ(p.ShortFilenames, c.Expected.ShortFilenames);
        EXPECT_EQ(p.MatchWindow, c.Expected.MatchWindow);
        EXPECT_EQ(p.OMWAS, c.Expected.OMWAS);
        EXPECT_EQ(p.ExitConfirm, c.Expected.ExitConfirm);
        EXPECT_EQ(p.ShowDlgOnStart, c.Expected.ShowDlgOnStart);
    }
}

// "Search Threads", "ZIP Extract Limit" and "Record Memory Limit" are read
// each on its own after the other values of "General": missing or bad, each
// is 0 (automatic) and the others are read as before; a value out of range
// is brought into it.
TEST_F(Settings, LimitsReadEachOnItsOwn) {
    // These pick the field a case looks at, so that one table serves the three limits.
    const auto threads = [](const TProgramData& p) { return p.SearchThreads; };
    const auto zip = [](const TProgramData& p) { return p.ZipExtractLimit; };
    const auto record = [](const TProgramData& p) { return p.RecordMemoryLimitMB; };
    const auto integer = [](const char* name, int32_t value) {
        // The returned function runs long after this call has ended, so it must capture name and
        // value by copy; references to the parameters would dangle.
        return [=](TRegistry& r) { r.WriteInteger(name, value); };
    };
    // Out of range and wrong type are handled differently: -5 is brought up to 0 and INT32_MAX
    // down to the bound, while the text "9" is not converted to 9 but counts as bad and gives 0.
    const struct {
        const char* What;
        std::function<void(TRegistry&)> Change;
        std::function<int32_t(const TProgramData&)> Field;
        int32_t Expected;
    } cases[] = {
        {"threads missing", [](TRegistry&) {}, threads, 0},
        {"threads 8", integer("Search Threads", 8), threads, 8},
        {"threads above the bound", integer("Search Threads", 1000), threads, SearchThreadsMax},
        {"ZIP missing", [](TRegistry&) {}, zip, 0},
        {"ZIP 2048 MB", integer("ZIP Extract Limit", 2048), zip, 2048},
        {"ZIP below 0", integer("ZIP Extract Limit", -5), zip, 0},
        {"ZIP at the bound", integer("ZIP Extract Limit", ZipExtractLimitMaxMB), zip,
         ZipExtractLimitMaxMB},
        {"ZIP above the bound", integer("ZIP Extract Limit", INT32_MAX), zip, ZipExtractLimitMaxMB},
        {"ZIP stored as text", [](TRegistry& r) { r.WriteString("ZIP Extract Limit", "9"); }, zip,
         0},
        {"record missing", [](TRegistry&) {}, record, 0},
        {"record 512 MB", integer("Record Memory Limit", 512), record, 512},
        {"record below 0", integer("Record Memory Limit", -5), record, 0},
        {"record above the bound", integer("Record Memory Limit", INT32_MAX), record,
         RecordMemoryLimitMaxMB},
        {"record stored as text", [](TRegistry& r) { r.WriteString("Record Memory Limit", "9"); },
         record, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::remove(RegistryFileName().c_str());
        Store(GeneralKey, [&](TRegistry& r) {
            StoreGeneral(r);
            c.Change(r);
        });
        TProgramData p;
        // 77 is none of the expected results, so the 0 of a missing value must have been set by
        // ReadSettings and cannot be left over.
        p.SearchThreads = p.ZipExtractLimit = p.RecordMemoryLimitMB = 77;
        p.ReadSettings();
        EXPECT_EQ(c.Field(p), c.Expected);
        // ShowDlgOnStart is the last of the values whose reading ends at a bad one, so true here
        // shows that a bad limit did not cut that reading short.
        EXPECT_TRUE(p.ShowDlgOnStart) << "the other values are read";
    }
    TProgramData written;
    written.SetDefaults();
    written.SearchThreads = 3;
    written.ZipExtractLimit = 4096;
    written.RecordMemoryLimitMB = 300;
    written.WriteSettings();
    TProgramData back;
    back.ReadSettings();
    EXPECT_EQ(back.SearchThreads, 3);
    EXPECT_EQ(back.ZipExtractLimit, 4096);
    EXPECT_EQ(back.RecordMemoryLimitMB, 300);
    // The limit is kept in megabytes and turned into bytes by a shift of 20: 300 gives 314572800.
    // The result has to be 64 bits wide, since 2048 MB is already 2147483648, one more than
    // INT32_MAX.
    EXPECT_EQ(back.RecordMemoryLimitBytes(), int64_t{300} << 20);
}

TEST_F(Settings, ReplaceDataRoundTripAndBytes) {
    TReplaceData r;
    r.ReplaceString = "new text";
    r.Confirmation = true;
    r.Overwrite = true;
    r.Mode = ReplaceModeSelectedFile;
    r.MakeBackup = true;
    r.WriteSettings();
    TReplaceData back;
    back.ReadSettings();
    EXPECT_EQ(back.ReplaceString, "new text");
    EXPECT_TRUE(back.Confirmation);
    EXPECT_TRUE(back.Overwrite);
    EXPECT_EQ(back.Mode, ReplaceModeSelectedFile);
    EXPECT_TRUE(back.MakeBackup);

    // The store still holds what WriteSettings wrote above; only these three values are replaced,
    // so the reading does not end early at a missing one.
    Store(ReplaceOptionsKey, [](TRegistry& reg) {
        reg.WriteInteger("Confirmation", 256); // kept as a byte: 0
        reg.WriteInteger("Overwrite", 2);
        // Only the low byte is kept: 257 is 0x101 and becomes 1, just as 256 is 0x100 and becomes
        // 0 above.
        reg.WriteInteger("Mode", 257);
    });
    TReplaceData bytes;
    bytes.ReadSettings();
    EXPECT_FALSE(bytes.Confirmation);
    EXPECT_TRUE(bytes.Overwrite);
    EXPECT_EQ(bytes.Mode, 1);
}

TEST_F(Settings, ReplaceDataReadingEndsAtTheFirstBadValue) {
    // "Overwrite" is left out on purpose. Mode and Make Backup are read after it, so they stay 0
    // and false although both are stored.
    Store(ReplaceOptionsKey, [](TRegistry& reg) {
        reg.WriteString("Replace String", "with");
        reg.WriteInteger("Confirmation", 1);
        reg.WriteInteger("Mode", 1);
        reg.WriteBool("Make Backup", true);
    });
    TReplaceData r;
    r.ReadSettings();
    EXPECT_EQ(r.ReplaceString, "with");
    EXPECT_TRUE(r.Confirmation);
    EXPECT_FALSE(r.Overwrite) << "missing: the reading ends here";
    EXPECT_EQ(r.Mode, 0);
    EXPECT_FALSE(r.MakeBackup);

    // Without this, the values of the first half would remain beside the new ones, and the second
    // half would not start from a known store.
    std::remove(RegistryFileName().c_str());
    Store(ReplaceOptionsKey, [](TRegistry& reg) {
        reg.WriteInteger("Replace String", 3);
        reg.WriteInteger("Confirmation", 1);
    });
    TReplaceData typed;
    typed.ReadSettings();
    EXPECT_EQ(typed.ReplaceString, "");
    EXPECT_FALSE(typed.Confirmation) << "a mistyped text ends the reading too";
}

TEST_F(Settings, HistoryListsSkipGapsAndEmptyValues) {
    // The value names are the positions in the list. The empty value 1 and the gap from 2 to 4 are
    // passed over, so beta moves up to second place; 21 lies beyond the last position read, which
    // is 20.
    Store(SearchStringsHistoryKey, [](TRegistry& reg) {
        reg.WriteString("0", "alpha");
        reg.WriteString("1", "");
        reg.WriteString("5", "beta");
        reg.WriteString("21", "beyond");
    });
    TStringList strings, filespecs;
    TRegistry reg;
    // One TRegistry serves both calls, because the reader finds the key from the name it is given.
    ReadHistoryList(reg, SearchStringsHistoryKey, strings);
    ReadHistoryList(reg, SearchFilespecsHistoryKey, filespecs);
    EXPECT_EQ(strings, (TStringList{"alpha", "beta"}));
    EXPECT_TRUE(filespecs.empty()) << "a missing key adds nothing";
}

// The bound lies in the reader alone: positions 0 to 24 are written, but only 0 to 20 are read,
// which makes 21 entries. A caller who wants to keep the store short must trim the list before
// writing.
TEST_F(Settings, HistoryListOf25ComesBackWith21) {
    TStringList list;
    for (int i = 0; i < 25; ++i)
        list.push_back("item" + std::to_string(i));
    {
        // Writing and reading use separate TRegistry objects, so the values have to have reached
        // the store by the end of this block.
        TRegistry reg;
        WriteHistoryList(reg, SearchFoldersHistoryKey, list);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKeyPath(SearchFoldersHistoryKey), false));
    EXPECT_EQ(reg.ReadString("24"), "item24") << "the writer has no bound";
    TStringList back;
    ReadHistoryList(reg, SearchFoldersHistoryKey, back);
    EXPECT_EQ(back, TStringList(list.begin(), list.begin() + 21));
}

TEST_F(Settings, HistoryWriteLeavesHigherValues) {
    {
        TRegistry reg;
        WriteHistoryList(reg, SearchFilespecsHistoryKey, {"a", "b", "c"});
    }
    {
        TRegistry reg;
        // Writing one entry replaces value 0 and deletes nothing, so b and c remain as values 1
        // and 2 and come back behind x. A shorter list therefore does not read back as it was
        // written.
        WriteHistoryList(reg, SearchFilespecsHistoryKey, {"x"});
    }
    TRegistry reg;
    TStringList back;
    ReadHistoryList(reg, SearchFilespecsHistoryKey, back);
    EXPECT_EQ(back, (TStringList{"x", "b", "c"}));
}

TEST_F(Settings, HistoryValueOfAnotherTypeEndsThatList) {
    // A value of another type is not treated like a gap: a missing number is skipped, but the
    // integer at 1 ends this list, and value 2 is lost to the reader.
    Store(SearchStringsHistoryKey, [](TRegistry& reg) {
        reg.WriteString("0", "kept");
        reg.WriteInteger("1", 5);
        reg.WriteString("2", "not reached");
    });
    Store(SearchFoldersHistoryKey, [](TRegistry& reg) { reg.WriteString("0", "/other"); });
    TRegistry reg;
    TStringList strings, folders;
    ReadHistoryList(reg, SearchStringsHistoryKey, strings);
    ReadHistoryList(reg, SearchFoldersHistoryKey, folders);
    EXPECT_EQ(strings, TStringList{"kept"});
    EXPECT_EQ(folders, TStringList{"/other"}) << "the other lists are read";
}

TEST_F(Settings, FilespecChoices) {
    const TStringList builtIn = {"*.*", "*.txt"};
    // Value 0 decides. If it is missing or not a text, the function returns false and leaves the
    // built-in choices alone, even when 1 and 2 are stored. Once it is read, the stored list
    // replaces them, and a mistyped value further on merely ends it. Unlike the history lists,
    // empty values are kept; gaps are skipped and 21 is again out of reach.
    const struct {
        const char* What;
        std::function<void(TRegistry&)> Values;
        bool Replaced;
        TStringList Expected;
    } cases[] = {
        {"no key", nullptr, false, builtIn},
        {"no value 0",
         [](TRegistry& r) {
             r.WriteString("1", "*.c");
             r.WriteString("2", "*.h");
         },
         false, builtIn},
        {"value 0 of another type", [](TRegistry& r) { r.WriteInteger("0", 1); }, false, builtIn},
        {"stored list, empty values too",
         [](TRegistry& r) {
             r.WriteString("0", "*.c");
             r.WriteString("1", "");
             r.WriteString("3", "*.h");
             r.WriteString("21", "*.beyond");
         },
         true, TStringList{"*.c", "", "*.h"}},
        {"mistyped value ends the list",
         [](TRegistry& r) {
             r.WriteString("0", "*.c");
             r.WriteInteger("1", 1);
             r.WriteString("2", "*.h");
         },
         true, TStringList{"*.c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::remove(RegistryFileName().c_str());
        // Opening the key in Store would create it, which the "no key" case must avoid. Calling an
        // empty std::function would also throw.
        if (c.Values) Store(FilespecChoicesKey, c.Values);
        TRegistry reg;
        // The choices start as the built-in ones, so the result shows whether they were replaced,
        // kept or added to.
        TStringList choices = builtIn;
        EXPECT_EQ(ReadFilespecChoices(reg, choices), c.Replaced);
        EXPECT_EQ(choices, c.Expected);
    }
    {
        TRegistry reg;
        // The empty entry in the middle must survive both directions and keep its place.
        WriteFilespecChoices(reg, {"*.pas", "", "*.dfm"});
    }
    TRegistry reg;
    TStringList choices = builtIn;
    EXPECT_TRUE(ReadFilespecChoices(reg, choices));
    EXPECT_EQ(choices, (TStringList{"*.pas", "", "*.dfm"}));
}

TEST_F(Settings, ColumnWidthsByCaption) {
    std::vector<TColumnWidth> columns = {{"Name", 150},   {"T", 20},       {"Type", 80},
                                         {"Folder", 200}, {"Matches", 50}, {"Size", 60}};
    {
        TRegistry reg;
        WriteColumnWidths(reg, columns);
    }
    {
        TRegistry reg;
        // Each column has its own key below "Columns", named by its caption, so widths follow the
        // caption and not the position on screen. Changing a caption loses the stored width.
        ASSERT_TRUE(reg.OpenKey(SettingsKeyPath("Columns\\Folder"), false));
        EXPECT_EQ(reg.ReadInteger("Width"), 200);
    }
    // Changing one key behind the writer's back shows that the reader takes each width from the
    // key of that caption: Type comes back as 99 and not 80.
    Store("Columns\\Type", [](TRegistry& reg) { reg.WriteInteger("Width", 99); });
    // The starting widths differ from the stored ones. "Extra" has no key and must keep its 5.
    std::vector<TColumnWidth> read = {{"Name", 1},    {"T", 1},    {"Type", 1}, {"Folder", 1},
                                      {"Matches", 1}, {"Size", 1}, {"Extra", 5}};
    TRegistry reg;
    ReadColumnWidths(reg, read);
    const int32_t expected[] = {150, 20, 99, 200, 50, 60, 5};
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].Width, expected[i]) << read[i].Caption;
}

TEST_F(Settings, ColumnWidthMissingInItsKeyEndsTheReader) {
    Store("Columns\\Name", [](TRegistry& reg) { reg.WriteInteger("Width", 111); });
    // The key of T exists but its Width is a text, which ends the reader, whereas a column without
    // any key just keeps its width. Name has already been set to 111 and stays so; Type keeps 3
    // although 333 is stored.
    Store("Columns\\T", [](TRegistry& reg) { reg.WriteString("Width", "wide"); });
    Store("Columns\\Type", [](TRegistry& reg) { reg.WriteInteger("Width", 333); });
    std::vector<TColumnWidth> columns = {{"Name", 1}, {"T", 2}, {"Type", 3}};
    TRegistry reg;
    ReadColumnWidths(reg, columns);
    EXPECT_EQ(columns[0].Width, 111);
    EXPECT_EQ(columns[1].Width, 2);
    EXPECT_EQ(columns[2].Width, 3) << "not reached";
}

// Whatever the store holds, the bounds applied lie inside the screen.
TEST(Placement, StoredBoundsAreClampedToTheScreen) {
    // The extreme values also guard the arithmetic: Left plus Width of two such numbers does not
    // fit in 32 bits, so a plain sum would overflow before it could be compared with the screen
    // edge.
    constexpr int32_t Max = INT32_MAX, Min = INT32_MIN;
    const TPlacement screen{0, 0, 1920, 1080};
    // Size is limited first, to between 1 and the screen's size, and the position then follows
    // from it. A window 800 wide can start at 1920 - 800 = 1120 at most, and one 600 high at 1080
    // - 600 = 480, so a window hanging over the edge is moved and not made smaller.
    const struct {
        const char* What;
        TPlacement Stored, Applied;
    } cases[] = {
        {"inside stays", {100, 50, 800, 600}, {100, 50, 800, 600}},
        {"all 0x7fffffff", {Max, Max, Max, Max}, {0, 0, 1920, 1080}},
        {"all most negative", {Min, Min, Min, Min}, {0, 0, 1, 1}},
        {"huge position, fair size", {Max, Max, 800, 600}, {1120, 480, 800, 600}},
        {"off to the left and above", {-5000, -5000, 800, 600}, {0, 0, 800, 600}},
        {"hanging over the right edge", {1500, 900, 800, 600}, {1120, 480, 800, 600}},
        {"zero size", {10, 10, 0, 0}, {10, 10, 1, 1}},
    };
    for (const auto& c : cases) {
        const TPlacement got = ClampPlacement(c.Stored, screen);
        // The arrays let one check compare the four numbers together. The extra parentheses are
        // needed because the macro would otherwise split its arguments at the commas inside the
        // braces.
        EXPECT_EQ((std::array{got.Left, got.Top, got.Width, got.Height}),
                  (std::array{c.Applied.Left, c.Applied.Top, c.Applied.Width, c.Applied.Height}))
            << c.What;
    }
    // A second screen to the right of the first: its own origin counts.
    const TPlacement right = ClampPlacement({Max, 0, Max, 500}, {1920, 0, 1280, 1024});
    // The width is cut to 1280 and so fills the screen, which leaves its left edge, 1920, as the
    // only position. Clamping against 0 would put the window on the first screen.
    EXPECT_EQ(right.Left, 1920);
    EXPECT_EQ(right.Width, 1280);
}

TEST_F(Settings, PlacementRoundTripAndItsErrors) {
    TPlace32 place;
    // The bounds live in a key named after OwnerName below RegKeyName, here "Form
    // Positions\MainForm".
    place.RegKeyName = SettingsKeyPath(FormPositionsKey);
    place.OwnerName = "MainForm";
    std::string error;
    {
        TRegistry reg;
        TPlacement bounds{10, 20, 30, 40};
        // A missing key counts as success and leaves the bounds as the caller set them; false is
        // kept for a key that exists but cannot be read in full.
        EXPECT_TRUE(place.RestorePlacement(reg, bounds, error)) << "no key: nothing to restore";
        EXPECT_EQ(error, "");
        EXPECT_EQ(bounds.Left, 10);
        EXPECT_EQ(bounds.Height, 40);
        place.SavePlacement(reg, {100, 200, 640, 480});
    }
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SettingsKeyPath("Form Positions\\MainForm"), false));
        // The order of the values matters for a broken key: Top comes before Height, so a missing
        // Top also keeps Height from being applied.
        EXPECT_EQ(reg.GetValueNames(),
                  (std::vector<std::string>{"Left", "Width", "Top", "Height"}));
        TPlacement bounds;
        EXPECT_TRUE(place.RestorePlacement(reg, bounds, error));
        EXPECT_EQ(bounds.Left, 100);
        EXPECT_EQ(bounds.Top, 200);
        EXPECT_EQ(bounds.Width, 640);
        EXPECT_EQ(bounds.Height, 480);
    }
    // The key exists but lacks "Top": Left and Width are applied, Top and
    // Height not, and the failure goes to the caller to show.
    std::remove(RegistryFileName().c_str());
    Store("Form Positions\\MainForm", [](TRegistry& reg) {
        reg.WriteInteger("Left", 5);
        reg.WriteInteger("Width", 6);
        reg.WriteInteger("Height", 8);
    });
    TRegistry reg;
    // Four different numbers show which fields were touched: from Left 1, Top 2, Width 3, Height 4
    // the call makes 5, 2, 6, 4. The bounds are thus a mixture after a failure, and the caller
    // must not take them as unchanged.
    TPlacement bounds{1, 2, 3, 4};
    EXPECT_FALSE(place.RestorePlacement(reg, bounds, error));
    EXPECT_EQ(bounds.Left, 5);
    EXPECT_EQ(bounds.Width, 6);
    EXPECT_EQ(bounds.Top, 2);
    EXPECT_EQ(bounds.Height, 4);
    EXPECT_NE(error.find("Top"), std::string::npos) << error;

    // A relative parent key names the same place.
    TPlace32 relative;
    relative.RegKeyName = FormPositionsKey;
    relative.OwnerName = "MainForm";
    // The failure is the proof here: a relative key resolved to some other place would find
    // nothing and return true, so false means that the same incomplete key was found.
    EXPECT_FALSE(relative.RestorePlacement(reg, bounds, error));
}

TEST_F(Settings, HoldersWriteThroughOneFlush) {
    TProgramData program;
    // A fresh object is filled with the defaults before one field is changed, so that the other
    // values written are meaningful; the check of EditorCommand below relies on it.
    program.SetDefaults();
    program.MatchWindow = 4;
    TReplaceData replace;
    replace.ReplaceString = "r";
    {
        TRegistry reg;
        // The overloads that take a TRegistry let several holders share one object and leave the
        // Flush to the caller. Each writes to its own key, and the values read back below show
        // that none disturbed another.
        program.WriteSettings(reg);
        replace.WriteSettings(reg);
        WriteHistoryList(reg, SearchStringsHistoryKey, {"s"});
        EXPECT_TRUE(reg.Flush());
    }
    TProgramData p;
    p.ReadSettings();
    EXPECT_EQ(p.MatchWindow, 4);
    EXPECT_EQ(p.EditorCommand, DefaultEditorCommand);
    TReplaceData r;
    r.ReadSettings();
    EXPECT_EQ(r.ReplaceString, "r");
}

TEST_F(Settings, DefaultParLivesInTheConfigFolder) {
    // The path has to follow LINTROVE_HOME, which SetUp has pointed at Folder.
    EXPECT_EQ(DefaultParFileName(), Folder.Path + "/default.par");
}

} // namespace
} // namespace lintrove
