// ZipSearchTest.cpp - whole searches with "Look in ZIPs": members searched in
// the work folder and listed as members of their archive, both passes, the
// work folder's life (also after Stop and failures), the failure message,
// damaged and hostile archives.
//
// Every archive is written at run time by the tests' ZIP writer, in a
// temporary folder.
#include "engine/ZipSearch.h"

#include "EngineTestSupport.h"
#include "engine/SearchRun.h"
#include "engine/SearchStatus.h"
#include "platform/archives/ZipExtract.h"
#include "platform/files/TempFolder.h"
#include "support/TestZip.h"

#include "support/TestFiles.h"
#include "support/TestZip.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include <ftw.h>

using namespace lintrove;
using lintrove::testing::EngineRig;
using lintrove::testing::MakeTree;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;
using lintrove::testing::TZipMember;
using lintrove::testing::WriteZip;
using lintrove::testing::ZipBytes;
using Names = std::set<std::string>;

namespace {

// Runs searches over ZIP archives and compares what reached the host, the statistics and the disk
// with what was expected. ZipRig installs a TZipSearch in the engine and points the search at one
// folder. The engine's ZipPath is non-empty while an archive is being handled, and the host hooks
// use this to look into the work folder, which is gone again when the search returns. Snapshots
// and listings taken before and after a run show whether it changed anything around it. Exists
// uses lstat, so a link counts as present even when its target is missing.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The names directly inside a folder.
Names Listing(const std::string& folder) {
    const std::vector<std::string> names = lintrove::testing::FolderEntries(folder);
    return Names(names.begin(), names.end());
}

// Every path below a folder with the content of its files ("<dir>" for
// folders, "<other>" for anything else), to show that a search changed nothing.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // nftw takes a plain function pointer and passes no data of the caller's, so the callback
    // reaches the result through statics. The pointer refers to a local of the current call, so
    // two snapshots must not run at the same time.
    static std::map<std::string, std::string>* found;
    static std::size_t prefix;
    std::map<std::string, std::string> all;
    found = &all;
    // The extra 1 is for the slash: below "/t/d" the prefix is 5 and "/t/d/a.txt" becomes "a.txt".
    // The folder must be given without a trailing slash.
    prefix = folder.size() + 1;
    // FTW_PHYS keeps nftw from following links, so a link is recorded as "<other>" and its target
    // is not walked. The 16 bounds the number of directories held open at once.
    nftw(
        folder.c_str(),
        [](const char* p, const struct stat* st, int, struct FTW*) {
            const std::string path = p;
            // The walk also reports the folder itself, whose path is shorter than the prefix;
            // substr would throw on it. Returning 0 lets the walk go on.
            if (path.size() <= prefix) return 0;
            (*found)[path.substr(prefix)] = S_ISREG(st->st_mode)   ? ReadBytes(path)
                                            : S_ISDIR(st->st_mode) ? "<dir>"
                                                                   : "<other>";
            return 0;
        },
        16, FTW_PHYS);
    return all;
}

// T is deduced from both arguments, so a string literal does not fit a list of std::string and has
// to be wrapped by the caller.
template <typename T> bool Has(const std::vector<T>& items, const T& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A window's search objects with the archive search installed, searching
// one folder for "x" with "Look in ZIPs" and the log on.
struct ZipRig : EngineRig {
    // The engine is given the address of this member, so a rig has to stay where it was built.
    TZipSearch Zip;
    // The default path only. A test that sets Zip.WorkFolder to another folder does not change
    // this copy.
    std::string Work = ZipWorkFolder();

    explicit ZipRig(const std::string& folder) {
        Engine.SetZipSearcher(&Zip);
        Data.Folders = {folder};
        Data.SearchZips = true;
        Data.ShowLog = true;
    }

    // The member rows, by bare name, with their match counts.
    std::map<std::string, int> MemberRows() const {
        // Counts are added up per name, so a member listed twice with one match each shows as 2
        // and fails a comparison that expects 1.
        std::map<std::string, int> rows;
        for (const TFileData* r : Host.Rows)
            if (r->InZip) rows[r->FileName] += r->Matches.Count();
        return rows;
    }
    std::vector<std::string> PlainRows() const {
        std::vector<std::string> rows;
        for (const TFileData* r : Host.Rows)
            if (!r->InZip) rows.push_back(r->FullPath);
        return rows;
    }
    std::string SkipLine(const std::string& path, const char* reason) const {
        return "Skipped: " + path + ", " + reason;
    }
    // Builds the text in the form in which the host records ShowInfo: caption, title and message,
    // divided by bars.
    std::string Failure(const std::string& archive) const {
        return std::string(SearchErrorCaption) + "|" + SearchErrorTitle + "|" + UnableToSearchZip +
               archive;
    }
};

} // namespace

