// ConsoleDocumentTest.cpp - the console's results document written to a
// file: whole, whatever its size, written as the search finds and still the
// document of the kept records, byte for byte.
#include "ConsoleRun.h"
#include "cli/ConsoleViewHost.h"
#include "engine/SearchEngine.h"
#include "engine/SearchHost.h"
#include "engine/SearchRun.h"
#include "engine/ZipSearch.h"
#include "model/FileList.h"
#include "model/ProgramData.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"
#include "output/AllMatches.h"
#include "output/HTMLWin.h"
#include "platform/files/TempFolder.h"
#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using lintrove::testing::TestFolder;

// The viewer's limit of 10 000 000 characters is for loading a document
// into the window; the file written for --html has none.
TEST(ConsoleDocument, HtmlOverTheViewersLimitIsWrittenWhole) {
    TestFolder tree;
    constexpr int Lines = 10500;
    std::string text;
    for (int i = 0; i < Lines; ++i)
        text += "x" + std::string(990, 'a') + "\n";
    tree.Write("big.txt", text);
    const std::string out = tree / "out.htm";
    const TResult result = RunCli({"--html", out, "-r-", "x", "big.txt"}, tree.Path);
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::string document = ReadBytes(out);
    EXPECT_GT(document.size(), std::size_t{10'000'000});
    EXPECT_NE(document.find(std::to_string(Lines) + " matches in 1 file."), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 16), "</BODY></HTML>\r\n");
}

// The search host of the reference document: it keeps every record and the
// description with the summary.
class TKeepingHost : public lintrove::TQuietSearchHost {
public:
    void SetDetailsText(int panel, const std::string& text) override {
        if (panel == 0) Details = text;
    }
    std::string Details;
};

// The document of today's kept records, made in this process: the same
// search with every record kept, then the all-matches document of the list.
std::string KeptRecordsDocument(const std::vector<std::string>& search, int context, bool zip,
                                const std::string& out) {
    using namespace lintrove;
    TSearchData data = TSearchData::Defaults();
    data.CountFilesFirst = false;
    std::string parFile;
    EXPECT_EQ(data.ParseCommandLine(search, parFile, "/"), TSearchData::StartSearch);
    data.SearchFilesInList = false;
    if (zip) data.SearchZips = true;
    TSearchStats stats;
    TFileList list;
    TKeepingHost host;
    TSearchEngine engine(data, stats, list, host);
    engine.Threads = 1;
    TZipSearch zipSearch;
    engine.SetZipSearcher(&zipSearch);
    TSearchRun run(engine);
    run.RunSearch();
    EXPECT_TRUE(stats.Completed);

    TConsoleViewHost viewHost(context, engine.StopRequested);
    THTMLWin win(nullptr, &viewHost);
    std::vector<const TFileData*> files;
    for (const auto& record : list)
        files.push_back(record.get());
    WriteAllMatches(win, files, host.Details);
    EXPECT_TRUE(win.DocumentComplete() && win.SaveCopy(out));
    return ReadBytes(out);
}

// A process's private temporary folder (in the paths of archive members)
// as one name, so documents of two processes compare: the one folder
// "base/lintrove-" and six characters, or the folder itself.
std::string WithoutPrivateFolder(std::string document, const std::string& folder,
                                 std::size_t unique = 0) {
    for (std::size_t at = document.find(folder); at != std::string::npos;
         at = document.find(folder, at))
        document.replace(at, folder.size() + unique, "PRIVATE");
    return document;
}

// Where two documents first differ, with the text around it.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const std::size_t from = i > 80 ? i - 80 : 0;
    return "at byte " + std::to_string(i) + "\n  written: " + a.substr(from, 160) +
           "\n  kept:    " + b.substr(from, 160);
}

struct TDocumentCase {
    const char* What;
    std::vector<std::string> Options; // of the console: --context, --zip, -j
    std::vector<std::string> Search;  // the search's own, before the file specification
    int Context = -1;
    bool Zip = false;
};

