// SearchEngineTest.cpp - the folder walk, the filters, the skip log, the ZIP
// seam, the re-search of the result list, stop, and bad input.
#include "engine/SearchEngine.h"

#include "EngineTestSupport.h"
#include "platform/files/FolderList.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace lintrove;
using lintrove::testing::EngineRig;
using lintrove::testing::LocalTime;
using lintrove::testing::MakeTree;
using lintrove::testing::SetMTime;
using lintrove::testing::TestFolder;
using Paths = std::vector<std::string>;

namespace {

// The files the walk searches for one specification, in order, by the walk
// rule stated independently: find the entry that starts the folder's file
// processing, walk the folders listed before it, process, walk the rest.
void ExpectedWalk(const std::string& folder, const std::string& spec, const TSearchData& d,
                  Paths& out) {
    // The listing that fixes the order is taken with "*.*", not with spec, so the entry that
    // starts the file processing is the same for each specification. The files themselves come
    // from a second listing, made with spec further down.
    std::vector<FindEntry> all;
    ListFolder(folder, "*.*", all);
    const auto dot = [](const FindEntry& e) { return e.Name[0] == '.'; };
    // Without recursion a folder is never descended into, and so may itself be the entry that
    // starts the processing. With recursion only entries other than folders can start it.
    const auto descended = [&](const FindEntry& e) {
        return e.Kind == EntryKind::Folder && d.RecurseSubdirectories;
    };
    // Files listed after the starter also reach this lambda and return at once, as they are not
    // descended. A folder whose name begins with "_vti" is dropped only here, so it doesn't start
    // the file processing either. The prefix test minds case: "_VTI_cnf" is walked.
    const auto walk = [&](const FindEntry& e) {
        if (dot(e) || !descended(e)) return;
        if (d.SkipUnderscoreDirs && e.Name.rfind("_vti", 0) == 0) return;
        ExpectedWalk(JoinPath(folder, e.Name), spec, d, out);
    };
    // Example with recursion, for a listing of d1/, .x, f.txt, d2/: the starter is f.txt, so d1 is
    // walked first, then the folder's files are added, then d2 is walked. If there is no starter,
    // the range ends at all.end(): the subfolders are walked and no file is added, not even a
    // dot-file.
    const auto starter = std::find_if(all.begin(), all.end(),
                                      [&](const FindEntry& e) { return !dot(e) && !descended(e); });
    std::for_each(all.begin(), starter, walk);
    if (starter != all.end()) {
        std::vector<FindEntry> files;
        // This listing isn't tested for a leading dot, so once some other entry has started the
        // processing, dot-files that fit spec are added as well. Folders that fit spec are left
        // out by the kind test.
        ListFolder(folder, spec, files);
        for (const auto& f : files)
            if (f.Kind == EntryKind::File) out.push_back(JoinPath(folder, f.Name));
        std::for_each(std::next(starter), all.end(), walk);
    }
}

// Folders form the outer loop and specifications the inner one, and repeats are kept: a file
// reached by two walks stands in the result twice, as the engine is expected to report it.
Paths Expected(const TSearchData& d) {
    Paths out;
    for (const auto& folder : d.Folders)
        for (const auto& spec : d.FileSpecs)
            ExpectedWalk(folder, spec, d, out);
    return out;
}

bool Contains(const Paths& paths, const std::string& p) {
    return std::find(paths.begin(), paths.end(), p) != paths.end();
}

} // namespace

