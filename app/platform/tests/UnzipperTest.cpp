// UnzipperTest.cpp - the unzip component and the extraction of one member.
//
// Every archive is written at run time by the tests' ZIP writer (and, for
// damaged ones, by patching the bytes of a written archive), in a temporary
// folder.
#include "platform/archives/Unzipper.h"
#include "platform/archives/ZipExtract.h"
#include "platform/files/TempFolder.h"

#include "support/TestFiles.h"
#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;
using lintrove::testing::TZipMember;
using lintrove::testing::WriteZip;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement. The bytes
// are on disk before the caller's next line opens the path.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Uses lstat, so a symbolic link counts as existing even when its target is missing.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The names directly inside a folder, sorted.
std::set<std::string> Names(const std::string& folder) {
    // FolderEntries gives a vector. Copying it into a set lets the tests compare folders with
    // EXPECT_EQ without depending on the order of the entries.
    const std::vector<std::string> names = lintrove::testing::FolderEntries(folder);
    return std::set<std::string>(names.begin(), names.end());
}

// Every path below a folder, relative to it.
std::set<std::string> Tree(const std::string& folder) {
    // nftw passes no user pointer to its callback, and a lambda that captures nothing is needed to
    // get a plain function pointer. The result set and the prefix length therefore travel through
    // statics. The pointer refers to a local of the running call, so two calls must not overlap.
    static std::set<std::string>* found;
    static std::size_t prefix;
    std::set<std::string> all;
    found = &all;
    // One more than the folder's length, for the slash. With "/t/out" the prefix is 7, and
    // "/t/out/a.txt" gives "a.txt".
    prefix = folder.size() + 1;
    // FTW_PHYS reports a symbolic link as an entry of its own instead of walking into its target.
    // A link to a folder thus appears as one name.
    nftw(
        folder.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) {
            const std::string path = p;
            // The walk also reports the start folder itself. Its path is shorter than the prefix,
            // so it is left out.
            if (path.size() > prefix) found->insert(path.substr(prefix));
            return 0;
        },
        16, FTW_PHYS);
    return all;
}

// Reads a little-endian 16-bit value: bytes 05 01 give 0x0105, which is 261. The casts to unsigned
// char keep a byte of 0x80 or more from being sign-extended into the upper bits. The caller must
// make sure that at + 1 lies inside the string.
std::size_t GetLE16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// Overwrites four bytes in place, lowest byte first, so 10 becomes 0A 00 00 00. The length of the
// string does not change, and offsets found earlier stay valid.
void PutLE32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Offsets of the first local header and the first central-directory entry.
std::size_t LocalHeader(const std::string& bytes) {
    // The explicit length 4 searches for exactly the four signature bytes. The result is npos when
    // there is no match, so callers test it before they patch.
    return bytes.find("PK\x03\x04", 0, 4);
}
std::size_t CentralHeader(const std::string& bytes) {
    // A plain search from the front, so it finds the first central entry as long as no member data
    // before it contains the same four bytes.
    return bytes.find("PK\x01\x02", 0, 4);
}

// Makes repeatable text: the same size and seed give the same bytes, so a test can call it again
// to get the expected content. The step 7 shares no factor with 26, so the text runs through all
// 26 letters and then repeats. With seed 1 it starts 'b', 'i', 'p'.
std::string Text(std::size_t size, char seed) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

// A fixture: an archive path and an empty target folder "out" inside one test folder.
struct TZipFixture {
    // Must stay the first member: Archive and Out are initialized from it, and members are
    // initialized in order of declaration.
    TestFolder Dir;
    std::string Archive = Dir / "a.zip";
    std::string Out = Dir / "out";
    TZipFixture() { ::mkdir(Out.c_str(), 0755); }

    // Returns a new component for each call, so settings and report of one extraction do not carry
    // over into the next. The archive itself is not written here; a test does that first with
    // WriteZip.
    TUnzipper Unzipper(const std::string& pattern = "*.*") const {
        TUnzipper u;
        u.ZipFileName = Archive;
        u.TargetDirectory = Out;
        u.FilesToExtract = pattern;
        return u;
    }
};

} // namespace

TEST(Unzipper, ExtractsMembersMatchingThePatternAgainstTheirFullName) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", "A"},
                                     {"b.doc", "B"},
                                     {"docs/c.txt", "C"},
                                     {"docs/deep/D.TXT", "D"},
                                     {"readme", "R"}}));
    struct Case {
        const char* pattern;
        std::set<std::string> files;
    } cases[] = {
        {"*.*", {"a.txt", "b.doc", "c.txt", "D.TXT", "readme"}},
        {"*.txt", {"a.txt", "c.txt", "D.TXT"}},
        {"A.TXT", {"a.txt"}},
        {"c.txt", {}}, // a bare name reaches only the top level
        {"docs/*", {"c.txt", "D.TXT"}},
        {"docs?c.txt", {"c.txt"}},
        {"*/d.txt", {"D.TXT"}},
        {"readme.*", {"readme"}},
        {"*.zip", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // A separate target for each pattern, so that files from an earlier case cannot be counted
        // in a later one.
        TestFolder out;
        TUnzipper u = f.Unzipper(c.pattern);
        u.TargetDirectory = out.Path;
        // The bare names in this archive are all different, so the count returned equals the
        // number of files in the folder. A pattern that matches nothing is not an error: the count
        // is 0 and the status is still Done.
        EXPECT_EQ(u.Extract(), static_cast<int>(c.files.size())) << c.pattern;
        EXPECT_EQ(Names(out.Path), c.files) << c.pattern;
        EXPECT_EQ(u.Report().Status, TUnzipStatus::Done) << c.pattern;
    }
    TUnzipper u = f.Unzipper("*.txt");
    u.Extract();
    EXPECT_EQ(ReadBytes(f.Out + "/c.txt"), "C");
    EXPECT_EQ(ReadBytes(f.Out + "/D.TXT"), "D");
}