TEST(ZipSearch, MembersAreSearchedInBothPassesAndListedAsMembersOfTheirArchive) {
    TestFolder dir;
    // The inner archive holds a match, so opening it would add a row for z.txt.
    const std::string nested = ZipBytes({{"z.txt", "x\n"}});
    ASSERT_FALSE(nested.empty());
    MakeTree(dir.Path, {"plain.txt=x\n"});
    ASSERT_TRUE(WriteZip(dir / "a.zip", {{"docs/a.txt", "x\n"},
                                         {"src/a.txt", "x\nx\n"}, // same bare name, extracted last
                                         {"c.txt", "x\n"},
                                         {"notes/readme.txt", "nothing\n"},
                                         {"inner/b.zip", nested},
                                         {.Name = "empty/", .Folder = true}}));
    const auto before = Snapshot(dir.Path);

    ZipRig rig(dir.Path);
    rig.Data.CountFilesFirst = true;
    ASSERT_FALSE(rig.Work.empty());
    // The folder must not exist yet, or its absence at the end would prove less and files from
    // elsewhere could show up in the listing.
    ASSERT_FALSE(Exists(rig.Work));
    Names inside;
    rig.Host.OnStatus = [&](const std::string&) {
        // Each status line replaces the listing, so the last one taken while the archive was open
        // remains. It has to be taken during the run because the folder does not outlive it.
        if (!rig.Engine.ZipPath.empty()) inside = Listing(rig.Work);
    };
    TSearchRun(rig.Engine).RunSearch();

    // One a.txt - the last one extracted - and the nested archive never opened.
    EXPECT_EQ(inside, (Names{"a.txt", "b.zip", "c.txt", "readme.txt"}))
        << "members land flat in the work folder, folders of the archive are not made";
    EXPECT_EQ(rig.PlainRows(), std::vector<std::string>{dir / "plain.txt"});
    // a.txt has 2 matches because src/a.txt was written over docs/a.txt, which has only one.
    // readme.txt is searched but has no match and so no row.
    EXPECT_EQ(rig.MemberRows(), (std::map<std::string, int>{{"a.txt", 2}, {"c.txt", 1}}));
    for (const TFileData* r : rig.Host.Rows) {
        if (!r->InZip) continue;
        // Folder and full path lead to the extracted copy; ZipName is what ties the row to its
        // archive.
        EXPECT_EQ(r->Folder, rig.Work);
        EXPECT_EQ(r->FullPath, rig.Work + "/" + r->FileName);
        EXPECT_EQ(r->ZipName, dir / "a.zip");
    }
    EXPECT_TRUE(Has(rig.Host.Statuses, "Searching " + dir / "a.zip" + "/a.txt"))
        << "a member shows its archive's path as its folder";

    // Both passes walk the members: the counting pass counts them too.
    EXPECT_EQ(rig.Stats.FilesCounted, 4);
    EXPECT_TRUE(Has(rig.Host.Calls, std::string("SetProgressRange(0,4)")));
    EXPECT_EQ(rig.Stats.FilesSearched, 4) << "plain.txt, a.txt, c.txt, readme.txt";
    // The summary's 4 matches are one in plain.txt, two in a.txt and one in c.txt.
    EXPECT_EQ(rig.Stats.FilesSkipped, 2) << "a.zip in the ordinary walk and the nested b.zip";
    EXPECT_TRUE(Has(rig.Host.Calls, "SetDetailsText(0," + DescriptionText(rig.Data) +
                                        ": 4 matches in 3 files. 4 files searched. 2 files "
                                        "skipped.)"));
    // Each skip is logged once, the nested archive under the work folder's path.
    EXPECT_EQ(rig.Host.Log, (std::vector<std::string>{rig.SkipLine(dir / "a.zip", SkipZip),
                                                      rig.SkipLine(rig.Work + "/b.zip", SkipZip)}));
    EXPECT_TRUE(rig.Host.Infos.empty());
    EXPECT_TRUE(rig.Stats.Completed);

    EXPECT_FALSE(Exists(rig.Work)) << "no work folder is left behind";
    EXPECT_EQ(Snapshot(dir.Path), before) << "the searched folder is left as it was";
}

