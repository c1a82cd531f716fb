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
// Every file goes through a pipeline (SearchPipeline.h): the walk makes a job
// of it in walk order, a worker probes it, applies the filters and scans it,
// and the search thread delivers the jobs strictly in walk order, doing per
// file what a walk does file by file: counters, skip log line, stats, list
// and row, a turn of the event loop. While the next file is not ready the
// search thread waits for it with the event loop running. With one thread
// there are no workers and each file is probed, filtered and scanned on
// the search thread as it is delivered; with more, the files of a folder
// (and of the folders after it, up to the pipeline's bound) are worked on
// ahead. Everything pending is delivered before a top folder's ZIP pass,
// before an archive's members are cleaned up and before a folder failure is
// shown, so every host call comes in the order a single thread makes it.
//
// Records: a host with a record sink (RecordSink.h) gets every listed
// file's lines with their records in walk order: as the search thread reads
// them, or, for a file scanned ahead by a worker, read again from the
// records the worker kept. A worker keeps at most WorkerRecordBytes of one
// file's records; a file with more is searched again on the search thread
// when it is delivered. The records a pass keeps are bounded by
// RecordMemoryLimit, counted in walk order, so the file that reaches it is
// cut at the same line with any number of workers. Running out of memory in
// one file's scan loses that file alone (a log line); anywhere else in a
// folder's walk it stops the pass with a message.
//
// Counters are per pass: each pass starts by zeroing them and clearing
// StopRequested. The counting pass (SearchPass false) only counts the files
// that would be searched and publishes nothing. Stop is tested between top
// folders, between specifications, after every directory entry, after every
// file of a re-search and before every line.
#pragma once

#include "engine/LineScanner.h"
#include "engine/SearchHost.h"
#include "engine/ZipSearcher.h"
#include "model/FileData.h"
#include "model/FileList.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"
#include "platform/dates/DateTime.h"

#include <atomic>
#include <cstddef>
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
// A file the host's record sink refuses (written whatever the log setting).
inline constexpr const char* SkipOutput = "input file is also the output";

class TSearchPipeline;
struct TSearchJob;
struct TWorkerScratch;

class TSearchEngine {
public:
    // The most workers a pass runs: each holds a line-library stream while
    // it reads a text file, and the results document needs one of the 37.
    static constexpr int MaxWorkers = 32;
    // Jobs in the pipeline per worker, and the records (bytes) the scanned
    // jobs not yet delivered may hold before workers wait for the delivery.
    static constexpr std::size_t JobsPerWorker = 1024;
    static constexpr std::size_t MaxJobs = 8192;
    static constexpr std::size_t MaxPendingBytes = std::size_t{8} << 20;
    TSearchEngine(TSearchData& data, TSearchStats& stats, TFileList& list, TSearchHost& host);
    TSearchEngine(const TSearchEngine&) = delete;
    TSearchEngine& operator=(const TSearchEngine&) = delete;
    ~TSearchEngine();

    // Search threads: 1 searches on the search thread alone, 0 on one
    // worker per usable processor, N on N workers (at most MaxWorkers).
    // Read at the start of each pass.
    int Threads = 1;
    // The workers a pass with Threads runs (0: none, the search thread works).
    int WorkerCount() const;
    // The pipeline's bounds for a pass with workers: jobs in it (0: JobsPerWorker
    // per worker, at most MaxJobs) and bytes of records scanned ahead.
    std::size_t JobLimit = 0;
    std::size_t PendingBytesLimit = MaxPendingBytes;
    // The most bytes of records a worker keeps of one file it searches
    // ahead; a file with more is searched again when it is delivered, on
    // the search thread, where its records go straight to the host's sink
    // or are kept within RecordMemoryLimit.
    std::size_t WorkerRecordBytes = MaxPendingBytes;
    // The bytes of records a pass may keep for the result list (the size
    // of the records, sizeof(TMatch) each); 0: a quarter of the machine's
    // memory. Read at the start of each pass. The file whose records reach
    // it is listed with the matches found up to that line, a log line says
    // the rest were not kept, and the pass stops there.
    int64_t RecordMemoryLimit = 0;
    // The pass stopped at RecordMemoryLimit.
    bool RecordLimitReached = false;
    // Called on the scanning thread before each file is scanned; tests make
    // a scan fail here.
    std::function<void(const TFileData&)> BeforeScan;

