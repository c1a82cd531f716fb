// IniFileTest.cpp - the INI profile layer: reading and writing rules, long
// names and values, and the files it meets that are not what they should be.
#include "platform/persistence/IniFile.h"
#include "platform/persistence/AtomicFile.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"
#include "support/TestProcesses.h"

#include <gtest/gtest.h>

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

// lstat looks at the entry itself, so a dangling link would count as existing too.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

struct ReadCase {
    const char* What;
    // A std::string, not a char pointer, because some cases have a NUL inside the file's text.
    std::string File;
    const char* Section;
    const char* Key;
    const char* Default;
    std::string Expected;
};

TEST(IniFileRead, FollowsTheProfileRules) {
    const std::string longValue(300, 'v');
    // The order of the steps matters in several cases. For K=  " x "   the outer blanks go first,
    // then the quotes, and the blanks inside them stay. In the quoted NUL case the result is a and
    // a blank without a quote: the pair of quotes is taken off before the NUL ends the value, or
    // the opening quote would be left unmatched and stay. A duplicate section is hidden as a
    // whole, so a key found only in the second one gives the default.
    const ReadCase cases[] = {
        {"plain", "[S]\r\nK=v\r\n", "S", "K", "d", "v"},
        {"names without case", "[General]\r\nMatch Case=yes\r\n", "GENERAL", "match case", "d",
         "yes"},
        {"blanks around names and value", "  [ S ]  \n  K  =  a b  \n", "S", "K", "d", "a b"},
        {"tabs trimmed", "[S]\n\tK\t=\tv\t\n", "S", "K", "d", "v"},
        {"double quotes stripped", "[S]\nK=\"abc\"\n", "S", "K", "d", "abc"},
        {"single quotes stripped", "[S]\nK='abc'\n", "S", "K", "d", "abc"},
        {"quotes stripped after trimming", "[S]\nK=  \" x \"  \n", "S", "K", "d", " x "},
        {"unmatched quotes stay", "[S]\nK=\"abc'\n", "S", "K", "d", "\"abc'"},
        {"one quote stays", "[S]\nK=\"\n", "S", "K", "d", "\""},
        {"inner quotes stay", "[S]\nK=a\"b\"c\n", "S", "K", "d", "a\"b\"c"},
        {"missing key gives default", "[S]\nK=v\n", "S", "X", "d", "d"},
        {"missing section gives default", "[S]\nK=v\n", "T", "K", "d", "d"},
        {"empty value is not the default", "[S]\nK=\n", "S", "K", "d", ""},
        {"first duplicate key wins", "[S]\nK=1\nK=2\n", "S", "K", "d", "1"},
        {"first duplicate section wins", "[S]\nK=1\n[T]\nX=0\n[s]\nK=2\nL=3\n", "S", "K", "d", "1"},
        {"keys of a later duplicate section are not seen", "[S]\nK=1\n[s]\nL=3\n", "S", "L", "d",
         "d"},
        {"key before any section is not seen", "K=v\n[S]\nJ=w\n", "S", "K", "d", "d"},
        {"line without = is not a key", "[S]\nK\n", "S", "K", "d", "d"},
        {"comment line is not a key", "[S]\n;K=v\n", "S", ";K", "d", "d"},
        {"value holds further =", "[S]\nK=a=b\n", "S", "K", "d", "a=b"},
        {"text after ] ignored", "[S] old\nK=v\n", "S", "K", "d", "v"},
        {"unclosed [ is not a section", "[S\nK=v\n", "S", "K", "d", "d"},
        {"CR line ends", "[S]\rA=1\rK=v\r", "S", "K", "d", "v"},
        {"LF line ends", "[S]\nK=v", "S", "K", "d", "v"},
        {"mixed line ends", "[S]\r\nA=1\nK=v\rB=2", "S", "K", "d", "v"},
        {"byte order mark before first section", "\xEF\xBB\xBF[S]\r\nK=v\r\n", "S", "K", "d", "v"},
        {"empty section name asked", "[S]\nK=v\n", "", "K", "d", "d"},
        {"empty key name asked", "[S]\nK=v\n", "S", "", "d", "d"},
        {"value cut to 255", "[S]\nK=" + longValue + "\n", "S", "K", "d", std::string(255, 'v')},
        {"default cut to 255", "", "S", "K", longValue.c_str(), std::string(255, 'v')},
        {"NUL ends the value", std::string("[S]\nK=Wor\0ld\n", 14), "S", "K", "d", "Wor"},
        {"NUL ends a quoted value", std::string("[S]\nK=\"a \0b\"\n", 14), "S", "K", "d", "a "},
    };
    // Each case parses from memory into a new TIniFile, so no case sees the sections of the one
    // before and no file is touched.
    for (const ReadCase& c : cases) {
        TIniFile file;
        file.Parse(c.File);
        EXPECT_EQ(file.ReadString(c.Section, c.Key, c.Default), c.Expected) << c.What;
    }
}