// Compares the engine's rows with Expected for the four combinations of skipping and recursion.
// The separate checks of named files after that don't depend on Expected, so a mistake shared by
// both walks would still show.
TEST(Walk, ProcessingOrderDotNamesAndVtiFolders) {
    TestFolder dir;
    const std::string r = dir.Path;
    MakeTree(r, {".hidden.txt", ".dotdir/", ".dotdir/e.txt", "_vti_cnf/", "_vti_cnf/f.txt",
                 "_VTI_cnf/", "_VTI_cnf/g.txt", "_other/", "_other/h.txt", "s3/", "s3/sub/",
                 "s3/sub/i.txt", "onlydot/", "onlydot/.j.txt", "dotandsub/", "dotandsub/.k.txt",
                 "dotandsub/inner/", "dotandsub/inner/l.txt"});
    // Add files and folders to the top until the listing holds a walked
    // folder both before and after the entry that starts file processing.
    for (int i = 0; i < 40; ++i) {
        // Each round adds one file and one folder with a file in it, then lists the top again. The
        // loop ends as soon as a "d" folder stands on both sides of the first file, and after 40
        // rounds at the latest.
        MakeTree(r, {"f" + std::to_string(i) + ".txt", "d" + std::to_string(i) + "/",
                     "d" + std::to_string(i) + "/in.txt"});
        std::vector<FindEntry> all;
        ListFolder(r, "*.*", all);
        // With recursion this is the entry that starts the processing of the top folder: the first
        // that is neither a dot name nor a folder.
        const auto first = std::find_if(all.begin(), all.end(), [](const FindEntry& e) {
            return e.Name[0] != '.' && e.Kind == EntryKind::File;
        });
        const auto isD = [](const FindEntry& e) {
            return e.Name[0] == 'd' && e.Kind == EntryKind::Folder;
        };
        if (std::any_of(all.begin(), first, isD) && std::any_of(first, all.end(), isD)) break;
    }

    for (const bool skipVti : {false, true}) {
        for (const bool recurse : {true, false}) {
            // A new rig for each combination, so rows and counters start from nothing.
            EngineRig rig;
            rig.Data.Folders = {r};
            rig.Data.SkipUnderscoreDirs = skipVti;
            rig.Data.RecurseSubdirectories = recurse;
            rig.Engine.Search();
            const Paths rows = rig.Host.RowPaths();
            const std::string what = std::string(skipVti ? "skip _vti" : "walk _vti") +
                                     (recurse ? ", recursive" : ", flat");
            // Whole vectors are compared, so order and repeats count, not just which files were
            // found. The tree must stay unchanged between the engine's walk and the one made by
            // Expected.
            EXPECT_EQ(rows, Expected(rig.Data)) << what;
            EXPECT_EQ(rig.Engine.FilesSearched, static_cast<int32_t>(rows.size())) << what;
            // The top folder holds other files that start its processing, so its dot-file is taken
            // along. A dot folder is not entered, whatever the options.
            EXPECT_TRUE(Contains(rows, r + "/.hidden.txt")) << what;
            EXPECT_FALSE(Contains(rows, r + "/.dotdir/e.txt")) << what;
            // The folder onlydot has no entry that could start the processing. In dotandsub the
            // only other entry is a folder, which recursion walks instead of letting it start.
            // Without recursion neither folder is entered, so both files are absent in all four
            // runs.
            EXPECT_FALSE(Contains(rows, r + "/onlydot/.j.txt")) << what;
            EXPECT_FALSE(Contains(rows, r + "/dotandsub/.k.txt")) << what;
            EXPECT_EQ(Contains(rows, r + "/_vti_cnf/f.txt"), recurse && !skipVti) << what;
            EXPECT_EQ(Contains(rows, r + "/_VTI_cnf/g.txt"), recurse) << what;
            EXPECT_EQ(Contains(rows, r + "/_other/h.txt"), recurse) << what;
            EXPECT_EQ(Contains(rows, r + "/s3/sub/i.txt"), recurse) << what;
            EXPECT_TRUE(rig.Stats.Completed) << what;
        }
    }
}

TEST(Walk, FolderEntriesStartFileProcessingOnlyWithoutRecursion) {
    // A folder holding a subfolder and a dot-file: recursion walks into the
    // subfolder and the dot-file is never processed; without recursion the
    // subfolder entry starts the processing and the dot-file is searched.
    TestFolder dir;
    MakeTree(dir.Path, {"sub/", "sub/in.txt", ".dot.txt"});
    for (const bool recurse : {true, false}) {
        EngineRig rig;
        rig.Data.Folders = {dir.Path};
        rig.Data.RecurseSubdirectories = recurse;
        rig.Engine.Search();
        EXPECT_EQ(rig.Host.RowPaths(),
                  recurse ? Paths{dir / "sub/in.txt"} : Paths{dir / ".dot.txt"});
    }
}

TEST(Walk, EachSpecificationIsAWalkOfItsOwn) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.c", "b.txt", "sub/", "sub/c.C", "sub/d.h"});
    EngineRig rig;
    rig.Data.Folders = {dir.Path, dir.Path + "/sub"};
    rig.Data.FileSpecs = {"*.c", "*.*"};
    rig.Engine.Search();
    const Paths rows = rig.Host.RowPaths();
    EXPECT_EQ(rows, Expected(rig.Data));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), dir / "a.c"), 2)
        << "two specifications, two rows";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), dir / "sub/c.C"), 4) << "two folders, two specs";
    // Walk by walk: the top folder gives 2 files for "*.c" (a.c and sub/c.C, as the pattern
    // ignores case) and 4 for "*.*"; sub gives 1 and 2. That makes 9 files, and with one match in
    // each also 9 matches.
    EXPECT_EQ(rig.List.Count(), 9);
    EXPECT_EQ(rig.Engine.FilesSearched, 9);
    EXPECT_EQ(rig.Engine.MatchCount, 9);
}