    // Counters of the running pass (64-bit: one file alone can hold more
    // matches than 32 bits count).
    int64_t FilesWithMatches = 0; // files searched with at least one match
    int64_t BytesSearched = 0;    // sum of the Size of the files searched
    int64_t FilesSearched = 0;    // files handed to SearchFile
    int64_t FilesSkipped = 0;     // files rejected by a filter
    int64_t MatchCount = 0;       // records made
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
    // One specification over folder and, with recursion, its subfolders;
    // every file found is delivered when it returns.
    void WalkFolder(const std::string& folder, const std::string& fileSpec, TWalkKind kind);
    // Delivers every file still in the pipeline, in order (after a stop
    // the files not yet delivered are dropped).
    void FinishFiles();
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
    void Walk(const std::string& folder, const std::string& fileSpec, TWalkKind kind);
    void ProcessFiles(const std::string& folder, const std::string& fileSpec, TWalkKind kind);
    void SearchListAgain();
    bool DateFilterPassesOn(const TFileData& record, int64_t today) const;
    const char* SkipReasonOn(const TFileData& record, int64_t today) const;

    // The pipeline of the running pass.
    void StartPipeline();
    void Yield(std::unique_ptr<TSearchJob> job);
    // Hands the batched jobs to the workers and delivers what is ready.
    void FlushJobs();
    // Drops the jobs not yet delivered (after a stop or a failure).
    void DropJobs();
    // Delivers the first job; false when the pass stopped and the jobs
    // left were dropped, or there was none.
    bool DeliverHead();
    // Delivers the jobs at the front that are done; false when the pass
    // stopped and the jobs left were dropped.
    bool DeliverReady();
    // done: the job is out of the pipeline and Done; else it is the first
    // job, waited for as each step is needed.
    void DeliverWalked(TSearchJob& job, bool done);
    void DeliverListed(TSearchJob& job, bool done);
    // The delivery's part of searching one file that passed the filters:
    // waits for its scan and returns its number of records. With records
    // the result list takes the record and the host gets its row. In the
    // counting pass it only adds 1 to FilesCounted.
    int64_t SearchFile(TSearchJob& job, bool done);
    // The two steps of a job, on a worker or (onSearchThread) in the
    // delivery: probe and filters; scan.
    void ClassifyJob(TSearchJob& job, TWorkerScratch& scratch) const;
    void ScanJob(TSearchJob& job, TWorkerScratch& scratch, bool onSearchThread);
    // The scan itself, without the pipeline's accounting: onSearchThread,
    // the records go to the sink and are kept within the pass's allowance;
    // on a worker they are kept up to WorkerRecordBytes.
    void ScanRecords(TSearchJob& job, TWorkerScratch& scratch, bool onSearchThread);
    // The records the pass may still keep (at least 1).
    int64_t RecordAllowance() const;
    // The pass's reading of the host and of the limit (RunPass, WalkFolder).
    void ReadPassSettings();

    TSearchData& SearchData;
    TSearchStats& SearchStats;
    TFileList& FileList;
    TSearchHost& SearchHost;
    TZipSearcher* ZipSearcher = nullptr;
    std::unique_ptr<TLineScanner> Scanner; // made at the start of each search pass
    std::unique_ptr<TSearchPipeline> Pipeline;
    static constexpr std::size_t BatchSize = 32;
    std::vector<std::unique_ptr<TSearchJob>> Batch; // jobs not yet handed to the workers
    std::function<void()> WaitPump; // the host's pump while waiting, when it has events
    int64_t Today = 0;              // today's day number, fixed for a pass
    bool NeedsRecords = true;       // the host wants the matches, not only their number
    TRecordSink* Sink = nullptr;    // the host's taker of lines and records, if any
    bool KeepsResults = true;       // the host keeps the listed records
    int64_t RecordLimitBytes = 0;   // RecordMemoryLimit of the pass, made concrete
    int64_t KeptBytes = 0;          // bytes of records the pass has kept so far
};

// Texts of the folder failure, shown in the search pass.
inline constexpr const char* SearchErrorCaption = "Search Error";
inline constexpr const char* SearchErrorTitle = "An error has occured:";
inline constexpr const char* UnableToSearchFolder = "Unable to search in folder ";
// Running out of memory outside one file's scan stops the pass.
inline constexpr const char* OutOfMemoryStopped = "Out of memory: the search stopped in folder ";

// Log lines of a file whose records were not all kept.
inline constexpr const char* NotSearchedOutOfMemory = ", out of memory";

// The log line of a file whose scan stopped after line at the record memory
// limit of limitBytes.
std::string RecordLimitText(const std::string& path, int64_t line, int64_t limitBytes);

// The default record memory limit: a quarter of the machine's memory.
int64_t DefaultRecordMemoryLimit();

} // namespace lintrove
