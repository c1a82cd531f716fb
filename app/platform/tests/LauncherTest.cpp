// LauncherTest.cpp - splitting and expanding the editor command, starting it
// without a shell, and the result codes of an open.
#include "platform/process/Launcher.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;

namespace {

// Keeps only the text of each split word, so the table below can compare plain string lists. The
// Quoted flag is lost here and has to be checked on SplitCommandWords itself.
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> out;
    for (const auto& w : SplitCommandWords(command))
        out.push_back(w.Text);
    return out;
}

// Waits (at most 5 s) for the recorder to leave its file, and splits it at
// the NULs.
std::vector<std::string> RecordedArgv(const std::string& file) {
    // 500 tries of 10 ms make up the 5 s. The wait is needed because a successful start only says
    // that the recorder runs, not that it has written its file. Running out of tries raises no
    // failure here.
    for (int i = 0; i < 500 && ::access(file.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string bytes = ReadBytes(file);
    std::vector<std::string> argv;
    std::size_t start = 0;
    // A NUL ends an argument rather than separating two, so "a\0b\0" gives {"a", "b"} and two NULs
    // in a row give an empty argument. Bytes after the last NUL are not returned.
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        argv.push_back(bytes.substr(start, end - start));
    return argv;
}

// Falls back to "/" when getcwd fails, so the caller still has a folder it can change back to.
std::string CurrentFolder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "/";
}

} // namespace

