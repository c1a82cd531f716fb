// ConsoleLinesTest.cpp - the lines of --lines written as the search finds
// them are the lines written from a file's kept records (a worker's, given
// again when the file is delivered).
#include "ConsoleRun.h"
#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

using lintrove::testing::TestFolder;

struct TLinesCase {
    const char* What;
    std::string Bytes; // of f.txt, or of the member m.txt of z.zip
    std::vector<std::string> Options;
    std::string Expected; // "P" stands for the shown path
    bool InZip = false;
};

std::string WithPath(const std::string& expected, const std::string& path) {
    std::string out;
    for (const char c : expected) {
        if (c == 'P')
            out += path;
        else
            out += c;
    }
    return out;
}

} // namespace

// -j1 writes each line as the scan reads it; -j4 scans on workers that keep
// the records and reads the file again when it is delivered.
TEST(ConsoleLines, WrittenAsFoundEqualsWrittenFromKeptRecords) {
    const std::string longLine = std::string(5000, 'a') + "foo\n";
    const std::vector<TLinesCase> cases = {
        {"no context", "foo\nb\nc\nfoo\n", {}, "P:1:foo\nP:4:foo\n"},
        {"context joining two matches",
         "foo\nb\nc\nfoo\n",
         {"--context", "1"},
         "P:1:foo\nP-2-b\nP-3-c\nP:4:foo\n"},
        {"context groups parted by --",
         "a\nb\nfoo\nc\nd\ne\nf\nfoo\ng\n",
         {"--context", "1"},
         "P-2-b\nP:3:foo\nP-4-c\n--\nP-7-f\nP:8:foo\nP-9-g\n"},
        {"context wider than the file",
         "a\nfoo\nb\n",
         {"--context", "5"},
         "P-1-a\nP:2:foo\nP-3-b\n"},
        {"first match only, with the lines after it",
         "a\nfoo\nb\nc\nfoo\nd\n",
         {"-x", "--context", "2"},
         "P-1-a\nP:2:foo\nP-3-b\nP-4-c\n"},
        {"inverted",
         "foo\na\nfoo\nfoo\nfoo\nb\n",
         {"-v", "--context", "1"},
         "P-1-foo\nP:2:a\nP-3-foo\n--\nP-5-foo\nP:6:b\n"},
        {"two matches on one line", "foo foo\nx\n", {}, "P:1:foo foo\n"},
        {"a long line in pieces",
         "x\n" + longLine,
         {"--context", "1"},
         "P-2-" + std::string(4095, 'a') + "\nP:3:" + std::string(905, 'a') + "foo\n"},
        {"chunks of a binary file",
         longLine,
         {"--context", "1"},
         "P-4-" + std::string(1025, 'a') + "\nP:5:" + std::string(900, 'a') + "foo\n"},
        {"NUL after the path",
         "x\nfoo\n",
         {"--null"},
         std::string("P\0"
                     "2:foo\n",
                     8)},
        {"archive member", "a\nfoo\n", {"--zip", "--context", "1"}, "P-1-a\nP:2:foo\n", true},
    };
    for (const TLinesCase& c : cases) {
        SCOPED_TRACE(c.What);
        TestFolder dir;
        const std::string tree = dir / "t";
        ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
        std::string shown = tree + "/f.txt";
        if (c.InZip) {
            ASSERT_TRUE(lintrove::testing::WriteZip(tree + "/z.zip", "m.txt", c.Bytes));
            shown = tree + "/z.zip/m.txt";
        } else {
            dir.Write("t/f.txt", c.Bytes);
        }
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(threads);
            std::vector<std::string> args = {"--lines", "-j", threads};
            args.insert(args.end(), c.Options.begin(), c.Options.end());
            args.insert(args.end(), {"foo", "*.*", tree});
            const TResult r = RunCli(args, dir.Path);
            EXPECT_EQ(r.Status, 0) << r.Err;
            EXPECT_EQ(r.Out, WithPath(c.Expected, shown));
        }
    }
}

// A file with more records than a worker keeps is searched again when it is
// delivered and written as found.
TEST(ConsoleLines, FileWithMoreRecordsThanAWorkerKeepsIsWrittenTheSame) {
    TestFolder dir;
    const std::string tree = dir / "t";
    ASSERT_EQ(mkdir(tree.c_str(), 0755), 0);
    std::string text;
    std::string expected;
    const std::string path = tree + "/big.txt";
    for (int n = 1; n <= 420000; ++n) {
        const bool foo = n % 3 == 0;
        text += foo ? "foo\n" : "b\n";
        expected += path + (foo ? "-" : ":") + std::to_string(n) + (foo ? "-foo\n" : ":b\n");
    }
    dir.Write("t/big.txt", text);
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        const TResult r = RunCli(
            {"--lines", "-j", threads, "-v", "--context", "1", "foo", "*.*", tree}, dir.Path);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_TRUE(r.Out == expected) << "output differs (" << r.Out.size() << " bytes)";
    }
}

// Standard output redirected into a file of the search: its lines would grow
// as they are read, so that file is left out with a log line (and the exit
// status is the search's, as for a file a filter skips). The file size
// limit ends a run that reads its own output back instead of filling the disk.
TEST(ConsoleLines, OutputFileInsideTheSearchIsNotReadBack) {
    TestFolder dir;
    dir.Write("f.txt", "QZ9\nfoo\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        // RunCli's standard output is the file .stdout in the folder searched.
        rlimit small = saved;
        small.rlim_cur = 1 << 20;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const TResult r = RunCli({"--lines", "-j", threads, "QZ9", "*.*", dir.Path}, dir.Path);
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(r.Status, 0);
        EXPECT_EQ(r.Out, dir / "f.txt" + ":1:QZ9\n");
        EXPECT_EQ(r.Err, "Skipped: " + dir / ".stdout" + ", input file is also the output\n");
    }
}
