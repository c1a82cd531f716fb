// ConsoleUndoTest.cpp - runs the built console twin for a replace preview
// (--dry-run, applied with patch), an undo (--undo) and the undo journal's
// limit (--no-undo), on trees made by the test.
#include "model/ReplaceData.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;

// Runs the built command-line program as a child process on small trees and checks its exit
// status, its output and the files it leaves behind. Write lays a file down with an old time,
// RunProgram runs a command inside the tree, and ReadBytes or Stamp then reads the result back.
// Each test has its own folders, with the settings and the captured streams in home, apart from
// the tree searched. Order matters within a test: an undo acts on what an earlier run with the
// same home replaced.
struct TResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs program (LINTROVE_CLI when empty) with args in cwd, input on its
// standard input; the settings live in home.
TResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& home, const std::string& input = {}) {
    // Files stand in for pipes, so a child with much output cannot block on a full pipe while the
    // parent waits for it to end. They lie in home, where a search of the tree does not meet them.
    const std::string inPath = home + "/.stdin";
    const std::string outPath = home + "/.stdout";
    const std::string errPath = home + "/.stderr";
    {
        // Written before the fork, so the child finds its input complete; empty input gives an
        // immediate end of file instead of the terminal.
        const int fd = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            (void)!::write(fd, input.data(), input.size());
            ::close(fd);
        }
    }
    const std::string path = program.empty() ? LINTROVE_CLI : program;
    const pid_t pid = ::fork();
    // A failed setup or exec ends with 127, apart from the 0, 1 and 2 the tests expect. _exit
    // keeps the child from flushing buffers and running exit handlers copied from the test
    // process.
    if (pid == 0) {
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::setenv("LINTROVE_HOME", home.c_str(), 1);
        // The array borrows the characters of path and args, which outlive it here; execvp needs
        // the closing null pointer and searches PATH for a bare name such as patch.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execvp(path.c_str(), argv.data());
        ::_exit(127);
    }
    TResult result;
    // Status stays -1 when the fork fails or a signal ends the child, so a crash matches no
    // expected status. The output is read only after the wait, when it is complete.
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.Status = WEXITSTATUS(status);
    result.Out = ReadBytes(outPath);
    result.Err = ReadBytes(errPath);
    return result;
}