TEST(Walk, StatusShowsFolderAndFileAndSpecialEntriesArePassedOver) {
    TestFolder dir;
    // The text after "=" becomes the content of the file. Here it holds no match, so Rows stays
    // empty although the file is searched. A row would appear if the link to target were followed,
    // since t.txt has the default content, which matches.
    MakeTree(dir.Path, {"sub/", "sub/a.txt=yyy\n", "target/", "target/t.txt"});
    // Opening a pipe for reading normally blocks until something opens it for writing, so a walk
    // that treated this entry as a file could hang here.
    ASSERT_EQ(mkfifo((dir / "sub/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "sub/link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink((dir / "sub/a.txt").c_str(), (dir / "sub/link.txt").c_str()), 0);
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "sub/dangling").c_str()), 0);
    EngineRig rig;
    rig.Data.Folders = {dir / "sub"};
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesSearched, 2) << "a.txt and the link to it";
    const auto& s = rig.Host.Statuses;
    EXPECT_NE(std::find(s.begin(), s.end(), "Searching " + dir / "sub/a.txt"), s.end());
    EXPECT_EQ(s.front(), "Searching /") << "the pass starts with empty folder and file";
    EXPECT_EQ(s.back(), "Searching /");
    EXPECT_TRUE(rig.Host.Rows.empty());
}

TEST(Filters, SizeBoundsAreStrictAnd64Bit) {
    TestFolder dir;
    struct Case {
        uint8_t mode;
        int64_t size;
        bool passes;
    } cases[] = {
        {0, 0, true},
        {1, 1000, false},
        {1, 1001, true},
        {2, 999, true},
        {2, 1000, false},
        {3, 1000, false},
        {3, 1001, true},
        {3, 99999, true},
        {3, 100000, false},
        {4, 10, false},
        {255, 10, false},
        // Sizes beyond 32 bits compare as they are, never wrapped.
        {1, (int64_t{1} << 32) + 5, true},
        {2, (int64_t{1} << 32) + 5, false},
    };
    // Three modes share 1000 as their bound, so the table can test the same sizes against each:
    // 1000 itself fails "greater than", "less than" and the lower end of the range.
    EngineRig rig;
    rig.Data.GreaterThanSize = 1000;
    rig.Data.LessThanSize = 1000;
    rig.Data.MinSize = 1000;
    rig.Data.MaxSize = 100000;
    for (const auto& c : cases) {
        const std::string path = dir.Write("f", "");
        // Sets the length without writing data, so even the size above 4 GB costs next to nothing.
        // It has to come before the record is made, because the record takes its size from the
        // file at that moment.
        ASSERT_EQ(truncate(path.c_str(), c.size), 0);
        const TFileData record(dir.Path, "f");
        ASSERT_EQ(record.Size, c.size);
        // The mode is cast from a plain number so that values such as 4 and 255 reach the filter
        // too; for these the table expects the file to be refused. In 32 bits the size 2^32 + 5
        // would become 5 and turn both of the last two results around.
        rig.Data.SizeFilterMode = static_cast<TSizeFilterMode>(c.mode);
        EXPECT_EQ(rig.Engine.SizeFilterPasses(record), c.passes)
            << "mode " << int(c.mode) << " size " << c.size;
    }
}

TEST(Filters, DateBoundsRoundTheFileToTheNearestDay) {
    TestFolder dir;
    EngineRig rig;
    // The clock is held at one moment, so the day numbers computed from it here and the ones the
    // engine uses agree however long the test runs.
    const TDateTime now = FileTimeToDateTime(LocalTime(0, 10));
    rig.Engine.Clock = [now] { return now; };
    const auto today = static_cast<int32_t>(std::floor(now));
    rig.Data.GreaterThanDays = 7;
    rig.Data.LessThanDays = 7;
    // The range mode compares the file's time without rounding, unlike the other two. At 1 o'clock
    // 7 days back the time is today - 7 + 1/24, which is above MinDate and passes; rounded, it
    // would equal the bound and fail. In the same way, 5 days back at 1 o'clock is above MaxDate.
    rig.Data.MinDate = today - 7;
    rig.Data.MaxDate = today - 5;
    // Noon rounds to the even one of its two days.
    const bool noonGoesUp = (today - 8) % 2 != 0;
    struct Case {
        uint8_t mode;
        int daysBack, hour;
        bool passes;
    } cases[] = {
        {0, 100, 10, true}, {2, 6, 10, true}, // 6 days old passes "less than 7 days old"
        {2, 7, 10, false},  {2, 7, 13, true}, // after noon counts as the next day
        {1, 8, 10, true},                     // "greater than 7 days old"
        {1, 7, 10, false},  {1, 7, 11, false}, {1, 8, 13, false}, {3, 6, 10, true},
        {3, 7, 0, false}, // the bounds themselves are outside
        {3, 5, 0, false},   {3, 5, 1, false},  {3, 7, 1, true},   {9, 0, 10, false},
    };
    // For example, 7 days back at 13 hours rounds up to today - 6, which is later than today - 7,
    // so "less than 7 days" passes. 8 days back at 13 hours rounds to today - 7, which is not
    // earlier than today - 7, so "greater than 7 days" fails.
    for (const auto& c : cases) {
        dir.Write("f", "x\n");
        SetMTime(dir / "f", LocalTime(c.daysBack, c.hour));
        const TFileData record(dir.Path, "f");
        rig.Data.DateFilterMode = static_cast<TDateFilterMode>(c.mode);
        EXPECT_EQ(rig.Engine.DateFilterPasses(record), c.passes)
            << "mode " << int(c.mode) << ", " << c.daysBack << " days back at " << c.hour;
    }
    dir.Write("f", "x\n");
    SetMTime(dir / "f", LocalTime(8, 12));
    rig.Data.DateFilterMode = TDateFilterMode::NewerThan;
    // With 8 days the file must round to a day after today - 8, so it passes just when noon goes
    // up to today - 7.
    rig.Data.LessThanDays = 8;
    EXPECT_EQ(rig.Engine.DateFilterPasses(TFileData(dir.Path, "f")), noonGoesUp);
}

