// ReplaceUndoTest.cpp - the undo journal of a replace under faults: a
// process killed at every step of a replace and of an undo, a full disk
// while the journal is written, a damaged journal entry, and the rewrite
// journal's start-up recovery next to it. The replace runs in forked
// children, as in the integrity tests.
#include "engine/ReplaceEngine.h"
#include "model/FileList.h"
#include "platform/files/Paths.h"
#include "platform/files/ReplaceJournal.h"
#include "platform/files/TempFolder.h"
#include "platform/files/UndoJournal.h"

#include "engine/tests/ReplaceTestSupport.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::RunWithFileSizeLimit;
using lintrove::testing::Searched;
using lintrove::testing::TestFolder;
using lintrove::testing::WriteFile;
using TStep = TReplaceEngine::TStep;

namespace {

// The settings folder of a test, the one before it back afterwards.
class TJournalHome {
public:
    // Home is declared before Path, so its folder already exists when Path is chosen here. With no
    // argument, the settings go into that own folder. A given path is used as it stands, and
    // removing it is left to the caller.
    explicit TJournalHome(const std::string& path = {}) : Path(path.empty() ? Home.Path : path) {
        // The old value is copied before setenv runs, because the pointer getenv returns may not
        // outlive a change to the variable.
        if (const char* before = std::getenv("LINTROVE_HOME")) Before = before;
        ::setenv("LINTROVE_HOME", Path.c_str(), 1);
    }
    // A variable that was unset, or set to nothing, left Before empty and is unset again. The body
    // runs before the members go, so the environment no longer names Home when that folder object
    // is destroyed.
    ~TJournalHome() {
        if (Before.empty())
            ::unsetenv("LINTROVE_HOME");
        else
            ::setenv("LINTROVE_HOME", Before.c_str(), 1);
    }
    TestFolder Home;
    std::string Path;
    std::string Before;
};

class TQuietHost : public TQuietReplaceHost {
public:
    // Headers and messages share one list in the order they arrive. Headers carry a leading "# ",
    // so a test can look for either kind with Has.
    std::vector<std::string> Lines;
    void WriteFileHeader(const TFileData& file) override { Lines.push_back("# " + file.FullPath); }
    void WriteMessageLine(const std::string& text) override { Lines.push_back(text); }
    bool Has(const std::string& text) const {
        for (const std::string& line : Lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
};

// Undo is not among these options: each test turns it on through the engine's KeepUndo.
TReplaceData Overwriting() {
    TReplaceData options;
    options.ReplaceString = "NEW";
    options.Overwrite = true;
    return options;
}

// A tree of files holding "x"; hard-linked ones have a second name.
struct TTree {
    TestFolder Folder;
    std::map<std::string, std::string> Originals;
    TFileList List;

    // Each text has two matches and mixed line ends, CR LF and then LF, so an undo that normalised
    // line ends would fail the comparison. The second name of a hard-linked file makes the engine
    // write in place instead of renaming a new file over it.
    TTree(int files, bool hardLinked) {
        for (int i = 0; i < files; ++i) {
            const std::string path = Folder / ("f" + std::to_string(i) + ".txt");
            const std::string text = "file " + std::to_string(i) + " x\r\nmore x\n";
            WriteFile(path, text);
            if (hardLinked) ::link(path.c_str(), (path + ".link").c_str());
            Originals[path] = text;
        }
        // The map is walked in path order, so the list is sorted by path and the tests can reason
        // about which file comes first.
        for (const auto& [path, text] : Originals)
            List.Add(Searched(path, "x"));
    }
    // Only the x after a blank is replaced and the blank stays: "file 0 x\r\nmore x\n" becomes
    // "file 0 NEW\r\nmore NEW\n". The loop ends because NEW brings in no new " x".
    static std::string Replaced(const std::string& original) {
        std::string text = original;
        for (std::size_t at; (at = text.find(" x")) != std::string::npos;)
            text.replace(at + 1, 1, "NEW");
        return text;
    }
    // Every file wholly old or wholly new; how many are new.
    int CheckWhole() const {
        // A file that is neither old nor new fails the expectation but is still counted as
        // changed, so the count means whole files only while the expectations hold.
        int changed = 0;
        for (const auto& [path, text] : Originals) {
            const std::string now = ReadBytes(path);
            EXPECT_TRUE(now == text || now == Replaced(text)) << path << ": " << now;
            if (now != text) ++changed;
        }
        return changed;
    }
    void CheckOriginal() const {
        for (const auto& [path, text] : Originals) {
            EXPECT_EQ(ReadBytes(path), text) << path;
            // Zeroed first, so that a stat that fails leaves mode 0 and the comparison with 0644
            // fails too.
            struct stat st {};
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << path;
        }
    }
};

// The replace of the tree in a child, with undo, killed the second time it
// reaches step; true when it was.
bool ReplaceKilledAt(const TTree& tree, TStep at) {
    // The child works on its own copy of the objects but on the same files on disk. It leaves by
    // SIGKILL or _exit, so it never unwinds into the caller's test and runs no destructors of the
    // tree or the settings folder, which the parent still needs.
    const pid_t child = ::fork();
    if (child == 0) {
        const TReplaceData options = Overwriting();
        TProgramData program;
        TQuietHost host;
        TReplaceEngine engine(options, program, host);
        engine.KeepUndo = true;
        engine.SearchText = "x";
        int seen = 0;
        engine.AtStep = [&](TStep step) {
            // seen goes up only at the wanted step, because the comparison comes first. Killing at
            // the second arrival lets the run get past that step once, so there is finished work
            // next to interrupted work.
            if (step == at && ++seen == 2) ::raise(SIGKILL);
        };
        engine.Run(tree.List, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A run that reaches the step fewer than two times exits with 0 and gives false, so a case
    // whose step no longer occurs fails its test instead of passing unnoticed.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Recovery goes first, as at a program start, so that a rewrite cut off in place is settled before
// the undo looks at the files. Its lines join the host's, where Has finds them.
TUndoOutcome Undo(TQuietHost& host) {
    for (const std::string& line : RecoverInterruptedReplaces())
        host.Lines.push_back(line);
    return UndoLastReplace(host);
}

TEST(ReplaceUndoCrash, AKillAtEveryStepOfAReplaceLeavesFilesWholeAndTheJournalUndoable) {
    struct TCase {
        TStep At;
        bool HardLinked; // written in place
    };
    // Steps that belong to the safety copy and the rewrite journal appear only with hard links,
    // and CopyWritten and Committing only without. UndoRecorded, Committed and UndoMarkedDone are
    // tried both ways.
    const TCase cases[] = {
        {TStep::CopyWritten, false},         {TStep::UndoRecorded, false},
        {TStep::Committing, false},          {TStep::Committed, false},
        {TStep::UndoMarkedDone, false},      {TStep::SafetyCopyWritten, true},
        {TStep::JournalRecorded, true},      {TStep::UndoRecorded, true},
        {TStep::InPlaceWriting, true},       {TStep::InPlaceWritten, true},
        {TStep::JournalMarkedWritten, true}, {TStep::Committed, true},
        {TStep::UndoMarkedDone, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.At)) +
                     (c.HardLinked ? " in place" : " by rename"));
        // A new settings folder for each case, so the undo run found below can only come from this
        // case's replace.
        TJournalHome home;
        TTree tree(4, c.HardLinked);
        ASSERT_TRUE(ReplaceKilledAt(tree, c.At));
        TQuietHost host;
        for (const std::string& line : RecoverInterruptedReplaces())
            host.Lines.push_back(line);
        // Checked only after the recovery, since a kill at InPlaceWriting may stop a file in the
        // middle of its rewrite.
        const int changed = tree.CheckWhole();
        // The kill came at the second arrival, so the first file must already be new.
        EXPECT_GE(changed, 1);
        // The rewrite journal's recovery leaves the undo entry alone.
        ASSERT_TRUE(HasUndoRun());
        const TUndoOutcome outcome = UndoLastReplace(host);
        EXPECT_TRUE(outcome.Readable);
        // A file that was recorded but not yet changed when the kill came, as at UndoRecorded,
        // must not count as refused.
        EXPECT_EQ(outcome.Refused, 0);
        tree.CheckOriginal();
        // A completed undo uses up its entry, so the same run is not offered twice.
        EXPECT_FALSE(HasUndoRun());
    }
}

// The replace runs to its end in the parent, and only the undo is killed. The next undo then meets
// files already restored next to files still new, and has to accept both.
TEST(ReplaceUndoCrash, AKillAtEveryStepOfAnUndoLeavesFilesWholeAndTheNextUndoFinishes) {
    struct TCase {
        TStep At;
        bool HardLinked;
    };
    const TCase cases[] = {
        {TStep::Locked, false},         {TStep::CopyWritten, false},
        {TStep::Committing, false},     {TStep::Committed, false},
        {TStep::UndoMarkedDone, false}, {TStep::SafetyCopyWritten, true},
        {TStep::JournalRecorded, true}, {TStep::Committing, true},
        {TStep::InPlaceWritten, true},  {TStep::Committed, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("step " + std::to_string(static_cast<int>(c.At)) +
                     (c.HardLinked ? " in place" : " by rename"));
        TJournalHome home;
        TTree tree(3, c.HardLinked);
        {
            const TReplaceData options = Overwriting();
            TProgramData program;
            TQuietHost host;
            TReplaceEngine engine(options, program, host);
            engine.KeepUndo = true;
            engine.Run(tree.List, nullptr);
            // All three files must be new before the fork, or the undo would have too little work
            // to reach its step twice.
            ASSERT_EQ(tree.CheckWhole(), 3);
        }
        const pid_t child = ::fork();
        if (child == 0) {
            TQuietHost host;
            int seen = 0;
            UndoLastReplace(host, [&](TStep step) {
                // The undo reports its steps through this callback, as the engine does through
                // AtStep, so the same second-arrival kill works here.
                if (step == c.At && ++seen == 2) ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // This check comes before any recovery: at each step listed above, the files must be whole
        // at the moment of the kill. The count is not needed, as it varies with the step.
        tree.CheckWhole();
        TQuietHost host;
        const TUndoOutcome outcome = Undo(host);
        EXPECT_TRUE(outcome.Readable);
        // Files the killed undo had already put back hold their original text, and that must not
        // be taken for a later change by the user.
        EXPECT_EQ(outcome.Refused, 0);
        tree.CheckOriginal();
    }
}

TEST(ReplaceUndoFaults, AFullDiskWhileTheJournalIsWrittenStopsTheRunBeforeTheFileChanges) {
    // The side copies are small; the manifest grows by a line or two per
    // file until the limit stops it somewhere in the run.
    for (const rlim_t limit : {40, 200, 400, 700, 1000}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        TJournalHome home;
        // Each text is 17 bytes long and 21 once replaced, below even the smallest limit of 40, so
        // the files' own writes do not meet it. Without hard links they are replaced by rename.
        TTree tree(8, false);
        const int code = RunWithFileSizeLimit(limit, [&] {
            const TReplaceData options = Overwriting();
            TProgramData program;
            TQuietHost host;
            TReplaceEngine engine(options, program, host);
            engine.KeepUndo = true;
            engine.SearchText = "x";
            engine.Run(tree.List, nullptr);
            // Files in list order: the changed ones come first, then the
            // one the journal failed for, then none.
            int changed = 0;
            // The first old file sets stopped, and a new one after it is an error. New, new, old,
            // old gives 2, while new, old, new returns 10.
            bool stopped = false;
            for (const auto& record : tree.List) {
                const bool isNew =
                    ReadBytes(record->FullPath) != tree.Originals.at(record->FullPath);
                if (isNew && stopped) return 10;
                if (!isNew) stopped = true;
                changed += isNew ? 1 : 0;
            }
            // Each limit must really be met: a run that never reported the journal failure returns
            // 11, even if its files look right.
            if (!host.Has("the undo journal could not be written")) return 11;
            return changed;
        });
        ASSERT_GE(code, 0);
        // Codes 0 to 7 count changed files. The bound catches the error codes 10 and 11, and also
        // a run that changed all 8 files although the journal failed.
        ASSERT_LT(code, 8) << "code " << code;
        // The parent counts again from the disk and must agree with the child.
        EXPECT_EQ(tree.CheckWhole(), code);
        TQuietHost host;
        const TUndoOutcome outcome = Undo(host);
        EXPECT_TRUE(outcome.Readable);
        // Just the changed files are restored, neither more nor fewer. With a code of 0 the undo
        // must still report itself readable and restore nothing.
        EXPECT_EQ(outcome.Restored, code);
        tree.CheckOriginal();
    }
}

TEST(ReplaceUndoFaults, AFullDiskWhileAnOriginalIsCopiedIntoTheJournalChangesNothing) {
    // A journal on another file system than the files keeps copies, not
    // links: the copy of the original is the write that meets the limit
    // (the changed file is shorter than the original).
    TestFolder files;
    const char* shm = "/dev/shm";
    struct stat a {
    }, b{};
    // Device numbers tell whether the two folders share a file system. A machine without /dev/shm,
    // or with its test folder there too, skips the test.
    if (::stat(shm, &a) != 0 || ::stat(files.Path.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system for the journal";
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/dev/shm/lintrove-undo-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const TJournalHome journal(home);
    const std::string path = files / "a.txt";
    // 302 bytes, above the limit of 250, while the replaced text is just the two line ends. It is
    // written here in the parent, outside the limit.
    const std::string original = std::string(150, 'x') + "\n" + std::string(150, 'x') + "\n";
    WriteFile(path, original);
    TFileList list;
    list.Add(Searched(path, "x"));
    const int code = RunWithFileSizeLimit(250, [&] {
        TReplaceData options = Overwriting();
        options.ReplaceString = "";
        TProgramData program;
        TQuietHost host;
        TReplaceEngine engine(options, program, host);
        engine.KeepUndo = true;
        engine.Run(list, nullptr);
        return host.Has("the undo journal could not be written") ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), original);
    // The failed run must not leave an entry behind that a later undo would pick up.
    EXPECT_FALSE(HasUndoRun());
    // The journal folder was made by hand with mkdtemp, so no TestFolder owns it.
    RemoveTree(home);
}

TEST(ReplaceUndoFaults, ADamagedEntryIsReportedAndNothingIsRestored) {
    struct TCase {
        const char* Name;
        // Called with the folder of the one undo run, after the replace has finished and before
        // the undo reads it.
        std::function<void(const std::string& folder)> Damage;
        bool Readable;
    };
    const auto append = [](const std::string& folder, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the added text is in
        // the manifest before the undo opens it.
        std::ofstream(folder + "/manifest", std::ios::app | std::ios::binary) << text;
    };
    const TCase cases[] = {
        {"a line of garbage", [&](const std::string& f) { append(f, "garbage 1 2\n"); }, false},
        {"a record of a file never listed",
         [&](const std::string& f) { append(f, "done 99 1 2 3 4 5\n"); }, false},
        {"a kept original removed", [](const std::string& f) { ::unlink((f + "/000001").c_str()); },
         false},
        {"a kept original cut short",
         [](const std::string& f) { ::truncate((f + "/000002").c_str(), 3); }, false},
        {"another header",
         [](const std::string& f) {
             std::string text = ReadBytes(f + "/manifest");
             // Changes one byte and leaves the length alone, which relies on the header not
             // starting with L already.
             text[0] = 'L';
             std::ofstream(f + "/manifest", std::ios::binary | std::ios::trunc) << text;
         },
         false},
        // A line a kill cut off was never acted on: not damage.
        {"a last line without its end", [&](const std::string& f) { append(f, "undone 1"); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TJournalHome home;
        TTree tree(2, false);
        {
            const TReplaceData options = Overwriting();
            TProgramData program;
            TQuietHost host;
            TReplaceEngine engine(options, program, host);
            engine.KeepUndo = true;
            engine.Run(tree.List, nullptr);
        }
        // Damage takes the first folder, so there must be exactly one.
        ASSERT_EQ(UndoRunFolders().size(), 1u);
        c.Damage(UndoRunFolders()[0]);
        TQuietHost host;
        const TUndoOutcome outcome = UndoLastReplace(host);
        EXPECT_EQ(outcome.Readable, c.Readable);
        if (c.Readable) {
            // Here the unfinished line is passed over and the undo must restore everything, so the
            // checks for a refused entry are skipped.
            tree.CheckOriginal();
            continue;
        }
        EXPECT_EQ(outcome.Restored, 0);
        // One bad record holds back the whole run: even the file whose own record is intact stays
        // new.
        EXPECT_EQ(tree.CheckWhole(), 2); // never half-applied
        EXPECT_TRUE(host.Has("cannot be read")) << host.Lines.front();
        EXPECT_TRUE(host.Has("Nothing was restored."));
        // Kept aside, out of the way of the next undo.
        EXPECT_FALSE(HasUndoRun());
    }
}

TEST(ReplaceUndoJournal, KeepsTheLastRunsOnlyAndRecoveryNeverTakesItsEntries) {
    TJournalHome home;
    TReplaceData options = Overwriting();
    options.UndoRuns = 3;
    for (int run = 0; run < 5; ++run) {
        // Runs 1 and 3 write in place and runs 0, 2 and 4 by rename, so entries of both kinds go
        // through the pruning. With the newest three kept, runs 2, 3 and 4 remain.
        TTree tree(1, run % 2 == 1);
        TProgramData program;
        TQuietHost host;
        TReplaceEngine engine(options, program, host);
        engine.KeepUndo = true;
        engine.Run(tree.List, nullptr);
    }
    EXPECT_EQ(UndoRunFolders().size(), 3u);
    // All five runs finished, so recovery has nothing to report, even though in-place runs used
    // the rewrite journal too. The count is taken again afterwards to show that it removed no undo
    // entry.
    EXPECT_TRUE(RecoverInterruptedReplaces().empty());
    EXPECT_EQ(UndoRunFolders().size(), 3u);
    for (const std::string& folder : UndoRunFolders()) {
        TUndoRun run;
        std::string why;
        // A folder that merely exists is not enough: each one kept must still read as a full undo
        // run, and why tells the reason if it does not.
        EXPECT_TRUE(ReadUndoRun(folder, run, why)) << why;
    }
}

} // namespace
