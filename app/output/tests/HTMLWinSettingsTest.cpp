// HTMLWinSettingsTest.cpp - the view settings in "RTF Data": read at
// creation in order up to the first bad value, written at destruction.
#include "OutputTestSupport.h"
#include "platform/persistence/Registry.h"

namespace lintrove::testing {
namespace {

// The braced lists in SettingsOf, Defaults and the tests fill these members by position, so a
// change of order here must be made in all of them.
struct TSettings {
    bool LineNumbers, Title, WordWrap, ShowFileContents, ShowMatchesOnly, FixedFont, Fancy,
        Filenames;
};

TSettings SettingsOf(const THTMLWin& win) {
    return {win.LineNumbers,     win.Title,     win.WordWrap, win.ShowFileContents,
            win.ShowMatchesOnly, win.FixedFont, win.Fancy,    win.Filenames};
}

bool operator==(const TSettings& a, const TSettings& b) {
    return a.LineNumbers == b.LineNumbers && a.Title == b.Title && a.WordWrap == b.WordWrap &&
           a.ShowFileContents == b.ShowFileContents && a.ShowMatchesOnly == b.ShowMatchesOnly &&
           a.FixedFont == b.FixedFont && a.Fancy == b.Fancy && a.Filenames == b.Filenames;
}

// Word wrap, matches only and fixed font start switched off; the other five start switched on.
constexpr TSettings Defaults{true, true, false, true, false, false, true, true};

class SettingsTest : public ::testing::Test {
protected:
    // This must run before a window is created, because the constructor already reads the
    // settings. A new folder for each test keeps stored values from reaching the next one.
    void SetUp() override { setenv("LINTROVE_HOME", Home.Path.c_str(), 1); }
    TestFolder Home;
};

TEST_F(SettingsTest, AMissingKeyGivesTheDefaults) {
    THTMLWin win(nullptr, nullptr);
    EXPECT_TRUE(SettingsOf(win) == Defaults);
}

TEST_F(SettingsTest, SettingsWrittenAtDestructionAreReadByTheNextWindow) {
    {
        // Each setting is turned to the opposite of its default, so one that was not stored or not
        // read back shows up. The closing brace destroys the window, and that writes the values.
        THTMLWin win(nullptr, nullptr);
        win.LineNumbers = false;
        win.Title = false;
        win.WordWrap = true;
        win.ShowFileContents = false;
        win.ShowMatchesOnly = true;
        win.FixedFont = true;
        win.Fancy = false;
        win.Filenames = false;
    }
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(SettingsKeyPath("RTF Data"), false));
        EXPECT_EQ(registry.GetDataType("Fancy output"), TRegDataType::DWord);
        EXPECT_EQ(registry.ReadInteger("Fancy output"), 0);
        EXPECT_EQ(registry.ReadInteger("Show Matches Only"), 1);
        // One stored value for each member of TSettings.
        EXPECT_EQ(registry.GetValueNames().size(), 8u);
    }
    THTMLWin next(nullptr, nullptr);
    EXPECT_TRUE(SettingsOf(next) ==
                (TSettings{false, false, true, false, true, true, false, false}));
}

TEST_F(SettingsTest, ReadingStopsAtTheFirstMissingOrWrongValue) {
    {
        // The values are written in the order in which the window reads them. The two after the
        // bad one are false while their defaults are true, so reading on past it would change the
        // result.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(SettingsKeyPath("RTF Data"), true));
        registry.WriteBool("Line Numbers", false);
        registry.WriteBool("Title", false);
        registry.WriteString("Word Wrap", "1"); // a string where a number belongs
        registry.WriteBool("Show File Contents", false);
        registry.WriteBool("Filenames", false);
        // The values must be stored before the window below opens the same key.
        ASSERT_TRUE(registry.Flush());
    }
    THTMLWin win(nullptr, nullptr);
    TSettings expected = Defaults;
    expected.LineNumbers = false;
    expected.Title = false;
    EXPECT_TRUE(SettingsOf(win) == expected);
}

TEST_F(SettingsTest, AnyNonZeroNumberIsTrue) {
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(SettingsKeyPath("RTF Data"), true));
        registry.WriteInteger("Line Numbers", 0);
        registry.WriteInteger("Title", 7);
        // Word wrap is off by default, so only a value that was really read can turn it on; -1
        // also rules out a test for greater than zero.
        registry.WriteInteger("Word Wrap", -1);
        ASSERT_TRUE(registry.Flush());
    }
    THTMLWin win(nullptr, nullptr);
    EXPECT_FALSE(win.LineNumbers);
    EXPECT_TRUE(win.Title);
    EXPECT_TRUE(win.WordWrap);
    EXPECT_TRUE(win.ShowFileContents) << "missing: the rest keep their defaults";
}

} // namespace
} // namespace lintrove::testing
