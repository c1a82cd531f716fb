// ReplaceEngineTest.cpp - the replace engine headless: scripted answers, the
// report as recorded lines, the files compared byte for byte.
#include "engine/ReplaceEngine.h"
#include "engine/ReplaceDiff.h"
#include "platform/files/UndoJournal.h"

#include "engine/LineScanner.h"
#include "platform/files/Paths.h"
#include "platform/files/ReplaceJournal.h"
#include "platform/files/TempFolder.h"
#include "text/OpenFile.h"

#include "ReplaceTestSupport.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::FolderEntries;
using lintrove::testing::ReadBytes;
using lintrove::testing::Searched;
using lintrove::testing::TestFolder;
using lintrove::testing::WriteFile;

namespace {

// The replace journal of these tests (and of their forked children) lives
// in a folder of its own.
const TestFolder& JournalHome() {
    // Function-local statics are built on the first call, so the folder exists before the variable
    // that names it is set, and it lasts until the process ends. Forked children inherit the
    // variable and work with the same folder.
    static TestFolder home;
    // A static initializer runs once, so setenv is called on the first call only and later calls
    // merely check the stored result. The last argument of 1 replaces a value already in the
    // environment, so a journal folder set by whoever runs the tests is not used.
    static const bool set = ::setenv("LINTROVE_HOME", home.Path.c_str(), 1) == 0;
    EXPECT_TRUE(set);
    return home;
}

// Sets the journal folder before the first test body runs. Without it, a test that replaces with
// undo could reach a journal outside the test folder.
class TJournalHome : public ::testing::Environment {
public:
    void SetUp() override { JournalHome(); }
};
// The registration has to happen during static initialization, before the tests are started, and a
// namespace-scope constant gives it that moment. GoogleTest takes ownership of the environment, so
// nothing here deletes it.
const ::testing::Environment* const JournalHomeSet =
    ::testing::AddGlobalTestEnvironment(new TJournalHome);

// Records the run's calls and answers the confirmations from a script
// (Yes when the script has run out).
class TRecordingReplaceHost : public TReplaceHost {
public:
    // The order of calls across all kinds, for tests that compare a whole run. Log and Statuses
    // repeat parts of it, so that a test can check one kind alone. A confirmation is noted in
    // Questions and not here.
    std::vector<std::string> Calls;
    std::vector<std::string> Log; // the report lines
    std::vector<std::string> Statuses;
    std::vector<std::string> Questions; // "path|line|now|candidate"
    // Taken from the front, one for each question, whichever file the question belongs to. A
    // script for a run of several files therefore lists the answers in file order.
    std::deque<TConfirmAnswer> Answers;
    // Runs while a question is open, after it was recorded and before its answer is taken, so a
    // hook can use the size of Questions to tell which question it is in.
    std::function<void()> OnConfirm;

    void BeginDocument() override { Calls.push_back("BeginDocument"); }
    void WriteFileHeader(const TFileData& file) override {
        Calls.push_back("Header(" + file.FullPath + ")");
    }
    void WriteMessageLine(const std::string& text) override {
        Log.push_back(text);
        Calls.push_back("Line(" + text + ")");
    }
    void WriteFileFooter(const std::string& message) override {
        Calls.push_back("Footer(" + message + ")");
    }
    void EndDocument() override { Calls.push_back("EndDocument"); }
    void SetStatusText(const std::string& text) override {
        Statuses.push_back(text);
        Calls.push_back("Status(" + text + ")");
    }
    void SetDetailsText(int panel, const std::string& text) override {
        Calls.push_back("Details(" + std::to_string(panel) + "," + text + ")");
    }
    void SetViewContent(int v) override {
        Calls.push_back("ViewContent(" + std::to_string(v) + ")");
    }
    void UpdateCommandStates() override { Calls.push_back("UpdateCommandStates"); }
    // Keeps a fixed order: record the question, run the hook, then answer. The test that changes
    // the file during the second question counts on Questions already holding that question when
    // the hook runs.
    TConfirmAnswer ConfirmReplace(const std::string& path, int64_t line, const std::string& now,
                                  const std::string& candidate) override {
        Questions.push_back(path + "|" + std::to_string(line) + "|" + now + "|" + candidate);
        if (OnConfirm) OnConfirm();
        // The default of Yes lets a test script only the answers that matter, but it also means a
        // surplus question goes unnoticed unless the test checks the size of Questions.
        if (Answers.empty()) return TConfirmAnswer::Yes;
        const TConfirmAnswer a = Answers.front();
        Answers.pop_front();
        return a;
    }
};

// A window's replace set-up.
struct TRig {
    TReplaceData Options;
    TProgramData Program;
    TRecordingReplaceHost Host;
    // Must stay the last member: members are initialized in declaration order, and the engine is
    // handed the three above it. Tests go on changing Options and Program after the rig is built,
    // and the engine has to see those changes when it runs.
    TReplaceEngine Engine{Options, Program, Host};