// A mixed tree: matches whose windows overlap, touch and stand apart, a
// window cut by the file's end and one closed off before it, CR LF lines
// with tabs and UTF-8, names that need escaping (markup, a quote, a
// newline), a line longer than the line buffer with matches in its
// pieces, a file without a match, a subfolder and an archive whose members
// are stored (so a search without --zip reads it as a binary file).
void WriteMixedTree(TestFolder& tree) {
    ::mkdir((tree / "data").c_str(), 0700);
    ::mkdir((tree / "data/sub").c_str(), 0700);
    std::string a;
    for (int n = 1; n <= 12; ++n)
        a += (n == 1 || n == 4 || n == 11 ? "one at " : "line ") + std::to_string(n) + "\n";
    tree.Write("data/a.txt", a);
    std::string b = "alpha\tone\r\n";
    for (int n = 0; n < 6; ++n)
        b += "\xC3\xBC\tfill\r\n";
    b += "one one\tone\r\n";
    for (int n = 0; n < 4; ++n)
        b += "tail\r\n";
    tree.Write("data/b.txt", b);
    tree.Write("data/q&<\"name\">.txt", "x < one & \"y\"\n");
    tree.Write("data/new\nline.txt", "3 one\n");
    tree.Write("data/long.txt", "start\n" + std::string(4000, 'x') + "one" +
                                    std::string(3000, 'y') + "one" + std::string(2000, 'z') +
                                    "\nend one\n");
    tree.Write("data/none.txt", "nothing here\nat all\n");
    tree.Write("data/sub/deep.txt", "d1\nd2\ndeep one\nd4\n");
    ASSERT_TRUE(lintrove::testing::WriteZip(
        tree / "data/arch.zip", {{.Name = "m1.txt", .Data = "m0\nmember one\nm2\n", .Stored = true},
                                 {.Name = "m2.txt", .Data = "no match\n", .Stored = true}}));
}