// Both members are reduced to a.txt, so the second replaces the first. The return value and the
// Extracted list count extractions, not distinct files: two are reported while the folder holds
// one. No question is set, so nothing asks about the replacement.
TEST(Unzipper, SameBareNameInTwoFoldersLeavesTheLastExtracted) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"docs/a.txt", "from docs"}, {"src/a.txt", "from src"}}));
    TUnzipper u = f.Unzipper("*.txt");
    EXPECT_EQ(u.Extract(), 2);
    EXPECT_EQ(u.Report().Extracted, (std::vector<std::string>{"a.txt", "a.txt"}));
    EXPECT_EQ(Names(f.Out), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadBytes(f.Out + "/a.txt"), "from src");
}

TEST(Unzipper, OverwriteQuestionDecidesAboutExistingFiles) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", "new"}, {"b.txt", "fresh"}}));
    const std::string existing = f.Out + "/a.txt";

    // Without a question an existing file is replaced silently.
    WriteFile(existing, "old");
    TUnzipper silent = f.Unzipper();
    EXPECT_EQ(silent.Extract(), 2);
    EXPECT_EQ(ReadBytes(existing), "new");

    // The question is asked only for names that exist, with the full path.
    for (const bool answer : {false, true}) {
        // Both files are reset in each round. Without removing b.txt, the second round would find
        // the one written by the first, and the question would be asked for two paths instead of
        // one.
        WriteFile(existing, "old");
        ::unlink((f.Out + "/b.txt").c_str());
        std::vector<std::string> asked;
        TUnzipper u = f.Unzipper();
        u.OverwriteQuestion = [&](const std::string& path) {
            asked.push_back(path);
            return answer;
        };
        // A refusal skips only the member asked about. With the answer false, b.txt is still
        // extracted, which gives 1, and a.txt is counted in SkippedRefused.
        EXPECT_EQ(u.Extract(), answer ? 2 : 1);
        EXPECT_EQ(asked, std::vector<std::string>{existing});
        EXPECT_EQ(ReadBytes(existing), answer ? "new" : "old");
        EXPECT_EQ(ReadBytes(f.Out + "/b.txt"), "fresh");
        EXPECT_EQ(u.Report().SkippedRefused, answer ? 0 : 1);
        EXPECT_EQ(Names(f.Out), (std::set<std::string>{"a.txt", "b.txt"})); // no leftovers
    }
}