    TRig(const std::string& replacement = "Y", bool overwrite = false, bool backup = false) {
        Options.ReplaceString = replacement;
        Options.Overwrite = overwrite;
        Options.MakeBackup = backup;
    }
};

// A match recorded without its text: the line, and the 1-based positions of
// its first character and of the character after it.
struct TMatchAt {
    int32_t Line;
    // In "aaa", a Start of 3 and an End of 4 cover the third character alone, so End minus Start
    // is the length of the match.
    int32_t Start;
    int32_t End;
};

// A record of path with the given matches.
std::unique_ptr<TFileData> WithMatches(const std::string& path,
                                       const std::vector<TMatchAt>& matches) {
    // Write the file before calling this: the record takes its file class from the file, and the
    // replace later refuses a file that no longer agrees with the record.
    auto record = std::make_unique<TFileData>(DirName(path), BaseName(path));
    for (const TMatchAt& m : matches)
        record->Matches.Add(TMatch(m.Line, 0, m.Start, m.End));
    return record;
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// The number tells a file written in place, which keeps it, from one put there by rename, which
// brings its own. A failed stat leaves the zeroed structure and so gives 0.
ino_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0, which differs from the modes the tests expect.
mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// lstat looks at the name itself, so a symbolic link whose target is gone still counts as
// existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// --- The shift rule and the answers -----------------------------------------

struct TShiftCase {
    bool Confirmation;
    std::vector<TConfirmAnswer> Answers;
    std::string Expected;
    // The whole report line. Its wording does not change for a single replacement: one change
    // reads "1 changes made".
    std::string Count;
};

TEST(ReplaceInFile, ShiftKeepsLaterMatchesOfALineInPlace) {
    using A = TConfirmAnswer;
    // The replacement is one character longer than the match. Once the first is accepted, the line
    // is "XYaa" and the second match moves from position 3 to 4, which gives "XYaXY". When the
    // first is refused nothing moves and position 3 still holds, which gives "aaXY".
    const TShiftCase cases[] = {
        {.Confirmation = false, .Answers = {}, .Expected = "XYaXY\n", .Count = "2 changes made"},
        {.Confirmation = true,
         .Answers = {A::No, A::Yes},
         .Expected = "aaXY\n",
         .Count = "1 changes made"},
        {.Confirmation = true,
         .Answers = {A::Yes, A::No},
         .Expected = "XYaa\n",
         .Count = "1 changes made"},
        {.Confirmation = true,
         .Answers = {A::No, A::No},
         .Expected = "aaa\n",
         .Count = "0 changes made"},
    };
    for (const TShiftCase& c : cases) {
        // A new folder for each case, so a .new file from the case before cannot be mistaken for
        // this one's result.
        TestFolder folder;
        const std::string path = folder / "report.txt";
        WriteFile(path, "aaa\n");
        // The matches are set by hand on the first and third "a" only. A search for "a" would also
        // record the middle one, and then no unchanged character would lie between the two.
        auto record = WithMatches(
            path, {{.Line = 1, .Start = 1, .End = 2}, {.Line = 1, .Start = 3, .End = 4}});
        TRig rig("XY");
        rig.Options.Confirmation = c.Confirmation;
        rig.Host.Answers.assign(c.Answers.begin(), c.Answers.end());
        // The result is false even when every answer was No: refusing single matches is an
        // ordinary end of the file, which still gets its copy and its count.
        EXPECT_FALSE(rig.Engine.ReplaceInFile(*record));
        EXPECT_EQ(ReadBytes(path + ".new"), c.Expected) << c.Expected;
        EXPECT_EQ(ReadBytes(path), "aaa\n");
        EXPECT_EQ(rig.Host.Log, (std::vector<std::string>{c.Count, "Changes have been saved in " +
                                                                       path + ".new"}));
    }
}

TEST(ReplaceInFile, TheQuestionShowsTheLineWithTheChangesAcceptedSoFar) {
    TestFolder folder;
    const std::string path = folder / "f.txt";
    // The first line holds no match, so the question has to carry the line number from the record,
    // 2, and not a count of the lines asked about.
    WriteFile(path, "zz\naaa\n");
    auto record =
        WithMatches(path, {{.Line = 2, .Start = 1, .End = 2}, {.Line = 2, .Start = 3, .End = 4}});
    TRig rig("XY");
    rig.Options.Confirmation = true;
    // No answers are scripted, so both questions get Yes and the second one shows the effect of
    // the first.
    rig.Engine.ReplaceInFile(*record);
    // Each question holds the line as it stands now and as it would become. The first change turns
    // "aaa" into "XYaa", and that is what the second question starts from, offering "XYaXY".
    EXPECT_EQ(rig.Host.Questions,
              (std::vector<std::string>{path + "|2|aaa|XYaa", path + "|2|XYaa|XYaXY"}));
}

// --- Overwrite, backups and names -----------------------------------------

struct TModeCase {
    bool Overwrite;
    bool Backup;
    bool ShortNames;
    // Turns the confirmation on and scripts a single No, which is enough because the file has
    // exactly one match.
    bool AllNo;
    std::string Original;                 // the original afterwards
    // Compared as a whole and in the order FolderEntries returns, so a leftover temporary file
    // fails the case as surely as a missing backup.
    std::vector<std::string> Entries;     // the folder afterwards
    std::vector<std::string> ReportLines; // "$" stands for the folder
};

TEST(ReplaceInFile, OverwriteBackupAndShortNames) {
    // One match in two lines: each case therefore reports either 1 or 0 changes, and the second
    // line shows that text without a match is carried over.
    const std::string before = "one x\ntwo\n";
    const std::string after = "one Y\ntwo\n";
    const TModeCase cases[] = {
        {.Overwrite = false,
         .Backup = false,
         .ShortNames = false,
         .AllNo = false,
         .Original = before,
         .Entries = {"report.txt", "report.txt.new"},
         .ReportLines = {"1 changes made", "Changes have been saved in $/report.txt.new"}},
        {.Overwrite = false,
         .Backup = false,
         .ShortNames = true,
         .AllNo = false,
         .Original = before,
         .Entries = {"report.new", "report.txt"},
         .ReportLines = {"1 changes made", "Changes have been saved in $/report.new"}},
        // Make Backup means nothing without Overwrite.
        {.Overwrite = false,
         .Backup = true,
         .ShortNames = false,
         .AllNo = true,
         .Original = before,
         .Entries = {"report.txt", "report.txt.new"},
         .ReportLines = {"0 changes made", "Changes have been saved in $/report.txt.new"}},
        {.Overwrite = true,
         .Backup = false,
         .ShortNames = false,
         .AllNo = false,
         .Original = after,
         .Entries = {"report.txt"},
         .ReportLines = {"1 changes made", "Changes have been made to the original file"}},
        {.Overwrite = true,
         .Backup = true,
         .ShortNames = false,
         .AllNo = false,
         .Original = after,
         .Entries = {"report.txt", "report.txt.bak"},
         .ReportLines = {"1 changes made", "Changes have been made to the original file",
                         "A backup was created first: $/report.txt.bak"}},
        {.Overwrite = true,
         .Backup = true,
         .ShortNames = true,
         .AllNo = false,
         .Original = after,
         .Entries = {"report.bak", "report.txt"},
         .ReportLines = {"1 changes made", "Changes have been made to the original file",
                         "A backup was created first: $/report.bak"}},
        // Every answer No: the original is still replaced (by identical bytes).
        {.Overwrite = true,
         .Backup = true,
         .ShortNames = false,
         .AllNo = true,
         .Original = before,
         .Entries = {"report.txt", "report.txt.bak"},
         .ReportLines = {"0 changes made", "Changes have been made to the original file",
                         "A backup was created first: $/report.txt.bak"}},
        {.Overwrite = true,
         .Backup = false,
         .ShortNames = false,
         .AllNo = true,
         .Original = before,
         .Entries = {"report.txt"},
         .ReportLines = {"0 changes made", "Changes have been made to the original file"}},
    };
    for (const TModeCase& c : cases) {
        SCOPED_TRACE(std::string("overwrite ") + (c.Overwrite ? "1" : "0") + " backup " +
                     (c.Backup ? "1" : "0") + " short " + (c.ShortNames ? "1" : "0"));
        TestFolder folder;
        const std::string path = folder / "report.txt";
        // Mode 0640 differs from what a new file gets under the common umask of 022, so a copy or
        // backup that did not take over the original's bits would show up below.
        WriteFile(path, before, 0640);
        auto record = Searched(path, "x");
        TRig rig("Y", c.Overwrite, c.Backup);
        rig.Program.ShortFilenames = c.ShortNames;
        rig.Options.Confirmation = c.AllNo;
        if (c.AllNo) rig.Host.Answers = {TConfirmAnswer::No};
        EXPECT_FALSE(rig.Engine.ReplaceInFile(*record));
        EXPECT_EQ(ReadBytes(path), c.Original);
        EXPECT_EQ(FolderEntries(folder.Path), c.Entries);
        std::vector<std::string> expected;
        // Taken by value because the case table is const and the placeholder is replaced in the
        // string itself. The folder's path is known only now, since each case makes its own.
        for (std::string line : c.ReportLines) {
            if (const auto at = line.find('$'); at != std::string::npos)
                line.replace(at, 1, folder.Path);
            expected.push_back(line);
        }
        EXPECT_EQ(rig.Host.Log, expected);
        // Copies and backups carry the original's permission bits.
        for (const std::string& name : c.Entries)
            EXPECT_EQ(Mode(folder / name), 0640u) << name;
        // Both options are needed for a backup to exist. The name is asked of the engine, so this
        // also checks that BackupName agrees with the file really written, for long and short
        // names.
        if (c.Backup && c.Overwrite) {
            EXPECT_EQ(ReadBytes(rig.Engine.BackupName(*record, c.ShortNames)), before);
        }
    }
}

TEST(ReplaceInFile, ShortNamesShareOneBackupAndOneCopy) {
    TestFolder folder;
    WriteFile(folder / "report.txt", "x txt\n");
    WriteFile(folder / "report.doc", "x doc\n");
    TFileList list;
    // Both searches are done before the run, and the order of the list decides which file is
    // written last.
    list.Add(Searched(folder / "report.txt", "x"));
    list.Add(Searched(folder / "report.doc", "x"));
    TRig rig;
    rig.Program.ShortFilenames = true;
    rig.Engine.Run(list, nullptr);
    // Both files shorten to report.new. The copy of report.txt is written first and then replaced
    // by that of report.doc, so only the later file's text remains.
    EXPECT_EQ(ReadBytes(folder / "report.new"), "Y doc\n");
    EXPECT_EQ(FolderEntries(folder.Path),
              (std::vector<std::string>{"report.doc", "report.new", "report.txt"}));
}

TEST(ReplaceInFile, ExistingBakAndNewFilesOfTheUserSurviveUnkeptCopies) {
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, "x\n");
    WriteFile(path + ".bak", "my backup\n");
    WriteFile(path + ".new", "my notes\n");
    auto record = Searched(path, "x");
    // Overwriting without a backup needs neither a .bak nor a .new that the user would keep, so
    // existing files under those names must come through byte for byte.
    TRig rig("Y", true, false);
    rig.Engine.ReplaceInFile(*record);
    EXPECT_EQ(ReadBytes(path), "Y\n");
    EXPECT_EQ(ReadBytes(path + ".bak"), "my backup\n");
    EXPECT_EQ(ReadBytes(path + ".new"), "my notes\n");
    // The file and the two the user had: any working copy the replace made under another name has
    // to be gone by now.
    EXPECT_EQ(FolderEntries(folder.Path).size(), 3u);
}

TEST(ReplaceInFile, ACopyNamedLikeTheFileItselfIsRefused) {
    TestFolder folder;
    // With short names the backup of notes.bak and the copy of notes.new
    // would be the files themselves.
    const std::string bak = folder / "notes.bak";
    // A short name swaps the extension instead of adding one, so notes.bak would be backed up to
    // notes.bak and notes.new copied to notes.new. Going on would destroy the file that is being
    // read.
    const std::string neu = folder / "notes.new";
    WriteFile(bak, "x\n");
    WriteFile(neu, "x\n");
    {
        auto record = Searched(bak, "x");
        // Overwrite and backup together, because only then is a .bak name used. The second block
        // turns both off to reach the .new name.
        TRig rig("Y", true, true);
        rig.Program.ShortFilenames = true;
        rig.Engine.ReplaceInFile(*record);
        // The refusal is the only line: no count of changes comes before it, so the name is
        // checked before anything is reported as done.
        EXPECT_EQ(rig.Host.Log, std::vector<std::string>{"Replace not performed - " + bak +
                                                         " is the file itself."});
    }
    {
        auto record = Searched(neu, "x");
        TRig rig("Y", false, false);
        rig.Program.ShortFilenames = true;
        rig.Engine.ReplaceInFile(*record);
        EXPECT_EQ(rig.Host.Log, std::vector<std::string>{"Replace not performed - " + neu +
                                                         " is the file itself."});
    }
    EXPECT_EQ(ReadBytes(bak), "x\n");
    EXPECT_EQ(ReadBytes(neu), "x\n");
}

// --- Refusals and the run ------------------------------------------------

TEST(ReplaceInFile, ASecondReplaceWithoutSearchingAgainIsRefused) {
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, "x\n");
    auto record = Searched(path, "x");
    TRig rig("Y", true, false);
    rig.Engine.ReplaceInFile(*record);
    // Leaves only the lines of the second call to compare.
    rig.Host.Log.clear();
    rig.Engine.ReplaceInFile(*record);
    // The record still describes the bytes the search saw, and its positions mean nothing in the
    // file the first replace left. "Y" is as long as "x", so the size alone would not show the
    // difference.
    EXPECT_EQ(rig.Host.Log, std::vector<std::string>{RefusedChangedText});
    EXPECT_EQ(ReadBytes(path), "Y\n");
}

