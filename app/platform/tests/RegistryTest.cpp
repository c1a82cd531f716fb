// RegistryTest.cpp - the settings store: keys and typed values, the REGEDIT4
// file it keeps, damaged files, and writers in two processes at once.
#include "platform/persistence/Registry.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"
#include "support/TestProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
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

// SettingsKeyPath gives an absolute path, so opening this key does not depend on which key is open
// at the time.
const std::string General = SettingsKeyPath("General");

TEST(Registry, KeysAndValuesWithoutCase) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    {
        TRegistry reg(path);
        // The second check matters as much as the first: a failed open must not leave the key
        // behind.
        EXPECT_FALSE(reg.OpenKey(General, false)) << "open without creating";
        EXPECT_FALSE(reg.KeyExists(General));
        ASSERT_TRUE(reg.OpenKey(General, true)) << "open or create";
        EXPECT_TRUE(reg.KeyExists(General));
        EXPECT_EQ(reg.CurrentPath(), std::string(SettingsRootKey) + "\\General");
        EXPECT_TRUE(reg.WriteString("Editor Command", "xdg-open $f"));
        EXPECT_TRUE(reg.WriteInteger("Match Window", -7));
        EXPECT_TRUE(reg.WriteBool("OMWAS", true));
        // Replaces the value written as "Editor Command" instead of adding a second one. The file
        // further down shows the new text under the old spelling.
        EXPECT_TRUE(reg.WriteString("EDITOR COMMAND", "vi $f")) << "one value whatever the case";
        ASSERT_TRUE(reg.Flush());
    }
    // A new object has to read the file, so the checks from here on test what was stored and not
    // what the first object still held in memory.
    TRegistry reg(path);
    EXPECT_FALSE(reg.Unparsable());
    EXPECT_TRUE(reg.KeyExists("\\software\\LINTROVE\\lintrove\\current version\\general"));
    ASSERT_TRUE(reg.OpenKey(SettingsKeyPath("GENERAL"), false));
    EXPECT_EQ(reg.ReadString("editor command"), "vi $f");
    EXPECT_EQ(reg.ReadInteger("match window"), -7);
    EXPECT_TRUE(reg.ReadBool("omwas"));
    EXPECT_EQ(reg.GetValueNames(),
              (std::vector<std::string>{"Editor Command", "Match Window", "OMWAS"}))
        << "names keep their first spelling";
    // Compares the exact bytes: CR LF line ends, a blank line after the header and after the key.
    // Integers are stored as 32 bits in two's complement, so -7 becomes fffffff9, and a true bool
    // is the DWORD 1.
    EXPECT_EQ(ReadBytes(path),
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_CURRENT_USER\\Software\\Lintrove\\Lintrove\\Current Version\\General]\r\n"
              "\"Editor Command\"=\"vi $f\"\r\n"
              "\"Match Window\"=dword:fffffff9\r\n"
              "\"OMWAS\"=dword:00000001\r\n"
              "\r\n");
}

TEST(Registry, PathsRelativeAbsoluteAndInvalid) {
    TestFolder folder;
    TRegistry reg(folder / "registry.reg");
    ASSERT_TRUE(reg.OpenKey(SettingsKeyPath(""), true));
    // Without a leading backslash the path continues from the open key, and both missing levels,
    // Search Dialog and Strings, are created in one call.
    ASSERT_TRUE(reg.OpenKey("Search Dialog\\Strings", true)) << "relative to the open key";
    EXPECT_EQ(reg.CurrentPath(), std::string(SettingsRootKey) + "\\Search Dialog\\Strings");
    EXPECT_TRUE(reg.KeyExists(SettingsKeyPath("search dialog")));
    // Strings is still open, so getting back up takes an absolute path. GetKeyNames then lists the
    // direct subkeys only: Strings, one level deeper, is not among them.
    ASSERT_TRUE(reg.OpenKey(SettingsKeyPath(""), false));
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Search Dialog"});
    // Two backslashes in a row would mean a key with an empty name, and a CR or LF would break the
    // file, which holds one key or value per line. A refused path must not close or move the open
    // key.
    for (const char* bad : {"a\\\\b", "\\\\x", "a\nb", "a\rb"}) {
        EXPECT_FALSE(reg.OpenKey(bad, true)) << bad;
        EXPECT_EQ(reg.CurrentPath(), SettingsRootKey) << "the open key stays";
    }
    EXPECT_FALSE(reg.WriteString("a\nb", "v")) << "a value name cannot hold a line end";
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
}