TEST(IniFileRead, CutNeverSplitsAUtf8Sequence) {
    const std::string a254(254, 'a');
    const std::string a253(253, 'a');
    // The limit is 255 bytes, and the cut must look at what follows it. With 253 letters the euro
    // sign takes bytes 254 to 256; cutting at 255 would leave two of its three bytes, so both go
    // and 253 remain. The byte E9 could begin a three-byte sequence, but the z after it does not
    // continue one, so it stays as a character of its own.
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {a254 + "\xC3\xA9", a254},              // é would be cut in half
        {a253 + "\xC3\xA9", a253 + "\xC3\xA9"}, // é ends at byte 255
        {a254 + "\xE2\x82\xAC", a254},          // € cut after its first byte
        {a253 + "\xE2\x82\xAC", a253},          // € cut after two bytes
        {a254 + "\xE9z", a254 + "\xE9"},        // Latin-1 é is one byte
        {std::string(300, 'b'), std::string(255, 'b')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutProfileText(c.Text), c.Expected);
}

struct WriteCase {
    const char* What;
    std::string Before; // "<none>": no file
    // Each entry is section, key and value. They are written in order by separate calls, so a
    // later entry meets the file as the earlier ones left it.
    std::vector<std::array<std::string, 3>> Writes;
    std::string After;
};

TEST(IniFileWrite, KeepsEveryOtherLineAndItsLineEnd) {
    // Lines the write does not concern must come out byte for byte, junk and odd spacing included.
    // A new key goes right after the section's last key, ahead of blank lines and comments that
    // follow it. A new section is set off by one blank line, which is not added when the file
    // already ends with one. Quoting is the reverse of reading: "q" is stored as ""q"", and the
    // reader takes one pair off again. The cut at a NUL comes before quoting, so x, blank, NUL, y
    // is stored as "x ".
    const WriteCase cases[] = {
        {"new file gets CR LF", "<none>", {{"S", "K", "v"}}, "[S]\r\nK=v\r\n"},
        {"new sections at the end after a blank line",
         "<none>",
         {{"S", "K", "v"}, {"T", "X", "1"}, {"S", "L", "w"}},
         "[S]\r\nK=v\r\nL=w\r\n\r\n[T]\r\nX=1\r\n"},
        {"update in place keeps the rest",
         "; mine\n[Other]\nA=1\n[S]\nJunk line\nK=old\nZ=9\n",
         {{"s", "k", "new"}},
         "; mine\n[Other]\nA=1\n[S]\nJunk line\nK=new\nZ=9\n"},
        {"update keeps the spelling and spacing before the value",
         "[S]\r\nMy Key  =  old  \r\n",
         {{"S", "MY KEY", "v"}},
         "[S]\r\nMy Key  =  v\r\n"},
        {"new key after the section's last key",
         "[S]\nA=1\n\n; next\n[T]\nB=2\n",
         {{"S", "K", "v"}},
         "[S]\nA=1\nK=v\n\n; next\n[T]\nB=2\n"},
        {"new key in a section without keys", "[S]\n[T]\n", {{"S", "K", "v"}}, "[S]\nK=v\n[T]\n"},
        {"last line without line end gets one", "[S]\nA=1", {{"S", "K", "v"}}, "[S]\nA=1\nK=v\n"},
        {"new section after a blank last line",
         "[S]\nA=1\n\n",
         {{"T", "K", "v"}},
         "[S]\nA=1\n\n[T]\nK=v\n"},
        {"added lines take the first line's end",
         "[S]\rA=1\r",
         {{"T", "K", "v"}},
         "[S]\rA=1\r\r[T]\rK=v\r"},
        {"writes go to the first of duplicate sections",
         "[S]\nA=1\n[S]\nK=old\n",
         {{"S", "K", "v"}},
         "[S]\nA=1\nK=v\n[S]\nK=old\n"},
        {"writes go to the first of duplicate keys",
         "[S]\nK=1\nK=2\n",
         {{"S", "K", "v"}},
         "[S]\nK=v\nK=2\n"},
        {"a key line before any section stays apart",
         "K=top\n[S]\n",
         {{"S", "K", "v"}},
         "K=top\n[S]\nK=v\n"},
        {"empty value writes key and =", "<none>", {{"S", "K", ""}}, "[S]\r\nK=\r\n"},
        {"value ends at its first CR or LF",
         "<none>",
         {{"S", "K", "one\r\ntwo"}, {"S", "L", "a\nb"}},
         "[S]\r\nK=one\r\nL=a\r\n"},
        {"value ends at its first NUL",
         "<none>",
         {{"S", "K", std::string("Wor\0ld", 6)}, {"S", "L", std::string("x \0y", 4)}},
         "[S]\r\nK=Wor\r\nL=\"x \"\r\n"},
        {"values the reader would change are quoted",
         "<none>",
         {{"S", "A", " lead"}, {"S", "B", "trail\t"}, {"S", "C", "\"q\""}, {"S", "D", "'q'"}},
         "[S]\r\nA=\" lead\"\r\nB=\"trail\t\"\r\nC=\"\"q\"\"\r\nD=\"'q'\"\r\n"},
        {"names are trimmed", "<none>", {{" S ", " K ", "v"}}, "[S]\r\nK=v\r\n"},
        {"unchanged value leaves the file as it was",
         "[S]\nK = v  \n",
         {{"S", "K", "v"}},
         "[S]\nK = v  \n"},
    };
    for (const WriteCase& c : cases) {
        // A new folder for each case lets the listing below show exactly what the writes left
        // behind.
        TestFolder folder;
        const std::string path = folder / "t.ini";
        if (c.Before != "<none>") folder.Write("t.ini", c.Before);
        for (const auto& w : c.Writes)
            EXPECT_TRUE(WritePrivateProfileString(w[0], w[1], w[2], path)) << c.What;
        EXPECT_EQ(ReadBytes(path), c.After) << c.What;
        EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"t.ini"})
            << c.What << ": no temporary or lock file is left";
    }
}