TEST(ConsoleDocument, HtmlWrittenAsFoundIsTheDocumentOfTheKeptRecords) {
    TestFolder tree;
    WriteMixedTree(tree);
    ::mkdir((tree / "tmp").c_str(), 0700);
    ::mkdir((tree / "home").c_str(), 0700);
    // The reference's view settings are the defaults, as the console's are.
    ::setenv("LINTROVE_HOME", (tree / "home").c_str(), 1);
    const std::vector<TDocumentCase> cases = {
        {"matches", {}, {"one"}},
        {"context 0", {"--context", "0"}, {"one"}, 0},
        {"context 2", {"--context", "2"}, {"one"}, 2},
        {"context 2, one thread", {"--context", "2", "-j", "1"}, {"one"}, 2},
        {"context 5", {"--context", "5"}, {"one"}, 5},
        {"inverted", {}, {"-v", "one"}},
        {"inverted, context 2", {"--context", "2"}, {"-v", "one"}, 2},
        {"inverted, one thread", {"--context", "1", "-j", "1"}, {"-v", "one"}, 1},
        {"first match only, context 2", {"--context", "2"}, {"-x", "one"}, 2},
        {"first match only, one thread", {"--context", "2", "-j", "1"}, {"-x", "one"}, 2},
        {"archive members", {"--zip", "--context", "1"}, {"one"}, 1, true},
        {"archive members, inverted", {"--zip", "-j", "1"}, {"-v", "one"}, -1, true},
    };
    for (const TDocumentCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::string> search = {"-r+"};
        search.insert(search.end(), c.Search.begin(), c.Search.end());
        search.push_back("*.*");
        search.push_back(tree / "data");
        std::vector<std::string> args = {"--html", tree / "written.htm"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.insert(args.end(), search.begin(), search.end());
        const TResult r = RunCli(args, tree.Path, {"TMPDIR=" + tree / "tmp"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        const std::string written =
            WithoutPrivateFolder(ReadBytes(tree / "written.htm"), tree / "tmp/lintrove-", 6);
        const std::string kept =
            WithoutPrivateFolder(KeptRecordsDocument(search, c.Context, c.Zip, tree / "kept.htm"),
                                 lintrove::PrivateTempFolder());
        ASSERT_NE(kept.find("one"), std::string::npos);
        EXPECT_TRUE(written == kept) << FirstDifference(written, kept);
    }
    ::unsetenv("LINTROVE_HOME");
}

// The record memory limit bounds what the window keeps; the document is
// written as found and keeps nothing, so it holds every line and the exit
// status is the search's.
TEST(ConsoleDocument, HtmlIsNotCutByTheRecordMemoryLimit) {
    TestFolder dir;
    std::string text;
    for (int n = 0; n < 50000; ++n)
        text += "a\n";
    dir.Write("f.txt", text);
    {
        ::setenv("LINTROVE_HOME", dir.Path.c_str(), 1);
        lintrove::TProgramData settings;
        settings.SetDefaults();
        settings.RecordMemoryLimitMB = 1;
        settings.WriteSettings();
        ::unsetenv("LINTROVE_HOME");
    }
    const TResult r =
        RunCli({"--html", dir / "out.html", "-v", "QZQ", "*.txt", dir.Path}, dir.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err.find("Not kept"), std::string::npos) << r.Err;
    const std::string document = ReadBytes(dir / "out.html");
    EXPECT_NE(document.find(": 50000 matches in 1 file."), std::string::npos);
    EXPECT_NE(document.find(">50000:</FONT>"), std::string::npos);
}

// The body grows while the search runs: when the temporary folder lies in
// the tree searched, the body is left out with a log line, as an output
// file of the search is, instead of being read as it grows.
TEST(ConsoleDocument, HtmlBodyInsideTheSearchIsNotReadBack) {
    TestFolder dir;
    ::mkdir((dir / "tmp").c_str(), 0700);
    std::string text;
    for (int n = 0; n < 2000; ++n)
        text += "one " + std::to_string(n) + "\n";
    dir.Write("f.txt", text);
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        const TResult r = RunCli({"--html", dir / "out.html", "-j", threads, "-r+", "one", "*.*",
                                  dir / "f.txt", dir / "tmp"},
                                 dir.Path, {"TMPDIR=" + dir / "tmp"}, 60);
        EXPECT_EQ(r.Status, 0) << r.Err;
        const std::string skipped = "Skipped: " + dir / "tmp/lintrove-";
        const std::size_t at = r.Err.find(skipped);
        ASSERT_NE(at, std::string::npos) << r.Err;
        const std::string line = r.Err.substr(at, r.Err.find('\n', at) - at);
        EXPECT_NE(line.find(".body, input file is also the output"), std::string::npos) << line;
        const std::string document = ReadBytes(dir / "out.html");
        EXPECT_NE(document.find(": 2000 matches in 1 file."), std::string::npos);
    }
}

// A body that cannot be written (here the file size limit, as on a full
// disk) fails the run; the file named keeps what it held.
TEST(ConsoleDocument, HtmlBodyThatCannotBeWrittenLeavesNoPartialDocument) {
    TestFolder dir;
    std::string text;
    for (int n = 0; n < 20000; ++n)
        text += "a line " + std::to_string(n) + "\n";
    dir.Write("f.txt", text);
    dir.Write("out.html", "earlier");
    const TResult r = RunCli({"--html", dir / "out.html", "line", "*.txt", dir.Path}, dir.Path, {},
                             0, 256 * 1024);
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("Unable to write the results document to " + dir / "out.html"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(ReadBytes(dir / "out.html"), "earlier");
    // No half-written copy is left beside it.
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(dir.Path.c_str())) {
        while (const dirent* entry = ::readdir(folder))
            if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
        ::closedir(folder);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"f.txt", "out.html"}));
}

} // namespace