TEST(ZipSearch, EachArchiveHasTheWorkFolderToItself) {
    TestFolder dir;
    MakeTree(dir.Path, {"sub/"});
    ASSERT_TRUE(WriteZip(dir / "one.zip", {{"one.txt", "x\n"}}));
    // The extension in capitals shows that archives are recognised whatever its case, and the
    // member's folder is dropped: deep/two.txt arrives as two.txt.
    ASSERT_TRUE(WriteZip(dir / "sub/two.ZIP", {{"deep/two.txt", "x\n"}}));
    ZipRig rig(dir.Path);
    // A work folder left behind by an earlier run, files and all: its files
    // must not pass for members of the first archive.
    ASSERT_TRUE(CreateZipWorkFolder(rig.Work));
    std::ofstream(rig.Work + "/stale.txt") << "x\n";

    std::map<std::string, Names> inside;
    bool seenArchive = false;
    int workFolderBetweenArchives = 0;
    rig.Host.OnStatus = [&](const std::string&) {
        if (!rig.Engine.ZipPath.empty()) inside[rig.Engine.ZipPath] = Listing(rig.Work);
    };
    // An empty ZipPath after an archive has been seen means that the engine is between archives or
    // past the last one. The flag is needed because the stale folder made above still exists
    // before the first archive is opened.
    rig.Host.OnPump = [&] {
        if (!rig.Engine.ZipPath.empty())
            seenArchive = true;
        else if (seenArchive && Exists(rig.Work))
            ++workFolderBetweenArchives;
    };
    // Calls the engine directly, so there is no run driver and no counting pass around this
    // search.
    rig.Engine.Search();

    EXPECT_EQ(inside, (std::map<std::string, Names>{{dir / "one.zip", {"one.txt"}},
                                                    {dir / "sub/two.ZIP", {"two.txt"}}}));
    EXPECT_EQ(workFolderBetweenArchives, 0) << "between archives the work folder does not exist";
    EXPECT_EQ(rig.MemberRows(), (std::map<std::string, int>{{"one.txt", 1}, {"two.txt", 1}}));
    std::set<std::string> zipNames;
    for (const TFileData* r : rig.Host.Rows)
        zipNames.insert(r->ZipName);
    EXPECT_EQ(zipNames, (std::set<std::string>{dir / "one.zip", dir / "sub/two.ZIP"}));
    EXPECT_FALSE(Exists(rig.Work));
}

TEST(ZipSearch, AMemberTwoSpecificationsMatchIsSearchedOnce) {
    TestFolder dir;
    MakeTree(dir.Path, {"a.txt=x\n"});
    // "*.txt" extracts docs/a.txt as a.txt, then a.txt over it; "a.*" then
    // extracts a.txt once more and a.doc.
    ASSERT_TRUE(WriteZip(
        dir / "m.zip",
        {{"a.txt", "x\n"}, {"docs/a.txt", "x\nx\nx\n"}, {"b.txt", "x\n"}, {"a.doc", "x\n"}}));
    ZipRig rig(dir.Path);
    rig.Data.FileSpecs = {"*.txt", "a.*"};
    rig.Engine.Search();

    // The two kinds of file differ here. a.txt on disk matches both specifications and is searched
    // twice, while the members are first extracted for all specifications and then walked once.
    EXPECT_EQ(rig.PlainRows(), (std::vector<std::string>{dir / "a.txt", dir / "a.txt"}))
        << "an ordinary file is searched once per specification that matches it";
    EXPECT_EQ(rig.MemberRows(),
              (std::map<std::string, int>{{"a.txt", 1}, {"a.doc", 1}, {"b.txt", 1}}))
        << "each member once, a.txt as extracted last";
    // Two searches of the ordinary a.txt and one each of the three members. The single match in
    // the member a.txt shows that docs/a.txt, which has three, was overwritten.
    EXPECT_EQ(rig.Engine.FilesSearched, 5);
    EXPECT_FALSE(Exists(rig.Work));
}

TEST(ZipSearch, ZipAsAnOrdinarySpecificationOnlyOpensTheArchives) {
    TestFolder dir;
    const std::string nested = ZipBytes({{"z.txt", "x\n"}});
    ASSERT_TRUE(WriteZip(dir / "a.zip", {{"m.txt", "x\n"}, {"inner.zip", nested}}));
    ZipRig rig(dir.Path);
    // The specification matches both the outer archive and the one inside it. Both are skipped as
    // archives, so the count below is 2 and z.txt is not reached.
    rig.Data.FileSpecs = {"*.zip"};
    rig.Engine.Search();

    EXPECT_TRUE(rig.Host.Rows.empty()) << "no archive is listed as a searched file";
    EXPECT_EQ(rig.Engine.FilesSearched, 0) << "only members matching *.zip are extracted";
    EXPECT_EQ(rig.Engine.FilesSkipped, 2);
    EXPECT_EQ(rig.Host.Log,
              (std::vector<std::string>{rig.SkipLine(dir / "a.zip", SkipZip),
                                        rig.SkipLine(rig.Work + "/inner.zip", SkipZip)}));
    EXPECT_FALSE(Exists(rig.Work));
}