void Write(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    {
        // The inner block closes the stream before the time is set; a later flush would move the
        // time back to now.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
    // An hour ago, so that a change within the same second still shows.
    const std::time_t past = std::time(nullptr) - 3600;
    const timespec times[2] = {{past, 0}, {past, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Equality compares all three fields, so rewriting a file with the same bytes still shows through
// its time.
struct TStamp {
    std::string Bytes;
    int64_t MtimeNs = 0;
    mode_t Mode = 0;
    friend bool operator==(const TStamp&, const TStamp&) = default;
};

TStamp Stamp(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. The mask drops the
    // file type and keeps the permission bits, so 0100640 becomes 0640.
    return {ReadBytes(path),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            st.st_mode & 07777};
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

struct TCase {
    const char* Name;
    std::string Bytes;
};

// Texts whose every byte the replace keeps: the line ends, what the
// search's reader treats specially, long lines read in pieces.
std::vector<TCase> FidelityCases() {
    std::string longLine = Repeat('a', 5000);
    longLine[3999] = 'x';
    longLine[4499] = 'x';
    std::string manyLines;
    for (int i = 1; i <= 40; ++i)
        manyLines += (i % 9 == 0 ? "line x " : "line ") + std::to_string(i) + "\n";
    // The NUL case passes its length, 8, because a plain C string would end at the NUL. In the
    // last case an empty replacement turns "keep\nx" into "keep\n", so the final line vanishes
    // altogether.
    return {
        {"lf.txt", "one x\ntwo x\n"},
        {"crlf.txt", "one x\r\ntwo\r\nthree x\r\n"},
        {"lone-cr.txt", "a\rx\rb\nx\r"},
        {"no-final-end.txt", "x\nplain\nx"},
        {"nul.txt", std::string("x\nx\0x\nx\n", 8)},
        {"ctrl-z.txt", "ax\x1Ayx\nx\n\x1Ax\nx\n"},
        {"long.txt", "x\n" + longLine + "\r\nx\n"},
        {"hunks.txt", manyLines},
        {"name with blank.txt", "x\n"},
        {"only-change-deleted.txt", "keep\nx"},
    };
}

// Two equal trees take different routes: one gets the preview's diff through patch, the other the
// real replace. Equal bytes at the end show that the preview told the truth.
TEST(ConsoleDryRun, PatchAppliesTheDiffToGiveExactlyWhatTheReplaceWrites) {
    TestFolder home, previewed, replaced;
    for (const TCase& c : FidelityCases()) {
        Write(previewed / c.Name, c.Bytes);
        Write(replaced / c.Name, c.Bytes);
    }
    for (const char* replacement : {"YY", ""}) {
        SCOPED_TRACE(std::string("replacement \"") + replacement + "\"");
        std::vector<TStamp> before;
        for (const TCase& c : FidelityCases())
            before.push_back(Stamp(previewed / c.Name));

        const TResult diff = RunProgram(
            {}, {"--replace", replacement, "--overwrite", "--dry-run", "x", "*.txt", "."},
            previewed.Path, home.Path);
        ASSERT_EQ(diff.Status, 0) << diff.Err;
        EXPECT_EQ(diff.Err, "");
        // Nothing was written to any file, nor beside them.
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(Stamp(previewed / FidelityCases()[i].Name), before[i])
                << FidelityCases()[i].Name;

        // The diff goes in on standard input; -p1 strips the leading a/ and b/ from its file
        // names.
        const TResult patched =
            RunProgram("patch", {"-p1", "--quiet"}, previewed.Path, home.Path, diff.Out);
        ASSERT_EQ(patched.Status, 0) << patched.Out << patched.Err << diff.Out;
        const TResult replace =
            RunProgram({}, {"--replace", replacement, "--overwrite", "x", "*.txt", "."},
                       replaced.Path, home.Path);
        ASSERT_EQ(replace.Status, 0) << replace.Out;
        for (const TCase& c : FidelityCases())
            EXPECT_EQ(ReadBytes(previewed / c.Name), ReadBytes(replaced / c.Name)) << c.Name;
        // The next round starts from the originals again.
        for (const TCase& c : FidelityCases()) {
            // Without this the second round would find no x left to replace.
            Write(previewed / c.Name, c.Bytes);
            Write(replaced / c.Name, c.Bytes);
        }
    }
}

TEST(ConsoleDryRun, HunksCarryTheFilesOwnLineNumbersAndTheRefusedFilesSayWhy) {
    TestFolder home, tree;
    std::string text;
    for (int i = 1; i <= 12; ++i)
        text += (i == 2 || i == 11 ? "x " : "") + std::to_string(i) + "\n";
    Write(tree / "a.txt", text);
    Write(tree / "locked.txt", "x\n", 0444);
    // The name fits *.txt but the bytes are not text; the exact comparison of standard output
    // below shows that it gets no diff.
    Write(tree / "bin.txt", std::string("x\0\0\0\x01\x02", 6));
    const TResult diff =
        RunProgram({}, {"--replace", "Y", "--overwrite", "--dry-run", "x", "*.txt", "."}, tree.Path,
                   home.Path);
    // One refused file is enough for status 2, though the diff of a.txt is still printed in full.
    EXPECT_EQ(diff.Status, 2);
    EXPECT_EQ(diff.Out, "--- a/a.txt\n+++ b/a.txt\n"
                        "@@ -1,5 +1,5 @@\n 1\n-x 2\n+Y 2\n 3\n 4\n 5\n"
                        "@@ -8,5 +8,5 @@\n 8\n 9\n 10\n-x 11\n+Y 11\n 12\n");
    EXPECT_NE(diff.Err.find("lintrove: " + tree / "locked.txt" +
                            ": Replace not performed - file is read-only.\n"),
              std::string::npos)
        << diff.Err;
    EXPECT_EQ(Stamp(tree / "a.txt").Bytes, text);
}

TEST(ConsoleUndo, TakesTheLastReplaceBackAndRefusesAFileChangedSince) {
    TestFolder home, tree;
    Write(tree / "a.txt", "alpha x\n", 0640);
    Write(tree / "b.txt", "beta x\r\n");
    Write(tree / "linked.txt", "gamma x\n");
    // other-name does not fit *.txt, so it can change only through the file it shares with
    // linked.txt.
    ASSERT_EQ(::link((tree / "linked.txt").c_str(), (tree / "other-name").c_str()), 0);
    Write(tree / "later.txt", "delta x\n");
    const TResult replace =
        RunProgram({}, {"--replace", "YY", "--overwrite", "x", "*.txt", "."}, tree.Path, home.Path);
    ASSERT_EQ(replace.Status, 0) << replace.Out << replace.Err;
    ASSERT_EQ(ReadBytes(tree / "other-name"), "gamma YY\n");
    // Write dates this edit an hour back, so looking only for a newer time would miss it.
    Write(tree / "later.txt", "edited since\n");

    const TResult undo = RunProgram({}, {"--undo"}, tree.Path, home.Path);
    // Status 2 reports the one file left alone, although the others are restored.
    EXPECT_EQ(undo.Status, 2) << undo.Out;
    EXPECT_EQ(Stamp(tree / "a.txt").Bytes, "alpha x\n");
    EXPECT_EQ(Stamp(tree / "a.txt").Mode, 0640u);
    EXPECT_EQ(ReadBytes(tree / "b.txt"), "beta x\r\n");
    // A hard-linked file is restored in place: every name sees it.
    EXPECT_EQ(ReadBytes(tree / "other-name"), "gamma x\n");
    EXPECT_EQ(ReadBytes(tree / "later.txt"), "edited since\n");
    EXPECT_NE(undo.Out.find(tree / "later.txt" +
                            "\nNot restored - the file has been changed or deleted since the "
                            "replace. It is left as it is.\n"),
              std::string::npos)
        << undo.Out;
    EXPECT_NE(
        undo.Out.find(tree / "a.txt" + "\nRestored: the file holds its original contents again.\n"),
        std::string::npos)
        << undo.Out;

    const TResult again = RunProgram({}, {"--undo"}, tree.Path, home.Path);
    // The first undo used up the replace even though later.txt was refused; status 1 means nothing
    // is left to undo.
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Out, "There is no replace to undo.\n");
    // Search arguments beside --undo are an error: 2, not the 1 of an empty undo.
    EXPECT_EQ(RunProgram({}, {"--undo", "x", "*.txt"}, tree.Path, home.Path).Status, 2);
}

TEST(ConsoleUndo, ARunPastTheJournalsLimitNeedsNoUndo) {
    TestFolder home, tree;
    ::setenv("LINTROVE_HOME", home.Path.c_str(), 1);
    lintrove::TReplaceData settings;
    // With a limit of 0 even this two-byte file is too much. The variable set above makes
    // WriteSettings store it in the home the child runs use.
    settings.UndoLimitMB = 0;
    settings.WriteSettings();
    Write(tree / "a.txt", "x\n");
    const TResult refused =
        RunProgram({}, {"--replace", "Y", "--overwrite", "x", "*.txt", "."}, tree.Path, home.Path);
    EXPECT_EQ(refused.Status, 2);
    EXPECT_NE(refused.Err.find("--no-undo"), std::string::npos) << refused.Err;
    // The refusal comes before any file is written.
    EXPECT_EQ(ReadBytes(tree / "a.txt"), "x\n");

    const TResult done =
        RunProgram({}, {"--replace", "Y", "--overwrite", "--no-undo", "x", "*.txt", "."}, tree.Path,
                   home.Path);
    EXPECT_EQ(done.Status, 0) << done.Out << done.Err;
    EXPECT_EQ(ReadBytes(tree / "a.txt"), "Y\n");
    // A run with --no-undo leaves nothing to take back.
    EXPECT_EQ(RunProgram({}, {"--undo"}, tree.Path, home.Path).Status, 1);
}

} // namespace