TEST(ReplaceRun, RefusedFilesGetTheirSectionAndTheRunGoesOn) {
    TestFolder folder;
    // The length is given because the text holds a NUL: without it the string would end after "x"
    // and the file would not be binary.
    WriteFile(folder / "bin.dat", std::string("x\0\1\2", 4));
    WriteFile(folder / "member.txt", "x\n");
    WriteFile(folder / "gone.txt", "x\n");
    WriteFile(folder / "last.txt", "x\n");
    TFileList list;
    auto binary = WithMatches(folder / "bin.dat", {{.Line = 1, .Start = 1, .End = 2}});
    // Stops the test if the file is not classed as binary, since the expected refusal depends on
    // that. It has to come before the move below, after which the pointer is empty.
    ASSERT_EQ(binary->FileClass, FileClassBinary);
    list.Add(std::move(binary));
    auto member = Searched(folder / "member.txt", "x");
    // The file is an ordinary one on disk and no archive is made: the two fields of the record
    // alone bring about the refusal.
    member->InZip = true;
    member->ZipName = folder / "a.zip";
    list.Add(std::move(member));
    list.Add(Searched(folder / "gone.txt", "x"));
    list.Add(Searched(folder / "last.txt", "x"));
    ::unlink((folder / "gone.txt").c_str()); // deleted between search and replace
    TRig rig("Y", true, false);
    rig.Engine.Run(list, nullptr);
    // A refused file goes through the same steps as a replaced one: status, header, its lines,
    // footer. The document is closed before the view is switched, and the final status comes last.
    const std::vector<std::string> expected = {
        "Details(1,Replace results)",
        "Status(Replace in progress. Please wait...)",
        "BeginDocument",
        "Status(Replacing in " + folder / "bin.dat" + ")",
        "Header(" + folder / "bin.dat" + ")",
        "Line(Replace not performed - file is binary.)",
        "Footer()",
        "Status(Replacing in " + folder / "member.txt" + ")",
        "Header(" + folder / "member.txt" + ")",
        "Line(Replace not performed - file is in a ZIP archive.)",
        "Footer()",
        "Status(Replacing in " + folder / "gone.txt" + ")",
        "Header(" + folder / "gone.txt" + ")",
        std::string("Line(") + RefusedChangedText + ")",
        "Footer()",
        "Status(Replacing in " + folder / "last.txt" + ")",
        "Header(" + folder / "last.txt" + ")",
        "Line(1 changes made)",
        "Line(Changes have been made to the original file)",
        "Footer()",
        "EndDocument",
        "ViewContent(0)",
        "UpdateCommandStates",
        "Status(Replace complete.)",
    };
    // Compares the complete sequence, so an extra call or two calls in the wrong order fail the
    // test, not only a missing one.
    EXPECT_EQ(rig.Host.Calls, expected);
    EXPECT_EQ(ReadBytes(folder / "member.txt"), "x\n");
    EXPECT_EQ(ReadBytes(folder / "last.txt"), "Y\n");
}

