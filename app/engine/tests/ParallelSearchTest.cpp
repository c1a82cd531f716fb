// ParallelSearchTest.cpp - a search on workers makes every host call, every
// record and every counter exactly as the search on one thread does.
#include "EngineTestSupport.h"
#include "engine/SearchRun.h"
#include "engine/SearchStatus.h"
#include "engine/ZipSearch.h"
#include "support/TestZip.h"

#include <gtest/gtest.h>
#include <tln32.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace lintrove;
using lintrove::testing::EngineRig;
using lintrove::testing::MakeTree;
using lintrove::testing::TestFolder;
using lintrove::testing::WriteZip;
using lintrove::testing::ZipBytes;

namespace {

std::string Lines(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + std::to_string(i % 7) + "\n";
    return text;
}

// A tree with what a search meets: many small files over nested folders,
// dense matches, files the filters skip, binary files, an unreadable file,
// dot names, archives (one damaged, one holding an archive).
void MakeFixture(const std::string& root) {
    std::vector<std::string> entries = {"a/", "a/b/", "a/b/c/", ".dot/", "z/", "_vti_x/"};
    for (int i = 0; i < 40; ++i) {
        const std::string folder = i % 3 == 0 ? "a/" : i % 3 == 1 ? "a/b/" : "z/";
        entries.push_back(folder + "f" + std::to_string(i) +
                          ".txt=" + Lines(i % 4 == 0 ? "nothing " : "x marks ", i % 9 + 1));
    }
    entries.push_back("a/b/c/dense.txt=" + Lines("x x x x x ", 5000));
    entries.push_back("a/b/c/large.txt=" + std::string(210000, 'x') + "\n");
    entries.push_back("a/bin.dat=x\1\2x\0x" + std::string(3000, '\7') + "x");
    entries.push_back("z/unreadable.txt=x\nx\n");
    entries.push_back(".dot/hidden.txt=x\n");
    entries.push_back("_vti_x/vti.txt=x\n");
    entries.push_back(".rc=x\n");
    entries.push_back("top.txt=x\n");
    entries.push_back("empty.txt=");
    MakeTree(root, entries);
    chmod((root + "/z/unreadable.txt").c_str(), 0);
    ASSERT_TRUE(WriteZip(root + "/a/pack.zip", {{"m1.txt", "x one\nnone\nx two\n"},
                                                {"dir/m2.txt", "none\n"},
                                                {"m3.dat", Lines("x ", 50)}}));
    const std::string inner = ZipBytes({{"deep.txt", "x\n"}});
    ASSERT_FALSE(inner.empty());
    ASSERT_TRUE(WriteZip(root + "/z/outer.zip", {{"in.zip", inner}, {"o.txt", "x\nx\n"}}));
    MakeTree(root, {"z/broken.zip=PK\3\4 not really"});
}

// Everything a run shows and keeps, as one text.
std::string Outcome(EngineRig& rig) {
    std::ostringstream out;
    for (const std::string& call : rig.Host.Calls)
        out << call << "\n";
    for (const auto& record : rig.List) {
        out << record->FullPath << "|" << record->InZip << "|" << record->ZipName << "|"
            << record->Size << "|" << int(record->FileClass) << "|" << record->Matches.Count();
        // Members are extracted afresh by every run.
        if (!record->InZip) out << "|" << record->Device << "|" << record->Inode;
        out << "\n";
        for (int i = 0; i < record->Matches.Count(); ++i) {
            const TMatch& m = record->Matches[i];
            out << " " << m.LineNumber << "," << m.LineLength << "," << m.StartPos << ","
                << m.EndPos << "," << m.TextHash;
        }
        out << "\n";
    }
    const TSearchStats& s = rig.Stats;
    out << s.FilesCounted << " " << s.FilesSkipped << " " << s.MatchCount << " " << s.FilesSearched
        << " " << s.FilesWithMatches << " " << s.Completed << " " << s.BytesSearched << "\n";
    return out.str();
}

struct TVariant {
    const char* Name;
    void (*Set)(TSearchData&);
};

const TVariant Variants[] = {
    {"plain", [](TSearchData&) {}},
    {"log, filters, zips, count first",
     [](TSearchData& d) {
         d.ShowLog = true;
         d.SizeFilterMode = TSizeFilterMode::SmallerThan;
         d.LessThanSize = 200000;
         d.SkipBinaryFiles = true;
         d.SearchZips = true;
         d.CountFilesFirst = true;
         d.FileSpecs = {"*.txt", "*.*"};
     }},
    {"regex, invert, stop after first",
     [](TSearchData& d) {
         d.SearchMode = TSearchMode::Regex;
         d.SearchString = "x m[a-z]+";
         d.Invert = true;
         d.SearchZips = true;
         d.ShowLog = true;
     }},
    {"whole words, first match only",
     [](TSearchData& d) {
         d.SearchMode = TSearchMode::Regex;
         d.SearchString = "x";
         d.WholeWordsOnly = true;
         d.StopAfterFirstMatch = true;
         d.SkipTextFiles = true;
     }},
};

// One complete run as the window makes it, then a search of the list again.
std::string RunWith(const TVariant& variant, const std::vector<std::string>& folders,
                    const std::string& workFolder, int threads, std::size_t jobLimit = 0,
                    std::size_t byteLimit = TSearchEngine::MaxPendingBytes) {
    EngineRig rig;
    rig.Data.Folders = folders;
    variant.Set(rig.Data);
    rig.Engine.Threads = threads;
    rig.Engine.JobLimit = jobLimit;
    rig.Engine.PendingBytesLimit = byteLimit;
    rig.Engine.Clock = [] { return 46000.5; };
    rig.Engine.Timer = [] { return 0.0; };
    TZipSearch zips;
    zips.WorkFolder = workFolder;
    rig.Engine.SetZipSearcher(&zips);
    TSearchRun run(rig.Engine);
    run.DecimalSeparator = '.';
    run.RunSearch();
    std::string outcome = Outcome(rig);
    rig.Host.Calls.clear();
    rig.Data.SearchFilesInList = true;
    run.RunSearch();
    return outcome + "again:\n" + Outcome(rig);
}

} // namespace

