// ReplaceIntegrityTest.cpp - a replace while something else moves: a link
// put in the place of a searched file, two replaces of the same files at
// once, a process killed at each step of a file's replace, another program
// writing during the commit, text moved under the same size and time. The
// disturbing party is a forked process, started at a step of the engine.
#include "engine/ReplaceEngine.h"
#include "model/FileList.h"
#include "platform/files/Paths.h"
#include "platform/files/ReplaceJournal.h"

#include "engine/tests/ReplaceTestSupport.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::FolderEntries;
using lintrove::testing::ReadBytes;
using lintrove::testing::Searched;
using lintrove::testing::TestFolder;
using lintrove::testing::WriteFile;
using TStep = TReplaceEngine::TStep;

namespace {

// The journal of these tests (and of their children) is a folder of theirs.
class TJournalHome : public ::testing::Environment {
public:
    void SetUp() override { ::setenv("LINTROVE_HOME", Home.Path.c_str(), 1); }
    TestFolder Home;
};
const ::testing::Environment* const JournalHomeSet =
    ::testing::AddGlobalTestEnvironment(new TJournalHome);

// The report by file: every line under the path of its section.
class TSectionHost : public TQuietReplaceHost {
public:
    std::multimap<std::string, std::string> Lines;

    void WriteFileHeader(const TFileData& file) override { Current = file.FullPath; }
    void WriteMessageLine(const std::string& text) override { Lines.emplace(Current, text); }

    std::vector<std::string> Of(const std::string& path) const {
        std::vector<std::string> lines;
        const auto [from, to] = Lines.equal_range(path);
        for (auto it = from; it != to; ++it)
            lines.push_back(it->second);
        return lines;
    }

private:
    std::string Current;
};

void CopyTime(const std::string& from, const std::string& to) {
    struct stat st {};
    ::stat(from.c_str(), &st);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, 0);
}

TReplaceData Overwriting(const std::string& replacement) {
    TReplaceData options;
    options.ReplaceString = replacement;
    options.Overwrite = true;
    options.MakeBackup = false;
    return options;
}

// The temporary files of a replace in folder.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : FolderEntries(folder))
        if (IsReplaceTempName(name)) names.push_back(name);
    return names;
}

std::vector<std::string> JournalEntries() {
    return FolderEntries(ReplaceJournalFolder());
}