// The target folder already holds a symbolic link under the member's name. Extraction must put a
// regular file in place of the link and leave the file it points to unchanged.
TEST(Unzipper, ReplacesALinkAtTheMemberNameInsteadOfFollowingIt) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", "member"}}));
    const std::string victim = f.Dir.Write("victim.txt", "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), (f.Out + "/a.txt").c_str()), 0);
    TUnzipper u = f.Unzipper();
    EXPECT_EQ(u.Extract(), 1);
    EXPECT_EQ(ReadBytes(victim), "keep me");
    struct stat info {};
    // lstat is needed here: stat would follow a remaining link to victim.txt and report a regular
    // file as well, so the check below could not fail.
    ASSERT_EQ(::lstat((f.Out + "/a.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadBytes(f.Out + "/a.txt"), "member");
}

TEST(Unzipper, ExtractedFilesGetTheStoredDateAndAreNeverExecutable) {
    TZipFixture f;
    std::tm when{};
    when.tm_year = 2015 - 1900;
    when.tm_mon = 5;
    when.tm_mday = 1;
    when.tm_hour = 12;
    when.tm_min = 34;
    // ZIP's basic time field counts seconds in steps of two, so an even value survives the round
    // trip exactly. An odd one could come back changed.
    when.tm_sec = 56;
    // A negative value lets mktime work out whether daylight saving time applies on that date in
    // the local time zone.
    when.tm_isdst = -1;
    const std::time_t stored = std::mktime(&when);
    ASSERT_TRUE(WriteZip(
        f.Archive,
        {{.Name = "run.sh", .Data = "#!/bin/sh\n", .UnixMode = S_IFREG | 04777, .MTime = stored},
         {.Name = "big.txt", .Data = Text(300000, 3), .MTime = stored}}));
    TUnzipper u = f.Unzipper();
    EXPECT_EQ(u.Extract(), 2);
    for (const char* name : {"run.sh", "big.txt"}) {
        struct stat info {};
        ASSERT_EQ(::stat((f.Out + "/" + name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime, stored) << name;
        // The mask also holds 022, so write permission for group and others must be absent too. A
        // mode of 0644 passes and 0664 does not.
        EXPECT_EQ(info.st_mode & 07133, 0u) << name; // no execute, set-id or sticky bits
        EXPECT_NE(info.st_mode & S_IRUSR, 0u) << name;
    }
    EXPECT_EQ(ReadBytes(f.Out + "/big.txt"), Text(300000, 3));
}

// The file name is what follows the last slash or backslash, and folder parts are dropped rather
// than followed. If that leaves nothing, "." or "..", or a name that is too long, the member is
// not written and the count is 0.
TEST(Unzipper, HostileNamesNeverWriteOutsideTheTarget) {
    // {stored name, what lands in the target folder (empty: nothing)}
    struct Case {
        std::string name, bare;
    } cases[] = {
        {"../evil1.txt", "evil1.txt"},
        {"../../../../../../tmp/evil2.txt", "evil2.txt"},
        {"/tmp/evil3.txt", "evil3.txt"},
        {"..\\..\\evil4.txt", "evil4.txt"},
        {"C:\\Windows\\evil5.txt", "evil5.txt"},
        {"C:evil6.txt", "C:evil6.txt"}, // a drive prefix is only characters here
        {"sub\\..\\..", ""},
        {"sub/..", ""},
        {"sub/.", ""},
        {".", ""},
        {"..", ""},
        {"sub\\", ""}, // empty bare name
        {"sub/", ""},  // a folder entry
        {"../", ""},
        {"/", ""},
        {std::string(300, 'n'), ""}, // longer than a file name may be
    };
    for (const auto& c : cases) {
        TestFolder dir;
        // The target lies one level inside the test folder, so a file written to "../" would
        // appear in the Tree comparison below. The folder "sub" exists beside it, so that names
        // such as "sub/.." have a real folder to refer to.
        const std::string out = dir / "out";
        ::mkdir(out.c_str(), 0755);
        ::mkdir((dir / "sub").c_str(), 0755);
        ASSERT_TRUE(WriteZip(dir / "h.zip", {{c.name, "payload"}})) << c.name;
        const std::string outside = "/tmp/" + c.bare;
        // /tmp is shared with other programs, so a file of that name may already be there. The
        // test compares its presence before and after instead of requiring that it be absent.
        const bool outsideBefore = !c.bare.empty() && Exists(outside);

        TUnzipper u;
        u.ZipFileName = dir / "h.zip";
        u.TargetDirectory = out;
        u.FilesToExtract = "*";
        EXPECT_EQ(u.Extract(), c.bare.empty() ? 0 : 1) << c.name;
        // The whole tree is compared, not just the target, so a stray file next to "out" or inside
        // "sub" fails the test as well.
        std::set<std::string> expected{"h.zip", "out", "sub"};
        if (!c.bare.empty()) expected.insert("out/" + c.bare);
        EXPECT_EQ(Tree(dir.Path), expected) << c.name;
        if (!c.bare.empty()) {
            EXPECT_EQ(ReadBytes(out + "/" + c.bare), "payload") << c.name;
            EXPECT_EQ(Exists(outside), outsideBefore) << c.name;
        }
    }
}

// The Unix mode stored with an entry decides its kind. The two links, the folder and the pipe make
// up the four counted in SkippedNotFile. "folder" has no slash at the end, so only its mode shows
// what it is.
TEST(Unzipper, LinksAndOtherSpecialEntriesAreNotCreated) {
    TZipFixture f;
    const std::string secret = f.Dir.Write("secret.txt", "secret");
    ASSERT_TRUE(WriteZip(f.Archive, {{"link", secret, S_IFLNK | 0777},
                                     {"dirlink", f.Dir.Path, S_IFLNK | 0777},
                                     {"folder", "", S_IFDIR | 0755},
                                     {"fifo", "", S_IFIFO | 0644},
                                     {"link/through.txt", "written flat, not through the link"},
                                     {"plain.txt", "plain", S_IFREG | 0644}}));
    std::vector<std::string> asked;
    TUnzipper u = f.Unzipper("*");
    u.OverwriteQuestion = [&](const std::string& p) {
        asked.push_back(p);
        return true;
    };
    EXPECT_EQ(u.Extract(), 2);
    EXPECT_EQ(u.Report().SkippedNotFile, 4);
    // Nothing was in the target beforehand, and the skipped entries raise no question either.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Tree(f.Out), (std::set<std::string>{"through.txt", "plain.txt"}));
    struct stat info {};
    ASSERT_EQ(::lstat((f.Out + "/through.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadBytes(secret), "secret");
}

// A file named locked.txt is already in the target and the question would answer yes. The file
// still keeps its content and the question is not asked, so the encryption check has to come
// before the one for existing files.
TEST(Unzipper, EncryptedMembersAreSkippedWithoutAQuestion) {
    int tried = 0;
    for (const std::uint16_t method :
         {std::uint16_t(ZIP_EM_TRAD_PKWARE), std::uint16_t(ZIP_EM_AES_256)}) {
        // The second argument asks whether this libzip can encrypt with the method, which writing
        // the test archive needs. Unsupported methods are passed over, and the test is marked as
        // skipped if neither is available.
        if (!zip_encryption_method_supported(method, 1)) continue;
        ++tried;
        TZipFixture f;
        ASSERT_TRUE(
            WriteZip(f.Archive, {{.Name = "locked.txt", .Data = "hidden", .Encryption = method},
                                 {"open.txt", "visible"}}));
        WriteFile(f.Out + "/locked.txt", "mine");
        int asked = 0;
        TUnzipper u = f.Unzipper();
        u.OverwriteQuestion = [&](const std::string&) {
            ++asked;
            return true;
        };
        EXPECT_EQ(u.Extract(), 1) << method;
        EXPECT_EQ(asked, 0) << method;
        EXPECT_EQ(u.Report().SkippedEncrypted, 1) << method;
        EXPECT_EQ(ReadBytes(f.Out + "/locked.txt"), "mine") << method;
        EXPECT_EQ(ReadBytes(f.Out + "/open.txt"), "visible") << method;
    }
    if (tried == 0) GTEST_SKIP() << "this libzip writes no encrypted members";
}

TEST(Unzipper, UnreadableArchivesYieldNothing) {
    TestFolder dir;
    ASSERT_TRUE(WriteZip(dir / "good.zip", {{"a.txt", Text(5000, 1)}, {"b.txt", Text(5000, 2)}}));
    const std::string good = ReadBytes(dir / "good.zip");
    WriteFile(dir / "garbage.zip", "This is not an archive at all, just text.\n");
    WriteFile(dir / "empty.zip", "");
    // The end record stands at the end of an archive, so this front half has lost it. The back
    // half in headless.zip still has it, but the offsets in it were made for the whole file.
    WriteFile(dir / "half.zip", good.substr(0, good.size() / 2));
    WriteFile(dir / "headless.zip", good.substr(good.size() / 2));
    WriteFile(dir / "short.zip", good.substr(0, good.size() - 5)); // end record cut
    // 4 signature bytes and 18 more make 22, the size of an end record without a comment. The
    // signature is right, but every field after it is filled with FF.
    WriteFile(dir / "signature.zip", std::string("PK\x05\x06", 4) + std::string(18, '\xff'));
    ::mkdir((dir / "folder.zip").c_str(), 0755);
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo.zip").c_str(), 0644), 0); // opening it must not block

    // missing.zip is deliberately not created. All nine cases must give the same result: status
    // NotAnArchive, count 0 and an empty target.
    for (const char* name : {"garbage.zip", "empty.zip", "half.zip", "headless.zip", "short.zip",
                             "signature.zip", "folder.zip", "fifo.zip", "missing.zip"}) {
        TestFolder out;
        TUnzipper u;
        u.ZipFileName = dir / name;
        u.TargetDirectory = out.Path;
        EXPECT_EQ(u.Extract(), 0) << name;
        EXPECT_EQ(u.Report().Status, TUnzipStatus::NotAnArchive) << name;
        EXPECT_TRUE(Names(out.Path).empty()) << name;
    }
}

TEST(Unzipper, DamagedMemberDataLeavesNoFile) {
    TZipFixture f;
    const std::string data = Text(20000, 5);
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", data}, {"b.txt", "intact"}}));
    std::string bytes = ReadBytes(f.Archive);
    const std::size_t local = LocalHeader(bytes);
    ASSERT_NE(local, std::string::npos);
    // The fixed part of a local header is 30 bytes, followed by the name and the extra field,
    // whose lengths stand at offsets 26 and 28. For "a.txt" at offset 0 without an extra field,
    // the data start at 30 + 5 = 35.
    const std::size_t start = local + 30 + GetLE16(bytes, local + 26) + GetLE16(bytes, local + 28);
    // Inverts 50 bytes, starting ten bytes into the data. Inversion changes each byte whatever its
    // value, so the damage cannot turn out to be no change at all.
    for (std::size_t i = start + 10; i < start + 60; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    WriteFile(f.Archive, bytes);

    TUnzipper u = f.Unzipper();
    EXPECT_EQ(u.Extract(), 1);
    EXPECT_EQ(u.Report().SkippedDamaged, 1);
    EXPECT_EQ(Names(f.Out), std::set<std::string>{"b.txt"}); // no a.txt, no temporary file
    EXPECT_EQ(ReadBytes(f.Out + "/b.txt"), "intact");
}

// The sizes in the headers are changed after writing while the data stay as they are. The true
// size is 5000, so 4999 and 5001 test a difference of one byte in either direction. In the rows
// for uncompressed members both sizes are set to the same value, as they must agree for such data.
TEST(Unzipper, MemberWhoseDeclaredSizeLiesIsNotExtracted) {
    const std::string data = Text(5000, 9);
    // {stored without compression, declared compressed size (0: as written), declared size}
    struct Case {
        bool stored;
        std::uint32_t compressed, size;
    } cases[] = {
        {false, 0, 10},          {false, 0, 4999},
        {false, 0, 5001},        {false, 0, 0xFFFFFFF0u},
        {false, 0xFFFFFFF0u, 0}, {false, 10, 0},
        {true, 10, 10},          {true, 0x7FFFFFF0u, 0x7FFFFFF0u},
        {true, 6000, 6000},
    };
    for (const auto& c : cases) {
        TZipFixture f;
        TZipMember a{"a.txt", data};
        a.Stored = c.stored;
        ASSERT_TRUE(WriteZip(f.Archive, {a, {"b.txt", "intact"}}));
        std::string bytes = ReadBytes(f.Archive);
        const std::size_t local = LocalHeader(bytes), central = CentralHeader(bytes);
        ASSERT_NE(central, std::string::npos);
        if (c.compressed) {
            // The sizes are recorded twice, in the local header and in the central directory. Both
            // copies are patched, so the headers agree with each other and contradict only the
            // data.
            PutLE32(bytes, local + 18, c.compressed);
            PutLE32(bytes, central + 20, c.compressed);
        }
        if (c.size) {
            PutLE32(bytes, local + 22, c.size);
            PutLE32(bytes, central + 24, c.size);
        }
        WriteFile(f.Archive, bytes);

        TUnzipper u = f.Unzipper();
        // The count is not checked, because the outcome differs between the rows. What must hold
        // is that any file left behind is complete and correct.
        u.Extract();
        // A wrong size never gives a file; a wrong compressed size may, when
        // the data still end where they should and pass their check.
        const auto names = Names(f.Out);
        const std::string label = std::to_string(c.stored) + " " + std::to_string(c.compressed) +
                                  " " + std::to_string(c.size);
        if (c.size) {
            EXPECT_EQ(names.count("a.txt"), 0u) << label;
        }
        for (const auto& n : names)
            EXPECT_TRUE(n == "a.txt" || n == "b.txt") << label << " " << n;
        if (names.count("a.txt")) {
            EXPECT_EQ(ReadBytes(f.Out + "/a.txt"), data) << label;
        }
        // b.txt may be absent, since a wrong size on the first member can affect the whole
        // archive. If it is there, its content must be right.
        if (names.count("b.txt")) {
            EXPECT_EQ(ReadBytes(f.Out + "/b.txt"), "intact") << label;
        }
    }
}

TEST(Unzipper, TenThousandMembers) {
    TZipFixture f;
    std::vector<TZipMember> members;
    for (int i = 0; i < 10000; ++i) {
        std::ostringstream name;
        // Member 13 becomes "d3/m13.txt": the last digit picks the folder, and odd numbers get
        // ".txt". Each of the ten folders thus holds 1000 members.
        name << "d" << i % 10 << "/m" << i << (i % 2 ? ".txt" : ".dat");
        members.push_back({name.str(), i == 9999 ? "last" : ""});
        // Stores the members without compression, which would gain nothing for empty data.
        members.back().Stored = true;
    }
    ASSERT_TRUE(WriteZip(f.Archive, members));

    TUnzipper one = f.Unzipper("*/m9999.txt");
    EXPECT_EQ(one.Extract(), 1);
    EXPECT_EQ(one.Report().Matched, 1);
    EXPECT_EQ(ReadBytes(f.Out + "/m9999.txt"), "last");

    // The capital D again relies on matching without regard to case. Folder d3 holds the members
    // whose number ends in 3, which makes 1000.
    TUnzipper some = f.Unzipper("D3/*");
    EXPECT_EQ(some.Extract(), 1000);
    EXPECT_EQ(some.Report().Matched, 1000);
    // The 1000 files of this run plus m9999.txt from the first one, which belongs to d9 and is not
    // matched again.
    EXPECT_EQ(Names(f.Out).size(), 1001u);
}

TEST(Unzipper, ShortStringLimits) {
    TestFolder dir;
    // Names that make the archive path, the target folder and the pattern
    // exactly as long as a limit allows, and one longer.
    const auto Padded = [&](std::size_t length, const std::string& suffix) {
        // Fills up with 'z' to the exact length. With a folder path of 20 characters, length 100
        // and ".zip", that is 75, and 20 + 1 + 75 + 4 = 100. The subtraction is unsigned, so the
        // length must be at least that of the folder, the slash and the suffix together.
        return dir.Path + "/" + std::string(length - dir.Path.size() - 1 - suffix.size(), 'z') +
               suffix;
    };
    const std::string archive = Padded(TUnzipper::ZipFileNameMax, ".zip");
    const std::string tooLongArchive = Padded(TUnzipper::ZipFileNameMax + 1, ".zip");
    ASSERT_TRUE(WriteZip(archive, {{"a.txt", "A"}}));
    // A hard link gives the same archive a path one character longer, so the length is the only
    // thing that differs between the two cases.
    ASSERT_EQ(::link(archive.c_str(), tooLongArchive.c_str()), 0);
    const std::string target = Padded(TUnzipper::TargetDirectoryMax, "");
    const std::string tooLongTarget = Padded(TUnzipper::TargetDirectoryMax + 1, "");
    ::mkdir(target.c_str(), 0755);
    ::mkdir(tooLongTarget.c_str(), 0755);
    // A run of stars matches any name, so a pattern of the greatest length still finds a.txt. One
    // more star changes only the length.
    const std::string pattern = std::string(TUnzipper::FilesToExtractMax, '*');

    struct Case {
        std::string archive, target, pattern;
        int extracted;
    } cases[] = {
        {archive, target, pattern, 1},
        {tooLongArchive, target, "*", 0},
        {archive, tooLongTarget, "*", 0},
        {archive, target, pattern + "*", 0},
        {"", target, "*", 0},
        {archive, "", "*", 0},
    };
    // The extracted file is removed before each case, so each one starts with an empty target.
    for (const auto& c : cases) {
        ::unlink((target + "/a.txt").c_str());
        TUnzipper u;
        u.ZipFileName = c.archive;
        u.TargetDirectory = c.target;
        u.FilesToExtract = c.pattern;
        EXPECT_EQ(u.Extract(), c.extracted)
            << c.archive.size() << " " << c.target.size() << " " << c.pattern.size();
        // Empty and overlong settings are reported as BadSettings, not as NotAnArchive or
        // NoTarget, although the overlong archive and target do exist.
        EXPECT_EQ(u.Report().Status, c.extracted ? TUnzipStatus::Done : TUnzipStatus::BadSettings);
    }
    EXPECT_TRUE(Names(tooLongTarget).empty());
}

TEST(Unzipper, TargetThatCannotTakeTheMembers) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", "A"}, {"b.txt", "B"}}));

    // Extraction does not create a missing target folder; it reports NoTarget. A target path that
    // names a regular file, tried next, gives the same status.
    TUnzipper missing = f.Unzipper();
    missing.TargetDirectory = f.Dir / "nowhere";
    EXPECT_EQ(missing.Extract(), 0);
    EXPECT_EQ(missing.Report().Status, TUnzipStatus::NoTarget);

    TUnzipper notFolder = f.Unzipper();
    notFolder.TargetDirectory = f.Archive;
    EXPECT_EQ(notFolder.Extract(), 0);
    EXPECT_EQ(notFolder.Report().Status, TUnzipStatus::NoTarget);

    // A folder in the way of one member fails that member only, unasked.
    ::mkdir((f.Out + "/a.txt").c_str(), 0755);
    TUnzipper blocked = f.Unzipper();
    bool asked = false;
    // The assignment records the call and also answers yes, so the member cannot fail through a
    // refusal.
    blocked.OverwriteQuestion = [&](const std::string&) { return asked = true; };
    EXPECT_EQ(blocked.Extract(), 1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(blocked.Report().Failed, 1);
    // The status stays WriteFailed even though b.txt, which comes later, is written. One failed
    // member is enough to mark the whole run.
    EXPECT_EQ(blocked.Report().Status, TUnzipStatus::WriteFailed);
    EXPECT_EQ(ReadBytes(f.Out + "/b.txt"), "B");

    if (::geteuid() != 0) { // root writes into read-only folders
        TestFolder locked;
        ::chmod(locked.Path.c_str(), 0500);
        // Mode 0500 allows listing and entering the folder but not creating files in it. The
        // target therefore counts as present, and the failure shows up as WriteFailed rather than
        // NoTarget.
        TUnzipper readOnly = f.Unzipper();
        readOnly.TargetDirectory = locked.Path;
        EXPECT_EQ(readOnly.Extract(), 0);
        EXPECT_EQ(readOnly.Report().Status, TUnzipStatus::WriteFailed);
        ::chmod(locked.Path.c_str(), 0700);
    }
}

// Names "m00.txt", "m01.txt", ... for count entries.
std::vector<std::string> EntryNames(int count) {
    std::vector<std::string> names;
    // Pads numbers below 10 with a zero, so 7 gives "m07.txt" and 12 gives "m12.txt". Up to 100
    // entries, sorted order is then the same as numeric order.
    for (int i = 0; i < count; ++i)
        names.push_back("m" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
    return names;
}

// Entries sharing one stored stream count once each: the limit stops the
// extraction at the member that would pass it, keeps the members before it
// and leaves no part of that member.
TEST(Unzipper, ByteLimitCountsEveryEntryOfASharedStream) {
    constexpr std::uint64_t Stream = 256 * 1024;
    TZipFixture f;
    ASSERT_TRUE(
        lintrove::testing::WriteOverlappingZip(f.Archive, Text(Stream, 'o'), EntryNames(20)));
    // All 20 entries refer to one stream, so the archive is smaller than a single extracted member
    // while a full extraction writes 20 times 256 KiB, or 5 MiB.
    ASSERT_LT(ReadBytes(f.Archive).size(), Stream) << "the stream is stored once";
    // A total equal to the limit is allowed. With room for exactly four, 4 * 262144 = 1048576
    // bytes are written, and the fifth member is the one that stops the run. One byte more of room
    // does not change that.
    const struct {
        const char* What;
        std::uint64_t Limit;
        std::size_t Kept;
        TUnzipStatus Status;
    } cases[] = {
        {"no limit", UINT64_MAX, 20, TUnzipStatus::Done},
        {"room for four and a byte", 4 * Stream + 1, 4, TUnzipStatus::LimitReached},
        {"room for exactly four", 4 * Stream, 4, TUnzipStatus::LimitReached},
        {"no room", 0, 0, TUnzipStatus::LimitReached},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const std::string& name : Names(f.Out))
            ::unlink((f.Out + "/" + name).c_str());
        TUnzipper u = f.Unzipper();
        u.ByteLimit = c.Limit;
        EXPECT_EQ(u.Extract(), static_cast<int>(c.Kept));
        EXPECT_EQ(u.Report().Status, c.Status);
        // Only the members that were kept count here. Bytes written for the member that was given
        // up are not included.
        EXPECT_EQ(u.Report().BytesWritten, c.Kept * Stream);
        EXPECT_EQ(Names(f.Out).size(), c.Kept) << "only whole members, no part file";
    }
}

// A stop asked for while a member is written ends the extraction before
// the next block: the member in work is removed, the ones before it stay;
// a stop question that throws removes it too.
TEST(Unzipper, StopInsideAMemberEndsTheExtractionAtOnce) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(
        f.Archive,
        {{"first.txt", "small\n"}, {"big.txt", Text(4 << 20, 'b')}, {"last.txt", "small\n"}}));
    // While big.txt is written: a part file that has some of its data.
    const auto writingAMember = [&] {
        for (const std::string& name : Names(f.Out)) {
            struct stat info {};
            // The size test comes first, so that size() - 5 cannot wrap around for short names.
            // The other two members hold 6 bytes each, so only the part file of big.txt can grow
            // past 1000.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0 &&
                ::stat((f.Out + "/" + name).c_str(), &info) == 0 && info.st_size > 1000)
                return true;
        }
        return false;
    };
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throwing" : "answering");
        for (const std::string& name : Names(f.Out))
            ::unlink((f.Out + "/" + name).c_str());
        TUnzipper u = f.Unzipper();
        int askedAfterStop = 0;
        bool stopped = false;
        // Says no until a part file is seen growing, then stops once, by answer or by exception.
        // Calls that come after the stop are counted, and there must be none.
        u.StopRequested = [&] {
            if (stopped) ++askedAfterStop;
            if (!stopped && writingAMember()) {
                stopped = true;
                if (throws) throw std::runtime_error("stop");
                return true;
            }
            return false;
        };
        // The exception has to reach the caller of Extract unchanged in type, and the part file
        // has to be gone by then.
        if (throws) {
            EXPECT_THROW(u.Extract(), std::runtime_error);
        } else {
            // Only first.txt counts: big.txt was given up and last.txt was not started.
            EXPECT_EQ(u.Extract(), 1);
            EXPECT_EQ(u.Report().Status, TUnzipStatus::Stopped);
        }
        // Makes sure that the question was really asked in the middle of a member, so that the
        // checks on the folder say something.
        EXPECT_TRUE(stopped);
        EXPECT_EQ(askedAfterStop, 0);
        EXPECT_EQ(Names(f.Out), std::set<std::string>{"first.txt"});
    }
}

// ---------------------------------------------------------------------------
// One member for the views and commands; the search's work folder.

TEST(ZipExtract, ExtractsATopLevelMemberIntoAFolder) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", "A"}, {"docs/b.txt", "B"}}));
    // The folder may end in a slash or not; the path returned is the same and has a single slash.
    // The second round replaces the file from the first, which a null question allows.
    for (const std::string& folder : {f.Out, f.Out + "/"}) {
        std::string path;
        EXPECT_TRUE(ExtractZipMember(f.Archive, "a.txt", folder, nullptr, path));
        EXPECT_EQ(path, f.Out + "/a.txt");
        EXPECT_EQ(ReadBytes(path), "A");
    }
}

TEST(ZipExtract, WithoutAFolderTheCopyGoesToThePrivateTemporaryFolder) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", "A"}}));
    std::string path;
    ASSERT_TRUE(ExtractZipMember(f.Archive, "a.txt", "", nullptr, path));
    EXPECT_EQ(path, ZipCopyFolder() + "/a.txt");
    // Searching backwards from position 0 can only match at the start, so this tests that the path
    // begins with the private folder.
    EXPECT_EQ(path.rfind(PrivateTempFolder() + "/", 0), 0u);
    EXPECT_EQ(ReadBytes(path), "A");
    // A second view of the same member replaces the copy without a question.
    ASSERT_TRUE(ExtractZipMember(f.Archive, "a.txt", "", nullptr, path));
    ::unlink(path.c_str());
}

// The member must be given by its exact bare name and must stand at the top level of the archive.
// The output path is set only on success: in each of these cases it keeps the value it had before.
TEST(ZipExtract, ExtractionFailsWithoutTheMemberItself) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"docs/a.txt", "in a folder"}, {"ab.txt", "other"}}));
    WriteFile(f.Dir / "plain.zip", "not an archive");
    struct Case {
        std::string archive, member;
    } cases[] = {
        {f.Archive, "a.txt"},      // only inside an archive folder
        {f.Archive, "docs/a.txt"}, // not a bare name
        {f.Archive, "a?.txt"},     // the pattern brings ab.txt, not the member named
        {f.Archive, "none.txt"},
        {f.Archive, ""},
        {f.Archive, ".."},
        {f.Dir / "plain.zip", "a.txt"},
        {f.Dir / "missing.zip", "a.txt"},
    };
    for (const auto& c : cases) {
        std::string path = "untouched";
        EXPECT_FALSE(ExtractZipMember(c.archive, c.member, f.Out, nullptr, path)) << c.member;
        EXPECT_EQ(path, "untouched") << c.member;
    }
    // Only a.txt is checked, not an empty folder, because the case "a?.txt" may have extracted
    // ab.txt before it failed.
    EXPECT_EQ(Names(f.Out).count("a.txt"), 0u);
}