TEST(Registry, TypedReadsFailForMissingOrOtherType) {
    TestFolder folder;
    TRegistry reg(folder / "registry.reg");
    ASSERT_TRUE(reg.OpenKey(General, true));
    // The text looks like a number on purpose: the stored type decides, and "12" is not converted
    // when it is read as an integer.
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);

    EXPECT_EQ(reg.GetDataType("Text"), TRegDataType::String);
    EXPECT_EQ(reg.GetDataType("Number"), TRegDataType::DWord);
    EXPECT_EQ(reg.GetDataType("None"), TRegDataType::None);

    // ERegistryError serves both failures, and Missing() tells an absent value from one of another
    // type.
    const struct {
        const char* Name;
        bool Missing;
    } integerFailures[] = {{"None", true}, {"Text", false}};
    for (const auto& f : integerFailures) {
        // Uses a try block instead of EXPECT_THROW because the exception's own fields are checked:
        // the reason, the value name, and that the message mentions the name.
        try {
            reg.ReadInteger(f.Name);
            ADD_FAILURE() << f.Name << " read as an integer";
        } catch (const ERegistryError& e) {
            EXPECT_EQ(e.Missing(), f.Missing) << f.Name;
            EXPECT_EQ(e.ValueName(), f.Name);
            EXPECT_NE(std::string(e.what()).find(f.Name), std::string::npos) << e.what();
        }
        EXPECT_THROW(reg.ReadBool(f.Name), ERegistryError);
        // The Try forms give an empty result for both kinds of failure and do not throw.
        EXPECT_FALSE(reg.TryReadInteger(f.Name));
        EXPECT_FALSE(reg.TryReadBool(f.Name));
    }
    // ReadString differs from ReadInteger and ReadBool here: a missing value is no error for it,
    // but a value of another type still is.
    EXPECT_EQ(reg.ReadString("None"), "") << "a missing text reads as empty";
    EXPECT_THROW(reg.ReadString("Number"), ERegistryError) << "a DWORD is not a text";
    EXPECT_FALSE(reg.TryReadString("None"));
    EXPECT_FALSE(reg.TryReadString("Number"));
    EXPECT_EQ(reg.TryReadString("Text"), "12");
    EXPECT_EQ(reg.TryReadInteger("Number"), 12);
}

TEST(Registry, StringsRoundTripThroughTheFile) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    // Each text strains one part of the file syntax: a backslash just before the closing quote,
    // quotes inside the text, blanks at both ends, bytes beyond ASCII, a very long line, and texts
    // that would be a key or a comment if they stood at the start of a line.
    const std::string texts[] = {"",
                                 "C:\\dir\\",
                                 "say \"hi\"",
                                 "\\\"",
                                 "  blanks  ",
                                 "é€",
                                 std::string(10000, 'x'),
                                 "[not a key]",
                                 ";not a comment"};
    {
        TRegistry reg(path);
        ASSERT_TRUE(reg.OpenKey(General, true));
        for (std::size_t i = 0; i < std::size(texts); ++i)
            reg.WriteString("v" + std::to_string(i), texts[i]);
        // An empty name is a valid value name, and names need the same escaping of quotes and
        // backslashes as texts do.
        reg.WriteString("", "default value");
        reg.WriteString("na\"me\\", "odd name");
        // The only value here that does not come back whole, since a value has to fit on one line
        // of the file.
        reg.WriteString("Lines", "first\r\nsecond");
    }
    TRegistry reg(path);
    ASSERT_FALSE(reg.Unparsable());
    ASSERT_TRUE(reg.OpenKey(General, false));
    for (std::size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(reg.ReadString("v" + std::to_string(i)), texts[i]) << i;
    EXPECT_EQ(reg.ReadString(""), "default value");
    EXPECT_EQ(reg.ReadString("na\"me\\"), "odd name");
    EXPECT_EQ(reg.ReadString("Lines"), "first") << "a value ends at its first line end";
}

// One file content and what must be read from it. MatchWindow also says whether the General key is
// expected at all, so -1 cannot be used as a real value in this table.
struct FileCase {
    const char* What;
    std::string Text;
    bool Unparsable;
    int MatchWindow; // -1: not there
};

