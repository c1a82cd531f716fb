// RecordMemoryTest.cpp - what a search keeps of a file's records: a host's
// sink takes them line by line in delivery order, the kept records stop at
// the record memory limit, and running out of memory in one file's scan
// loses only that file.
#include "EngineTestSupport.h"
#include "engine/RecordSink.h"
#include "engine/SearchRun.h"
#include "engine/SearchStatus.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using namespace lintrove;
using lintrove::testing::EngineRig;
using lintrove::testing::TestFolder;

namespace {

// Notes each line that holds records, before the row of its file.
class SinkHost : public lintrove::testing::RecordingHost, public TRecordSink {
public:
    std::vector<std::string> Seen; // "Line(name,n,records)" and "AddFileRow(name)"
    int RowsWithKeptRecords = 0;

    TRecordSink* RecordSink() override { return this; }
    void AddFileRow(TFileData* record) override {
        Seen.push_back("AddFileRow(" + record->FileName + ")");
        if (record->Matches.begin() != record->Matches.end()) ++RowsWithKeptRecords;
        RecordingHost::AddFileRow(record);
    }
    void BeginFile(const TFileData&) override {}
    bool FileLine(const TFileData& file, std::string_view line, int64_t n,
                  std::span<const TMatch> records) override {
        if (!records.empty())
            Seen.push_back("Line(" + file.FileName + "," + std::to_string(n) + "," +
                           std::string(line) + "," + std::to_string(records.size()) + ")");
        return false;
    }
    void EndFile(const TFileData&) override {}
};

// One folder per file, so the walk order is the order given.
std::vector<std::string> OneFilePerFolder(const TestFolder& root,
                                          const std::vector<std::string>& contents) {
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const std::string folder = root.Path + "/" + std::to_string(i);
        mkdir(folder.c_str(), 0755);
        root.Write(std::to_string(i) + "/f" + std::to_string(i) + ".txt", contents[i]);
        folders.push_back(folder);
    }
    return folders;
}

struct TThreads {
    const char* What;
    int Threads;
    std::size_t WorkerRecordBytes; // 0: the engine's own
};

const TThreads ThreadCases[] = {
    {"on the search thread", 1, 0},
    {"on workers, records kept and given again", 4, 0},
    {"on workers that keep too little, searched again when delivered", 4, 1},
};

} // namespace

TEST(RecordMemory, SinkGetsEveryLineWithRecordsBeforeItsFileRowInWalkOrder) {
    TestFolder root;
    const auto folders = OneFilePerFolder(root, {"x\nno\nx x\n", "no\nno\n", "no\nx\n"});
    const std::vector<std::string> expected = {
        "Line(f0.txt,1,x,1)", "Line(f0.txt,3,x x,2)", "AddFileRow(f0.txt)",
        "Line(f2.txt,2,x,1)", "AddFileRow(f2.txt)",
    };
    for (const TThreads& c : ThreadCases) {
        SCOPED_TRACE(c.What);
        TSearchData data = lintrove::testing::StartingParameters();
        data.Folders = folders;
        TSearchStats stats;
        TFileList list;
        SinkHost host;
        host.KeepResults = false;
        TSearchEngine engine(data, stats, list, host);
        engine.Threads = c.Threads;
        if (c.WorkerRecordBytes) engine.WorkerRecordBytes = c.WorkerRecordBytes;
        TSearchRun(engine).RunSearch();
        EXPECT_EQ(host.Seen, expected);
        EXPECT_EQ(stats.MatchCount, 4);
        EXPECT_TRUE(stats.Completed);
        // A file searched on the search thread went to the sink as it was
        // read: its row counts the records but holds none.
        if (c.Threads == 1) {
            EXPECT_EQ(host.RowsWithKeptRecords, 0);
        }
    }
}