TEST(ZipExtract, RefusingTheReplacementFails) {
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"a.txt", "new"}}));
    WriteFile(f.Out + "/a.txt", "old");
    // The refusal has to come first. The old file is written once before the loop, and the
    // accepted round replaces it.
    for (const bool answer : {false, true}) {
        std::string asked, path;
        const auto question = [&](const std::string& p) {
            asked = p;
            return answer;
        };
        EXPECT_EQ(ExtractZipMember(f.Archive, "a.txt", f.Out, question, path), answer);
        EXPECT_EQ(asked, f.Out + "/a.txt");
        EXPECT_EQ(ReadBytes(f.Out + "/a.txt"), answer ? "new" : "old");
        // A refusal leaves the path as it was, here empty; success fills it in.
        EXPECT_EQ(path.empty(), !answer);
    }
}

TEST(ZipExtract, WorkFolderLifecycle) {
    const std::string work = ZipWorkFolder();
    ASSERT_FALSE(work.empty());
    EXPECT_EQ(work, PrivateTempFolder() + "/~lintrove.t");
    std::string upper = work;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_NE(upper.find("~LINTROVE.T"), std::string::npos);

    ASSERT_TRUE(CreateZipWorkFolder(work));
    EXPECT_TRUE(CreateZipWorkFolder(work)); // it may already exist
    struct stat info {};
    ASSERT_EQ(::lstat(work.c_str(), &info), 0);
    // Access is limited to the owner, since copies of archive members are placed here.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    TestFolder outside;
    const std::string kept = outside.Write("kept.txt", "kept");
    // Puts one entry of each kind into the folder: plain and hidden files, a subfolder with a
    // file, links to a file and to a folder, and a pipe.
    WriteFile(work + "/a.txt", "a");
    WriteFile(work + "/.hidden", "h");
    ::mkdir((work + "/sub").c_str(), 0700);
    WriteFile(work + "/sub/inner.txt", "i");
    ::symlink(kept.c_str(), (work + "/link").c_str());
    ::symlink(outside.Path.c_str(), (work + "/dirlink").c_str());
    ::mkfifo((work + "/fifo").c_str(), 0600);

    // Emptying removes regular files directly in the folder, hidden ones included. It does not
    // enter subfolders, and it leaves links and pipes in place.
    EXPECT_TRUE(EmptyTempFolder(work));
    EXPECT_EQ(Tree(work),
              (std::set<std::string>{"sub", "sub/inner.txt", "link", "dirlink", "fifo"}));
    // Neither link was followed, so the file outside the work folder is still there.
    EXPECT_EQ(Names(outside.Path), std::set<std::string>{"kept.txt"});
    EXPECT_FALSE(RemoveZipWorkFolder(work)); // only an empty folder goes

    RemoveTree(work + "/sub");
    for (const char* n : {"link", "dirlink", "fifo"})
        ::unlink((work + "/" + n).c_str());
    EXPECT_TRUE(RemoveZipWorkFolder(work));
    EXPECT_FALSE(Exists(work));
    // A folder that no longer exists counts as removed, so cleaning up twice does no harm.
    EXPECT_TRUE(RemoveZipWorkFolder(work)); // already gone
}