TEST(ParallelSearch, EveryThreadCountGivesTheSingleThreadsCallsRecordsAndCounters) {
    TestFolder dir;
    MakeFixture(dir.Path);
    TestFolder work;
    const std::string workFolder = work.Path + "/~lintrove.t";
    const std::vector<std::string> folders = {dir.Path, "/no/such/folder", dir.Path + "/a"};
    for (const TVariant& variant : Variants) {
        const std::string single = RunWith(variant, folders, workFolder, 1);
        ASSERT_NE(single.find("AddFileRow("), std::string::npos) << variant.Name;
        for (const int threads : {2, 8})
            EXPECT_EQ(RunWith(variant, folders, workFolder, threads), single)
                << variant.Name << ", " << threads << " threads";
    }
}

// The pipeline's bounds hold a slow or dense first file up without a
// deadlock: one job ahead, or no room for any scanned records, still
// delivers everything in order.
TEST(ParallelSearch, TightBoundsGiveTheSameResults) {
    TestFolder dir;
    MakeFixture(dir.Path);
    TestFolder work;
    const std::string workFolder = work.Path + "/~lintrove.t";
    const std::vector<std::string> folders = {dir.Path};
    const std::string single = RunWith(Variants[1], folders, workFolder, 1);
    for (const auto& [jobs, bytes] : {std::pair<std::size_t, std::size_t>{1, 0}, {2, 1}, {3, 4096}})
        EXPECT_EQ(RunWith(Variants[1], folders, workFolder, 4, jobs, bytes), single)
            << jobs << " jobs, " << bytes << " bytes";
}

// A stop ends the run with any thread count: what was delivered is a part of
// the full run's rows in their order, the status says so, and no archive
// member is left behind.
TEST(ParallelSearch, AStopEndsTheRunWithAnyThreadCount) {
    TestFolder dir;
    MakeFixture(dir.Path);
    for (const int threads : {1, 2, 8}) {
        EngineRig rig;
        rig.Data.Folders = {dir.Path};
        rig.Data.SearchZips = true;
        rig.Engine.Threads = threads;
        TZipSearch zips;
        TestFolder work;
        zips.WorkFolder = work.Path + "/~lintrove.t";
        rig.Engine.SetZipSearcher(&zips);
        rig.Engine.Search();
        const std::vector<std::string> all = rig.Host.RowPaths();
        ASSERT_GT(all.size(), 10u);

        int statuses = 0;
        rig.Host.OnStatus = [&](const std::string& text) {
            if (text.rfind("Searching ", 0) == 0 && ++statuses == 12) rig.Engine.Stop();
        };
        rig.Host.Rows.clear();
        TSearchRun run(rig.Engine);
        run.RunSearch();
        EXPECT_FALSE(rig.Stats.Completed) << threads;
        EXPECT_EQ(rig.Host.Statuses.back(), SearchStoppedText) << threads;
        const std::vector<std::string> rows = rig.Host.RowPaths();
        EXPECT_LT(rows.size(), all.size()) << threads;
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), all.begin())) << threads;
        struct stat st {};
        EXPECT_NE(stat(zips.WorkFolder.c_str(), &st), 0) << "the work folder is removed";
    }
}

// Workers and the results document share the line library's 37 streams: a
// text file that finds every stream taken waits for one and is searched,
// never counted as a file without matches.
TEST(ParallelSearch, AFileWithoutAFreeStreamWaitsForOneInsteadOfReadingAsEmpty) {
    TestFolder dir;
    MakeTree(dir.Path, {"f.txt=x\nx\nx\n"});
    std::vector<int32_t> held;
    for (int i = 0; i < 64; ++i) {
        const int32_t handle = TlnOpen((dir.Path + "/held" + std::to_string(i)).c_str(), "w");
        if (handle == 0) break;
        held.push_back(handle);
    }
    ASSERT_EQ(TlnOpen((dir.Path + "/one-more").c_str(), "w"), 0) << "every stream is taken";
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Data.FileSpecs = {"f.txt"};
    rig.Engine.Threads = 2;
    // The streams come free once the file is shown as being searched.
    rig.Host.OnStatus = [&](const std::string& text) {
        if (text != "Searching " + dir.Path + "/f.txt") return;
        for (const int32_t handle : held)
            TlnClose(handle);
        held.clear();
    };
    rig.Engine.Search();
    EXPECT_TRUE(held.empty());
    ASSERT_EQ(rig.List.Count(), 1);
    EXPECT_EQ(rig.List[0]->Matches.Count(), 3);
}