TEST(ReplaceRun, CancelAllInTheSecondOfFiveFiles) {
    TestFolder folder;
    TFileList list;
    for (int i = 1; i <= 5; ++i) {
        const std::string path = folder / ("f" + std::to_string(i) + ".txt");
        // Two matches in each file, on lines with different ends, so each file asks two questions
        // and the script below can stop in the middle of the second file.
        WriteFile(path, "x " + std::to_string(i) + "\r\nx\n");
        list.Add(Searched(path, "x"));
    }
    // A backup the user made before stays when the replace is cancelled.
    WriteFile(folder / "f2.txt.bak", "older backup\n");
    TRig rig("Y", true, true);
    rig.Options.Confirmation = true;
    using A = TConfirmAnswer;
    // The first two answers finish f1. The third accepts a change in f2 and the fourth cancels
    // everything, so the change accepted just before has to be dropped as well.
    rig.Host.Answers = {A::Yes, A::Yes, A::Yes, A::CancelAll};
    rig.Engine.Run(list, nullptr);
    EXPECT_EQ(ReadBytes(folder / "f1.txt"), "Y 1\r\nY\n");
    // Its first match had been answered Yes, yet the file holds none of the change: an accepted
    // change counts only once the whole file is through.
    EXPECT_EQ(ReadBytes(folder / "f2.txt"), "x 2\r\nx\n");
    for (int i = 3; i <= 5; ++i)
        EXPECT_EQ(ReadBytes(folder / ("f" + std::to_string(i) + ".txt")),
                  "x " + std::to_string(i) + "\r\nx\n");
    // The backup of f2 would have had this very name, so a cancelled replace must not leave the
    // user's older backup overwritten.
    EXPECT_EQ(ReadBytes(folder / "f2.txt.bak"), "older backup\n");
    // Two questions for f1 and two for f2. The empty script would answer Yes to further ones, so
    // this count shows that files three to five were not asked about.
    EXPECT_EQ(rig.Host.Questions.size(), 4u);
    EXPECT_EQ(rig.Host.Log, (std::vector<std::string>{
                                "2 changes made", "Changes have been made to the original file",
                                "A backup was created first: " + folder / "f1.txt.bak",
                                "Replace cancelled by user - original file restored"}));
    // Files three to five get no section; the run still ends as always.
    for (const std::string& call : rig.Host.Calls)
        EXPECT_EQ(call.find("f3.txt"), std::string::npos) << call;
    EXPECT_EQ(rig.Host.Statuses.back(), "Replace complete.");
    EXPECT_EQ(FolderEntries(folder.Path).size(), 7u); // five files and two backups
}

TEST(ReplaceRun, CancelFileRestoresTheOriginalExactlyAndTheRunGoesOn) {
    for (const bool overwrite : {false, true}) {
        TestFolder folder;
        // Gathers what a line-wise copy could lose: both kinds of line end, a NUL, a lone CR, a
        // run longer than one piece of the reader, and text after a Ctrl-Z with no final line end.
        // The NUL is added as a character, since a C string would stop at it.
        const std::string original =
            std::string("x1\r\n") + '\0' + "x\rx\n" + Repeat('a', 5000) + "x\x1A" + "x";
        WriteFile(folder / "a.txt", original);
        WriteFile(folder / "b.txt", "x\n");
        TFileList list;
        list.Add(Searched(folder / "a.txt", "x"));
        list.Add(Searched(folder / "b.txt", "x"));
        TRig rig("Y", overwrite, true);
        rig.Options.Confirmation = true;
        // Both answers go to a.txt. The question for b.txt finds the script empty and gets Yes,
        // which is how its change is made below.
        rig.Host.Answers = {TConfirmAnswer::Yes, TConfirmAnswer::CancelFile};
        rig.Engine.Run(list, nullptr);
        EXPECT_EQ(ReadBytes(folder / "a.txt"), original);
        EXPECT_EQ(ReadBytes(overwrite ? folder / "b.txt" : folder / "b.txt.new"), "Y\n");
        // Only the first line is compared because b.txt adds its own report afterwards. The text
        // speaks of a restored original only when the original was to be overwritten.
        EXPECT_EQ(rig.Host.Log.front(), overwrite ? CancelledRestoredText : CancelledText);
        EXPECT_FALSE(Exists(folder / "a.txt.new"));
        EXPECT_FALSE(Exists(folder / "a.txt.bak"));
    }
}

TEST(ReplaceRun, SelectedFileOnly) {
    TestFolder folder;
    WriteFile(folder / "a.txt", "x\n");
    WriteFile(folder / "b.txt", "x\n");
    TFileList list;
    list.Add(Searched(folder / "a.txt", "x"));
    list.Add(Searched(folder / "b.txt", "x"));
    TRig rig;
    // Only the record passed as the second argument of Run is handled, although the list holds
    // both files.
    rig.Options.Mode = ReplaceModeSelectedFile;
    rig.Engine.Run(list, list[1]);
    EXPECT_FALSE(Exists(folder / "a.txt.new"));
    EXPECT_EQ(ReadBytes(folder / "b.txt.new"), "Y\n");
    // With one selected file there is no "Replacing in" status between the two, unlike a run over
    // the list.
    EXPECT_EQ(rig.Host.Statuses, (std::vector<std::string>{"Replace in progress. Please wait...",
                                                           "Replace complete."}));
}