TEST(IniFileWrite, EveryValueReadsBackExactly) {
    TestFolder folder;
    const std::string path = folder / "t.ini";
    // These are values that trimming or quote stripping would change, or that look like a section,
    // a comment or a key line. A single blank, for example, survives only because it is written in
    // quotes.
    const std::string values[] = {"",    " ",   "  both  ", "\"abc\"", "'abc'", "\"",     "a\"b",
                                  "x=y", "[S]", ";c",       "\t",      "é ü",   "\"a' '", "C:\\x"};
    int n = 0;
    for (const std::string& v : values)
        ASSERT_TRUE(WritePrivateProfileString("S", "K" + std::to_string(n++), v, path)) << v;
    // The count starts again so that each value meets the key it was written under. The default
    // <d> is none of the values, so a missing key cannot pass for the empty one.
    n = 0;
    for (const std::string& v : values)
        EXPECT_EQ(GetPrivateProfileString("S", "K" + std::to_string(n++), "<d>", path), v);
}

TEST(IniFileWrite, RefusesNamesThatCannotBeReadBack) {
    TestFolder folder;
    const std::string path = folder / "t.ini";
    // Each name would come back as something else: a=b with value v makes the line a=b=v, which
    // reads as key a with value b=v; [K] reads as a section and ;K as a comment. Blank names are
    // empty after trimming, a line end would split the line, and a NUL is refused in either name.
    const std::array<std::string, 2> refused[] = {
        {"", "K"},
        {"  ", "K"},
        {"S", ""},
        {"S", " \t"},
        {"S", "a=b"},
        {"S", "[K]"},
        {"S", ";K"},
        {"S\nT", "K"},
        {"S", "K\r"},
        {std::string("S\0T", 3), "K"},
        {"S", std::string("K\0L", 3)},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(WritePrivateProfileString(r[0], r[1], "v", path)) << r[0] << "/" << r[1];
        EXPECT_FALSE(Exists(path)) << "nothing is written for " << r[0] << "/" << r[1];
    }
    // An empty path is refused even when section and key are good.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", ""));
}

