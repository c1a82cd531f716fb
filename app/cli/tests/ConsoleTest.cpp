// ConsoleTest.cpp - runs the built console twin on small trees made by the
// test and checks its standard output, standard error and exit status.
#include "ConsoleRun.h"
#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using lintrove::testing::TestFolder;
using lintrove::testing::WriteZip;

// The lines of text, sorted: the folder walk follows the file system's
// listing order, which the tests do not fix.
std::vector<std::string> SortedLines(const std::string& text) {
    // An empty text gives an empty list, which is what the cases with no expected rows compare
    // against. A final line end adds no empty entry, so "a\nb\n" gives two lines, while an empty
    // line between others is kept.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Expected rows go through the same sort as SortedLines, so a test can name them in whatever order
// reads best. The copy is needed because the elements of an initializer_list are const and cannot
// be sorted in place.
std::vector<std::string> Lines(std::initializer_list<std::string> lines) {
    std::vector<std::string> sorted(lines);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// Fixture for the search tests. GoogleTest builds a new object for each test, so each gets its own
// Tree, and files added by one test are not seen by the next. Tree is the run's working folder
// and, through RunCli, its settings folder too.
class ConsoleTest : public ::testing::Test {
protected:
    // The counts in the tests rest on these texts. a.txt holds "hello" three times when case is
    // ignored and twice when it is not, and its lines take 12 + 4 + 18 = 34 bytes. b.txt has 8
    // bytes and no match. sub/c.txt is reached only when subfolders are searched, and d.log only
    // by a pattern beyond *.txt. Changing a text here means recounting in several tests.
    void SetUp() override {
        mkdir((Tree / "sub").c_str(), 0700);
        Tree.Write("a.txt", "hello world\nfoo\nHello again hello\n");
        Tree.Write("b.txt", "nothing\n");
        Tree.Write("sub/c.txt", "x hello\n");
        Tree.Write("d.log", "hello\n");
    }

    // The arguments go to the program without a shell, so "*.txt" arrives as written and the
    // program itself expands it, relative to Tree.
    TResult Run(std::vector<std::string> args) { return RunCli(args, Tree.Path); }
    // Rows show full paths even though the patterns are relative, so expected rows are built with
    // this.
    std::string P(const std::string& name) const { return Tree / name; }

    TestFolder Tree;
};

// Each search option of the window's command line, through --count.
TEST_F(ConsoleTest, SearchOptionsGiveTheWindowsResults) {
    // Out must be in sorted order, which Lines sees to, because the loop below compares it with
    // the sorted output. Status is 0 when something matched and 1 when nothing did.
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::vector<std::string> Out;
    };
    // The counts are of matches, or of lines when inverted. With -m the "Hello" of a.txt drops
    // out, 3 becoming 2. With -v the one line of a.txt without "hello" is "foo", and b.txt's
    // single line counts too. The quick search for "L" ignores case and finds 3 in "hello world"
    // and 4 in "Hello again hello", 7 in all. "helo" finds all three words through Soundex, where
    // both spellings share one code. A folder argument replaces the default one, so "sub" leaves
    // a.txt out.
    const Case cases[] = {
        {{"--count", "hello", "*.txt"}, 0, Lines({P("a.txt") + ":3", P("sub/c.txt") + ":1"})},
        {{"--count", "-m", "hello", "*.txt"}, 0, Lines({P("a.txt") + ":2", P("sub/c.txt") + ":1"})},
        {{"--count", "-r-", "hello", "*.txt"}, 0, Lines({P("a.txt") + ":3"})},
        {{"--count", "-r-", "-v", "hello", "*.txt"},
         0,
         Lines({P("a.txt") + ":1", P("b.txt") + ":1"})},
        {{"--count", "-q", "-r-", "L", "*.txt"}, 0, Lines({P("a.txt") + ":7"})},
        {{"--count", "-x", "-r-", "hello", "*.txt"}, 0, Lines({P("a.txt") + ":1"})},
        {{"--count", "-w", "hell", "*.txt"}, 1, {}},
        {{"--count", "-s", "-r-", "helo", "*.txt"}, 0, Lines({P("a.txt") + ":3"})},
        {{"--count", "hello", "*.txt *.log"},
         0,
         Lines({P("a.txt") + ":3", P("sub/c.txt") + ":1", P("d.log") + ":1"})},
        {{"--count", "-r-", "hello", "*.txt", "sub"}, 0, Lines({P("sub/c.txt") + ":1"})},
        {{"--files", "-m", "Hello", "*.txt"}, 0, Lines({P("a.txt")})},
        {{"--count", "zzz", "*.txt"}, 1, {}},
    };
    for (const Case& c : cases) {
        const TResult result = Run(c.Args);
        // The trace reads Args[1] and Args[2], so a case needs at least three arguments.
        SCOPED_TRACE(c.Args[1] + " " + c.Args[2] + " " + result.Err);
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(SortedLines(result.Out), c.Out);
    }
}

// Rows are compared without sorting here, since just one file matches in each run and the order of
// its lines is part of what is checked.
TEST_F(ConsoleTest, LinesShowEveryLineWithARecordAndItsContext) {
    TResult result = Run({"--lines", "-r-", "hello", "*.txt"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out, P("a.txt") + ":1:hello world\n" + P("a.txt") + ":3:Hello again hello\n");

    Tree.Write("e.txt", "1\n2\nfoo\n4\n5\n6\n7\nfoo\n9\n");
    result = Run({"--lines", "--context", "1", "-r-", "foo", "e.txt"});
    const std::string e = P("e.txt");
    EXPECT_EQ(result.Out, e + "-2-2\n" + e + ":3:foo\n" + e + "-4-4\n--\n" + e + "-7-7\n" + e +
                              ":8:foo\n" + e + "-9-9\n");

    // Inverted: the lines without a match, as read.
    result = Run({"--lines", "-r-", "-v", "w", "a.txt"});
    EXPECT_EQ(result.Out, P("a.txt") + ":2:foo\n" + P("a.txt") + ":3:Hello again hello\n");
}

// No output mode is given, so this also pins the default: one row per file, its columns parted by
// tabs.
TEST_F(ConsoleTest, ListRowsHoldTheResultsListsColumns) {
    const TResult result = Run({"-r-", "foo", "*.txt"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    std::vector<std::string> fields;
    std::istringstream row(result.Out.substr(0, result.Out.find('\n')));
    for (std::string field; std::getline(row, field, '\t');)
        fields.push_back(field);
    // This stops the test before the indexing below could pass the end. getline yields no field
    // after a final tab, so an empty last column would make the count 6 and fail here.
    ASSERT_EQ(fields.size(), 7u) << result.Out;
    // The order is that of the CSV header in the next test: name, T/B, type, folder, matches,
    // size, date. The type in fields[2] is not checked, and the date is checked just for being
    // there, as the file is written anew for each run.
    EXPECT_EQ(fields[0], "a.txt");
    EXPECT_EQ(fields[1], "T");
    EXPECT_EQ(fields[3], Tree.Path);
    EXPECT_EQ(fields[4], "1");
    // The size in bytes of a.txt: 12 + 4 + 18, line ends included.
    EXPECT_EQ(fields[5], "34");
    EXPECT_FALSE(fields[6].empty());
}

TEST_F(ConsoleTest, CsvIsTheExportWithCrLf) {
    TResult result = Run({"--csv", "-r-", "foo", "*.txt"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::string header = "Filename,T/B,File type,Folder,Matches,Size,Date\r\n";
    // An assertion rather than an expectation, because substr below throws when the output is
    // shorter than the header.
    ASSERT_EQ(result.Out.compare(0, header.size(), header), 0) << result.Out;
    const std::string row = result.Out.substr(header.size());
    // rfind with position 0 can match at the very start alone, so this is a "begins with" test;
    // the same idiom is used further down.
    EXPECT_EQ(row.rfind("\"a.txt\",\"T\",\"", 0), 0u) << row;
    // Text columns are quoted while the match count and the size stand bare. The type before and
    // the date after are left open.
    EXPECT_NE(row.find("\",\"" + Tree.Path + "\",1,34,\""), std::string::npos) << row;
    // The date's closing quote and one CR LF end the output, so nothing follows the single row.
    EXPECT_EQ(row.substr(row.size() - 3), "\"\r\n");

    // No match: the header alone.
    result = Run({"--csv", "zzz", "*.txt"});
    EXPECT_EQ(result.Status, 1);
    // A search without a match still writes a well-formed table, and the exit status alone tells
    // that it is empty.
    EXPECT_EQ(result.Out, header);
}

// The document is written into the searched tree, but its .htm name does not fit *.txt, so the run
// cannot find its own output.
TEST_F(ConsoleTest, HtmlWritesTheAllMatchesDocument) {
    const std::string out = P("out.htm");
    const TResult result = Run({"--html", out, "-r-", "foo", "*.txt"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    // The document goes to the named file, and standard output stays empty.
    EXPECT_EQ(result.Out, "");
    const std::string document = ReadBytes(out);
    EXPECT_NE(document.find("Lintrove Search Results"), std::string::npos);
    EXPECT_NE(document.find("'foo' in *.txt: 1 matches in 1 file."), std::string::npos);
    EXPECT_NE(document.find(P("a.txt")), std::string::npos);
    // The brackets show that the match stands in an element of its own, apart from the rest of its
    // line; the bare word also occurs in the heading's search text.
    EXPECT_NE(document.find(">foo<"), std::string::npos);
    // The window's stored settings are left alone.
    struct stat st {};
    // A failing stat is the pass here: RunCli points LINTROVE_HOME at Tree, and no registry.reg
    // may have appeared there.
    EXPECT_NE(stat((Tree / "registry.reg").c_str(), &st), 0);

    // The records outlive the rows when the document needs them: an
    // inverted search's lines are all there.
    const std::string inverted = P("inverted.htm");
    // "foo" is the one line of a.txt without "hello", hence one match, and its text must be in the
    // document as well as its count.
    ASSERT_EQ(Run({"--html", inverted, "-r-", "-v", "hello", "a.txt"}).Status, 0);
    const std::string lines = ReadBytes(inverted);
    EXPECT_NE(lines.find("1 matches in 1 file."), std::string::npos) << lines;
    EXPECT_NE(lines.find(">foo<"), std::string::npos) << lines;

    // The folders of this path do not exist and are not created for the document. The failure
    // gives 2, although the search itself would have found a match.
    const TResult unwritable = Run({"--html", P("no/such/folder/out.htm"), "-r-", "foo", "*.txt"});
    EXPECT_EQ(unwritable.Status, 2);
    EXPECT_NE(unwritable.Err.find("Unable to write the results document"), std::string::npos);
}

// The texts and exit statuses of everything that stops a search from
// running as asked.
TEST_F(ConsoleTest, BadRequestsExitWithTwoAndTheProgramsTexts) {
    // Err is the beginning of the expected text, not always the whole of it. An entry that ends in
    // a line end pins its full first line; one without leaves the rest of the line open.
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    // Three sources of refusal are mixed here: the pattern, the places to search or read from, and
    // the long options. "Nothing to search" covers an empty command line, a pattern without a file
    // specification, and a folder alone.
    const Case cases[] = {
        {{"a(", "*.txt"}, "lintrove: Error in regular expression: Unmatched (\n"},
        {{"-m", "[b-a]", "*.txt"},
         "lintrove: Error in regular expression: Invalid range specifier\n"},
        {{"x", "*.txt", "/nonexistent/folder"},
         "lintrove: Unable to search in folder /nonexistent/folder\n"},
        {{}, "lintrove: Nothing to search"},
        {{"hello"}, "lintrove: Nothing to search"},
        {{"-Pfolder"}, "lintrove: Nothing to search"},
        {{"-Fmissing.par"}, "lintrove: Unable to read parameter file missing.par\n"},
        {{"--bogus", "x", "*.txt"}, "lintrove: Unknown option --bogus\n"},
        {{"--count", "--files", "x", "*.txt"}, "lintrove: Only one output mode may be given"},
        {{"--context", "many", "x", "*.txt"}, "lintrove: Option --context needs a number"},
        {{"x", "*.txt", "--html"}, "lintrove: Option --html needs a value"},
        {{"--count=3", "x", "*.txt"}, "lintrove: Option --count takes no value\n"},
    };
    for (const Case& c : cases) {
        const TResult result = Run(c.Args);
        SCOPED_TRACE(c.Err);
        EXPECT_EQ(result.Status, 2);
        // A script that reads the pipe gets no rows at all, so it cannot take a refused request
        // for an empty or partial result.
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err.compare(0, c.Err.size(), c.Err), 0) << result.Err;
    }
}

// "a(" is the pattern that gives "Unmatched (" and status 2 as a regular expression. In these two
// modes it is not read as one, so the run ends as an ordinary search without a match: status 1 and
// no message.
TEST_F(ConsoleTest, QuickAndSoundexModesNeverReportAPatternError) {
    for (const char* mode : {"-q", "-s"}) {
        const TResult result = Run({"--count", mode, "a(", "*.txt"});
        EXPECT_EQ(result.Status, 1) << mode << result.Err;
        EXPECT_EQ(result.Err, "");
    }
}

TEST_F(ConsoleTest, ParameterFileSearchGoesOnPastAFolderThatFails) {
    // Write hands back the path of the file, which goes straight behind -F without a space. The
    // .par file lies in the searched tree but does not fit its own *.txt. The failing folder comes
    // first in the list, so a result from Tree proves that the search went on.
    const std::string par =
        Tree.Write("saved.par", "[General Search Parameters]\nSearch String=hello\nMatch Case=1\n"
                                "Recurse Subdirectories=0\nCount Files First=1\n"
                                "[Active File Specifications]\n0=*.txt\n"
                                "[Active Directory Specifications]\n0=/nonexistent/one\n1=" +
                                    Tree.Path + "\n");
    const TResult result = Run({"--count", "--summary", "-F" + par});
    // A match was found, but not every folder could be searched.
    EXPECT_EQ(result.Status, 2);
    // The file's settings took effect: Match Case gives 2 instead of 3, and with Recurse
    // Subdirectories at 0 sub/c.txt has no row.
    EXPECT_EQ(result.Out, P("a.txt") + ":2\n");
    EXPECT_NE(result.Err.find("lintrove: Unable to search in folder /nonexistent/one\n"),
              std::string::npos);
    // The two files searched are a.txt and b.txt; the folder that failed does not count as a
    // skipped file.
    EXPECT_NE(result.Err.find("'hello' in *.txt: 2 matches in 1 file. 2 files searched. "
                              "0 files skipped.\n"),
              std::string::npos)
        << result.Err;
}

// Two runs: the first skips its single file and must log that, the second gives a plain summary.
// Both keep standard output for the rows alone.
TEST_F(ConsoleTest, SummaryAndLogGoToStandardErrorWithoutProgress) {
    const std::string par = Tree.Write(
        "skip.par", "[General Search Parameters]\nSearch String=hello\nSkip Text Files=1\n"
                    "Recurse Subdirectories=0\n[Active File Specifications]\n0=a.txt\n"
                    "[Active Directory Specifications]\n0=" +
                        Tree.Path + "\n");
    TResult result = Run({"--log", "--count", "-F" + par});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "");
    // The whole of standard error is compared, so --log without --summary adds nothing but the
    // line for the skipped file.
    EXPECT_EQ(result.Err, "Skipped: " + P("a.txt") + ", File is text\n");

    result = Run({"--summary", "--count", "-r-", "hello", "*.txt"});
    EXPECT_EQ(result.Status, 0);
    // Standard error is not a terminal: no progress line, only the summary.
    const std::string expected = "'hello' in *.txt: 3 matches in 1 file. 2 files searched. "
                                 "0 files skipped.\n";
    // This must hold before the end of the text is cut off below: it ensures that the text is
    // longer than the 16 characters taken there.
    ASSERT_EQ(result.Err.compare(0, expected.size(), expected), 0) << result.Err;
    // The progress line is redrawn with carriage returns, so a single one would betray it.
    EXPECT_EQ(result.Err.find('\r'), std::string::npos);
    // The amount and the time differ from run to run and by locale, so just the fixed words
    // between them are looked for.
    EXPECT_NE(result.Err.find(" Kb searched in 0m "), std::string::npos);
    // "Search complete" is 15 characters and its line end makes 16.
    EXPECT_EQ(result.Err.substr(result.Err.size() - 16), "Search complete\n");
}

TEST_F(ConsoleTest, RateLineUsesTheLocalesDecimalSeparator) {
    // This call only asks whether the machine has the locale, since without it the program could
    // not show a decimal comma and the test would fail for no fault of its own.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // Puts the test process back, as setlocale changes it for the tests that follow too. The
    // program gets its locale from LC_ALL, which RunCli sets in the child alone.
    std::setlocale(LC_NUMERIC, "C");
    const TResult result = RunCli({"--summary", "--count", "-r-", "hello", "*.txt"}, Tree.Path,
                                  {"LC_ALL=de_DE.UTF-8"});
    // a.txt and b.txt together have 34 + 8 = 42 bytes, and 42 / 1024 is 0.041, shown with two
    // decimals.
    EXPECT_NE(result.Err.find("0,04 Kb searched"), std::string::npos) << result.Err;
}

// Both answers go to standard output with status 0, so they can be piped, and neither needs
// anything to search.
TEST_F(ConsoleTest, HelpAndVersion) {
    TResult result = Run({"--help"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out.rfind("Usage: lintrove", 0), 0u);
    result = Run({"--version"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_EQ(result.Out.rfind("lintrove ", 0), 0u);
    EXPECT_EQ(result.Out.back(), '\n');
}

TEST_F(ConsoleTest, DoubleDashEndsTheLongOptions) {
    // The text "--count" is really in the file, so the status 2 below comes from how the parameter
    // is read and not from a search without a match.
    Tree.Write("f.txt", "a --count b\n");
    const TResult result = Run({"--count", "-r-", "--", "--count", "f.txt"});
    // After "--" the parameter reaches the window's parser, which reads a
    // parameter beginning with "-" as an option: nothing is left to search.
    EXPECT_EQ(result.Status, 2);
    // The counterpart: options before "--" still apply, and a parameter without a leading "-" is
    // searched for as usual.
    const TResult search = Run({"--count", "-r-", "-q", "--", "count", "f.txt"});
    EXPECT_EQ(search.Out, P("f.txt") + ":1\n");
}

TEST_F(ConsoleTest, ProgressLineOnlyWhenStandardErrorIsATerminal) {
    // Standard error on a pseudo-terminal, standard output into a file.
    const std::string outPath = P("out.txt");
    int master = -1;
    // forkpty gives the child one terminal as standard input, output and error; master is the
    // test's end of it.
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // process.
        if (out < 0 || chdir(Tree.Path.c_str()) != 0) _exit(127);
        // Moves standard output alone to the file. Standard error stays on the terminal, and that
        // is what the program must go by when it decides on the progress line.
        dup2(out, 1);
        setenv("LINTROVE_HOME", Tree.Path.c_str(), 1);
        execl(LINTROVE_CLI, LINTROVE_CLI, "--count", "hello", "*.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string terminal;
    char buffer[4096];
    // Reading comes before waitpid, since a program whose terminal buffer is full would block and
    // never end. On Linux the read fails with EIO once the child's side is closed, so the loop
    // ends on an error as well as on 0.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
        terminal.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The line was drawn with the counters and the folder, then erased.
    EXPECT_NE(terminal.find(" files, "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(Tree.Path), std::string::npos) << terminal;
    ASSERT_GE(terminal.size(), 4u);
    // The last four bytes are a carriage return and the three of the escape sequence that erases
    // to the end of the line, so the shell's prompt starts on a clean line.
    EXPECT_EQ(terminal.substr(terminal.size() - 4), "\r\033[K");
    // out.txt itself fits *.txt and lies in the searched tree. It gets no row because paths and
    // counts do not contain "hello", so a search word that occurs in the rows would break this
    // test.
    EXPECT_EQ(SortedLines(ReadBytes(outPath)), Lines({P("a.txt") + ":3", P("sub/c.txt") + ":1"}));
}

// The file specification is held against the member's name, m.txt, and not against pack.zip. In
// the rows the archive takes the place of a folder.
TEST_F(ConsoleTest, ZipMembersAreSearchedAndShownUnderTheArchive) {
    ASSERT_TRUE(WriteZip(P("pack.zip"), "m.txt", "one hello\nno\nhello two\n"));
    const std::string member = P("pack.zip") + "/m.txt";

    TResult result = Run({"--lines", "--zip", "-r-", "hello", "m.txt"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, member + ":1:one hello\n" + member + ":3:hello two\n");

    result = Run({"-r-", "--zip", "hello", "m.txt"});
    EXPECT_EQ(result.Out.rfind("m.txt\tT\t", 0), 0u) << result.Out;
    // The folder column names the archive, followed by the member's two matches.
    EXPECT_NE(result.Out.find("\t" + P("pack.zip") + "\t2\t"), std::string::npos) << result.Out;

    // Without --zip the archive is a file like any other.
    result = Run({"--count", "-r-", "hello", "m.txt"});
    // pack.zip does not fit "m.txt", and the member's name is not looked at, so nothing is found.
    EXPECT_EQ(result.Status, 1);
}

// --- Replace ---------------------------------------------------------------

// The names in a folder, sorted, without the test's own output files and
// the replace journal (the runs' settings folder is the tree itself).
std::vector<std::string> FolderNames(const std::string& folder) {
    // Subfolders appear by name but are not entered. A folder that cannot be opened gives an empty
    // list, just as an empty one does.
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != ".stdout" && name != ".stderr" &&
                name != "replace-journal")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Unlike ConsoleTest this fixture starts with an empty tree. The tests compare the folder's full
// list of names, so any file a run adds shows up as a difference.
class ConsoleReplaceTest : public ::testing::Test {
protected:
    TResult Run(std::vector<std::string> args) { return RunCli(args, Tree.Path); }
    std::string P(const std::string& name) const { return Tree / name; }

    TestFolder Tree;
};

// Without --overwrite the result goes to a second file with ".new" behind the full name. All three
// matches change, "Hello" among them, as the search ignores case and the replacement is put in as
// given.
TEST_F(ConsoleReplaceTest, SideCopiesByDefaultLeaveTheOriginalAsItWas) {
    const std::string original = "hello world\nfoo\nHello again hello\n";
    Tree.Write("a.txt", original);
    const TResult result = Run({"--replace", "XY", "-r-", "hello", "a.txt"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    // One section of the report: the path, the count, where the result went, and an empty line as
    // its end. The signal test at the end of the file waits for that empty line.
    EXPECT_EQ(result.Out, P("a.txt") + "\n3 changes made\nChanges have been saved in " +
                              P("a.txt.new") + "\n\n");
    EXPECT_EQ(ReadBytes(P("a.txt")), original);
    EXPECT_EQ(ReadBytes(P("a.txt.new")), "XY world\nfoo\nXY again XY\n");
    // No temporary file is left behind.
    EXPECT_EQ(FolderNames(Tree.Path), (std::vector<std::string>{"a.txt", "a.txt.new"}));
}

// --overwrite changes the recorded matches and nothing else: every line
// keeps its own end, and a missing final line end stays missing.
TEST_F(ConsoleReplaceTest, OverwriteChangesOnlyTheMatchesByteForByte) {
    struct Case {
        const char* Name;
        std::string Before;
        std::vector<std::string> Args; // before the file name
        std::string After;
    };
    // "aaa" becomes "XYXYXY" because each of three adjacent matches is replaced once. An empty
    // replacement is allowed: in mixed.txt three "cat" vanish and "\r\n\n" remains, with no line
    // end added after the last. The lone CR in lonecr.txt stays where it is, although the text
    // before it grows. In literal.txt the pattern takes "key", and "\1&$0" lands in the file
    // character by character.
    const Case cases[] = {
        {"lf.txt",
         "aaa\nb a\n\nend\n",
         {"--replace", "XY", "-m", "-r-", "a"},
         "XYXYXY\nb XY\n\nend\n"},
        {"crlf.txt",
         "one cat\r\ntwo\r\ncat cat\r\n",
         {"--replace", "dog", "-r-", "cat"},
         "one dog\r\ntwo\r\ndog dog\r\n"},
        {"mixed.txt", "cat\r\ncat\ncat", {"--replace", "", "-r-", "cat"}, "\r\n\n"},
        {"lonecr.txt",
         "a cat\rb\ncat\n",
         {"--replace", "longer text", "-r-", "cat"},
         "a longer text\rb\nlonger text\n"},
        // The replacement is literal: no group references, no pattern syntax.
        {"literal.txt", "key=1\n", {"--replace", "\\1&$0", "-r-", "k[a-z]+"}, "\\1&$0=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Tree.Write(c.Name, c.Before);
        std::vector<std::string> args = c.Args;
        // --overwrite goes to the front so that the value following --replace stays behind its
        // option, and the file name goes last, after the pattern.
        args.insert(args.begin(), "--overwrite");
        args.push_back(c.Name);
        const TResult result = Run(args);
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_NE(result.Out.find("\nChanges have been made to the original file\n"),
                  std::string::npos)
            << result.Out;
        EXPECT_EQ(ReadBytes(P(c.Name)), c.After);
        // With the case's own file gone the folder must be empty, so whatever is still listed was
        // left by the run. It also gives the next case an empty folder.
        unlink(P(c.Name).c_str());
        // Neither side copy nor backup is kept.
        EXPECT_EQ(FolderNames(Tree.Path), std::vector<std::string>{});
    }
}

// Which copies are kept, and under which names.
TEST_F(ConsoleReplaceTest, BackupAndShortNamesNameTheKeptCopies) {
    // Changed and Kept swap roles by mode: with --overwrite the original gets the new text and the
    // copy the old one, otherwise the other way round.
    struct Case {
        std::vector<std::string> Flags;
        std::string Changed;  // the original afterwards
        std::string KeptName; // the copy left beside it
        std::string Kept;     // its content
        std::string Report;   // the lines after the count line
    };
    const std::string before = "x old\ny\n";
    const std::string after = "x new\ny\n";
    // The name r.e.txt has two dots to tell the naming rules apart. By default the ending is added
    // to the full name, giving r.e.txt.bak; with --short-names everything from the first dot on is
    // replaced, giving r.bak and not r.e.bak.
    const Case cases[] = {
        {{"--overwrite", "--backup"},
         after,
         "r.e.txt.bak",
         before,
         "Changes have been made to the original file\nA backup was created first: " +
             P("r.e.txt.bak") + "\n"},
        {{"--overwrite", "--backup", "--short-names"},
         after,
         "r.bak",
         before,
         "Changes have been made to the original file\nA backup was created first: " + P("r.bak") +
             "\n"},
        {{"--short-names"},
         before,
         "r.new",
         after,
         "Changes have been saved in " + P("r.new") + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.KeptName);
        Tree.Write("r.e.txt", before);
        std::vector<std::string> args = c.Flags;
        for (const char* arg : {"--replace", "new", "-r-", "old", "r.e.txt"})
            args.push_back(arg);
        const TResult result = Run(args);
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Out, P("r.e.txt") + "\n1 changes made\n" + c.Report + "\n");
        EXPECT_EQ(ReadBytes(P("r.e.txt")), c.Changed);
        EXPECT_EQ(ReadBytes(P(c.KeptName)), c.Kept);
        // Exactly two files may remain. Lines is needed for the order, because r.bak sorts before
        // r.e.txt but r.e.txt.bak after it.
        EXPECT_EQ(FolderNames(Tree.Path), Lines({c.KeptName, "r.e.txt"}));
        // The next case would otherwise find this copy in its list of names. The original needs no
        // removal, as it is written afresh at the top of the loop.
        unlink(P(c.KeptName).c_str());
    }
}

// Both files match "hello", and without -r- the search reaches sub, so one.txt staying as it was
// is due to --selected alone. The three spellings must lead to the same listed file.
TEST_F(ConsoleReplaceTest, SelectedReplacesInThatListedFileOnly) {
    mkdir((Tree / "sub").c_str(), 0700);
    Tree.Write("one.txt", "hello 1\n");
    Tree.Write("sub/two.txt", "hello 2\n");
    // A relative path, a path through "..", and the full path name the file.
    for (const std::string& selected :
         {std::string("sub/two.txt"), std::string("./sub/../sub/two.txt"), P("sub/two.txt")}) {
        SCOPED_TRACE(selected);
        const TResult result =
            Run({"--replace", "bye", "--overwrite", "--selected", selected, "hello", "*.txt"});
        EXPECT_EQ(result.Status, 0) << result.Err;
        // The report gives the full path whichever spelling was used, and has no section for
        // one.txt.
        EXPECT_EQ(result.Out, P("sub/two.txt") +
                                  "\n1 changes made\nChanges have been made to the original "
                                  "file\n\n");
        EXPECT_EQ(ReadBytes(P("one.txt")), "hello 1\n");
        EXPECT_EQ(ReadBytes(P("sub/two.txt")), "bye 2\n");
        // Puts the match back, since a file that reads "bye 2" would not be listed for the next
        // spelling.
        Tree.Write("sub/two.txt", "hello 2\n");
    }
}

// Requests a replace cannot honour end with 2 before any file is touched.
TEST_F(ConsoleReplaceTest, RequestsThatCannotBeDoneExitWithTwoAndChangeNothing) {
    const std::string original = "hello\nother\n";
    Tree.Write("a.txt", original);
    Tree.Write("b.txt", "hello too\n");
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    // The cases with -v and -V expect the same text, which names -v for both. In the a.txt case
    // "too" occurs in b.txt alone, so the selected file exists but was not listed. "--selected="
    // passes an empty value and gets another message than an option at the end of the line with no
    // value.
    const Case cases[] = {
        {{"--replace", "x", "--overwrite", "-v", "-r-", "hello", "a.txt"},
         "lintrove: --replace cannot be used with an inverted search (-v)"},
        {{"--replace", "x", "--overwrite", "-V", "-r-", "hello", "a.txt"},
         "lintrove: --replace cannot be used with an inverted search (-v)"},
        {{"--replace", "x", "--overwrite", "--selected", "missing.txt", "-r-", "hello", "*.txt"},
         "lintrove: --selected missing.txt is not among the files the search listed"},
        // An existing file the search did not list is not replaced either.
        {{"--replace", "x", "--overwrite", "--selected", "a.txt", "-r-", "too", "*.txt"},
         "lintrove: --selected a.txt is not among the files the search listed"},
        {{"--overwrite", "-r-", "hello", "a.txt"}, "lintrove: Option --overwrite needs --replace"},
        {{"--selected", "a.txt", "hello", "a.txt"}, "lintrove: Option --selected needs --replace"},
        {{"--replace", "x", "--backup", "hello", "a.txt"},
         "lintrove: Option --backup needs --overwrite"},
        {{"--replace", "x", "--csv", "hello", "a.txt"},
         "lintrove: Option --csv cannot be combined with --replace"},
        {{"hello", "a.txt", "--replace"}, "lintrove: Option --replace needs a value"},
        {{"--replace", "x", "--selected=", "hello", "a.txt"},
         "lintrove: Option --selected needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Err);
        const TResult result = Run(c.Args);
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err.compare(0, c.Err.size(), c.Err), 0) << result.Err;
        // The files are written once, before the loop, so a case that changed one would also make
        // the later cases fail; the first failure is the one to look at.
        EXPECT_EQ(ReadBytes(P("a.txt")), original);
        // The list rules out side copies, backups and temporary files as well as changed contents.
        EXPECT_EQ(FolderNames(Tree.Path), (std::vector<std::string>{"a.txt", "b.txt"}));
    }
}

// A file the run cannot change gets its report line and makes the exit
// status 2; the other files are still done. Nothing found is 1.
TEST_F(ConsoleReplaceTest, FilesNotChangedAreReportedAndGiveTwo) {
    Tree.Write("a.txt", "hello\n");
    Tree.Write("locked.txt", "hello\n");
    // Readable, so the search still lists it, but not writable, so the replace has to refuse it.
    chmod(P("locked.txt").c_str(), 0444);
    ASSERT_TRUE(WriteZip(P("pack.zip"), "m.txt", "hello\n"));
    TResult result = Run({"--replace", "bye", "--overwrite", "--zip", "-r-", "hello", "*.txt"});
    EXPECT_EQ(result.Status, 2);
    const std::vector<std::string> lines = SortedLines(result.Out);
    // Looks for a whole line at any place, because the order of the files' sections follows the
    // folder walk.
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Replace not performed - file is read-only.")) << result.Out;
    EXPECT_TRUE(has("Replace not performed - file is in a ZIP archive.")) << result.Out;
    EXPECT_TRUE(has(P("pack.zip") + "/m.txt")) << result.Out;
    // This line belongs to a.txt, the one file of the three that can be changed.
    EXPECT_TRUE(has("1 changes made")) << result.Out;
    EXPECT_EQ(ReadBytes(P("a.txt")), "bye\n");
    EXPECT_EQ(ReadBytes(P("locked.txt")), "hello\n");

    // The read-only file is still there, but without a match it is not tried, so the status is 1
    // and not 2.
    result = Run({"--replace", "bye", "--overwrite", "-r-", "absent", "*.txt"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "");
}

// An output mode writes the search's rows before the report; the summary
// ends with the replace's status line.
TEST_F(ConsoleReplaceTest, RowsOfAnOutputModeComeBeforeTheReport) {
    Tree.Write("a.txt", "hello hello\n");
    // --count may go with --replace, whereas --csv is refused. The rows show the search as it was
    // before the replace.
    const TResult result =
        Run({"--count", "--summary", "--replace", "bye", "-r-", "hello", "a.txt"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, P("a.txt") + ":2\n" + P("a.txt") +
                              "\n2 changes made\nChanges have been saved in " + P("a.txt.new") +
                              "\n\n");
    // "Search complete" with its line end is 16 characters and "Replace complete." with its own is
    // 18, together 34.
    EXPECT_EQ(result.Err.substr(result.Err.size() - 34), "Search complete\nReplace complete.\n")
        << result.Err;
}

} // namespace

// A replace ended by a signal once its first file is reported: every file
// is wholly old or wholly new, and no temporary file of the run is left -
// at once after SIGHUP and SIGTERM (which stop the run as Ctrl-C does, with
// status 130), after the next run over the folder when SIGKILL gave the run
// no chance to clean up.
TEST_F(ConsoleReplaceTest, ASignalDuringTheReplaceLeavesEveryFileWholeAndNoTemporaryFile) {
    // There must be enough files that the run is still busy when the signal reaches it. With too
    // few it could finish first, and the check that not all files were changed would fail.
    constexpr int Files = 400;
    // Three matches per file make a half-done one visible: a mixture such as "Y 1\nx 2\nx 3\n"
    // equals neither text.
    const std::string before = "x 1\nx 2\nx 3\n";
    const std::string after = "Y 1\nY 2\nY 3\n";
    const std::vector<std::string> args = {"--replace", "Y", "--overwrite", "-r-", "x", "*.txt"};
    // Temporary files are known by ".lintrove-" in their names. The ".link" names made below do
    // not contain that, nor do they fit *.txt, so they are neither counted nor searched.
    const auto temporaries = [this] {
        std::vector<std::string> names;
        for (const std::string& name : FolderNames(Tree.Path))
            if (name.find(".lintrove-") != std::string::npos) names.push_back(name);
        return names;
    };
    for (const int signal : {SIGHUP, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        for (int i = 0; i < Files; ++i) {
            const std::string name = "f" + std::to_string(1000 + i) + ".txt";
            Tree.Write(name, before);
            // Every other file has a second name, so it is written in place.
            unlink(P(name + ".link").c_str());
            // The link of the round before is removed first, since link fails when the name
            // already exists. Files with odd numbers get one, so both ways of writing are met in
            // each round.
            if (i % 2 == 1) {
                ASSERT_EQ(link(P(name).c_str(), P(name + ".link").c_str()), 0);
            }
        }
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            // Opened for reading and writing because it serves as standard input and as standard
            // error.
            const int in = open("/dev/null", O_RDWR);
            if (in < 0 || chdir(Tree.Path.c_str()) != 0) _exit(127);
            dup2(in, 0);
            dup2(out[1], 1);
            dup2(in, 2);
            close(out[0]);
            setenv("LINTROVE_HOME", Tree.Path.c_str(), 1);
            ExecCli(args);
        }
        // While the test held this end open, read would never report the end of the output and the
        // loop below would hang.
        close(out[1]);
        // The signal comes once the first file's section has been reported.
        std::string report;
        char buffer[4096];
        bool sent = false;
        // Reading goes on after the signal until the run has closed its output, so a full pipe
        // cannot keep it from cleaning up.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
            report.append(buffer, static_cast<std::size_t>(n));
            // The search covers all that has come so far, not just the last block, as the two line
            // ends may arrive in separate reads.
            if (!sent && report.find("\n\n") != std::string::npos) {
                kill(pid, signal);
                sent = true;
            }
        }
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // Checked after waitpid, so a failure here does not leave a child behind unreaped.
        ASSERT_TRUE(sent) << report;
        if (signal == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            // The run must catch the signal and exit by itself; WEXITSTATUS has a meaning only in
            // that case.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 130);
            EXPECT_EQ(temporaries(), std::vector<std::string>{});
        }
        int changed = 0;
        for (int i = 0; i < Files; ++i) {
            const std::string content = ReadBytes(P("f" + std::to_string(1000 + i) + ".txt"));
            EXPECT_TRUE(content == before || content == after) << i << ": " << content;
            changed += content == after;
        }
        // Both bounds are needed to show that the signal struck midway: at least the reported file
        // is new and at least one is still old.
        EXPECT_GT(changed, 0);
        EXPECT_LT(changed, Files);

        // The next run finishes the work and leaves nothing behind.
        const TResult again = Run(args);
        // Status 0 needs a match, and the files still old supply it. Those already done hold no
        // "x", so they are not changed a second time.
        EXPECT_EQ(again.Status, 0) << again.Err;
        // After SIGKILL this is the first check for leftovers, since the killed run could not
        // remove its own.
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
        for (int i = 0; i < Files; ++i)
            EXPECT_EQ(ReadBytes(P("f" + std::to_string(1000 + i) + ".txt")), after);
    }
}