TEST(Filters, TheLaterFailingTestGivesTheReason) {
    TestFolder dir;
    // bin.dat has the letters of text.txt but no line end, and the cases count it as binary. b.ZiP
    // doesn't have the content of an archive, so its case shows that the extension alone decides.
    MakeTree(dir.Path, {"text.txt=abc\n", "bin.dat=abc", "a.zip=PK\3\4", "b.ZiP=x\n"});
    SetMTime(dir / "text.txt", LocalTime(30, 10));
    SetMTime(dir / "bin.dat", LocalTime(30, 10));
    struct Case {
        const char* what;
        const char* file;
        uint8_t size, date;
        bool skipText, skipBinary, zips;
        const char* reason;
    } cases[] = {
        {"passes", "text.txt", 0, 0, false, true, false, nullptr},
        {"size", "text.txt", 1, 0, false, false, false, SkipSize},
        {"size and date: date", "text.txt", 1, 2, false, false, false, SkipDate},
        {"size and text: text", "text.txt", 1, 0, true, false, false, SkipText},
        {"date and binary: binary", "bin.dat", 0, 2, false, true, false, SkipBinary},
        {"binary file, text skipped", "bin.dat", 0, 0, true, false, false, nullptr},
        {"zip wins over all", "a.zip", 1, 2, true, true, true, SkipZip},
        {"zip extension without case", "b.ZiP", 0, 0, false, false, true, SkipZip},
        {"zip not searched", "a.zip", 0, 0, false, false, false, nullptr},
    };
    // The cases fix the precedence: size gives way to date, date to the file class, and all of
    // them to ZIP. A file that fails several tests reports just the last of these.
    for (const auto& c : cases) {
        EngineRig rig;
        rig.Data.SizeFilterMode = static_cast<TSizeFilterMode>(c.size);
        rig.Data.DateFilterMode = static_cast<TDateFilterMode>(c.date);
        rig.Data.SkipTextFiles = c.skipText;
        rig.Data.SkipBinaryFiles = c.skipBinary;
        rig.Data.SearchZips = c.zips;
        // Null means that the file passes. Both sides turn it into an empty string, so a missing
        // reason compares equal only to a missing reason.
        const char* reason = rig.Engine.SkipReason(TFileData(dir.Path, c.file));
        EXPECT_STREQ(reason ? reason : "", c.reason ? c.reason : "") << c.what;
    }
}

TEST(Filters, SkippedFilesAreCountedAndLoggedInTheSearchPassOnly) {
    TestFolder dir;
    MakeTree(dir.Path, {"big.txt=" + std::string(2000, 'x') + "\n", "small.txt=x\n", "sub/",
                        "sub/big2.txt=" + std::string(3000, 'x') + "\n"});
    for (const bool showLog : {true, false}) {
        EngineRig rig;
        rig.Data.Folders = {dir.Path};
        rig.Data.ShowLog = showLog;
        rig.Data.SizeFilterMode = TSizeFilterMode::SmallerThan;
        rig.Data.LessThanSize = 1000;
        // Counting applies the filters as the search does: the two big files are skipped and
        // small.txt remains.
        ASSERT_TRUE(rig.Engine.CountFiles());
        EXPECT_EQ(rig.Stats.FilesCounted, 1);
        EXPECT_EQ(rig.Engine.FilesSkipped, 2);
        EXPECT_TRUE(rig.Host.Log.empty()) << "the counting pass logs nothing";
        EXPECT_TRUE(rig.Host.Statuses.empty()) << "the counting pass publishes nothing";
        rig.Engine.Search();
        // Still 2 and not 4: the search pass starts its count of skipped files anew instead of
        // adding to what the counting pass left.
        EXPECT_EQ(rig.Stats.FilesSkipped, 2);
        EXPECT_EQ(rig.Stats.FilesSearched, 1);
        // Compared as a set, so the check doesn't depend on whether sub is walked before or after
        // big.txt.
        std::set<std::string> log(rig.Host.Log.begin(), rig.Host.Log.end());
        if (showLog)
            EXPECT_EQ(
                log, (std::set<std::string>{"Skipped: " + dir / "big.txt" + ", " + SkipSize,
                                            "Skipped: " + dir / "sub/big2.txt" + ", " + SkipSize}));
        else
            EXPECT_TRUE(log.empty());
    }
}