// --- Fidelity -----------------------------------------------------------------

struct TFidelityCase {
    const char* Name;
    std::string Original;
    std::string Expected; // x replaced by Y wherever the search saw it
};

// The cases show what counts as text for the search and therefore for the replace. An x after a
// NUL stays up to the end of that line: "x\0x" becomes "Y\0x". After a Ctrl-Z everything stays to
// the end of the file: "ax\x1Ayx" becomes "aY\x1Ayx".
std::vector<TFidelityCase> FidelityCases() {
    const std::string a4095 = Repeat('a', 4095);
    // Lines are read in pieces of at most 4095 characters. After 4094 letters, the first x of "xx"
    // is the last character of one piece and the second x opens the next, so both must be found
    // and replaced in their own piece.
    const std::string a4094 = Repeat('a', 4094);
    std::string longLine = Repeat('a', 5000);
    // Index 3999 lies in the first piece of 4095 characters and 4499 in the second, so a
    // replacement in the second piece has to be placed relative to that piece and not to the start
    // of the line.
    longLine[3999] = 'x';
    longLine[4499] = 'x';
    // Copied after the two x were set, so the two strings differ at those positions and nowhere
    // else.
    std::string longDone = longLine;
    longDone[3999] = 'Y';
    longDone[4499] = 'Y';
    return {
        {.Name = "LF only", .Original = "one x\ntwo x\n", .Expected = "one Y\ntwo Y\n"},
        {.Name = "CR LF", .Original = "one x\r\ntwo x\r\n", .Expected = "one Y\r\ntwo Y\r\n"},
        {.Name = "mixed ends", .Original = "x\r\nx\nplain\r\nx", .Expected = "Y\r\nY\nplain\r\nY"},
        {.Name = "no final line end", .Original = "x\nx", .Expected = "Y\nY"},
        {.Name = "lone CR inside a line", .Original = "a\rx\rb\n", .Expected = "a\rY\rb\n"},
        {.Name = "lone CR at the end", .Original = "x\r", .Expected = "Y\r"},
        {.Name = "old Mac text", .Original = "x\rx\rx\r\n", .Expected = "Y\rY\rY\r\n"},
        {.Name = "empty lines", .Original = "\n\r\n\nx\n\n", .Expected = "\n\r\n\nY\n\n"},
        {.Name = "NUL inside a line",
         .Original = std::string("x\nx\0x\nx\n", 8),
         .Expected = std::string("Y\nY\0x\nY\n", 8)},
        {.Name = "NUL starts the last line",
         .Original = std::string("x\n\0x", 4),
         .Expected = std::string("Y\n\0x", 4)},
        {.Name = "Ctrl-Z after the last line",
         .Original = "x\n\x1Ax\nx\n",
         .Expected = "Y\n\x1Ax\nx\n"},
        {.Name = "Ctrl-Z inside a line", .Original = "ax\x1Ayx\n", .Expected = "aY\x1Ayx\n"},
        {.Name = "Ctrl-Z after a lone CR", .Original = "x\r\x1Ax", .Expected = "Y\r\x1Ax"},
        // A short first line keeps the long ones text files.
        {.Name = "line of 5000 in two pieces",
         .Original = "x\n" + longLine + "\r\nx\n",
         .Expected = "Y\n" + longDone + "\r\nY\n"},
        {.Name = "4095 then CR LF",
         .Original = "x\n" + a4095 + "\r\nx\n",
         .Expected = "Y\n" + a4095 + "\r\nY\n"},
        {.Name = "4094 then CR LF",
         .Original = "x\n" + a4094 + "\r\nx\n",
         .Expected = "Y\n" + a4094 + "\r\nY\n"},
        {.Name = "matches on both sides of a piece end",
         .Original = "\n" + a4094 + "xx\n",
         .Expected = "\n" + a4094 + "YY\n"},
        {.Name = "eight-bit and UTF-8 bytes",
         .Original = "\xe9t\xc3\xa9 x\n\xff",
         .Expected = "\xe9t\xc3\xa9 Y\n\xff"},
    };
}

TEST(ReplaceFidelity, TheCopyDiffersOnlyAtTheReplacements) {
    for (const TFidelityCase& c : FidelityCases()) {
        // The changed bytes reach the disk by a different way in each mode, and both have to give
        // the same result.
        for (const bool overwrite : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (overwrite ? " (overwrite)" : " (side copy)"));
            TestFolder folder;
            const std::string path = folder / "f.txt";
            WriteFile(path, c.Original);
            auto record = Searched(path, "x");
            // A file classed as binary would be refused, and the case would then test nothing.
            // This is why the long cases begin with a short line.
            ASSERT_EQ(record->FileClass, FileClassText);
            TRig rig("Y", overwrite, false);
            rig.Engine.ReplaceInFile(*record);
            EXPECT_EQ(ReadBytes(overwrite ? path : path + ".new"), c.Expected);
            if (!overwrite) {
                EXPECT_EQ(ReadBytes(path), c.Original);
            }
        }
    }
}

TEST(ReplaceFidelity, WithUndoTheReplaceWritesTheSameAndTheUndoGivesEveryByteBack) {
    for (const TFidelityCase& c : FidelityCases()) {
        // A second hard link makes the engine write into the existing file, while a single name
        // lets it put the copy in place by rename. The undo has to work after either.
        for (const bool hardLinked : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (hardLinked ? " (in place)" : " (by rename)"));
            TestFolder folder;
            const std::string path = folder / "f.txt";
            WriteFile(path, c.Original, 0604);
            if (hardLinked) ::link(path.c_str(), (folder / "g").c_str());
            TFileList list;
            list.Add(Searched(path, "x"));
            TRig rig("Y", true, false);
            // Without this the run leaves nothing to undo, and HasUndoRun below would be false.
            rig.Engine.KeepUndo = true;
            rig.Engine.Run(list, nullptr);
            EXPECT_EQ(ReadBytes(path), c.Expected);
            // An assertion that ends the test, because the undo that follows would have nothing to
            // work on.
            ASSERT_TRUE(HasUndoRun());
            // A host of its own keeps the lines of the undo apart from those of the replace.
            TRecordingReplaceHost undoHost;
            const TUndoOutcome outcome = UndoLastReplace(undoHost);
            EXPECT_EQ(outcome.Restored, 1);
            EXPECT_EQ(ReadBytes(path), c.Original);
            struct stat st {};
            ::stat(path.c_str(), &st);
            // The undo has to give back the mode as well as the bytes. 0604 is unusual enough that
            // a default mode would not pass by chance.
            EXPECT_EQ(st.st_mode & 07777, 0604u);
            // An undo uses up the recorded run, so the same replace cannot be undone twice.
            EXPECT_FALSE(HasUndoRun());
        }
    }
}