TEST(IniFileLongNames, AreStoredAndComparedWhole) {
    TestFolder folder;
    const std::string path = folder / "t.ini";
    const std::string section(300, 's');
    // The two keys share their first 299 letters and differ only in the last one, so a comparison
    // of shortened names would take them for one key and the second write would overwrite the
    // first.
    const std::string key = std::string(299, 'k') + "1";
    const std::string otherKey = std::string(299, 'k') + "2";
    ASSERT_TRUE(WritePrivateProfileString(section, key, "one", path));
    ASSERT_TRUE(WritePrivateProfileString(section, otherKey, "two", path));
    EXPECT_EQ(GetPrivateProfileString(section, key, "", path), "one");
    EXPECT_EQ(GetPrivateProfileString(section, otherKey, "", path), "two");
    EXPECT_EQ(GetPrivateProfileString(section.substr(0, 255), key, "d", path), "d")
        << "a name is never cut to 255 for the comparison";
    EXPECT_EQ(ReadBytes(path), "[" + section + "]\r\n" + key + "=one\r\n" + otherKey + "=two\r\n");
}

TEST(IniFileLongValues, AreWrittenWholeAndReadCut) {
    TestFolder folder;
    const std::string path = folder / "t.ini";
    std::string value;
    // One digit is added each time round, so the value is exactly 10000 bytes long. The limit of
    // 255 applies when the value is read, not when it is stored.
    for (int i = 0; value.size() < 10000; ++i)
        value += std::to_string(i % 10);
    ASSERT_TRUE(WritePrivateProfileString("S", "K", value, path));
    EXPECT_EQ(ReadBytes(path), "[S]\r\nK=" + value + "\r\n") << "the file holds the whole value";
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", path), value.substr(0, 255));
    // Updating the long value in place with a short one.
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "short", path));
    // The update must replace the value up to its line end. If it went by the 255 bytes a read
    // returns, the other 9745 digits would stay behind the new value.
    EXPECT_EQ(ReadBytes(path), "[S]\r\nK=short\r\n");
}

TEST(IniFileLongFileNames, AreTheSystemsToRefuse) {
    TestFolder folder;
    // A name component longer than 255 bytes: the system refuses it.
    const std::string tooLong = folder / std::string(256, 'n');
    // Reading and writing meet the same refusal in different ways: the write returns false, while
    // the read has no way to report an error and gives the default.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", tooLong));
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", tooLong), "d");
    // A path longer than 255 bytes made of short components works.
    std::string deep = folder.Path;
    for (int i = 0; i < 30; ++i) {
        deep += "/folder" + std::to_string(i);
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    }
    // The name itself is within the limit of 255 bytes for one component, but a neighbouring name
    // built from it has only five bytes to spare.
    const std::string path = deep + "/" + std::string(250, 'p');
    ASSERT_GT(path.size(), 255u);
    EXPECT_TRUE(WritePrivateProfileString("S", "K", "v", path));
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", path), "v");
}

TEST(IniFileFaults, MissingAndEmptyFiles) {
    TestFolder folder;
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", folder / "none.ini"), "d");
    EXPECT_FALSE(Exists(folder / "none.ini")) << "reading creates nothing";
    const std::string empty = folder.Write("empty.ini", "");
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", empty), "d");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "v", empty));
    // An empty file has no first line whose end could be taken over, so the added lines get CR LF
    // as in a new file.
    EXPECT_EQ(ReadBytes(empty), "[S]\r\nK=v\r\n");
    // A folder on the way that does not exist: nothing to read or write.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", folder / "no/such.ini"));
}

TEST(IniFileFaults, BinaryGarbageIsKeptAndDoesNotStopReads) {
    TestFolder folder;
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string garbage;
    for (int i = 0; i < 20000; ++i)
        garbage += static_cast<char>(random() & 0xFF);
    garbage += "x"; // ends without a line end
    const std::string path = folder.Write("g.ini", garbage);
    EXPECT_EQ(GetPrivateProfileString("General Search Parameters", "Search String", "d", path),
              "d");
    ASSERT_TRUE(WritePrivateProfileString("General Search Parameters", "Search String", "v", path));
    const std::string after = ReadBytes(path);
    // Only the front part is compared: the garbage has no line end of its own at the close, so the
    // write has to add one before the new section.
    EXPECT_EQ(after.substr(0, garbage.size()), garbage) << "every byte of the old file is kept";
    EXPECT_EQ(GetPrivateProfileString("General Search Parameters", "Search String", "d", path),
              "v");
}