// Runs body in a forked child that then exits 0; the wait status.
int InChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Replaces record's matches by replacement, overwriting, in a forked child
// that is killed at step; true when it was.
bool KilledAt(const TFileData& record, const std::string& replacement, TStep at) {
    const int status = InChild([&] {
        const TReplaceData options = Overwriting(replacement);
        TProgramData program;
        TSectionHost host;
        TReplaceEngine engine(options, program, host);
        engine.AtStep = [at](TStep step) {
            if (step == at) ::raise(SIGKILL);
        };
        engine.ReplaceInFile(record);
    });
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool Refused(const std::vector<std::string>& lines) {
    return !lines.empty() && lines[0] == RefusedChangedText;
}

// --- A link put in the place of the searched file ---------------------------

TEST(ReplaceIdentity, ALinkSwappedInAfterTheSearchWritesNothingElsewhere) {
    // Another user renames the searched file away and puts a link to a file
    // of the same size and time in its place, before or during the replace.
    const std::optional<TStep> seams[] = {std::nullopt, TStep::Opened, TStep::Locked,
                                          TStep::CopyWritten};
    for (const bool hardLinked : {false, true}) {
        for (const std::optional<TStep> seam : seams) {
            SCOPED_TRACE(::testing::Message() << "hard linked " << hardLinked << ", step "
                                              << (seam ? static_cast<int>(*seam) : -1));
            TestFolder folder;
            const std::string path = folder / "a.txt";
            const std::string victim = folder / "victim.txt";
            WriteFile(path, "x x\n");
            WriteFile(victim, "keep\n");
            CopyTime(path, victim);
            if (hardLinked) {
                ASSERT_EQ(::link(path.c_str(), (folder / "b.txt").c_str()), 0);
            }
            auto record = Searched(path, "x");
            const auto swap = [&] {
                EXPECT_TRUE(WIFEXITED(InChild([&] {
                    if (::rename(path.c_str(), (folder / "a.moved").c_str()) != 0 ||
                        ::symlink(victim.c_str(), path.c_str()) != 0)
                        ::_exit(1);
                })));
            };
            const TReplaceData options = Overwriting("Y");
            TProgramData program;
            TSectionHost host;
            TReplaceEngine engine(options, program, host);
            if (!seam) swap();
            engine.AtStep = [&](TStep step) {
                if (seam && step == *seam) swap();
            };
            engine.ReplaceInFile(*record);
            EXPECT_EQ(ReadBytes(victim), "keep\n");
            EXPECT_EQ(ReadBytes(folder / "a.moved"), "x x\n");
            EXPECT_TRUE(Refused(host.Of(path))) << host.Of(path).size();
            EXPECT_EQ(Leftovers(folder.Path), std::vector<std::string>{});
            EXPECT_EQ(JournalEntries(), std::vector<std::string>{});
        }
    }
}

TEST(ReplaceIdentity, TextMovedUnderTheSameSizeAndTimeIsNotReplaced) {
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, "x one\nother\n");
    auto record = Searched(path, "x");
    struct stat before {};
    ::stat(path.c_str(), &before);
    {
        // Rewritten in place, the same length, its time set back.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file << "one x\nother\n";
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    const TReplaceData options = Overwriting("Y");
    TProgramData program;
    TSectionHost host;
    TReplaceEngine engine(options, program, host);
    engine.ReplaceInFile(*record);
    EXPECT_EQ(host.Of(path),
              (std::vector<std::string>{RefusedChangedText,
                                        "The text found at line 1 is no longer where the search "
                                        "found it."}));
    EXPECT_EQ(ReadBytes(path), "one x\nother\n");
    EXPECT_EQ(Leftovers(folder.Path), std::vector<std::string>{});
}

// --- Two replaces at once ----------------------------------------------------

TEST(ReplaceLock, TwoProcessesOverTheSameFilesChangeEachFileExactlyOnce) {
    TestFolder folder;
    constexpr int Files = 40;
    const std::string original = "x 1\nx 2\nx 3\n";
    TFileList list;
    for (int i = 0; i < Files; ++i) {
        const std::string path = folder / ("f" + std::to_string(100 + i) + ".txt");
        WriteFile(path, original);
        // Every other file has a second name: it is written in place.
        if (i % 2 == 1) {
            ASSERT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0);
        }
        list.Add(Searched(path, "x"));
    }
    const std::string replacements[] = {"AAAA", "BBBB"};
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (const std::string& replacement : replacements) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            char go = 0;
            if (::read(gate[0], &go, 1) != 1) ::_exit(3);
            const TReplaceData options = Overwriting(replacement);
            TProgramData program;
            TSectionHost host;
            TReplaceEngine engine(options, program, host);
            engine.Run(list, nullptr);
            {
                std::ofstream log(folder / ("../" + BaseName(folder.Path) + "." + replacement));
                for (const auto& [path, line] : host.Lines)
                    log << path << '\t' << line << '\n';
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ASSERT_EQ(::write(gate[1], "gg", 2), 2);
    ::close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // file -> replacement -> its report lines
    std::map<std::string, std::map<std::string, std::vector<std::string>>> reports;
    for (const std::string& replacement : replacements) {
        const std::string logPath = folder / ("../" + BaseName(folder.Path) + "." + replacement);
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);) {
            const std::size_t tab = line.find('\t');
            reports[line.substr(0, tab)][replacement].push_back(line.substr(tab + 1));
        }
        ::unlink(logPath.c_str());
    }
    for (const auto& record : list) {
        const std::string& path = record->FullPath;
        SCOPED_TRACE(path);
        const std::string content = ReadBytes(path);
        int madeBy = 0;
        for (const std::string& replacement : replacements) {
            const std::vector<std::string>& lines = reports[path][replacement];
            ASSERT_FALSE(lines.empty());
            if (lines[0] == "3 changes made") {
                ++madeBy;
                EXPECT_EQ(content,
                          replacement + " 1\n" + replacement + " 2\n" + replacement + " 3\n");
            } else {
                EXPECT_TRUE(lines[0].starts_with("Replace not performed")) << lines[0];
            }
        }
        EXPECT_EQ(madeBy, 1) << content;
    }
    EXPECT_EQ(Leftovers(folder.Path), std::vector<std::string>{});
    EXPECT_EQ(JournalEntries(), std::vector<std::string>{});
}

// --- A process killed at each step ------------------------------------------