TEST(Registry, DamagedFilesReadAsMissingKeys) {
    // Valid up to and including the key line, so the cases built on it can go wrong only in the
    // value lines that follow.
    const std::string head =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + std::string(SettingsRootKey) + "\\General]\r\n";
    // An empty or blank file counts as a store with no keys, not as a damaged one. The garbage
    // case needs an explicit length because it contains NULs, and its literal is split after \x7f
    // so that the E of ELF is not read as another hex digit.
    const FileCase cases[] = {
        {"empty file", "", false, -1},
        {"blanks only", " \r\n\r\n", false, -1},
        {"valid", head + "\"Match Window\"=dword:00000003\r\n", false, 3},
        {"LF line ends, blanks, comment",
         "\xEF\xBB\xBFREGEDIT4\n; mine\n[HKEY_CURRENT_USER\\" + std::string(SettingsRootKey) +
             "\\General]\n  \"Match Window\" = dword:00000004  \n",
         false, 4},
        {"hex values are kept",
         head + "\"Bin\"=hex:01,02,\\\r\n  03\r\n\"Match Window\"=dword:00000005\r\n", false, 5},
        {"garbage",
         std::string("\x7f"
                     "ELF\x01\x00\x00garbage\xff\xfe",
                     15),
         true, -1},
        {"another header", "Windows Registry Editor Version 5.00\r\n", true, -1},
        {"value before any key", "REGEDIT4\r\n\"Match Window\"=dword:00000003\r\n", true, -1},
        {"cut in a key line", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Soft", true, -1},
        {"cut in a DWORD", head + "\"Match Window\"=dword:0000", true, -1},
        {"cut in a string", head + "\"Editor Command\"=\"xdg-op", true, -1},
        {"cut in a name", head + "\"Editor Com", true, -1},
        {"cut after =", head + "\"Editor Command\"=", true, -1},
        {"cut in a continued hex value", head + "\"Bin\"=hex:01,02,\\", true, -1},
        {"empty key name", "REGEDIT4\r\n[HKEY_CURRENT_USER\\\\x]\r\n", true, -1},
        {"bad hex digit", head + "\"Match Window\"=dword:0000000g\r\n", true, -1},
        {"text after a string", head + "\"A\"=\"b\" c\r\n", true, -1},
    };
    for (const FileCase& c : cases) {
        TestFolder folder;
        const std::string path = folder.Write("registry.reg", c.Text);
        TRegistry reg(path);
        EXPECT_EQ(reg.Unparsable(), c.Unparsable) << c.What;
        const bool open = reg.OpenKey(General, false);
        // Damage anywhere discards the whole file. In the case cut in a DWORD, the line for
        // General is complete, yet the key must not be found.
        EXPECT_EQ(open, c.MatchWindow >= 0) << c.What;
        if (open) {
            EXPECT_EQ(reg.TryReadInteger("Match Window"), c.MatchWindow) << c.What;
        }
    }
}

TEST(Registry, MissingFileAndMissingFolderAreCreatedOnWrite) {
    TestFolder folder;
    // Neither config nor config/lintrove exists yet, so the flush has to create two levels of
    // folders.
    const std::string path = folder / "config/lintrove/registry.reg";
    TRegistry reg(path);
    EXPECT_FALSE(reg.Unparsable());
    EXPECT_FALSE(reg.KeyExists(General));
    ASSERT_TRUE(reg.OpenKey(General, true));
    reg.WriteInteger("Match Window", 2);
    ASSERT_TRUE(reg.Flush());
    // The listing also shows that saving leaves no other file beside the registry.
    EXPECT_EQ(FolderEntries(folder / "config/lintrove"), std::vector<std::string>{"registry.reg"});
    EXPECT_TRUE(TRegistry(path).KeyExists(General));
}

TEST(Registry, UnparsableFileIsRenamedAsideBeforeItIsReplaced) {
    TestFolder folder;
    const std::string garbage = "not a registry file\r\n";
    const std::string path = folder.Write("registry.reg", garbage);
    {
        TRegistry reg(path);
        EXPECT_TRUE(reg.Unparsable());
        EXPECT_EQ(ReadBytes(path), garbage) << "reading alone changes nothing";
        ASSERT_TRUE(reg.OpenKey(General, true));
        reg.WriteInteger("Match Window", 1);
        ASSERT_TRUE(reg.Flush());
        // Once the bad file is set aside and a good one written, the object no longer reports the
        // damage it met when it was opened.
        EXPECT_FALSE(reg.Unparsable());
    }
    EXPECT_EQ(ReadBytes(folder / "registry.reg.bad"), garbage);
    TRegistry again(path);
    ASSERT_FALSE(again.Unparsable());
    ASSERT_TRUE(again.OpenKey(General, false));
    EXPECT_EQ(again.ReadInteger("Match Window"), 1);

    // A second bad file does not overwrite the first one set aside.
    folder.Write("registry.reg", "garbage two");
    {
        // There is no Flush in this block: the destructor writes at the closing brace. Since
        // registry.reg.bad is taken by then, the second file has to go to registry.reg.bad2.
        TRegistry reg(path);
        reg.OpenKey(General, true);
        reg.WriteInteger("Match Window", 2);
    }
    EXPECT_EQ(ReadBytes(folder / "registry.reg.bad"), garbage);
    EXPECT_EQ(ReadBytes(folder / "registry.reg.bad2"), "garbage two");
}

TEST(Registry, UnknownValueTypesSurviveARewrite) {
    TestFolder folder;
    const std::string key =
        "[HKEY_CURRENT_USER\\" + std::string(SettingsRootKey) + "\\General]\r\n";
    // A value type that the class has no reader for, continued over two lines.
    const std::string path = folder.Write(
        "registry.reg", "REGEDIT4\r\n\r\n" + key + "\"Bin\"=hex(2):41,00,\\\r\n  42,00\r\n");
    {
        TRegistry reg(path);
        ASSERT_TRUE(reg.OpenKey(General, false));
        EXPECT_EQ(reg.GetDataType("Bin"), TRegDataType::Other);
        EXPECT_THROW(reg.ReadString("Bin"), ERegistryError);
        // Any change rewrites the whole file, so Bin has to be written out again although nothing
        // here touched it.
        reg.WriteInteger("Match Window", 1);
    }
    // The type hex(2) and all four bytes are kept, but the continued value is joined into one
    // line.
    EXPECT_EQ(ReadBytes(path),
              "REGEDIT4\r\n\r\n" + key +
                  "\"Bin\"=hex(2):41,00,42,00\r\n\"Match Window\"=dword:00000001\r\n\r\n");
}

TEST(Registry, WritersMergeWithTheFileAsItIsNow) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    // Both objects load before either one writes, so second knows nothing of key A. If its flush
    // wrote out only its own memory, A would be lost; it has to read the file again and apply its
    // own changes on top.
    TRegistry first(path);
    TRegistry second(path); // both read the same (empty) file
    ASSERT_TRUE(first.OpenKey(SettingsKeyPath("A"), true));
    first.WriteInteger("x", 1);
    ASSERT_TRUE(first.Flush());
    ASSERT_TRUE(second.OpenKey(SettingsKeyPath("B"), true));
    second.WriteInteger("y", 2);
    ASSERT_TRUE(second.Flush());
    EXPECT_TRUE(second.KeyExists(SettingsKeyPath("A"))) << "a flush brings in the other's keys";

    TRegistry check(path);
    ASSERT_TRUE(check.OpenKey(SettingsKeyPath("A"), false));
    EXPECT_EQ(check.ReadInteger("x"), 1);
    ASSERT_TRUE(check.OpenKey(SettingsKeyPath("B"), false));
    EXPECT_EQ(check.ReadInteger("y"), 2);
}