TEST(IniFileFaults, FiftyMegabyteFileIsReadAndUpdated) {
    TestFolder folder;
    std::string big = "[General Search Parameters]\r\nSearch String=first\r\n";
    // Room for the whole text is reserved at once, which spares copying tens of megabytes each
    // time the string would grow.
    big.reserve(51u << 20);
    std::string filler(70, 'f');
    // A line with a six-digit number takes 82 bytes, so 50 MiB hold more than 600,000 keys and
    // Key123456 is surely among them.
    for (int i = 0; big.size() < (50u << 20); ++i)
        big += "Key" + std::to_string(i) + "=" + filler + "\r\n";
    big += "Last Key=end\r\n";
    const std::string path = folder.Write("big.par", big);

    TIniFile file;
    // The file is loaded once and the reads below work on the loaded copy. GetPrivateProfileString
    // takes a path instead, so it would have to go to the file for each key.
    ASSERT_EQ(file.Load(path), TIniFile::TLoadResult::Loaded);
    EXPECT_EQ(file.ReadString("General Search Parameters", "Search String", ""), "first");
    EXPECT_EQ(file.ReadString("General Search Parameters", "last key", ""), "end");
    EXPECT_EQ(file.ReadString("General Search Parameters", "Key123456", ""), filler);
    // Many reads of one large file stay cheap: every key looked up once.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(file.ReadString("General Search Parameters", "Key" + std::to_string(i), ""),
                  filler);

    ASSERT_TRUE(WritePrivateProfileString("Active File Specifications", "0", "*.txt", path));
    const std::string after = ReadBytes(path);
    // The old text is compared whole, so a single changed byte in the 50 MiB would show. The new
    // section follows a blank line and takes its CR LF from the first line.
    EXPECT_EQ(after, big + "\r\n[Active File Specifications]\r\n0=*.txt\r\n");
}

// A regression guard: finding line ends must not rescan the rest of the file
// for each line when it holds only CRs (or only LFs).
TEST(IniFileFaults, LongFilesOfOneLineEndKindReadInOnePass) {
    // Each kind of line end gets a file of its own: looking for the one that never occurs would
    // run to the end of the text for every line, and 100,000 lines make that far too slow.
    for (const char* eol : {"\r", "\n"}) {
        std::string text = std::string("[S]") + eol;
        for (int i = 0; i < 100000; ++i)
            text += "K" + std::to_string(i) + "=v" + eol;
        text += std::string("Last=end") + eol;
        TIniFile file;
        file.Parse(text);
        EXPECT_EQ(file.ReadString("S", "Last", ""), "end");
        EXPECT_EQ(file.ReadString("S", "K99999", ""), "v");
    }
}

TEST(IniFileFaults, FileLargerThanTheLimitIsNeitherReadNorReplaced) {
    TestFolder folder;
    const std::string path = folder.Write("huge.par", "[S]\nK=v\n");
    // truncate lengthens the file without filling the disk. The section and key are still at its
    // start, so getting the default shows that the size alone rules the file out.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(MaxProfileFileSize + 1)), 0); // sparse
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", path), "d");
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "w", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The size is still one byte over the limit, so the refused write neither shortened the file
    // nor put a small new one in its place.
    EXPECT_EQ(static_cast<std::size_t>(st.st_size), MaxProfileFileSize + 1);
}

TEST(IniFileFaults, ReadOnlyFileIsLeftAlone) {
    TestFolder folder;
    const std::string before = "[S]\nK=old\n";
    const std::string path = folder.Write("ro.par", before);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", path), "old");
    // Putting a new file in place of the old one needs write permission on the folder only, which
    // this test has. The refusal must therefore come from the file's own mode. Both ways of
    // changing the file are tried, a new value and a new section.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "new", path));
    EXPECT_FALSE(WritePrivateProfileString("T", "K", "new", path));
    EXPECT_EQ(ReadBytes(path), before);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"ro.par"});
}

TEST(IniFileFaults, FolderOrFifoInPlaceOfTheFile) {
    TestFolder folder;
    const std::string dir = folder / "dir.par";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", dir), "d");
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir));
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The refused write must not have put a file where the folder was.
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    const std::string fifo = folder / "fifo.par";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain open of a FIFO for reading waits until some process opens it for writing. None ever
    // does here, so a read that opened it that way would hang the test.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "d", fifo), "d") << "must not block";
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", fifo));
}