TEST(Filters, UnreadableFileIsUnclassifiedAndStillSearched) {
    TestFolder dir;
    MakeTree(dir.Path, {"locked.txt=x\n", "open.txt=x\n", "closed/", "closed/in.txt=x\n"});
    ASSERT_EQ(chmod((dir / "locked.txt").c_str(), 0), 0);
    ASSERT_EQ(chmod((dir / "closed").c_str(), 0), 0);
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Data.SkipTextFiles = true;
    rig.Data.SkipBinaryFiles = true;
    rig.Data.ShowLog = true;
    {
        // Root can open files whatever their mode bits say, so the search has to run with
        // privileges dropped. The inner block ends that state before the mode is put back and the
        // results are checked.
        lintrove::testing::UnprivilegedScope scope(dir.Path);
        if (!scope.Usable()) GTEST_SKIP() << "cannot drop privileges";
        rig.Engine.Search();
    }
    // Without its mode bits an ordinary user could not list the folder, and so could not empty it
    // when the test's files are removed.
    chmod((dir / "closed").c_str(), 0755);
    // locked.txt is the one file searched: it can't be read, so it is neither text nor binary, and
    // it yields no row. open.txt is the one skipped. The file in the closed folder is in neither
    // count, because the walk never sees it.
    EXPECT_EQ(rig.Engine.FilesSearched, 1) << "class 0 passes both class filters";
    EXPECT_EQ(rig.Engine.FilesSkipped, 1);
    EXPECT_EQ(rig.Host.Log, Paths{"Skipped: " + dir / "open.txt" + ", " + SkipText});
    EXPECT_TRUE(rig.Host.Rows.empty());
    EXPECT_TRUE(rig.Host.Infos.empty()) << "an unreadable subfolder is passed over silently";
}

namespace {

// Stands in for the archive search: runs the member walk over a prepared
// folder of "members" and records what it was given.
class FakeZipSearcher : public TZipSearcher {
public:
    // Has to be set before the engine runs. Each archive walks this same folder, so its files turn
    // up once per archive and pass.
    std::string Members;
    std::vector<std::string> Calls;
    // Filled by the test through the host's status hook, not by this class.
    std::vector<std::string> StatusesInside;
    // The engine must have set ZipPath to the archive before this call. If it hasn't, the entry
    // gets a suffix, and the comparison of Calls then fails with a readable text.
    void SearchZip(TSearchEngine& engine, TFileData& archive) override {
        Calls.push_back(archive.FullPath + (engine.SearchPass ? " search" : " count") +
                        (engine.ZipPath == archive.FullPath ? "" : " (no ZipPath)"));
        // The walk kind is what makes the engine treat the files as members: their records are
        // marked with the archive, and archives among them are skipped, not opened.
        engine.WalkFolder(Members, "*.*", TWalkKind::Members);
    }
};

} // namespace

TEST(Zip, WithoutASearcherArchivesArePassedOver) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.zip=PK\3\4", "b.txt=x\n", "sub/", "sub/C.ZIP=PK\3\4"});
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Data.SearchZips = true;
    rig.Data.ShowLog = true;
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesSearched, 1);
    // The ZIP pass comes across the same two archives again but adds nothing to the count,
    // otherwise it would be 4.
    EXPECT_EQ(rig.Engine.FilesSkipped, 2) << "the archives of the ordinary walk are skipped";
    EXPECT_EQ(rig.Host.RowPaths(), Paths{dir / "b.txt"});
    EXPECT_TRUE(rig.Engine.InZipPass) << "the ZIP pass ran";
}

TEST(Zip, TheSeamGetsEveryArchiveAndMarksTheMembers) {
    TestFolder dir;
    MakeTree(dir.Path, {"top/", "top/a.zip=PK\3\4", "top/sub/", "top/sub/B.Zip=PK\3\4",
                        "top/plain.txt=x\n", "work/", "work/m.txt=x\n", "work/n.zip=x\n"});
    FakeZipSearcher zip;
    zip.Members = dir / "work";
    EngineRig rig;
    // The engine is handed a pointer to a local object, which is declared before the rig and so
    // outlives it.
    rig.Engine.SetZipSearcher(&zip);
    rig.Data.Folders = {dir / "top"};
    rig.Data.SearchZips = true;
    rig.Data.ShowLog = true;
    // ZipPath is set only while an archive is being handled, so this keeps the statuses of members
    // and leaves out those of the ordinary walk.
    rig.Host.OnStatus = [&](const std::string& s) {
        if (!rig.Engine.ZipPath.empty()) zip.StatusesInside.push_back(s);
    };
    ASSERT_TRUE(rig.Engine.CountFiles());
    EXPECT_EQ(rig.Stats.FilesCounted, 3) << "plain.txt and one member per archive";
    rig.Engine.Search();

    // Sorted because the order of the archives is not what is tested here. Four entries mean that
    // each archive was handed over once in each pass.
    std::vector<std::string> calls = zip.Calls;
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{dir / "top/a.zip count", dir / "top/a.zip search",
                                               dir / "top/sub/B.Zip count",
                                               dir / "top/sub/B.Zip search"}));
    ASSERT_EQ(rig.List.Count(), 3);
    EXPECT_EQ(rig.Engine.FilesSearched, 3);
    // a.zip and B.Zip are skipped by the ordinary walk, and work/n.zip is met once for each of the
    // two archives: 2 + 2 = 4.
    EXPECT_EQ(rig.Engine.FilesSkipped, 4) << "two archives in the walk, two nested archives";
    std::set<std::string> zipNames;
    for (const auto& record : rig.List) {
        if (record->FileName == "plain.txt") {
            EXPECT_FALSE(record->InZip);
            continue;
        }
        EXPECT_TRUE(record->InZip);
        // A member's record keeps the real folder it was read from, and only ZipName tells the two
        // records of m.txt apart. The status line, by contrast, shows the archive's path.
        EXPECT_EQ(record->Folder, dir / "work");
        zipNames.insert(record->ZipName);
    }
    EXPECT_EQ(zipNames, (std::set<std::string>{dir / "top/a.zip", dir / "top/sub/B.Zip"}));
    EXPECT_NE(std::find(zip.StatusesInside.begin(), zip.StatusesInside.end(),
                        "Searching " + dir / "top/a.zip" + "/m.txt"),
              zip.StatusesInside.end())
        << "a member shows the archive's path as its folder";
    EXPECT_NE(std::find(rig.Host.Log.begin(), rig.Host.Log.end(),
                        "Skipped: " + dir / "work/n.zip" + ", " + SkipZip),
              rig.Host.Log.end());
}