TEST(ReplacePreview, ThePiecesAreTheFileAsItIsAndAsTheReplaceLeavesIt) {
    // Every byte reaches the preview once on each side, in file order.
    class TPieceHost : public TRecordingReplaceHost {
    public:
        // The pieces are joined in the order they arrive. A piece that is missing, repeated or out
        // of order therefore makes the result differ from the file.
        std::string Before, After;
        std::vector<std::string> Marked;
        void PreviewPiece(const TPreviewPiece& piece) override {
            Before.append(piece.Before);
            After.append(piece.After);
            // A mark is an offset and a size within its own piece, not within the file, so it is
            // cut out of that piece's text here and copied before the piece goes away.
            for (const auto& [at, size] : piece.AfterMarks)
                Marked.push_back(std::string(piece.After.substr(at, size)));
            for (const auto& [at, size] : piece.BeforeMarks)
                Marked.push_back(std::string(piece.Before.substr(at, size)));
        }
    };
    for (const TFidelityCase& c : FidelityCases()) {
        SCOPED_TRACE(c.Name);
        TestFolder folder;
        const std::string path = folder / "f.txt";
        WriteFile(path, c.Original);
        TFileList list;
        list.Add(Searched(path, "x"));
        TReplaceData options;
        options.ReplaceString = "Y";
        options.Overwrite = true;
        // Overwrite and confirmation are both on, and still the preview must neither ask nor
        // write, which the checks below confirm.
        options.Confirmation = true;
        TProgramData program;
        TPieceHost host;
        // Built by hand because TRig always brings its plain recording host, and this test needs
        // the one that collects the pieces.
        TReplaceEngine engine(options, program, host);
        engine.Preview(list, nullptr);
        EXPECT_EQ(host.Before, c.Original);
        EXPECT_EQ(host.After, c.Expected);
        EXPECT_TRUE(host.Questions.empty());
        // Each mark covers exactly one match or one replacement. A mark off by one position would
        // pick up a neighbouring character or a line end.
        for (const std::string& marked : host.Marked)
            EXPECT_TRUE(marked == "x" || marked == "Y") << marked;
        EXPECT_EQ(ReadBytes(path), c.Original);
        EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"f.txt"});
    }
}

TEST(ReplaceDiff, ANameThatCouldEndItsLineOrPoseAsAnotherIsQuoted) {
    struct TCase {
        std::string Path;
        std::string Name;
    };
    // A line feed in a path would otherwise start a new line of the diff, and "+++ b/etc/passwd"
    // would then read as a header. Control characters become escapes, octal with three digits
    // where there is no letter for them. A space is enough to bring the quotes, while bytes of
    // UTF-8 stay as they are.
    const TCase cases[] = {
        {.Path = "src/a.c", .Name = "a/src/a.c"},
        {.Path = "my file.txt", .Name = "\"a/my file.txt\""},
        {.Path = "x\n+++ b/etc/passwd", .Name = "\"a/x\\n+++ b/etc/passwd\""},
        {.Path = "tab\there", .Name = "\"a/tab\\there\""},
        {.Path = "q\"uote\\", .Name = "\"a/q\\\"uote\\\\\""},
        {.Path = std::string("c\x01r\r", 4), .Name = "\"a/c\\001r\\r\""},
        {.Path = "\xc3\xa9t\xc3\xa9", .Name = "a/\xc3\xa9t\xc3\xa9"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TUnifiedDiff::Name("a/", c.Path), c.Name) << c.Path;
}

TEST(ReplaceFidelity, TheReaderNumbersLinesAsTheSearchDoes) {
    std::vector<std::string> contents;
    for (const TFidelityCase& c : FidelityCases())
        contents.push_back(c.Original);
    // Random texts of line ends, NULs, Ctrl-Z and long runs.
    std::mt19937 random(13);
    // Only every third text draws from all seven characters. The others take the first six and so
    // contain no x.
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\x1A', 'x'};
    for (int i = 0; i < 200; ++i) {
        std::string text;
        // From 0 to 11 parts, so empty files are tried as well.
        const int parts = static_cast<int>(random() % 12);
        for (int p = 0; p < parts; ++p) {
            // About one part in six is a run of 4090 to 4099 letters, just short of a full piece
            // or just past it, so line ends, NULs and Ctrl-Z often fall close to a piece boundary.
            if (random() % 6 == 0)
                text += Repeat('a', 4090 + random() % 10);
            else
                text += alphabet[random() % (i % 3 == 0 ? 7 : 6)];
        }
        contents.push_back(text);
    }
    TestFolder folder;
    for (const std::string& text : contents) {
        const std::string path = folder / "r.txt";
        WriteFile(path, text);
        std::vector<std::string> searched;
        {
            // The lines the search would see are the reference. The block ends the life of this
            // file object before the raw reader opens the same path.
            TOpenFile file(path, false, FileClassText);
            std::string line;
            while (file.ReadLine(line) != TOpenFile::EndOfFile)
                searched.push_back(line);
        }
        std::vector<std::string> ours;
        std::string joined;
        // The test opens the descriptor and closes it itself once the reader is done.
        const int fd = ::open(path.c_str(), O_RDONLY);
        TRawLineReader reader(fd);
        TRawLine line;
        while (reader.Next(line)) {
            joined += line.Raw;
            // Bytes the search does not count as a line arrive with IsLine false: they belong in
            // the copy but must not take a line number. TextLength cuts Raw down to the part the
            // search sees, so the line end is left out.
            if (line.IsLine) ours.push_back(line.Raw.substr(0, line.TextLength));
        }
        ::close(fd);
        // Joined, the raw parts must be the file itself, because a replace writes them back and a
        // byte missing here would be missing in the copy.
        EXPECT_EQ(joined, text);
        // Records carry line numbers, so one entry too many or too few would send all later
        // matches to the wrong line.
        EXPECT_EQ(ours, searched);
    }
}

// --- Links, permission bits --------------------------------------------------

TEST(ReplaceInFile, HardLinkedFileIsWrittenInPlace) {
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, "x\r\nkeep\n", 0600);
    ASSERT_EQ(::link(path.c_str(), (folder / "other.txt").c_str()), 0);
    // Taken before the replace, to show afterwards that the same file was written and not another
    // put under its name.
    const ino_t inode = Inode(path);
    auto record = Searched(path, "x");
    // The replacement is longer than the match, so the file has to grow in place and everything
    // after the change moves back.
    TRig rig("longer", true, false);
    rig.Engine.ReplaceInFile(*record);
    EXPECT_EQ(ReadBytes(path), "longer\r\nkeep\n");
    // A rename would have changed a.txt alone and left the other name with the old bytes.
    EXPECT_EQ(ReadBytes(folder / "other.txt"), "longer\r\nkeep\n");
    EXPECT_EQ(Inode(path), inode);
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_EQ(FolderEntries(folder.Path), (std::vector<std::string>{"a.txt", "other.txt"}));
}