TEST(ZipSearch, FiltersApplyToMembers) {
    TestFolder dir;
    // Ten lines of two bytes, so 20 bytes and 10 matches. That is above the size limit of 5, which
    // the 2 bytes of small.txt do not reach.
    const std::string ten = "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\n";
    ASSERT_TRUE(
        WriteZip(dir / "f.zip",
                 {{"small.txt", "x\n"},
                  {"big.txt", ten},
                  {.Name = "old.txt", .Data = ten, .MTime = std::time(nullptr) - 30 * 86400}}));
    struct Case {
        const char* name;
        int sizeMode, dateMode;
        bool skipText;
        std::map<std::string, int> rows;
        std::vector<std::pair<std::string, const char*>> skipped;
    } cases[] = {
        {"size", 1, 0, false, {{"big.txt", 10}, {"old.txt", 10}}, {{"small.txt", SkipSize}}},
        // Members keep their stored dates.
        {"date", 0, 2, false, {{"small.txt", 1}, {"big.txt", 10}}, {{"old.txt", SkipDate}}},
        {"text",
         0,
         0,
         true,
         {},
         {{"big.txt", SkipText}, {"old.txt", SkipText}, {"small.txt", SkipText}}},
    };
    // The limits are set in each case, but a mode of 0 leaves the filter off. old.txt is dated 30
    // days back and is therefore dropped by the limit of 7 days only in the date case.
    for (const auto& c : cases) {
        ZipRig rig(dir.Path);
        // With this specification f.zip is not an ordinary match, so the log holds no skip line
        // for the archive itself.
        rig.Data.FileSpecs = {"*.txt"};
        rig.Data.SizeFilterMode = static_cast<TSizeFilterMode>(c.sizeMode);
        rig.Data.GreaterThanSize = 5;
        rig.Data.DateFilterMode = static_cast<TDateFilterMode>(c.dateMode);
        rig.Data.LessThanDays = 7;
        rig.Data.SkipTextFiles = c.skipText;
        rig.Engine.Search();
        EXPECT_EQ(rig.MemberRows(), c.rows) << c.name;
        std::vector<std::string> expected;
        // The log is sorted because the order in which the members are walked is not fixed. The
        // expected lines are not sorted, so the table has to name the files alphabetically.
        for (const auto& [name, reason] : c.skipped)
            expected.push_back(rig.SkipLine(rig.Work + "/" + name, reason));
        std::vector<std::string> log = rig.Host.Log;
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, expected) << c.name;
        EXPECT_FALSE(Exists(rig.Work)) << c.name;
    }
}

TEST(ZipSearch, AWorkFolderThatCannotTakeTheMembersIsReportedPerArchiveInTheSearchPass) {
    TestFolder dir;
    TestFolder elsewhere;
    MakeTree(dir.Path, {"plain.txt=x\n"});
    ASSERT_TRUE(WriteZip(dir / "one.zip", {{"a.txt", "x\n"}}));
    ASSERT_TRUE(WriteZip(dir / "two.zip", {{"a.txt", "x\n"}, {"b.txt", "x\n"}}));
    const auto before = Snapshot(dir.Path);

    // Each case spoils the work folder in another way. A name of 240 characters is still within
    // what common file systems accept, so there it is the component's own limit on the path that
    // counts.
    struct Case {
        const char* name;
        std::string folder;
        std::function<void(const std::string&)> prepare;
    } cases[] = {
        {"a file in the way", elsewhere / "file",
         [](const std::string& f) { std::ofstream(f) << "mine\n"; }},
        {"a path too long for the component", elsewhere / std::string(240, 'w'),
         [](const std::string&) {}},
        // A folder left in the way of a member: the member cannot be written.
        {"a member that cannot be written", elsewhere / "work",
         [](const std::string& f) {
             // ASSERT_EQ returns from the function it stands in, which must return void. A failure
             // here leaves only the lambda; the test itself goes on.
             ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
             ASSERT_EQ(::mkdir((f + "/a.txt").c_str(), 0700), 0);
         }},
    };
    for (const auto& c : cases) {
        c.prepare(c.folder);
        // Taken after prepare, so the obstacle it made belongs to the state that has to survive.
        // The comparison below also catches a b.txt from two.zip left in the folder, although only
        // a.txt was blocked.
        const auto around = Snapshot(elsewhere.Path);
        ZipRig rig(dir.Path);
        // Replaces the default work folder for this rig, so rig.Work is not the folder in use
        // here.
        rig.Zip.WorkFolder = c.folder;
        rig.Data.CountFilesFirst = true;
        TSearchRun(rig.Engine).RunSearch();

        std::vector<std::string> infos = rig.Host.Infos;
        std::sort(infos.begin(), infos.end());
        EXPECT_EQ(infos, (std::vector<std::string>{rig.Failure(dir / "one.zip"),
                                                   rig.Failure(dir / "two.zip")}))
            << c.name << ": once per archive, in the search pass only";
        EXPECT_EQ(rig.PlainRows(), std::vector<std::string>{dir / "plain.txt"}) << c.name;
        EXPECT_TRUE(rig.MemberRows().empty()) << c.name << ": nothing of the archive is searched";
        EXPECT_TRUE(rig.Stats.Completed) << c.name;
        EXPECT_EQ(Snapshot(dir.Path), before) << c.name << ": nothing searched is deleted";
        EXPECT_EQ(Snapshot(elsewhere.Path), around) << c.name << ": nor anything in the way";
    }
    EXPECT_FALSE(Exists(elsewhere / std::string(240, 'w')));
}

