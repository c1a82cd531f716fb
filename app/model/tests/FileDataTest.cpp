// FileDataTest.cpp - result records: paths, classification, size, date, change test.
#include "model/FileData.h"
#include "model/FileList.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

using namespace lintrove;
using lintrove::testing::TestFolder;

// Text needs a line end near the start and no refused control byte. A carriage return counts as a
// line end ("mac"), while "abc" has none and is binary. Tab, form feed, 0x1A, 0x1F and 0xFF are
// accepted; NUL, 0x0B and 0x0E are refused. The line end may be byte 1025 at the latest: 1024
// letters and a line feed are text, 1025 letters and a line feed are not. EndsWithLineFeed is
// independent of the class.
TEST(FileData, ClassifiesFromTheFirstBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        uint8_t cls;
        bool endsWithLf;
    } cases[] = {
        {"empty", "", FileClassBinary, false},
        {"abc", "abc", FileClassBinary, false},
        {"abc-lf", "abc\n", FileClassText, true},
        {"mac", "one\rtwo\r", FileClassText, false},
        {"nul-first", std::string("\0abc\n", 5), FileClassBinary, true},
        {"tab-ff-ctrlz", "\t\f\x1a\x1f\xff\n", FileClassText, true},
        {"ctrl-then-lf", "ab\x0e\n", FileClassBinary, true},
        {"long-first-line", std::string(1025, 'x') + "\n", FileClassBinary, true},
        {"lf-at-1025", std::string(1024, 'x') + "\n", FileClassText, true},
        {"vt", "a\x0b\n", FileClassBinary, true},
    };
    TestFolder dir;
    for (const auto& c : cases) {
        dir.Write(c.name, c.bytes);
        const TFileData f(dir.Path, c.name);
        EXPECT_EQ(f.FileClass, c.cls) << c.name;
        EXPECT_EQ(f.EndsWithLineFeed, c.endsWithLf) << c.name;
        EXPECT_EQ(f.Size, static_cast<int64_t>(c.bytes.size())) << c.name;
    }
}

// The texts come from the folder and name alone. The extension starts at the last dot of the name,
// but the stem ends at the first dot that is not the name's first character: "archive.tar.gz"
// gives ".gz" and "/d/archive", ".config.bak" gives ".bak" and "/d/.config". A dot in the folder,
// as in "/d.x", does not count.
TEST(FileData, PathTexts) {
    struct Case {
        const char* folder;
        const char* name;
        const char* fullPath;
        const char* extension;
        const char* stemPath;
    } cases[] = {
        {"/d", "a.txt", "/d/a.txt", ".txt", "/d/a"},
        {"/", "a.txt", "/a.txt", ".txt", "//a"}, // the stem keeps the folder text as given
        {"/d", "archive.tar.gz", "/d/archive.tar.gz", ".gz", "/d/archive"},
        {"/d", "Makefile", "/d/Makefile", "", "/d/Makefile"},
        {"/d.x", "README", "/d.x/README", "", "/d.x/README"},
        {"/d", ".profile", "/d/.profile", ".profile", "/d/.profile"},
        {"/d", ".config.bak", "/d/.config.bak", ".bak", "/d/.config"},
        {"/a:b", "c", "/a:b/c", "", "/a:b/c"},
    };
    for (const auto& c : cases) {
        const TFileData f(c.folder, c.name);
        EXPECT_EQ(f.FullPath, c.fullPath);
        EXPECT_EQ(f.Extension, c.extension) << c.fullPath;
        EXPECT_EQ(f.StemPath, c.stemPath) << c.fullPath;
    }
}