TEST(SearchAgain, SearchesTheListedFilesWithoutFiltersAndDropsMembers) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt=x\nx\n", "b.txt=x\n", "c.txt=nothing\n"});
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Engine.Search();
    ASSERT_EQ(rig.List.Count(), 2);
    // This record points to a file that exists and matches, so it can be dropped only because of
    // its InZip mark. If it were searched too, there would be 3 files and 5 matches instead of 2
    // and 3.
    auto member = std::make_unique<TFileData>(dir.Path, "a.txt");
    member->InZip = true;
    member->ZipName = dir / "x.zip";
    rig.List.Add(std::move(member));

    rig.Host.Rows.clear();
    rig.Data.SearchFilesInList = true;
    rig.Data.SizeFilterMode = TSizeFilterMode::LargerThan; // no filter applies to a re-search
    // Far above the size of these files, so a single filter test in the re-search would leave no
    // file to search.
    rig.Data.GreaterThanSize = 1 << 30;
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesSearched, 2);
    EXPECT_EQ(rig.Engine.MatchCount, 3);
    EXPECT_EQ(rig.Engine.FilesWithMatches, 2);
    ASSERT_EQ(rig.List.Count(), 2);
    EXPECT_EQ(rig.Host.Rows.size(), 2u);
    for (const auto& r : rig.List)
        EXPECT_FALSE(r->InZip);
    EXPECT_EQ(rig.List[0]->Matches.Count() + rig.List[1]->Matches.Count(), 3) << "not doubled";

    // A file that no longer matches leaves the list; a stop drops the rest.
    dir.Write(rig.List[0]->FileName, "none\n");
    // The stop comes with the first pump, while the first record is being searched. That file no
    // longer matches and leaves the list, and the second is never reached and is dropped as well,
    // so the list ends up empty.
    rig.Host.OnPump = [&] { rig.Engine.Stop(); };
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesSearched, 1);
    EXPECT_EQ(rig.List.Count(), 0);
    EXPECT_FALSE(rig.Stats.Completed);
}

TEST(Stop, EndsThePassAtTheNextTest) {
    TestFolder dir;
    for (int i = 0; i < 20; ++i)
        MakeTree(dir.Path, {"f" + std::to_string(i) + ".txt=x\nx\nx\n"});
    EngineRig rig;
    // The same folder twice, so a full pass searches 2 x 20 = 40 files.
    rig.Data.Folders = {dir.Path, dir.Path};
    rig.Host.OnPump = [&] {
        if (rig.Host.Pumps == 5) rig.Engine.Stop();
    };
    rig.Engine.Search();
    EXPECT_FALSE(rig.Stats.Completed);
    EXPECT_EQ(rig.Engine.FilesSearched, 2) << "stopped inside the second file";
    // The first file gives all 3 of its matches and the second gives 1. A file cut short by the
    // stop stays in the list with what was found so far, hence two records.
    EXPECT_EQ(rig.Engine.MatchCount, 4) << "the second file keeps its first line's match";
    ASSERT_EQ(rig.List.Count(), 2);

    rig.Host.OnPump = nullptr;
    rig.Engine.Search();
    EXPECT_TRUE(rig.Stats.Completed) << "each pass clears the stop";
    EXPECT_EQ(rig.Engine.FilesSearched, 40);

    rig.Host.OnPump = [&] { rig.Engine.Stop(); };
    // The counting pass pumps the host too, so it can be stopped, and it reports that by returning
    // false.
    EXPECT_FALSE(rig.Engine.CountFiles());
}