TEST(ReplaceCrash, AKillAtEveryStepLeavesTheFileWholeAfterTheNextStart) {
    struct TCase {
        bool HardLinked; // several names: the in-place path
        TStep Step;      // the child is killed here
        bool New;        // the file holds the changes after the next start
        bool Told;       // the next start reports on the file
    };
    const TCase cases[] = {
        {false, TStep::Opened, false, false},
        {false, TStep::Locked, false, false},
        {false, TStep::CopyWritten, false, false},
        {false, TStep::Committing, false, false},
        {false, TStep::Committed, true, false},
        {true, TStep::Opened, false, false},
        {true, TStep::CopyWritten, false, false},
        {true, TStep::SafetyCopyWritten, false, false},
        {true, TStep::JournalRecorded, false, true},
        {true, TStep::Committing, false, true},
        {true, TStep::InPlaceWriting, false, true},
        {true, TStep::InPlaceWritten, false, true},
        {true, TStep::JournalMarkedWritten, true, true},
        {true, TStep::SafetyCopyRemoved, true, true},
        {true, TStep::Committed, true, false},
    };
    // More than one block, so the kill during the write tears the file.
    std::string original, changed;
    for (int i = 0; i < 8000; ++i) {
        original += "line " + std::to_string(10000 + i) + " x\n";
        changed += "line " + std::to_string(10000 + i) + " YY\n";
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "hard linked " << c.HardLinked << ", step " << static_cast<int>(c.Step));
        TestFolder folder;
        const std::string path = folder / "a.txt";
        WriteFile(path, original);
        if (c.HardLinked) {
            ASSERT_EQ(::link(path.c_str(), (folder / "b.txt").c_str()), 0);
        }
        auto record = Searched(path, "x");
        ASSERT_TRUE(KilledAt(*record, "YY", c.Step));

        // The next start.
        const std::vector<std::string> told = RecoverInterruptedReplaces();
        const std::string& expected = c.New ? changed : original;
        EXPECT_TRUE(ReadBytes(path) == expected) << ReadBytes(path).size();
        if (c.HardLinked) {
            EXPECT_TRUE(ReadBytes(folder / "b.txt") == expected);
        }
        if (c.Told) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        } else {
            EXPECT_EQ(told, std::vector<std::string>{});
        }
        EXPECT_EQ(JournalEntries(), std::vector<std::string>{});

        // The next replace over the folder removes what the killed one left
        // and says so.
        const std::vector<std::string> left = Leftovers(folder.Path);
        TReplaceData sideCopy = Overwriting("Z");
        sideCopy.Overwrite = false;
        TProgramData program;
        TSectionHost host;
        TReplaceEngine engine(sideCopy, program, host);
        auto again = Searched(path, c.New ? "YY" : "x");
        engine.ReplaceInFile(*again);
        EXPECT_EQ(Leftovers(folder.Path), std::vector<std::string>{});
        for (const std::string& name : left) {
            const std::string line = "Removed " + (folder / name) +
                                     ", a temporary file left over from an interrupted replace.";
            EXPECT_EQ(std::count(host.Lines.begin(), host.Lines.end(),
                                 std::pair<const std::string, std::string>(path, line)),
                      1);
        }
    }
}

TEST(ReplaceCrash, ATornFileThatCannotBeRestoredKeepsItsSafetyCopyAndSaysWhere) {
    TestFolder folder;
    const std::string path = folder / "a.txt";
    std::string original;
    for (int i = 0; i < 8000; ++i)
        original += "line " + std::to_string(10000 + i) + " x\n";
    WriteFile(path, original);
    ASSERT_EQ(::link(path.c_str(), (folder / "b.txt").c_str()), 0);
    auto record = Searched(path, "x");
    ASSERT_TRUE(KilledAt(*record, "YY", TStep::InPlaceWriting));
    // Before the next start the torn file goes and another takes its name.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    WriteFile(path, "another\n");
    // The safety copy is the leftover that holds the original.
    std::string safety;
    for (const std::string& name : Leftovers(folder.Path))
        if (ReadBytes(folder / name) == original) safety = folder / name;
    ASSERT_FALSE(safety.empty());

    // Every start says where the original is, and nothing removes it.
    for (int start = 0; start < 2; ++start) {
        const std::vector<std::string> told = RecoverInterruptedReplaces();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "An interrupted replace in " + path +
                               " could not be undone (another file now has its name). Its "
                               "original contents are kept in " +
                               safety + ".");
    }
    // The sweep removes the side copy and keeps the safety copy.
    const std::vector<std::string> swept = SweepReplaceLeftovers(folder.Path);
    EXPECT_NE(std::find(swept.begin(), swept.end(),
                        "Kept " + safety + ": it holds the original contents of " + path +
                            " from an interrupted replace that could not be undone."),
              swept.end());
    EXPECT_EQ(Leftovers(folder.Path), std::vector<std::string>{BaseName(safety)});
    EXPECT_EQ(ReadBytes(safety), original);
    EXPECT_EQ(ReadBytes(path), "another\n");

    // Once the user has dealt with the copy, the next start says so once.
    ASSERT_EQ(::unlink(safety.c_str()), 0);
    EXPECT_EQ(RecoverInterruptedReplaces().size(), 1u);
    EXPECT_EQ(RecoverInterruptedReplaces(), std::vector<std::string>{});
    EXPECT_EQ(JournalEntries(), std::vector<std::string>{});
}

