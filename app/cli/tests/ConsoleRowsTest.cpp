// ConsoleRowsTest.cpp - the console's rows for scripts and terminals: paths
// ended by NUL (--null), names escaped on a terminal and kept raw in a pipe,
// and CSV cells that a spreadsheet would run as formulas.
#include "ConsoleRun.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pty.h>
#include <set>

namespace {

using lintrove::testing::TestFolder;

// Names that break rows read line by line or split at tabs or colons.
const std::vector<std::string> HardNames = {"a\nb", "t\tc:d", "inv\xe9\x9b", "e\033[31mred"};

class ConsoleRows : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& name : HardNames)
            Tree.Write(name, "x\n");
    }
    std::string P(const std::string& name) const { return Tree / name; }

    // Runs lintrove with standard output on a terminal; what the terminal got.
    std::string RunOnTerminal(const std::vector<std::string>& args) const {
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            const int err = open("/dev/null", O_WRONLY);
            if (err < 0 || chdir(Tree.Path.c_str()) != 0) _exit(127);
            dup2(err, 2);
            setenv("LINTROVE_HOME", Tree.Path.c_str(), 1);
            ExecCli(args);
        }
        std::string terminal;
        char buffer[4096];
        for (ssize_t n; pid > 0 && (n = read(master, buffer, sizeof buffer)) > 0;)
            terminal.append(buffer, static_cast<std::size_t>(n));
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        if (master >= 0) close(master);
        return terminal;
    }

    TestFolder Tree;
};

// The rows of out split at its NULs and line ends: for each path, what
// follows it up to the end of its row.
std::multiset<std::string> Split(const std::string& out, bool rowEnds) {
    std::multiset<std::string> rows;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t nul = out.find('\0', at);
        if (nul == std::string::npos) return {"<no NUL after " + out.substr(at) + ">"};
        std::size_t end = nul + 1;
        if (rowEnds) end = out.find('\n', nul) + 1;
        rows.insert(out.substr(at, end - at));
        at = end;
    }
    return rows;
}

// The search is for the whole word "x": the run's own .stderr lies in the
// searched folder and may name that folder, whose random name can hold an x.
TEST_F(ConsoleRows, NullEndsEveryPathSoAnyNameReadsBack) {
    const auto expect = [&](const std::string& mode, auto rowOf, bool rowEnds) {
        const TResult result = RunCli({mode, "--null", "-r-", "-w", "x", "*"}, Tree.Path);
        ASSERT_EQ(result.Status, 0) << mode << result.Err;
        std::multiset<std::string> rows;
        for (const std::string& name : HardNames)
            rows.insert(rowOf(name));
        EXPECT_EQ(Split(result.Out, rowEnds), rows) << mode;
    };
    expect(
        "--files", [&](const std::string& n) { return P(n) + '\0'; }, false);
    expect(
        "--count", [&](const std::string& n) { return P(n) + '\0' + "1\n"; }, true);
    expect(
        "--lines", [&](const std::string& n) { return P(n) + '\0' + "1:x\n"; }, true);

    // --list: the name and the folder each end with a NUL instead of a tab.
    const TResult list = RunCli({"--list", "--null", "-r-", "-w", "x", "*"}, Tree.Path);
    ASSERT_EQ(list.Status, 0) << list.Err;
    std::multiset<std::string> names;
    std::istringstream rows(list.Out);
    for (std::string name; std::getline(rows, name, '\0');) {
        names.insert(name);
        std::string middle, tail;
        std::getline(rows, middle, '\0');
        std::getline(rows, tail, '\n');
        EXPECT_EQ(middle.substr(0, 2), "T\t") << middle;
        EXPECT_EQ(middle.substr(middle.rfind('\t') + 1), Tree.Path) << middle;
        EXPECT_EQ(tail.substr(0, 4), "1\t2\t") << tail;
    }
    EXPECT_EQ(names, std::multiset<std::string>(HardNames.begin(), HardNames.end()));

    const TResult csv = RunCli({"--csv", "--null", "x", "*"}, Tree.Path);
    EXPECT_EQ(csv.Status, 2);
    EXPECT_NE(csv.Err.find("Option --null needs the rows of"), std::string::npos) << csv.Err;
}

// A name's control bytes reach a pipe as they are, and a terminal escaped:
// a name can never drive the terminal.
TEST_F(ConsoleRows, ControlBytesInNamesAreEscapedOnATerminalOnly) {
    const TResult piped = RunCli({"--files", "-r-", "x", "e*"}, Tree.Path);
    EXPECT_EQ(piped.Out, P("e\033[31mred") + "\n");

    const std::string escaped[] = {"e\\033[31mred", "a\\nb", "t\\tc:d", "inv\xe9\\233"};
    for (const char* mode : {"--files", "--count", "--lines", "--list"}) {
        const std::string terminal = RunOnTerminal({mode, "-r-", "x", "*"});
        EXPECT_EQ(terminal.find('\033'), std::string::npos) << mode << ": " << terminal;
        for (const std::string& name : escaped)
            EXPECT_NE(terminal.find(name), std::string::npos) << mode << ": " << name;
    }
    const std::string report = RunOnTerminal({"--replace", "Y", "-r-", "x", "e*"});
    EXPECT_EQ(report.find('\033'), std::string::npos) << report;
    EXPECT_NE(report.find(P("e\\033[31mred")), std::string::npos) << report;
}

TEST(ConsoleCsv, CellsThatWouldRunAsFormulasGetALeadingQuote) {
    TestFolder tree;
    const struct {
        const char* Name;
        const char* Cell;
    } cases[] = {
        {"=cmd", "\"'=cmd\""}, {"+1", "\"'+1\""},  {"-x", "\"'-x\""},
        {"@SUM", "\"'@SUM\""}, {"a=b", "\"a=b\""},
    };
    for (const auto& c : cases)
        tree.Write(c.Name, "x\n");
    const TResult result = RunCli({"--csv", "x", "*"}, tree.Path);
    ASSERT_EQ(result.Status, 0) << result.Err;
    for (const auto& c : cases)
        EXPECT_NE(result.Out.find("\n" + std::string(c.Cell) + ",\"T\","), std::string::npos)
            << c.Name << ": " << result.Out;
}

} // namespace