TEST(Folders, AMissingFolderIsReportedInTheSearchPassAndTheOthersAreSearched) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt=x\n"});
    EngineRig rig;
    rig.Data.Folders = {"/nonexistent/lintrove", dir.Path + "/./", "no-such-relative-folder", ""};
    // Folders that can't be searched don't make the count fail, and they are not reported yet; the
    // search pass does that, so the user sees each message once.
    ASSERT_TRUE(rig.Engine.CountFiles());
    EXPECT_TRUE(rig.Host.Infos.empty());
    EXPECT_EQ(rig.Stats.FilesCounted, 1);
    rig.Engine.Search();
    // The messages come in the order of Data.Folders and show each folder as it was given, not in
    // an absolute form.
    EXPECT_EQ(rig.Host.Infos,
              (Paths{"Search Error|An error has occured:|Unable to search in folder "
                     "/nonexistent/lintrove",
                     "Search Error|An error has occured:|Unable to search in folder "
                     "no-such-relative-folder",
                     "Search Error|An error has occured:|Unable to search in folder "}));
    EXPECT_EQ(rig.Host.RowPaths(), Paths{dir / "a.txt"}) << "walked by its absolute form";
    EXPECT_TRUE(rig.Stats.Completed);
}

TEST(BadInput, AFolderThatVanishesDuringTheWalk) {
    TestFolder dir;
    for (int i = 0; i < 6; ++i)
        MakeTree(dir.Path, {"d" + std::to_string(i) + "/", "d" + std::to_string(i) + "/a.txt",
                            "d" + std::to_string(i) + "/b/", "d" + std::to_string(i) + "/b/c.txt"});
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Host.OnPump = [&] {
        // Acts on the second pump only, when the walk is already under way, and takes away all six
        // subfolders at once, including the one being walked.
        if (rig.Host.Pumps != 2) return;
        for (int i = 0; i < 6; ++i)
            lintrove::testing::RemoveTreeAt(AT_FDCWD, (dir / ("d" + std::to_string(i))).c_str());
    };
    rig.Engine.Search();
    EXPECT_TRUE(rig.Stats.Completed);
    // Unlike a missing folder from Data.Folders, a subfolder that disappears is passed over
    // without a message.
    EXPECT_TRUE(rig.Host.Infos.empty());
    EXPECT_LE(rig.Engine.FilesSearched, 2);
}

TEST(BadInput, AFileChangedBetweenClassificationAndSearch) {
    TestFolder dir;
    MakeTree(dir.Path, {"gone.txt=x\n", "cut.txt=a\nx\n", "grown.txt=a\nx"});
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    // The status for a file is published after it has been classified and before its lines are
    // searched, which makes this hook the place to change the file in between.
    rig.Host.OnStatus = [&](const std::string& s) {
        if (s == "Searching " + dir / "gone.txt") unlink((dir / "gone.txt").c_str());
        if (s == "Searching " + dir / "cut.txt") {
            ASSERT_EQ(truncate((dir / "cut.txt").c_str(), 3), 0);
        }
        if (s == "Searching " + dir / "grown.txt") dir.Write("grown.txt", "a\nx\nx\n");
    };
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesSearched, 3) << "a vanished file still counts as searched";
    std::set<std::string> rows;
    for (const auto& r : rig.List)
        rows.insert(r->FileName + ":" + std::to_string(r->Matches.Count()));
    // Each file is read from what its probe opened and read: the removed one
    // as it was, the truncated one with the bytes the probe had read before
    // the cut (its final LF included), the grown one as the three bytes its
    // record gives as its size (the probe met its end: nothing is read after).
    EXPECT_EQ(rows, (std::set<std::string>{"gone.txt:1", "cut.txt:1", "grown.txt:1"}));
}

TEST(BadInput, AFourGigabyteSparseFile) {
    TestFolder dir;
    const std::string path = dir.Write("huge.bin", "");
    // Cut to 32 bits this would be 5, which is below the bound of 1000, and the file would wrongly
    // be searched in the first run.
    const int64_t size = (int64_t{1} << 32) + 5;
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Data.SizeFilterMode = TSizeFilterMode::SmallerThan;
    rig.Data.LessThanSize = 1000;
    // Reading 4 GB would take seconds: a search stops 50 chunks in.
    rig.Host.OnPump = [&] {
        if (rig.Host.Pumps % 50 == 0) rig.Engine.Stop();
    };
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesSkipped, 1) << "the size is not wrapped to 32 bits";
    EXPECT_EQ(rig.Engine.FilesSearched, 0);

    rig.Data.SizeFilterMode = TSizeFilterMode::LargerThan;
    rig.Data.GreaterThanSize = 1000;
    // The hook counts in steps of 50 from zero, so the second search gets its full 50 chunks
    // before the stop.
    rig.Host.Pumps = 0;
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesSearched, 1);
    // The whole size is counted although the search stopped early, so this number follows the
    // files' sizes, not the bytes read. The double in Stats holds it exactly, as it is far below
    // 2^53.
    EXPECT_EQ(rig.Engine.BytesSearched, size);
    EXPECT_EQ(rig.Stats.BytesSearched, static_cast<double>(size));
}