TEST(Registry, FlushWithNothingWrittenLeavesTheFileAlone) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    TRegistry reader(path);
    EXPECT_FALSE(reader.OpenKey(General, false));
    // With nothing pending a flush succeeds without touching the disk, so a program that only
    // reads its settings leaves no trace.
    EXPECT_TRUE(reader.Flush());
    EXPECT_TRUE(FolderEntries(folder.Path).empty()) << "reading creates no file";
}

TEST(Registry, FolderInPlaceOfTheFileIsNeverReplaced) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    // A folder under the file's name reads as a store without keys, and keys can still be created
    // in memory. Only the flush fails, and the folder must still be there afterwards.
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    TRegistry reg(path);
    EXPECT_FALSE(reg.KeyExists(General));
    ASSERT_TRUE(reg.OpenKey(General, true));
    reg.WriteInteger("Match Window", 1);
    EXPECT_FALSE(reg.Flush());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(Registry, ReadOnlyFileStaysAndPendingWritesAreKept) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    {
        // Writes the first version through the destructor, as the file must exist before its mode
        // can be changed.
        TRegistry reg(path);
        reg.OpenKey(General, true);
        reg.WriteInteger("Match Window", 1);
    }
    const std::string before = ReadBytes(path);
    // Mode 0444 does not by itself prevent a rename over the file, since that needs write
    // permission on the folder only. The flush is expected to respect the mode all the same.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    TRegistry reg(path);
    reg.OpenKey(General, true);
    reg.WriteInteger("Match Window", 2);
    EXPECT_FALSE(reg.Flush());
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(reg.ReadInteger("Match Window"), 2) << "the object still sees its own write";
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // Nothing is written again between the two flushes, so the 2 can reach the file only if the
    // failed flush kept it pending.
    EXPECT_TRUE(reg.Flush()) << "a failed flush keeps its writes for the next one";
    TRegistry check(path);
    check.OpenKey(General, false);
    EXPECT_EQ(check.ReadInteger("Match Window"), 2);
}