TEST(ZipExtract, WorkFolderReplacedByALinkIsNeitherEmptiedNorAccepted) {
    const std::string work = ZipWorkFolder();
    ASSERT_FALSE(work.empty());
    TestFolder elsewhere;
    const std::string file = elsewhere.Write("user.txt", "precious");
    // Creating the link fails if the work folder still exists, so this test depends on the ones
    // before it having removed theirs. The link is removed again at the end for the same reason.
    ASSERT_EQ(::symlink(elsewhere.Path.c_str(), work.c_str()), 0);
    // CreateZipWorkFolder accepts a folder that already exists, but not a link to one.
    // EmptyTempFolder likewise refuses a link, so the file behind it is not touched.
    EXPECT_FALSE(CreateZipWorkFolder(work));
    EXPECT_FALSE(EmptyTempFolder(work));
    EXPECT_EQ(ReadBytes(file), "precious");
    ::unlink(work.c_str());
    EXPECT_FALSE(EmptyTempFolder(""));
}

TEST(ZipExtract, SearchExtractionIntoTheWorkFolderAndCleanup) {
    // The search's round: create, extract flat, empty, remove.
    TZipFixture f;
    ASSERT_TRUE(WriteZip(f.Archive, {{"docs/a.txt", "1"}, {".dot", "2"}, {"b.zip", "3"}}));
    const std::string work = ZipWorkFolder();
    ASSERT_TRUE(CreateZipWorkFolder(work));
    TUnzipper u;
    u.ZipFileName = f.Archive;
    u.TargetDirectory = work;
    u.FilesToExtract = "*.*";
    EXPECT_EQ(u.Extract(), 3);
    EXPECT_EQ(Names(work), (std::set<std::string>{"a.txt", ".dot", "b.zip"}));
    // The three members became regular files directly in the folder, ".dot" among them, so
    // emptying it leaves nothing behind. Removal depends on that, because it accepts only an empty
    // folder.
    EXPECT_TRUE(EmptyTempFolder(work));
    EXPECT_TRUE(RemoveZipWorkFolder(work));
    EXPECT_FALSE(Exists(work));
}