TEST(RecordMemory, RecordsStopAtTheLimitWithTheFileListedAndALogLine) {
    TestFolder root;
    const std::string six = "x1\nx2\nx3\nx4\nx5\nx6\n";
    const auto folders = OneFilePerFolder(root, {six, six, six});
    const int64_t limit = 10 * static_cast<int64_t>(sizeof(TMatch));
    for (const TThreads& c : ThreadCases) {
        SCOPED_TRACE(c.What);
        EngineRig rig;
        rig.Data.Folders = folders;
        rig.Engine.Threads = c.Threads;
        if (c.WorkerRecordBytes) rig.Engine.WorkerRecordBytes = c.WorkerRecordBytes;
        rig.Engine.RecordMemoryLimit = limit;
        TSearchRun(rig.Engine).RunSearch();

        // The first file keeps its six records, the second the four left
        // of ten; the search stops there and the third is never listed.
        ASSERT_EQ(rig.List.Count(), 2);
        EXPECT_EQ(rig.List[0]->Matches.Count(), 6);
        EXPECT_EQ(rig.List[1]->Matches.Count(), 4);
        EXPECT_EQ(rig.List[1]->Matches[3].LineNumber, 4);
        EXPECT_EQ(rig.Host.Log,
                  std::vector<std::string>{RecordLimitText(folders[1] + "/f1.txt", 4, limit)});
        EXPECT_TRUE(rig.Engine.RecordLimitReached);
        EXPECT_FALSE(rig.Stats.Completed);
        EXPECT_EQ(rig.Host.Statuses.back(), RecordLimitStoppedText);
        EXPECT_EQ(rig.Stats.MatchCount, 10);
        EXPECT_TRUE(rig.Host.Infos.empty());
    }
    EXPECT_EQ(RecordLimitText("/d/f.txt", 4, 240),
              "Not kept: /d/f.txt, matches after line 4 (record memory limit of 240 bytes "
              "reached, search stopped)");
    EXPECT_EQ(RecordLimitText("/d/f.txt", 9, int64_t{3} << 20),
              "Not kept: /d/f.txt, matches after line 9 (record memory limit of 3 MB reached, "
              "search stopped)");
}

TEST(RecordMemory, OutOfMemoryInOneFileIsThatFilesLogLineNotAFolderFailure) {
    TestFolder root;
    const auto folders = OneFilePerFolder(root, {"x\n", "x\nx\n", "x\n"});
    for (const TThreads& c : ThreadCases) {
        SCOPED_TRACE(c.What);
        EngineRig rig;
        rig.Data.Folders = folders;
        rig.Engine.Threads = c.Threads;
        if (c.WorkerRecordBytes) rig.Engine.WorkerRecordBytes = c.WorkerRecordBytes;
        rig.Engine.BeforeScan = [](const TFileData& file) {
            if (file.FileName == "f1.txt") throw std::bad_alloc();
        };
        TSearchRun(rig.Engine).RunSearch();

        EXPECT_TRUE(rig.Host.Infos.empty()) << rig.Host.Infos.front();
        EXPECT_EQ(rig.Host.Log, std::vector<std::string>{"Not searched: " + folders[1] +
                                                         "/f1.txt, out of memory"});
        EXPECT_EQ(rig.Host.RowPaths(),
                  (std::vector<std::string>{folders[0] + "/f0.txt", folders[2] + "/f2.txt"}));
        EXPECT_EQ(rig.Stats.FilesSearched, 3);
        EXPECT_TRUE(rig.Stats.Completed);
    }
}

// Any other failure of a file's scan ends its folder's walk with the folder
// message, on a worker as on the search thread (a worker's exception must
// never end the process).
TEST(RecordMemory, OtherScanFailureOnAWorkerIsTheFolderFailureAsOnOneThread) {
    TestFolder root;
    const auto folders = OneFilePerFolder(root, {"x\n", "x\n", "x\n"});
    for (const TThreads& c : ThreadCases) {
        SCOPED_TRACE(c.What);
        EngineRig rig;
        rig.Data.Folders = folders;
        rig.Engine.Threads = c.Threads;
        rig.Engine.BeforeScan = [](const TFileData& file) {
            if (file.FileName == "f1.txt") throw std::runtime_error("broken");
        };
        TSearchRun(rig.Engine).RunSearch();
        EXPECT_EQ(rig.Host.Infos, std::vector<std::string>{std::string(SearchErrorCaption) + "|" +
                                                           SearchErrorTitle + "|" +
                                                           UnableToSearchFolder + folders[1]});
        EXPECT_EQ(rig.Host.RowPaths(),
                  (std::vector<std::string>{folders[0] + "/f0.txt", folders[2] + "/f2.txt"}));
    }
}