TEST(ZipSearch, AFailureWhileWalkingTheMembersIsReportedAndTheNextArchiveSearched) {
    TestFolder dir;
    ASSERT_TRUE(WriteZip(dir / "one.zip", {{"one.txt", "x\n"}}));
    ASSERT_TRUE(WriteZip(dir / "two.zip", {{"two.txt", "x\n"}}));
    ZipRig rig(dir.Path);
    std::string failedArchive;
    rig.Host.OnPump = [&] {
        // Fails once, at the first pump inside an archive, and notes which one it was. The order
        // of the two archives is not assumed, so the other name is worked out afterwards.
        if (failedArchive.empty() && !rig.Engine.ZipPath.empty()) {
            failedArchive = rig.Engine.ZipPath;
            throw std::runtime_error("walk failed");
        }
    };
    rig.Engine.Search();

    ASSERT_FALSE(failedArchive.empty());
    // The exception becomes a message for that archive and does not leave Search, unlike one
    // thrown outside the walk of the files.
    EXPECT_EQ(rig.Host.Infos, std::vector<std::string>{rig.Failure(failedArchive)});
    const std::string other = failedArchive == dir / "one.zip" ? "two.txt" : "one.txt";
    EXPECT_EQ(rig.MemberRows().count(other), 1u) << "the ZIP pass goes on with the next archive";
    EXPECT_TRUE(rig.Stats.Completed);
    EXPECT_FALSE(Exists(rig.Work));
}

TEST(ZipSearch, StopInsideAnArchiveEndsTheRunAndRemovesTheWorkFolder) {
    TestFolder dir;
    for (const char* name : {"one", "two"})
        ASSERT_TRUE(WriteZip(dir / (std::string(name) + ".zip"),
                             {{"m1.txt", "x\n"}, {"m2.txt", "x\n"}, {"m3.txt", "x\n"}}));
    // The first round stops in the counting pass and the second in the search pass, told apart by
    // the engine's SearchPass.
    for (const bool inSearchPass : {false, true}) {
        ZipRig rig(dir.Path);
        rig.Data.CountFilesFirst = true;
        std::set<std::string> archivesSeen;
        rig.Host.OnPump = [&] {
            if (rig.Engine.ZipPath.empty()) return;
            // The archive is noted before Stop is called, so the one in hand counts. Stopping in
            // the search pass leaves exactly 1 in the set; 2 would mean that the next archive was
            // still opened.
            if (rig.Engine.SearchPass) archivesSeen.insert(rig.Engine.ZipPath);
            if (rig.Engine.SearchPass == inSearchPass) rig.Engine.Stop();
        };
        TSearchRun(rig.Engine).RunSearch();

        EXPECT_FALSE(Exists(rig.Work)) << inSearchPass;
        EXPECT_FALSE(rig.Stats.Completed) << inSearchPass;
        ASSERT_FALSE(rig.Host.Statuses.empty());
        EXPECT_EQ(rig.Host.Statuses.back(), SearchStoppedText) << inSearchPass;
        EXPECT_EQ(archivesSeen.size(), inSearchPass ? 1u : 0u)
            << "a stopped counting pass runs no search; a stop ends the ZIP pass";
        // A member already being searched may still be listed after the stop, so one row is
        // allowed but not required.
        EXPECT_LE(rig.Host.Rows.size(), 1u) << inSearchPass;
        EXPECT_TRUE(rig.Host.Infos.empty()) << inSearchPass;
    }
}