TEST(BadInput, APatternThatDoesNotCompileFindsNothingOrInvertsEveryLine) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt=(x\n((\n", "b.bin=((" + std::string(3, '\0')});
    for (const bool invert : {false, true}) {
        EngineRig rig;
        rig.Data.Folders = {dir.Path};
        rig.Data.SearchMode = TSearchMode::Regex;
        rig.Data.SearchString = "((";
        rig.Data.Invert = invert;
        rig.Engine.Search();
        EXPECT_TRUE(rig.Host.Infos.empty()) << "not reported";
        EXPECT_EQ(rig.Engine.FilesSearched, 2);
        // Inverted, the two lines of a.txt count, and b.bin, which has no line end, counts once: 2
        // + 1 = 3. Not inverted the result is 0 although both files contain "((" literally, so a
        // bad pattern doesn't fall back to a plain text search.
        EXPECT_EQ(rig.Engine.MatchCount, invert ? 3 : 0);
        EXPECT_EQ(rig.List.Count(), invert ? 2 : 0);
    }
}

TEST(BadInput, LongPathsAndUnusualNames) {
    TestFolder dir;
    // Folders of 250-character names down to a folder path of 4000
    // characters; in it a file whose path no call can take, and a subfolder
    // whose path no call can take either.
    const std::string part(250, 'p');
    std::string folder = dir.Path;
    // Each level adds 251 characters, a slash and the name. When the loop ends at most 251 are
    // left, so the last name, which fills the path up to exactly 4000, stays within the usual
    // 255-byte limit for one name.
    while (folder.size() + 251 < 4000) {
        folder += "/" + part;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    folder += "/" + std::string(4000 - folder.size() - 1, 'q');
    ASSERT_EQ(folder.size(), 4000u);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    MakeTree(folder, {"deep.txt=x\n"});
    {
        // From here on entries are made relative to an open folder, because their full paths are
        // too long for a call: 4000 + 1 + 200 = 4201 for the file and 4251 for the subfolder,
        // against a limit of 4095. The path of deep.txt, with 4009, still fits.
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        const int f = openat(fd, std::string(200, 'n').c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(f, 0);
        ASSERT_EQ(write(f, "x\n", 2), 2);
        close(f);
        ASSERT_EQ(mkdirat(fd, part.c_str(), 0755), 0);
        const int deeper = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(deeper, 0);
        const int g = openat(deeper, "beyond.txt", O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(write(g, "x\n", 2), 2);
        close(g);
        close(deeper);
        close(fd);
    }
    // File names are plain bytes here: a line break and bytes that are not valid UTF-8 must come
    // through to the rows unchanged.
    MakeTree(dir.Path, {"new\nline.txt=x\n", "bad\xff\xfe.txt=x\n"});

    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Engine.Search();
    const Paths rows = rig.Host.RowPaths();
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
              (std::set<std::string>{folder + "/deep.txt", dir / "new\nline.txt",
                                     dir / "bad\xff\xfe.txt"}));
    // The file and the folder beyond the limit are not searched, and the
    // folder holding them says so once.
    EXPECT_EQ(rig.Engine.FilesSearched, 3);
    // The two entries are the file and the subfolder just below the 4000-character folder.
    // beyond.txt is not among them, since its folder is never entered.
    EXPECT_EQ(rig.Host.Infos,
              std::vector<std::string>{"Search Error|An error has occured:|Unable to search in "
                                       "folder " +
                                       folder + ": 2 entries have a path longer than 4095 bytes"});
    lintrove::testing::RemoveTreeAt(AT_FDCWD, (dir / part).c_str());
}

// A host that never reads the results list still gets every row, with its
// match count; each record is let go after its row and the list stays empty.
TEST(Results, AHostThatKeepsNoResultsGetsEveryRow) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt=x\n", "b.txt=y\n", "sub/", "sub/c.txt=x\nx\n"});
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    rig.Data.SearchString = "x";
    // Has to be set before the search, because it decides during the pass whether a record is kept
    // once its row has been handed over.
    rig.Host.KeepResults = false;
    rig.Engine.Search();
    EXPECT_EQ(rig.Engine.FilesWithMatches, 2);
    // Counted by the engine itself, so the total of 1 + 2 matches is right even though no record
    // is left to add up.
    EXPECT_EQ(rig.Engine.MatchCount, 3);
    EXPECT_EQ(rig.List.Count(), 0);
    std::vector<std::string> rows;
    // Calls also holds the host's other calls, so the rows are picked out by their prefix.
    for (const std::string& call : rig.Host.Calls)
        if (call.rfind("AddFileRow(", 0) == 0) rows.push_back(call);
    EXPECT_EQ(rows, (std::vector<std::string>{"AddFileRow(" + dir / "a.txt" + ")",
                                              "AddFileRow(" + dir / "sub/c.txt" + ")"}));
}