TEST(ReplaceInFile, SymbolicLinkIsFollowedToItsTarget) {
    TestFolder folder;
    // The target gets a folder of its own, so that files made beside the link can be told from
    // files made beside the target.
    ASSERT_EQ(::mkdir((folder / "real").c_str(), 0755), 0);
    const std::string target = folder / "real/t.txt";
    WriteFile(target, "x\n", 0604);
    ASSERT_EQ(::symlink(target.c_str(), (folder / "link.txt").c_str()), 0);
    // The record holds the path of the link, and the engine has to find the target by itself.
    auto record = Searched(folder / "link.txt", "x");
    TRig rig("Y", true, true);
    rig.Engine.ReplaceInFile(*record);
    struct stat st {};
    // lstat describes the link, where stat would follow it. A rename over the link's name would
    // have left a plain file here.
    ASSERT_EQ(::lstat((folder / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(target), "Y\n");
    EXPECT_EQ(Mode(target), 0604u);
    // The backup stands beside the link and is named after it, while the changed text goes to the
    // target.
    EXPECT_EQ(ReadBytes(folder / "link.txt.bak"), "x\n");
    EXPECT_EQ(FolderEntries(folder / "real"), std::vector<std::string>{"t.txt"});
}

TEST(ReplaceInFile, ReadOnlyFileIsNotOverwritten) {
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, "x\n", 0444);
    auto record = Searched(path, "x");
    TRig rig("Y", true, true);
    rig.Engine.ReplaceInFile(*record);
    EXPECT_EQ(rig.Host.Log, std::vector<std::string>{RefusedReadOnlyText});
    EXPECT_EQ(ReadBytes(path), "x\n");
    // A backup was asked for, but the refusal comes first, so none is left behind.
    EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"a.txt"});
}

TEST(ReplaceInFile, FileChangedWhileTheQuestionWasOpenIsNotReplaced) {
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, "x\nx\n");
    auto record = Searched(path, "x");
    TRig rig("Y", true, true);
    rig.Options.Confirmation = true;
    // Stands for another program that saves the file while the user is still thinking about the
    // second match. By then the first match has been accepted, so the engine already holds changes
    // based on the old bytes.
    rig.Host.OnConfirm = [&] {
        if (rig.Host.Questions.size() == 2) {
            // The stream is a temporary and closes at the end of the statement, so the new bytes
            // are in the file before the engine gets its answer.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << "saved elsewhere\n";
        }
    };
    rig.Engine.ReplaceInFile(*record);
    EXPECT_EQ(ReadBytes(path), "saved elsewhere\n");
    EXPECT_EQ(rig.Host.Log, std::vector<std::string>{RefusedChangedText});
    // Neither a backup nor a working copy stays behind, even though the change came to light only
    // after the questions had begun.
    EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"a.txt"});
}

// --- Faults -------------------------------------------------------------------

// Runs the replace of one file in a forked child, whose report lines come
// back through a file. limitAtCommit: the file size limit is set only once
// the side copy is complete; otherwise from the start.
std::vector<std::string> ReplaceInChild(const TestFolder& folder, const TFileData& record,
                                        TReplaceData options, rlim_t limit, bool limitAtCommit,
                                        bool unprivileged = false) {
    // Placed beside the test folder and not in it, so the log does not turn up when the tests list
    // the folder's entries.
    const std::string logPath = folder / "../" + BaseName(folder.Path) + ".log";
    const pid_t child = ::fork();
    if (child == 0) {
        // By default a write beyond the file size limit kills the process. With the signal ignored
        // the write fails with "File too large" instead, which stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // The group is changed first, because the process may no longer change it once it has
        // given up root. If either call fails, exit code 3 makes the check in the parent fail
        // instead of testing with root's rights.
        if (unprivileged && ::geteuid() == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        }
        rlimit original{};
        ::getrlimit(RLIMIT_FSIZE, &original);
        const auto setLimit = [&] {
            // Only the soft limit is lowered and the hard limit keeps its value, so the child can
            // raise the limit again afterwards, even without privileges.
            rlimit lowered = original;
            lowered.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        };
        TProgramData program;
        TRecordingReplaceHost host;
        TReplaceEngine engine(options, program, host);
        // As a hook, the lowered limit takes effect when the side copy is complete, so what fails
        // is the step after it. Set at once, it already applies to the writing of the copy.
        if (limitAtCommit)
            engine.BeforeCommit = setLimit;
        else if (limit != RLIM_INFINITY)
            setLimit();
        engine.ReplaceInFile(record);
        ::setrlimit(RLIMIT_FSIZE, &original);
        {
            // The limit was raised again just before, or the log itself could not be written. The
            // inner block closes the stream, because _exit runs no destructors and would lose what
            // is still buffered.
            std::ofstream log(logPath, std::ios::binary);
            for (const std::string& line : host.Log)
                log << line << '\n';
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Catches a child that crashed or could not give up its privileges. An empty log alone would
    // not tell that from a replace that reported nothing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> lines;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ::unlink(logPath.c_str());
    return lines;
}

TReplaceData Options(const std::string& replacement, bool overwrite, bool backup) {
    TReplaceData options;
    options.ReplaceString = replacement;
    options.Overwrite = overwrite;
    options.MakeBackup = backup;
    return options;
}

const std::string FaultOriginal =
    Repeat('a', 100) + " x\n" + Repeat('b', 100) + " x\n"; // 206 bytes

TEST(ReplaceFaults, FullDiskDuringTheSideCopyLeavesTheOriginal) {
    // The copy grows beyond the limit the original fits in.
    for (const bool overwrite : {false, true}) {
        TestFolder folder;
        const std::string path = folder / "a.txt";
        WriteFile(path, FaultOriginal);
        auto record = Searched(path, "x");
        // Each of the two x becomes 100 characters: 206 - 2 + 200 gives a copy of 404 bytes. That
        // is beyond the limit of 300, while the original with its 206 fits.
        const auto log = ReplaceInChild(folder, *record,
                                        Options(Repeat('Z', 100), overwrite, false), 300, false);
        ASSERT_EQ(log.size(), 1u);
        // With a side copy the user needs the name of the file that failed. With overwrite the
        // copy is only a step on the way, so the message says what became of the original instead.
        const std::string expected =
            overwrite ? "Replace not performed - the changed copy could not be "
                        "written: File too large. The original file is unchanged."
                      : "Replace not performed - the changed copy could not be "
                        "saved in " +
                            path + ".new: File too large.";
        EXPECT_EQ(log[0], expected);
        EXPECT_EQ(ReadBytes(path), FaultOriginal);
        // The part of the copy written before the limit was reached has to be removed, in both
        // modes.
        EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"a.txt"});
    }
}