TEST(ZipSearch, DamagedArchivesYieldNoMembersAndNoMessage) {
    TestFolder dir;
    const std::string good = ZipBytes({{"good.txt", "x\n"}});
    // A ZIP file keeps its directory at the end, so cutting the archive in half removes the list
    // of its members. The text has a match that would show if the member were read anyway.
    const std::string big = ZipBytes({{"m.txt", std::string(4000, 'x') + "\n"}});
    ASSERT_FALSE(good.empty());
    const std::string longFolder(200, 'd');
    MakeTree(dir.Path, {"good.zip=" + good, "notzip.zip=not an archive\nx\n",
                        "truncated.zip=" + big.substr(0, big.size() / 2), longFolder + "/"});
    // Nothing after "=" makes a file of zero bytes. A bare name would give a file with text in it,
    // as other tests use it.
    MakeTree(dir.Path, {"empty.zip="});
    // A path longer than the component's short strings allow.
    const std::string longArchive = dir / longFolder + "/" + std::string(60, 'a') + ".zip";
    // Makes sure the path really passes the limit, or the archive would be an ordinary one and its
    // long.txt would be found.
    ASSERT_GT(longArchive.size(), TUnzipper::ZipFileNameMax);
    ASSERT_TRUE(WriteZip(longArchive, {{"long.txt", "x\n"}}));

    ZipRig rig(dir.Path);
    rig.Data.CountFilesFirst = true;
    TSearchRun(rig.Engine).RunSearch();

    EXPECT_TRUE(rig.Host.Infos.empty());
    // Only the sound archive yields a row. notzip.zip has a line with x, so a row for it would
    // mean that an archive had been searched as plain text.
    EXPECT_EQ(rig.MemberRows(), (std::map<std::string, int>{{"good.txt", 1}}));
    EXPECT_EQ(rig.Stats.FilesSkipped, 5) << "the five archives in the ordinary walk";
    EXPECT_TRUE(rig.Stats.Completed);
    EXPECT_FALSE(Exists(rig.Work));
}