TEST(IniFileWrite, KeepsPermissionsAndFollowsSymbolicLinks) {
    TestFolder folder;
    const std::string target = folder.Write("real.par", "[S]\nK=old\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string link = folder / "link.par";
    // The target is relative, so it has to be resolved from the link's folder and not from the
    // current one.
    ASSERT_EQ(::symlink("real.par", link.c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "new", link));
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadBytes(target), "[S]\nK=new\n");
    // The target was given mode 0640 before the write, and it must have it afterwards too, even if
    // a new file has taken its place.
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniFileUpdate, WritesOnceOnCommitAndNothingWithout) {
    TestFolder folder;
    const std::string path = folder.Write("u.par", "[S]\nK=old\n");
    // The inode number is kept to tell a replaced file from an untouched one: contents alone would
    // look the same after an unchanged file was written again.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        TIniFileUpdate update(path);
        // WriteString changes only the loaded copy. The update goes out of scope without Commit,
        // so the change is dropped and the file keeps its old value.
        EXPECT_TRUE(update.File().WriteString("S", "K", "dropped"));
    }
    EXPECT_EQ(ReadBytes(path), "[S]\nK=old\n");
    {
        TIniFileUpdate update(path);
        EXPECT_EQ(update.File().ReadString("S", "K", ""), "old");
        EXPECT_TRUE(update.Commit()) << "nothing changed: nothing to write";
    }
    struct stat same {};
    ASSERT_EQ(::stat(path.c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, before.st_ino) << "an unchanged file is not replaced";
    {
        TIniFileUpdate update(path);
        update.File().WriteString("S", "K", "one");
        update.File().WriteString("S", "L", "two");
        EXPECT_EQ(update.File().ReadString("S", "K", ""), "one") << "reads see the group's writes";
        EXPECT_TRUE(update.Commit());
        // The first Commit has written both values and ended the group, so callers must take a
        // second false as nothing more to commit, not as a loss of what was written.
        EXPECT_FALSE(update.Commit()) << "a group commits once";
    }
    EXPECT_EQ(ReadBytes(path), "[S]\nK=one\nL=two\n");
}

// A write that runs into the file size limit (as on a full disk) fails and
// leaves the previous file whole.
TEST(IniFileFaults, DiskFullWhileSavingKeepsThePreviousFile) {
    TestFolder folder;
    const std::string before = "[S]\r\nK=old\r\n";
    const std::string path = folder.Write("full.par", before);
    // The value alone is 100,000 bytes against a limit of 4096, so saving must fail partway. Had
    // the write gone straight into the old file, its beginning would be overwritten by then.
    const int written = RunWithFileSizeLimit(4096, [&] {
        return WritePrivateProfileString("S", "K", std::string(100000, 'x'), path) ? 1 : 0;
    });
    EXPECT_EQ(written, 0) << "the write reports its failure";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"full.par"})
        << "the partial temporary file is removed";
}

// Two processes updating different keys of one file: each update is made
// under the file's lock, so none is lost.
TEST(IniFileWrite, TwoProcessesLoseNothing) {
    TestFolder folder;
    const std::string path = folder / "shared.par";
    constexpr int Rounds = 25;
    // Each process writes to its own section, P0 or P1, and the value names its writer: process 1
    // in round 3 stores K3=31. If one process saved a copy loaded before the other's write, that
    // key would be gone and read as lost below.
    TChildProcesses writers(2, [&](int c) {
        bool ok = true;
        // The write stands left of the && so that it runs in every round, even after one has
        // failed; ok remembers the failure.
        for (int i = 0; i < Rounds; ++i)
            ok = WritePrivateProfileString("P" + std::to_string(c), "K" + std::to_string(i),
                                           std::to_string(i * 10 + c), path) &&
                 ok;
        return ok;
    });
    // With fewer than two writers the test would prove nothing about sharing the file, so it stops
    // here.
    ASSERT_EQ(writers.Started(), 2);
    EXPECT_EQ(writers.Wait(), 0) << "a write failed";
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < Rounds; ++i)
            EXPECT_EQ(GetPrivateProfileString("P" + std::to_string(c), "K" + std::to_string(i),
                                              "lost", path),
                      std::to_string(i * 10 + c));
}

} // namespace
} // namespace lintrove