TEST(Launcher, SplitsAtBlanksAndGroupsQuotes) {
    // Quotes group but do not end a word: --title="a b"c stays one word with the quotes removed.
    // An empty pair of quotes still makes a word, and an unclosed quote runs to the end of the
    // command.
    const struct {
        const char* command;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"xdg-open $f", {"xdg-open", "$f"}},
        {"  vi\t+$l   $f  ", {"vi", "+$l", "$f"}},
        {"\"/opt/My Editor/ed\" $F", {"/opt/My Editor/ed", "$F"}},
        {"ed --title=\"a b\"c", {"ed", "--title=a bc"}},
        {"ed \"\" x", {"ed", "", "x"}},
        {"ed \"unclosed rest", {"ed", "unclosed rest"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Words(c.command), c.words) << c.command;
    // The texts alone cannot show whether a word was written in quotes. The difference matters
    // once placeholders expand to nothing: ExpandedCommandLines expects a quoted empty word to
    // stay and a bare one to go.
    EXPECT_TRUE(SplitCommandWords("ed \"\"")[1].Quoted);
    EXPECT_FALSE(SplitCommandWords("ed x")[1].Quoted);
}

TEST(Launcher, ExpandsEachPlaceholderInOnePass) {
    // The search text holds a $ and quotes on purpose. If the result were scanned a second time,
    // $d would be taken for an unknown placeholder and wor$d would shrink to wor.
    const TEditorRequest request{"/work/a b.txt", 42, 7, "wor$d \"x\""};
    // The case of the letter makes no difference. An unknown letter disappears together with its
    // $, and so does a $ at the end of the word. $$ gives one $ and uses up both characters, so
    // the F in a$$F is ordinary text.
    const struct {
        const char* word;
        const char* expanded;
    } cases[] = {
        {"$F", "/work/a b.txt"},
        {"$f", "/work/a b.txt"},
        {"$E", "/work/a b.txt"},
        {"$e", "/work/a b.txt"},
        {"+$L:$C", "+42:7"},
        {"+$l:$c", "+42:7"},
        {"$G", "wor$d \"x\""}, // exactly as typed, and not scanned again
        {"$g", "wor$d \"x\""},
        {"$$", "$"},
        {"a$$F", "a$F"},
        {"$X", ""},
        {"a$Xb", "ab"},
        {"end$", "end"},
        {"$", ""},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPlaceholders(c.word, request), c.expanded) << c.word;
}

TEST(Launcher, LinesAndColumnsPastThirtyTwoBitsReachTheEditor) {
    // The line is 2147483648 + 5, just above the largest int32_t, and the column is 4294967296 +
    // 1, which would become 1 if it were cut to 32 bits anywhere on the way.
    const TEditorRequest request{"/f", (int64_t{1} << 31) + 5, (int64_t{1} << 32) + 1, ""};
    EXPECT_EQ(ExpandPlaceholders("+$L:$C", request), "+2147483653:4294967297");
    // With no line in the request the position of the first match is taken, so this covers the
    // other pair of parameters. Cut to 32 bits, the line would come out as 7.
    const TEditorPosition pos = EditorPosition(0, 0, (int64_t{1} << 32) + 7, 3);
    EXPECT_EQ(pos.Line, (int64_t{1} << 32) + 7);
}

TEST(Launcher, ExpandedCommandLines) {
    const TEditorRequest request{"/work/x.txt", 42, 7, "needle"};
    // A bare word that expands to nothing is dropped, while a quoted one is passed as an empty
    // argument. The program is the exception: when it is empty, even in quotes, the whole result
    // is empty although arguments follow, as in "" $F.
    const struct {
        const char* command;
        std::vector<std::string> argv;
    } cases[] = {
        {"myedit $E +$L:$C", {"myedit", "/work/x.txt", "+42:7"}},
        {"xdg-open $f", {"xdg-open", "/work/x.txt"}},
        // Quotes around a placeholder group, and never become part of the path.
        {"vi +$l \"$f\"", {"vi", "+42", "/work/x.txt"}},
        {"ed $X $F", {"ed", "/work/x.txt"}}, // a word that vanished is left out
        {"ed \"$X\" $F", {"ed", "", "/work/x.txt"}},
        {"ed -s $G", {"ed", "-s", "needle"}},
        {"", {}},
        {"$X", {}}, // no program left: nothing starts
        {"\"\" $F", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandEditorCommand(c.command, request), c.argv) << c.command;
}

TEST(Launcher, PositionComesFromTheRequestOrTheFirstMatch) {
    EXPECT_EQ(EditorPosition(42, 7, 3, 5).Line, 42);
    EXPECT_EQ(EditorPosition(42, 7, 3, 5).Column, 7);
    EXPECT_EQ(EditorPosition(0, 0, 3, 5).Line, 3) << "an edit from the list: the first match";
    EXPECT_EQ(EditorPosition(0, 0, 3, 5).Column, 5);
    EXPECT_EQ(EditorPosition(0, 9, 3, 5).Column, 5) << "a column without a line is not used";
    EXPECT_EQ(EditorPosition(0, 0, 0, 0).Line, 0);
}

TEST(Launcher, RunEditorRefusesTheTemporaryZipCopy) {
    std::vector<std::vector<std::string>> started;
    // Stands in for the real starter: it notes the argument list and reports success, so no
    // process is started in this test.
    const TProcessStarter record = [&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    };
    // The marker is found in a folder name or in the file name itself, and without regard to case:
    // ~lintrove.txt is refused because it begins with ~lintrove.t. An empty path gives Nothing,
    // although the command names a program.
    const struct {
        const char* path;
        TEditorStart result;
    } cases[] = {
        {"/tmp/lintrove-abc/~lintrove.t/member.txt", TEditorStart::RefusedZipCopy},
        {"/tmp/x/~LinTrove.T/m.txt", TEditorStart::RefusedZipCopy},
        {"/home/ann/~lintrove.txt", TEditorStart::RefusedZipCopy}, // the marker alone decides
        {"/home/ann/notes.txt", TEditorStart::Started},
        {"", TEditorStart::Nothing},
    };
    for (const auto& c : cases) {
        // The starter appends, so the list is emptied for each case. The count then proves that a
        // refused or empty request never got as far as the starter, which the result code alone
        // would not show.
        started.clear();
        EXPECT_EQ(RunEditorCommand("ed $F", {c.path, 0, 0, ""}, record), c.result) << c.path;
        EXPECT_EQ(started.size(), c.result == TEditorStart::Started ? 1u : 0u) << c.path;
    }
    // $Q is unknown and expands to nothing, which leaves no program to start even though the path
    // is usable.
    EXPECT_EQ(RunEditorCommand("$Q", {"/a", 0, 0, ""}, record), TEditorStart::Nothing);
    EXPECT_EQ(RunEditorCommand("ed $F", {"/a", 0, 0, ""}, [](auto&) { return false; }),
              TEditorStart::StartFailed);
}

// A file name built to break a shell: quotes, blanks, a command
// substitution and a command separator. Started directly, it arrives as one
// argument, byte for byte, and nothing else runs.
TEST(Launcher, HostileFileNameReachesTheEditorAsOneArgument) {
    // The recorder finds its output file through the environment it inherits, so the variable has
    // to be set before the start.
    TestFolder folder;
    const std::string argvFile = folder / "argv";
    ASSERT_EQ(::setenv("LINTROVE_ARGV_FILE", argvFile.c_str(), 1), 0);
    // Anything a shell ran would create its marker in the current folder.
    const std::string saved = CurrentFolder();
    // The touch commands in the name use relative paths, so their markers would land in this
    // folder. The current folder belongs to the whole process, which is why the old one is
    // restored at the end.
    ASSERT_EQ(::chdir(folder.Path.c_str()), 0);
    // Each touch belongs to a different shell construct: semi to the separator, subst to $( ) and
    // tick to the backquotes. A marker that turned up would therefore tell which one was run. The
    // name has no slash, so it is a single valid file name.
    const std::string name = "it's \"a\" b; touch semi $(touch subst) `touch tick`.txt";
    const std::string path = folder.Write(name, "x");
    const std::string editor = LINTROVE_ARGV_RECORDER;
    // The recorder's path is quoted in case it contains blanks. $F and $G are left bare although
    // their values contain blanks: the command is split before it is expanded, so each still
    // becomes one argument.
    const std::string command = "\"" + editor + "\" --line=$L --col=$C $F -- $G";
    const std::string search = "a; rm -rf $HOME";

    ASSERT_EQ(RunEditorCommand(command, {path, 42, 7, search}), TEditorStart::Started);
    // This comes before the marker checks because it waits for the recorder; looking for markers
    // straight after the start would prove little.
    const auto argv = RecordedArgv(argvFile);
    EXPECT_EQ(argv, (std::vector<std::string>{editor, "--line=42", "--col=7", path, "--", search}));
    for (const char* marker : {"semi", "subst", "tick"})
        EXPECT_NE(::access((folder / marker).c_str(), F_OK), 0) << marker << ": nothing was run";
    ASSERT_EQ(::chdir(saved.c_str()), 0);
    ::unsetenv("LINTROVE_ARGV_FILE");
}

TEST(Launcher, NonUtf8BytesArePassedUnchanged) {
    TestFolder folder;
    const std::string argvFile = folder / "argv";
    ASSERT_EQ(::setenv("LINTROVE_ARGV_FILE", argvFile.c_str(), 1), 0);
    // The file is never created, as only the argument matters here. The byte FF cannot occur in
    // valid UTF-8, so a conversion on the way would change or lose it.
    const std::string path = folder / "caf\xE9 \xFF.txt"; // Latin-1 bytes, not UTF-8
    EXPECT_TRUE(StartDetached({LINTROVE_ARGV_RECORDER, path}));
    EXPECT_EQ(RecordedArgv(argvFile), (std::vector<std::string>{LINTROVE_ARGV_RECORDER, path}));
    ::unsetenv("LINTROVE_ARGV_FILE");
}

TEST(Launcher, ProgramsThatCannotStartReportFailure) {
    TestFolder folder;
    // This file exists but is expected to lack the execute bit, so finding the file is not enough
    // for a start to succeed.
    const std::string notExecutable = folder.Write("plain.txt", "x");
    EXPECT_FALSE(StartDetached({}));
    EXPECT_FALSE(StartDetached({""}));
    EXPECT_FALSE(StartDetached({folder / "missing-editor"}));
    EXPECT_FALSE(StartDetached({notExecutable}));
    EXPECT_FALSE(StartDetached({"lintrove-no-such-program-anywhere"}));
    // Found through PATH like any command.
    EXPECT_TRUE(StartDetached({"true"}));
}

TEST(Launcher, OpenResultCodes) {
    TestFolder folder;
    const std::string file = folder.Write("a.txt", "x");
    const std::string locked = folder.Write("locked.txt", "x");
    ::chmod(locked.c_str(), 0);
    std::vector<std::string> asked;
    // Makes an opener with a fixed answer that also notes each path it is asked for, so the checks
    // can tell a failure reported by the opener from one found before it was called.
    const auto opener = [&](bool result) {
        return [&asked, result](const std::string& p) {
            asked.push_back(p);
            return result;
        };
    };
    EXPECT_EQ(OpenResultCode(file, opener(true)), OpenSucceeded);
    EXPECT_EQ(asked, std::vector<std::string>{file});
    EXPECT_EQ(OpenResultCode(file, opener(false)), OpenNoAssociation);
    asked.clear();
    // A missing file in an existing folder and a missing folder have different codes. The opener
    // would answer true in both cases, so the codes can only come from a check made before it.
    EXPECT_EQ(OpenResultCode(folder / "gone.txt", opener(true)), OpenFileNotFound);
    EXPECT_EQ(OpenResultCode(folder / "no-folder/gone.txt", opener(true)), OpenPathNotFound);
    // Root may open a file whatever its mode, so the locked file would not be refused when the
    // tests run as root.
    if (::geteuid() != 0) {
        EXPECT_EQ(OpenResultCode(locked, opener(true)), OpenAccessDenied);
    }
    EXPECT_TRUE(asked.empty()) << "a file that cannot be opened is never handed on";

    EXPECT_EQ(ShellErrorText(OpenNoAssociation),
              "There is no application associated with the given filename extension.");
    EXPECT_EQ(ShellErrorText(OpenFileNotFound), "The specified file was not found.");
    EXPECT_EQ(ShellErrorText(5), "The operating system denied access to the specified file.");
    // A code without a text of its own gets the general sentence with its number.
    EXPECT_EQ(ShellErrorText(12), "The file could not be opened (error 12).");
}

// The search numbers the pieces of a line over 4094 characters as lines of
// their own; the editor is given the file's own line and column.
TEST(Launcher, EditorPositionIsTheFilesOwnLineAfterALongLine) {
    TestFolder dir;
    // A full piece. With "tail" behind it the first line of the file counts as two, so the line
    // after it is number 3 to the search and 2 in the file.
    const std::string piece(4095, 'p');
    const struct {
        const char* What;
        std::string Bytes;
        int32_t PieceLine, PiecePos;
        int32_t Line, Column;
    } cases[] = {
        {"short lines", "a\nb\nc\n", 3, 2, 3, 2},
        {"after a line of two pieces", piece + "tail\nmatch\n", 3, 1, 2, 1},
        {"inside the second piece", piece + "tail\nmatch\n", 2, 3, 1, 4098},
        {"a line of exactly 4095 has an empty piece", piece + "\nmatch\n", 3, 1, 2, 1},
        {"CR LF is one character", std::string(4094, 'q') + "\r\nz\r\n", 2, 1, 2, 1},
        {"a lone CR is a character", std::string(4094, 'q') + "\rrest\nz\n", 2, 2, 1, 4097},
        {"CR LF across the read block", std::string(65535, 'q') + "\r\nw\n", 65535 / 4095 + 2, 1, 2,
         1},
        {"past the end keeps the position", "a\n", 7, 3, 7, 3},
        {"past a Ctrl-Z keeps the position",
         "a\n\x1a"
         "b\nc\n",
         3, 1, 3, 1},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Write("f.txt", c.Bytes);
        const TEditorPosition pos = FileLinePosition(path, c.PieceLine, c.PiecePos);
        EXPECT_EQ(pos.Line, c.Line) << c.What;
        EXPECT_EQ(pos.Column, c.Column) << c.What;
    }
    // A file that cannot be read leaves the line as it was given.
    EXPECT_EQ(FileLinePosition(dir / "missing", 5, 2).Line, 5);

    // The request says whether its numbering is the text reader's.
    const std::string path = dir.Write("g.txt", piece + "tail\nmatch\n");
    std::vector<std::string> argv;
    const auto record = [&](const std::vector<std::string>& a) {
        argv = a;
        return true;
    };
    TEditorRequest request{path, 3, 1, "match"};
    ASSERT_EQ(RunEditorCommand("ed +$L:$C $F", request, record), TEditorStart::Started);
    EXPECT_EQ(argv[1], "+3:1") << "a binary file's chunks keep their numbers";
    request.TextReaderLines = true;
    ASSERT_EQ(RunEditorCommand("ed +$L:$C $F", request, record), TEditorStart::Started);
    EXPECT_EQ(argv[1], "+2:1");
}