TEST(ZipSearch, HostileArchiveWritesNothingOutsideTheWorkFolder) {
    TestFolder dir;
    TestFolder target; // what a link member would point at
    // The content matches the search, so a link followed to this file would give a row.
    const std::string secret = target.Write("secret.txt", "x secret\n");
    // Each file member holds a match, and the names try parent folders, absolute paths,
    // backslashes, a drive letter and names that are only dots. One that got through to the search
    // would appear among the rows.
    std::vector<TZipMember> members = {
        {"safe.txt", "x\n"},
        {"../escape.txt", "x\n"},
        {"../../../../../../../../tmp/deep-escape.txt", "x\n"},
        {"/tmp/absolute.txt", "x\n"},
        {"..\\back.txt", "x\n"},
        {"C:\\drive.txt", "x\n"},
        {"sub/../../up.txt", "x\n"},
        {".", "x\n"},
        {"..", "x\n"},
        {"sub/..", "x\n"},
        {"link.txt", secret, S_IFLNK | 0777},
        {"folderlink", target.Path, S_IFLNK | 0777},
        {.Name = "dir/", .Folder = true},
    };
    // Takes the first method that the linked libzip can write; the second argument asks about
    // encrypting. If it supports neither, the archive has no encrypted member and the check on
    // encrypted.txt passes without testing anything.
    for (const std::uint16_t method : {ZIP_EM_AES_256, ZIP_EM_TRAD_PKWARE})
        if (zip_encryption_method_supported(method, 1)) {
            members.push_back({.Name = "encrypted.txt", .Data = "x\n", .Encryption = method});
            break;
        }
    ASSERT_TRUE(WriteZip(dir / "hostile.zip", members));
    const auto before = Snapshot(dir.Path);
    const auto targetBefore = Snapshot(target.Path);
    const std::string privateFolder = PrivateTempFolder();
    ASSERT_FALSE(privateFolder.empty());
    const Names privateBefore = Listing(privateFolder);
    // These names lie in a shared folder and may exist already. Their presence after the search
    // would then say nothing, so the check is made only if none was there before.
    const bool tmpHadThem = Exists("/tmp/escape.txt") || Exists("/tmp/deep-escape.txt") ||
                            Exists("/tmp/absolute.txt") || Exists("/tmp/up.txt");

    ZipRig rig(dir.Path);
    Names inside, notPlain;
    rig.Host.OnStatus = [&](const std::string&) {
        if (rig.Engine.ZipPath.empty()) return;
        inside = Listing(rig.Work);
        for (const std::string& name : inside) {
            struct stat info {};
            // lstat looks at the entry itself, so a link to a plain file is still reported. An
            // entry that cannot be examined counts as not plain, and the set keeps offenders from
            // all status lines, not just the last.
            if (::lstat((rig.Work + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                notPlain.insert(name);
        }
    };
    rig.Engine.Search();

    EXPECT_TRUE(rig.Host.Infos.empty());
    EXPECT_TRUE(inside.count("safe.txt"));
    EXPECT_TRUE(notPlain.empty()) << "only plain files are made in the work folder";
    const auto rows = rig.MemberRows();
    EXPECT_EQ(rows.count("safe.txt"), 1u);
    EXPECT_EQ(rows.count("link.txt"), 0u) << "links are not created, so not followed";
    EXPECT_EQ(rows.count("encrypted.txt"), 0u) << "encrypted members are skipped";
    // The searched folder holds nothing but the archive, so each row must come from the work
    // folder and have a bare name, without a slash or a backslash.
    for (const TFileData* r : rig.Host.Rows) {
        EXPECT_EQ(r->Folder, rig.Work) << r->FullPath;
        EXPECT_EQ(r->FileName.find_first_of("/\\"), std::string::npos) << r->FileName;
    }
    EXPECT_EQ(Snapshot(dir.Path), before);
    EXPECT_EQ(Snapshot(target.Path), targetBefore);
    EXPECT_EQ(Listing(privateFolder), privateBefore) << "nothing beside the work folder";
    if (!tmpHadThem) {
        EXPECT_FALSE(Exists("/tmp/escape.txt") || Exists("/tmp/deep-escape.txt") ||
                     Exists("/tmp/absolute.txt") || Exists("/tmp/up.txt"));
    }
    EXPECT_FALSE(Exists(rig.Work));
}

TEST(ZipSearch, AnArchivesExtractBudget) {
    constexpr std::uint64_t MiB = 1 << 20;
    const struct {
        const char* What;
        int32_t LimitMB;
        int64_t ArchiveSize;
        bool RoomKnown;
        std::uint64_t Room;
        TZipBudget Expected;
    } cases[] = {
        {"100 times the archive", 0, 1000 * 1000, false, 0, {100 * 1000 * 1000, false}},
        {"a small archive gets the floor", 0, 1000, false, 0, {ZipExtractFloor, false}},
        {"a large one the ceiling", 0, int64_t{1} << 40, false, 0, {ZipExtractCeiling, false}},
        {"a set limit in MB, not bounded by the ceiling", 5000, 1, false, 0, {5000 * MiB, false}},
        {"a limit below 1 is the default", -3, 1000 * 1000, false, 0, {100 * 1000 * 1000, false}},
        {"less room than the limit", 10, 1, true, 3 * MiB, {3 * MiB, true}},
        {"room to spare", 10, 1, true, 30 * MiB, {10 * MiB, false}},
        {"no room", 0, 1000, true, 0, {0, true}},
    };
    // A size of 1000000 allows 100000000 bytes, while 1000 would allow only 100000 and is raised
    // to the floor. A set limit ignores the archive's size. Room counts only when it is known, so
    // the zeros beside false do not reduce the result, whereas a known 0 gives a budget of 0.
    // ByRoom tells which bound decided.
    for (const auto& c : cases) {
        const TZipBudget budget = ZipExtractBudget(c.LimitMB, c.ArchiveSize, c.RoomKnown, c.Room);
        EXPECT_EQ(budget.Bytes, c.Expected.Bytes) << c.What;
        EXPECT_EQ(budget.ByRoom, c.Expected.ByRoom) << c.What;
    }
}

namespace {

// Bytes in the files of a folder; the largest total seen while it is watched.
std::uint64_t BytesIn(const std::string& folder) {
    std::uint64_t total = 0;
    for (const std::string& name : Listing(folder)) {
        struct stat info {};
        // An entry that lstat cannot examine adds nothing to the total.
        if (::lstat((folder + "/" + name).c_str(), &info) == 0)
            total += static_cast<std::uint64_t>(info.st_size);
    }
    return total;
}

// Whether a member is being written into the folder: a part file with data.
bool WritingAMember(const std::string& folder) {
    for (const std::string& name : Listing(folder)) {
        struct stat info {};
        // The length is tested first because size() - 5 is unsigned and would wrap for a shorter
        // name. A part file without data does not count, since nothing of the member has been
        // written yet.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0 &&
            ::lstat((folder + "/" + name).c_str(), &info) == 0 && info.st_size > 0)
            return true;
    }
    return false;
}

} // namespace

// 50 central entries pointing at one 1 MiB stream: every entry counts, so
// the archive passes its budget long before it has written 50 MiB; it is
// reported and logged with the bound it passed, nothing of it is searched,
// and nothing is left in the private folder.
TEST(ZipSearch, ArchiveOfOverlappingEntriesStopsAtItsExtractBudget) {
    constexpr std::uint64_t MiB = 1 << 20;
    TestFolder dir;
    std::string lines;
    // Two bytes at a time reach exactly 1 MiB. Fifty entries then stand for 50 MiB, far above the
    // 3 MiB and 2 MiB bounds below.
    while (lines.size() < MiB)
        lines += "x\n";
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back("m" + std::to_string(100 + i) + ".txt");
    ASSERT_TRUE(lintrove::testing::WriteOverlappingZip(dir / "bomb.zip", lines, names));
    ASSERT_TRUE(WriteZip(dir / "small.zip", {{"small.txt", "x\n"}}));
    const std::string privateFolder = PrivateTempFolder();
    ASSERT_FALSE(privateFolder.empty());
    const Names privateBefore = Listing(privateFolder);

    // So large that the free space does not decide in the first two cases.
    const std::uint64_t plenty = std::uint64_t{1} << 50;
    const struct {
        const char* What;
        int32_t LimitMB;
        std::uint64_t Room;
        std::string Reason;
    } cases[] = {
        {"a limit set", 3, plenty,
         "extracting it would pass the ZIP extract limit of 3145728 bytes"},
        {"the default for a small archive", 0, plenty,
         "extracting it would pass the ZIP extract limit of " + std::to_string(ZipExtractFloor) +
             " bytes"},
        {"the free space", 0, 2 * MiB,
         "extracting it would take more than the 2097152 bytes the temporary folder's file "
         "system can spare"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ZipRig rig(dir.Path);
        rig.Zip.ExtractLimit = c.LimitMB;
        // Stands in for asking the file system, so the result does not depend on the disk the test
        // runs on. Returning true says that the room is known.
        rig.Zip.Room = [&c](const std::string&, std::uint64_t& room) {
            room = c.Room;
            return true;
        };
        rig.Data.ShowLog = false; // the reason is logged whatever the log shows of skips
        std::uint64_t most = 0;
        rig.Host.OnPump = [&] {
            // Samples the folder at each pump while the large archive is open and keeps the
            // highest total, because the files are gone when the search returns.
            if (rig.Engine.ZipPath == dir / "bomb.zip") most = std::max(most, BytesIn(rig.Work));
        };
        rig.Engine.Search();

        // The size of 0 leads to the floor where no limit is set, and bomb.zip is small enough to
        // get the same. With 2 MiB of room the smaller room becomes the budget.
        const TZipBudget budget = ZipExtractBudget(c.LimitMB, 0, true, c.Room);
        // The total is seen only at pumps, so the highest sample may lie somewhat below the
        // budget. Half of it is enough to show that extraction had really begun to fill the
        // folder.
        EXPECT_GT(most, budget.Bytes / 2) << "extraction went on up to the budget";
        EXPECT_LE(most, budget.Bytes) << "and never past it";
        EXPECT_EQ(rig.Host.Infos, std::vector<std::string>{rig.Failure(dir / "bomb.zip")});
        // With ShowLog off the usual skip lines for the two archives are absent, which leaves this
        // reason as the only entry.
        EXPECT_EQ(rig.Host.Log,
                  std::vector<std::string>{"Skipped: " + dir / "bomb.zip" + ", " + c.Reason});
        EXPECT_EQ(rig.MemberRows(), (std::map<std::string, int>{{"small.txt", 1}}))
            << "the other archive is searched";
        EXPECT_TRUE(rig.Stats.Completed);
        EXPECT_FALSE(Exists(rig.Work));
        EXPECT_EQ(Listing(privateFolder), privateBefore);
    }
}

// A Stop while a large member is written ends its extraction before the
// next block: nothing more is written, no member is searched, and the work
// folder goes.
TEST(ZipSearch, StopWhileAMemberIsExtractedEndsTheArchiveAtOnce) {
    TestFolder dir;
    std::string lines;
    // 8 MiB in one member, so that the host is pumped while the file is still being written. The
    // small member after it would show if extraction went on.
    while (lines.size() < (8u << 20))
        lines += "x\n";
    ASSERT_TRUE(WriteZip(dir / "big.zip", {{"big.txt", lines}, {"after.txt", "x\n"}}));
    ZipRig rig(dir.Path);
    bool stopped = false;
    int pumpsWritingAfterStop = 0;
    rig.Host.OnPump = [&] {
        if (rig.Engine.ZipPath.empty()) return;
        // Before the stop, the first pump that sees a part file with data triggers it. Afterwards
        // a pump that still sees such a file is counted, as it would mean that the writing had
        // gone on or its remains were kept.
        if (stopped) {
            if (WritingAMember(rig.Work)) ++pumpsWritingAfterStop;
        } else if (WritingAMember(rig.Work)) {
            rig.Engine.Stop();
            stopped = true;
        }
    };
    rig.Engine.Search();

    // Without this the test could pass on a run in which no pump came during the writing and Stop
    // was never called.
    EXPECT_TRUE(stopped) << "the host was asked to pump while the member was written";
    EXPECT_EQ(pumpsWritingAfterStop, 0);
    EXPECT_TRUE(rig.Host.Rows.empty());
    EXPECT_TRUE(rig.Host.Infos.empty());
    EXPECT_FALSE(rig.Stats.Completed);
    EXPECT_FALSE(Exists(rig.Work));
}