TEST(ReplaceFaults, FullDiskWhenTheBackupIsMadeLeavesTheOriginal) {
    // The copy shrinks below the limit; the backup of the original does not fit.
    for (const bool hardLinked : {false, true}) {
        TestFolder folder;
        const std::string path = folder / "a.txt";
        WriteFile(path, FaultOriginal);
        // The second link takes the engine the in-place way, and there too the backup must be
        // complete before the original is touched.
        if (hardLinked) {
            ASSERT_EQ(::link(path.c_str(), (folder / "b.txt").c_str()), 0);
        }
        // Every "a" goes: the copy shrinks to 106 bytes.
        auto record = Searched(path, "a");
        // Without its 100 "a" the copy has 106 bytes and fits the limit of 150. The backup needs
        // the full 206 and fails, so the limit hits just this step.
        const auto log = ReplaceInChild(folder, *record, Options("", true, true), 150, false);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "Replace not performed - the backup " + path +
                              ".bak could not be made: File too large. The original file is "
                              "unchanged.");
        EXPECT_EQ(ReadBytes(path), FaultOriginal);
        EXPECT_FALSE(Exists(path + ".bak"));
        // Only the names that were there at the start: one file, or two with the link. An
        // unfinished backup or working copy would add to the count.
        EXPECT_EQ(FolderEntries(folder.Path).size(), hardLinked ? 2u : 1u);
    }
}

TEST(ReplaceFaults, FullDiskDuringTheFinalInPlaceWriteRestoresTheOriginal) {
    // Several hard links: the copy is written over the original in place and
    // fails half-way once the limit is lowered after the side copy.
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, FaultOriginal);
    ASSERT_EQ(::link(path.c_str(), (folder / "b.txt").c_str()), 0);
    auto record = Searched(path, "x");
    // The copy of 404 bytes is finished before the limit falls to 206. Writing it over the
    // original then breaks off at byte 206, and the 206 bytes of the original just fit when they
    // are put back.
    const auto log =
        ReplaceInChild(folder, *record, Options(Repeat('Z', 100), true, false), 206, true);
    ASSERT_EQ(log.size(), 1u);
    // Only the beginning is compared, so the end of the message, after "The original file", can
    // change without touching this test.
    EXPECT_TRUE(log[0].starts_with("Replace not performed - the original file could not be "
                                   "written: File too large. The original file "))
        << log[0];
    EXPECT_EQ(ReadBytes(path), FaultOriginal);
    EXPECT_EQ(FolderEntries(folder.Path), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(ReplaceFaults, FullDiskAfterTheSideCopyWithRenameStillReplaces) {
    // Replacing by rename writes nothing more: the lowered limit does no harm.
    TestFolder folder;
    const std::string path = folder / "a.txt";
    WriteFile(path, FaultOriginal);
    auto record = Searched(path, "x");
    // With a limit of 0 not a single byte can be written to a file after the side copy, so success
    // here shows that the rename is all that is left to do.
    const auto log = ReplaceInChild(folder, *record, Options("Y", true, false), 0, true);
    EXPECT_EQ(log, (std::vector<std::string>{"2 changes made",
                                             "Changes have been made to the original file"}));
    EXPECT_EQ(ReadBytes(path), Repeat('a', 100) + " Y\n" + Repeat('b', 100) + " Y\n");
}

TEST(ReplaceFaults, ReadOnlyFolder) {
    struct TCase {
        bool Overwrite;
        bool Backup;
        const char* Expected; // "$" stands for the file's path; empty: replaced
    };
    const TCase cases[] = {
        {.Overwrite = false,
         .Backup = false,
         .Expected =
             "Replace not performed - the changed copy could not be saved in $.new: Permission "
             "denied."},
        {.Overwrite = true,
         .Backup = true,
         .Expected =
             "Replace not performed - the backup $.bak could not be made: Permission denied. The "
             "original file is unchanged."},
        // The file itself may be written: it is, in place.
        {.Overwrite = true, .Backup = false, .Expected = ""},
    };
    for (const TCase& c : cases) {
        TestFolder folder;
        const std::string path = folder / "a.txt";
        // Mode 0666 lets the unprivileged child write the file itself, so only the folder stands
        // in its way. This is what makes the third case succeed.
        WriteFile(path, "x\n", 0666);
        auto record = Searched(path, "x");
        // Permission bits do not hold root back, so the two branches reach the same state
        // differently: root gives up its rights in the child, and any other user takes away its
        // own right to write to the folder.
        if (::geteuid() == 0) {
            // Root writes everywhere: the child drops to "nobody", for whom
            // the folder is read-only; the private temporary folder is
            // handed to it as well.
            ::chmod(folder.Path.c_str(), 0755);
            ::chown(PrivateTempFolder().c_str(), 65534, 65534);
            // The child also has to write its journal, in folders that belong to root at this
            // point. Without the change of owner it would fail there and not at the folder under
            // test.
            for (const std::string& home : {JournalHome().Path, ReplaceJournalFolder()})
                ::chown(home.c_str(), 65534, 65534);
        } else {
            ::chmod(folder.Path.c_str(), 0555);
        }
        const auto log = ReplaceInChild(folder, *record, Options("Y", c.Overwrite, c.Backup),
                                        RLIM_INFINITY, false, true);
        ::chmod(folder.Path.c_str(), 0755);
        // Gives the shared folders back to root, since later cases and tests use them from this
        // process.
        if (::geteuid() == 0) {
            ::chown(PrivateTempFolder().c_str(), 0, 0);
            for (const std::string& home : {JournalHome().Path, ReplaceJournalFolder()})
                ::chown(home.c_str(), 0, 0);
        }
        std::string expected = c.Expected;
        if (const auto at = expected.find('$'); at != std::string::npos)
            expected.replace(at, 1, path);
        // An empty text in the table marks the case that succeeds, where the report has two lines
        // instead of one refusal.
        if (expected.empty()) {
            EXPECT_EQ(log, (std::vector<std::string>{
                               "1 changes made", "Changes have been made to the original file"}));
            EXPECT_EQ(ReadBytes(path), "Y\n");
        } else {
            EXPECT_EQ(log, std::vector<std::string>{expected});
            EXPECT_EQ(ReadBytes(path), "x\n");
        }
        // Holds for refusal and success alike: nothing could be created in this folder, and the
        // replace in place needs no second name in it.
        EXPECT_EQ(FolderEntries(folder.Path), std::vector<std::string>{"a.txt"});
    }
}

} // namespace
