// SearchEngine.h - TSearchEngine, the folder walk and the per-file search of
// one window.
//
// A pass walks every folder of the search parameters with every file
// specification, each specification a complete walk of its own, then runs the
// folder's ZIP pass; or, when SearchFilesInList is set, searches the records
// of the result list again. Every file met becomes a record, passes the size,
// date, class and ZIP filters or is counted as skipped (and logged), and is
// searched; records with matches join the result list and get a row.
//
// The walk keeps explicit paths and never changes the current directory. In
// a folder, the files for the file specification are processed when the listing
// meets its first entry that is neither dot-named nor a folder being walked
// into: subfolders listed before that entry are walked before the folder's
// own files, the others after. Dot-named entries are never walked or started
// from; links to folders and special files are never reported by the listing.
//
// Counters are per pass: each pass starts by zeroing them and clearing
// StopRequested. The counting pass (SearchPass false) only counts the files
// that would be searched and publishes nothing. Stop is tested between top
// folders, between specifications, after every directory entry, after every
// file of a re-search and before every line.
#pragma once

#include "DateTime.h"
#include "FileData.h"
#include "FileList.h"
#include "LineScanner.h"
#include "SearchData.h"
#include "SearchHost.h"
#include "SearchStats.h"
#include "ZipSearcher.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lintrove {

struct FindEntry;

// Which of the three walks a WalkFolder call serves.
enum class TWalkKind {
    FileSpec, // an ordinary file specification
    ZipPass,  // "*.ZIP": every file found is an archive for SearchZip
    Members,  // the extracted members of the archive named by ZipPath
};

// Skip reasons, in the order the filters test them; a later failing test
// replaces the reason of an earlier one.
inline constexpr const char* SkipSize = "not within file size filter criteria";
inline constexpr const char* SkipDate = "not within file date filter criteria";
inline constexpr const char* SkipText = "File is text";
inline constexpr const char* SkipBinary = "File is binary";
inline constexpr const char* SkipZip = "File is a ZIP and ZIPs contents are being searched";

class TSearchEngine {
  public:
    TSearchEngine(TSearchData& data, TSearchStats& stats, TFileList& list, TSearchHost& host);
    TSearchEngine(const TSearchEngine&) = delete;
    TSearchEngine& operator=(const TSearchEngine&) = delete;

    // Counters of the running pass.
    int32_t FilesWithMatches = 0; // files searched with at least one match
    int64_t BytesSearched = 0;    // sum of the Size of the files searched
    int32_t FilesSearched = 0;    // files handed to SearchFile
    int32_t FilesSkipped = 0;     // files rejected by a filter
    int32_t MatchCount = 0;       // records made
    std::string CurrentFile;      // bare name of the file being searched
    std::string CurrentFolder;    // full path of the folder being searched
    std::atomic<bool> StopRequested{false};
    TDateTime StartTime = 0; // when the search pass started
    bool InZipPass = false;  // from a folder's ZIP pass until the next top folder
    bool SearchPass = false; // false in the counting pass
    std::string ZipPath;     // the archive being searched, empty between archives

    // The counting pass: FilesCounted from 0; true when it was not stopped.
    bool CountFiles();
    // The search pass; sets Elapsed of the stats at its end.
    void Search();
    // Ends the running pass at its next test of StopRequested.
    void Stop() { StopRequested = true; }

    void RunPass();
    // All specifications, then the ZIP pass, over one entry of Folders.
    void SearchFolder(const std::string& folder);
    // One specification over folder and, with recursion, its subfolders.
    void WalkFolder(const std::string& folder, const std::string& fileSpec, TWalkKind kind);
    // Entries whose path is too long to be opened by name are not searched;
    // each folder holding some is reported once (a message the console turns
    // into exit status 2).
    static bool PathTooLong(const std::string& path);
    void ReportPathsTooLong(const std::string& folder, const std::string& fileSpec,
                            const std::vector<FindEntry>& entries);
    std::set<std::string> TooLongReported; // folders reported in this folder's walk

    bool SizeFilterPasses(const TFileData& record) const;
    bool DateFilterPasses(const TFileData& record) const;
    // The reason the filters reject record for, or null when it passes.
    const char* SkipReason(const TFileData& record) const;

    // Copies the counters into the stats and shows them (search pass only).
    void PublishStats();

    // Searches one file that passed the filters and returns its number of
    // records. With records the result list takes the record and the host
    // gets its row; without, the record is released. In the counting pass
    // it only adds 1 to FilesCounted.
    int32_t SearchFile(std::unique_ptr<TFileData> record);

    // Hands an archive found by the ZIP pass to the installed searcher, with
    // ZipPath naming it meanwhile; without a searcher it does nothing.
    void SearchZip(TFileData& archive);
    void SetZipSearcher(TZipSearcher* searcher) { ZipSearcher = searcher; }

    TSearchData& Data() const { return SearchData; }
    TSearchStats& Stats() const { return SearchStats; }
    TFileList& List() const { return FileList; }
    TSearchHost& Host() const { return SearchHost; }

    // The clocks, replaceable by tests: the local date-time (StartTime and
    // today's date for the date filter) and a monotonic time in days (the
    // length of the search pass, immune to clock changes).
    std::function<TDateTime()> Clock;
    std::function<double()> Timer;

  private:
    void ProcessFiles(const std::string& folder, const std::string& fileSpec, TWalkKind kind);
    void SearchListAgain();
    TScanControl ScanControl();

    TSearchData& SearchData;
    TSearchStats& SearchStats;
    TFileList& FileList;
    TSearchHost& SearchHost;
    TZipSearcher* ZipSearcher = nullptr;
    std::unique_ptr<TLineScanner> Scanner; // made at the start of each search pass
};

// Texts of the folder failure, shown in the search pass.
inline constexpr const char* SearchErrorCaption = "Search Error";
inline constexpr const char* SearchErrorTitle = "An error has occured:";
inline constexpr const char* UnableToSearchFolder = "Unable to search in folder ";

} // namespace lintrove