TEST(FileData, UnopenableFileStillYieldsARecord) {
    TestFolder dir;
    const TFileData missing(dir.Path, "gone.txt");
    EXPECT_EQ(missing.FileClass, FileClassUnknown);
    EXPECT_EQ(missing.Size, 0);
    EXPECT_EQ(missing.DateTime, 0);
    // A record without a file behind it reports a change, so callers need no separate test for
    // existence.
    EXPECT_TRUE(missing.HasChanged());

    if (geteuid() != 0) { // root reads everything
        const std::string locked = dir.Write("locked.txt", "a\n");
        chmod(locked.c_str(), 0);
        const TFileData f(dir.Path, "locked.txt");
        EXPECT_EQ(f.FileClass, FileClassUnknown);
        // The size could still be had from stat without read permission; 0 shows that a record
        // takes nothing from a file it cannot open.
        EXPECT_EQ(f.Size, 0);
    }
}

// If the constructor did open the pipe, this test would hang instead of failing, as no writer
// exists.
TEST(FileData, FifoIsNeverOpened) {
    TestFolder dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    // Opening a FIFO for reading would block until a writer comes: the record must not.
    const TFileData f(dir.Path, "pipe");
    EXPECT_EQ(f.FileClass, FileClassUnknown);
    EXPECT_TRUE(f.HasChanged());
}

TEST(FileData, SizeIsSixtyFourBit) {
    TestFolder dir;
    const std::string path = dir.Write("sparse.bin", "");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The LL suffix makes the whole product 64-bit. The value lies above 2^32, so a size cut to 32
    // bits would come out as 705032704.
    const off_t fiveGb = 5LL * 1000 * 1000 * 1000;
    // Extending the file this way leaves a hole that reads as NUL bytes, which is why the class
    // expected below is binary.
    ASSERT_EQ(ftruncate(fd, fiveGb), 0);
    ::close(fd);
    const TFileData f(dir.Path, "sparse.bin");
    EXPECT_EQ(f.Size, fiveGb);
    EXPECT_EQ(f.FileClass, FileClassBinary);
}

// DateTime has the two-second steps of a DOS date, so HasChanged has to compare the finer file
// time as well as the size. Every step sets the time explicitly, so that one property differs at a
// time.
TEST(FileData, DateAndHasChanged) {
    TestFolder dir;
    const std::string path = dir.Write("a.txt", "x\n");
    utimbuf times{1600000000, 1600000000}; // an even second
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    const TFileData f(dir.Path, "a.txt");
    EXPECT_EQ(f.DateTime, FileTimeToDateTime(1600000000));
    EXPECT_FALSE(f.HasChanged());
    times.modtime = 1600000001; // same DOS date-time, but written again
    utime(path.c_str(), &times);
    EXPECT_TRUE(f.HasChanged()) << "a write within the same two seconds is still a change";
    times.modtime = 1600000000;
    utime(path.c_str(), &times);
    // With the old time back the record counts as unchanged again: the answer is worked out at
    // each call and not remembered. The inode's change time cannot take part, since utime itself
    // moves it.
    EXPECT_FALSE(f.HasChanged());
    dir.Write("a.txt", "xy\n");
    // Writing moved the time to now. Setting it back leaves the size, 3 bytes against 2, as the
    // difference to be noticed.
    utime(path.c_str(), &times);
    EXPECT_TRUE(f.HasChanged()) << "same time, other size";
    times.modtime = 1600000100;
    utime(path.c_str(), &times);
    EXPECT_TRUE(f.HasChanged());
    ::unlink(path.c_str());
    EXPECT_TRUE(f.HasChanged());
}

// Both files have 2 bytes and the same time, so the inode is what tells them apart. They exist
// side by side before the rename, which guarantees different inodes. The copied record must carry
// Inode and Device too, or it would miss the exchange.
TEST(FileData, AnotherFileOfTheSameSizeAndTimeUnderTheNameHasChanged) {
    TestFolder dir;
    const std::string path = dir.Write("a.txt", "x\n");
    const std::string other = dir.Write("other.txt", "y\n");
    utimbuf times{1600000000, 1600000000};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    ASSERT_EQ(utime(other.c_str(), &times), 0);
    const TFileData f(dir.Path, "a.txt");
    const TFileData copy(f);
    EXPECT_NE(f.Inode, 0u);
    EXPECT_EQ(copy.Inode, f.Inode);
    EXPECT_EQ(copy.Device, f.Device);
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    EXPECT_TRUE(f.HasChanged());
    EXPECT_TRUE(copy.HasChanged());
}