TEST(Registry, DefaultFileIsInTheConfigFolder) {
    TestFolder folder;
    // Neither this folder nor the file exists yet. The variable has to be set before the first
    // TRegistry without a path, because the default file name is derived from it.
    const std::string home = folder / "home";
    ::setenv("LINTROVE_HOME", home.c_str(), 1);
    EXPECT_EQ(RegistryFileName(), home + "/registry.reg");
    {
        TRegistry reg;
        EXPECT_EQ(reg.FileName(), home + "/registry.reg");
        reg.OpenKey(General, true);
        reg.WriteBool("Expert Mode", true);
    } // the destructor flushes
    ::unsetenv("LINTROVE_HOME");
    // Names the file in full because the variable is unset by now and the default would point
    // elsewhere.
    TRegistry check(home + "/registry.reg");
    ASSERT_TRUE(check.OpenKey(General, false));
    EXPECT_TRUE(check.ReadBool("Expert Mode"));
}

// A write that runs into the file size limit (as on a full disk) fails and
// leaves the previous file whole.
TEST(Registry, DiskFullWhileSavingKeepsThePreviousFile) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    {
        TRegistry reg(path);
        reg.OpenKey(General, true);
        reg.WriteString("Editor Command", "xdg-open $f");
    }
    const std::string before = ReadBytes(path);
    // The earlier file is far below 4096 bytes, while the new text of 100000 characters runs into
    // the limit during the save. The callback returns 1 for a flush that succeeded, so the 0
    // expected below means that it failed.
    const int flushed = RunWithFileSizeLimit(4096, [&] {
        TRegistry reg(path);
        reg.OpenKey(General, true);
        reg.WriteString("Editor Command", std::string(100000, 'x'));
        return reg.Flush() ? 1 : 0;
    });
    EXPECT_EQ(flushed, 0) << "the flush reports its failure";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"registry.reg"})
        << "the partial temporary file is removed";
}

// Two windows closing at once: two processes write different keys many
// times. Every value survives, and a reader never meets a file it cannot parse.
TEST(Registry, TwoProcessesWritingLoseNothing) {
    TestFolder folder;
    const std::string path = folder / "registry.reg";
    constexpr int Rounds = 40;
    // Each round uses a new object, so it loads, merges and saves the file again and gives the
    // other process 40 chances to get in between. The writers use separate keys, Writer0 and
    // Writer1, so no value is ever contested and any missing one was lost in a merge.
    TChildProcesses writers(2, [&](int c) {
        bool ok = true;
        for (int i = 0; i < Rounds; ++i) {
            TRegistry reg(path);
            // The call stands before && ok so that it still runs after an earlier failure; the
            // other way round, one failure would skip all later opens and flushes.
            ok = reg.OpenKey(SettingsKeyPath("Writer" + std::to_string(c)), true) && ok;
            // The value carries both the round and the writer: round 3 of writer 1 stores 31 in
            // v3. A value that ended up under the wrong key would be noticed.
            reg.WriteInteger("v" + std::to_string(i), i * 10 + c);
            ok = reg.Flush() && ok;
        }
        return ok;
    });
    ASSERT_EQ(writers.Started(), 2);
    int reads = 0, unparsable = 0;
    // Reads at least once, even if both writers have already finished, and goes on as long as one
    // is running. A file caught half written would show up here as unparsable.
    do {
        TRegistry reader(path);
        ++reads;
        if (reader.Unparsable()) ++unparsable;
    } while (writers.Running());
    EXPECT_EQ(writers.Wait(), 0) << "a flush failed";
    EXPECT_EQ(unparsable, 0) << "of " << reads << " reads";
    // Reads the final file with a new object: all 2 x 40 values must be there, whatever order the
    // two processes saved in.
    TRegistry check(path);
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(check.OpenKey(SettingsKeyPath("Writer" + std::to_string(c)), false));
        for (int i = 0; i < Rounds; ++i)
            EXPECT_EQ(check.TryReadInteger("v" + std::to_string(i)), i * 10 + c) << c << "/" << i;
    }
}

} // namespace
} // namespace lintrove