// --- Leftovers ---------------------------------------------------------------

TEST(ReplaceLeftovers, TheSweepRemovesWhatNoRunHoldsAndKeepsAnEarlierVersionsCopy) {
    struct TCase {
        const char* Name;
        bool Held;       // a replace running now holds it
        const char* Was; // the report line begins so; empty: no line, the file stays
    };
    const TCase cases[] = {
        {".a.txt.lintrove-Qw3rTy12", false, "Removed "},
        {".a.txt.bak.lintrove-Qw3rTy34", false, "Removed "},
        {".a.txt.lintrove-Qw3rTy56", true, ""},
        {".a.txt.lintrove-Qw3rTy", false, "Kept "},
        {".a.txt.lintrove-Qw3r", false, ""},    // not a name of ours
        {"a.txt.lintrove-Qw3rTy78", false, ""}, // not hidden
    };
    TestFolder folder;
    WriteFile(folder / "a.txt", "x\n");
    std::vector<int> held;
    for (const TCase& c : cases) {
        WriteFile(folder / c.Name, "x\n");
        if (c.Held) {
            const int fd = ::open((folder / c.Name).c_str(), O_RDONLY);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
    }
    const std::vector<std::string> lines = SweepReplaceLeftovers(folder.Path);
    std::vector<std::string> stay{"a.txt"};
    std::size_t reported = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = folder / c.Name;
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(std::string(c.Was) + path);
        });
        if (*c.Was) {
            ++reported;
            EXPECT_NE(line, lines.end());
        }
        if (std::string(c.Was) != "Removed ") stay.push_back(c.Name);
    }
    EXPECT_EQ(lines.size(), reported);
    std::sort(stay.begin(), stay.end());
    EXPECT_EQ(FolderEntries(folder.Path), stay);
    // The earlier version's copy is named as what it may be.
    for (const std::string& line : lines)
        if (line.starts_with("Kept ")) {
            EXPECT_NE(line.find("only complete copy of " + (folder / "a.txt")), std::string::npos)
                << line;
        }
    for (const int fd : held)
        ::close(fd);
}

// --- Another program writing during the commit -------------------------------

TEST(ReplaceCommit, AnAppendDuringTheCommitIsKeptAndTheFileRefused) {
    struct TCase {
        bool HardLinked;
        TStep Step;
    };
    const TCase cases[] = {
        {false, TStep::CopyWritten},
        {false, TStep::Committing},
        {true, TStep::CopyWritten},
        {true, TStep::JournalRecorded},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "hard linked " << c.HardLinked << ", step " << static_cast<int>(c.Step));
        TestFolder folder;
        const std::string path = folder / "a.txt";
        WriteFile(path, "x\n");
        if (c.HardLinked) {
            ASSERT_EQ(::link(path.c_str(), (folder / "b.txt").c_str()), 0);
        }
        auto record = Searched(path, "x");
        const TReplaceData options = Overwriting("Y");
        TProgramData program;
        TSectionHost host;
        TReplaceEngine engine(options, program, host);
        engine.AtStep = [&](TStep step) {
            if (step != c.Step) return;
            EXPECT_TRUE(WIFEXITED(InChild([&] {
                const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
                if (fd < 0 || ::write(fd, "appended\n", 9) != 9) ::_exit(1);
            })));
        };
        engine.ReplaceInFile(*record);
        EXPECT_EQ(ReadBytes(path), "x\nappended\n");
        EXPECT_EQ(host.Of(path), std::vector<std::string>{RefusedChangedText});
        EXPECT_EQ(Leftovers(folder.Path), std::vector<std::string>{});
        EXPECT_EQ(JournalEntries(), std::vector<std::string>{});
    }
}

} // namespace