namespace {
// Counts the living icons through a pointer, so the counter must outlive every icon; the tests
// declare it before the records that hold them.
struct FakeIcon : TShellIcon {
    explicit FakeIcon(int* alive) : Alive(alive) { ++*Alive; }
    ~FakeIcon() override { --*Alive; }
    int* Alive;
};
struct FakeShell : TShell {
    int Icons = 0;
    // The name is made longer than MaxTypeName so that the record has to cut it.
    std::string TypeName(const std::string&) override { return std::string(100, 't'); }
    std::shared_ptr<TShellIcon> Icon(const std::string&) override {
        return std::make_shared<FakeIcon>(&Icons);
    }
};
} // namespace

TEST(FileData, CopyKeepsIdentityAndIconButNotMatches) {
    TestFolder dir;
    dir.Write("a.txt", "abc\n");
    FakeShell shell;
    auto original = std::make_unique<TFileData>(dir.Path, "a.txt", &shell);
    EXPECT_EQ(original->TypeName.size(), TFileData::MaxTypeName);
    original->InZip = true;
    original->ZipName = "/d/x.zip";
    original->Matches.Add(TMatch(1, 3, 1, 2));
    const TFileData copy(*original);
    // Destroying the source first shows that the copy depends on nothing inside it. The icon count
    // of 1 below means that the icon outlived its first owner.
    original.reset(); // the caller releases the source afterwards
    EXPECT_TRUE(copy.Matches.Empty());
    EXPECT_TRUE(copy.EndsWithLineFeed);
    EXPECT_TRUE(copy.InZip);
    EXPECT_EQ(copy.ZipName, "/d/x.zip");
    EXPECT_EQ(copy.FileClass, FileClassText);
    EXPECT_EQ(copy.Size, 4);
    EXPECT_TRUE(copy.Icon);
    EXPECT_EQ(shell.Icons, 1) << "the copy owns the icon now";
}

TEST(FileData, NoShellMeansNoTypeAndNoIcon) {
    TestFolder dir;
    dir.Write("a.txt", "abc\n");
    const TFileData f(dir.Path, "a.txt");
    EXPECT_TRUE(f.TypeName.empty());
    EXPECT_FALSE(f.Icon);
}

// The named files are not created, as a record is made without them too. ClearAll destroys the
// records and with them their icons, so the count drops from 3 to 0. Detach instead passes
// ownership to the caller and leaves the list empty.
TEST(Lists, ClearAllReleasesAndDetachHandsOver) {
    TestFolder dir;
    int icons = 0;
    TFileList list;
    for (const char* name : {"a", "b", "c"}) {
        auto f = std::make_unique<TFileData>(dir.Path, name);
        f->Icon = std::make_shared<FakeIcon>(&icons);
        list.Add(std::move(f));
    }
    EXPECT_EQ(icons, 3);
    EXPECT_EQ(list.IndexOf(list[1]), 1);
    list.ClearAll();
    EXPECT_EQ(icons, 0);
    EXPECT_EQ(list.Count(), 0);

    list.Add(std::make_unique<TFileData>(dir.Path, "d"));
    // The raw address is kept to show that Detach moves the same record out and does not copy it.
    TFileData* kept = list[0];
    auto taken = list.Detach();
    EXPECT_TRUE(list.Empty());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].get(), kept);

    TMatchList matches;
    matches.Add(TMatch(2, 10, 3, 7));
    // The length is the fourth argument less the third: 7 - 3 = 4.
    EXPECT_EQ(matches[0].MatchLength, 4);
    matches.ClearAll();
    EXPECT_EQ(matches.Count(), 0);
}
