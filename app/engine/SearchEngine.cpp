// SearchEngine.cpp - passes, folder walk, filters and the per-file search.
#include "engine/SearchEngine.h"

#include "engine/RecordSink.h"
#include "engine/SearchPipeline.h"
#include "engine/SearchStatus.h"
#include "platform/files/FileProbe.h"
#include "platform/files/FolderList.h"
#include "platform/files/Paths.h"
#include "platform/files/Wildcard.h"
#include "platform/process/Processors.h"
#include "text/CharClass.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <unistd.h>

namespace lintrove {
namespace {

double MonotonicDays() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() / 86400.0;
}

bool StartsWithDot(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

} // namespace

TSearchEngine::TSearchEngine(TSearchData& data, TSearchStats& stats, TFileList& list,
                             TSearchHost& host)
    : Clock(&Now), Timer(&MonotonicDays), SearchData(data), SearchStats(stats), FileList(list),
      SearchHost(host) {}

TSearchEngine::~TSearchEngine() = default;

int TSearchEngine::WorkerCount() const {
    const int threads = Threads > 0 ? Threads : UsableProcessors();
    return threads <= 1 ? 0 : std::min(threads, MaxWorkers);
}

void TSearchEngine::StartPipeline() {
    const int workers = WorkerCount();
    std::size_t jobs = JobLimit;
    if (jobs == 0) jobs = std::min(MaxJobs, JobsPerWorker * static_cast<std::size_t>(workers));
    if (workers == 0) jobs = 1;
    Pipeline = std::make_unique<TSearchPipeline>(
        workers, jobs, PendingBytesLimit,
        // What a step throws is carried to the delivery, which throws it
        // again on the search thread, as a pass without workers would.
        [this](TSearchJob& job, TWorkerScratch& scratch, bool) {
            try {
                ClassifyJob(job, scratch);
            } catch (...) {
                job.Failure = std::current_exception();
            }
        },
        [this](TSearchJob& job, TWorkerScratch& scratch, bool onSearchThread) {
            if (job.Failure) return;
            try {
                ScanJob(job, scratch, onSearchThread);
            } catch (...) {
                job.ScanFailure = std::current_exception();
            }
        },
        StopRequested);
}

bool TSearchEngine::CountFiles() {
    SearchStats.FilesCounted = 0;
    SearchPass = false;
    RunPass();
    return !StopRequested;
}

void TSearchEngine::Search() {
    SearchPass = true;
    StartTime = Clock();
    const double started = Timer();
    RunPass();
    SearchStats.Elapsed = std::max(0.0, Timer() - started);
}

void TSearchEngine::RunPass() {
    StopRequested = false;
    BytesSearched = 0;
    FilesSearched = 0;
    MatchCount = 0;
    FilesWithMatches = 0;
    FilesSkipped = 0;
    CurrentFolder.clear();
    CurrentFile.clear();
    ZipPath.clear();
    InZipPass = false;
    PublishStats();
    SearchStats.Completed = false;
    RecordLimitReached = false;
    KeptBytes = 0;
    Scanner = SearchPass ? std::make_unique<TLineScanner>(SearchData) : nullptr;
    // What the steps of every job read, fixed before any worker starts.
    ReadPassSettings();
    Today = static_cast<int64_t>(std::floor(Clock()));
    WaitPump = nullptr;
    if (SearchHost.PumpsEvents()) WaitPump = [this] { SearchHost.PumpMessage(); };
    // The workers end before the scanner they use, however the pass ends.
    struct TPassEnd {
        TSearchEngine& Engine;
        ~TPassEnd() {
            Engine.Pipeline.reset();
            Engine.Scanner.reset();
        }
    } passEnd{*this};
    StartPipeline();

    if (SearchData.SearchFilesInList) {
        SearchListAgain();
    } else {
        FileList.ClearAll();
        for (const std::string& folder : SearchData.Folders) {
            if (StopRequested) break;
            SearchFolder(folder);
        }
    }
    FinishFiles();

    if (!StopRequested) SearchStats.Completed = true;
    CurrentFolder.clear();
    CurrentFile.clear();
    PublishStats();
}

void TSearchEngine::SearchListAgain() {
    // Members of archives are dropped: their extracted files are gone.
    std::vector<std::unique_ptr<TFileData>> records;
    for (auto& record : FileList.Detach())
        if (!record->InZip) records.push_back(std::move(record));

    for (auto& old : records) {
        if (StopRequested) break; // the records left are released with the vector
        auto job = std::make_unique<TSearchJob>();
        job->Walked = false;
        job->Record = std::make_unique<TFileData>(*old);
        old.reset();
        Yield(std::move(job));
    }
}

void TSearchEngine::SearchFolder(const std::string& folder) {
    // A folder is walked by its absolute form; the message names it as given.
    const auto fail = [&] {
        if (SearchPass)
            SearchHost.ShowInfo(SearchErrorCaption, SearchErrorTitle,
                                UnableToSearchFolder + folder);
    };
    // An empty entry names no folder (it would otherwise become the
    // current directory).
    if (folder.empty()) return fail();
    const std::string path = AbsoluteFolder(folder);
    if (!IsListableFolder(path)) return fail();
    TooLongReported.clear();
    try {
        CurrentFolder = path;
        InZipPass = false;
        for (const std::string& spec : SearchData.FileSpecs) {
            if (StopRequested) break;
            Walk(path, spec, TWalkKind::FileSpec);
        }
        // The files of the specifications are delivered before the ZIP pass
        // shows the archives' paths.
        FinishFiles();
        InZipPass = true;
        if (!StopRequested && SearchData.SearchZips) Walk(path, "*.ZIP", TWalkKind::ZipPass);
    } catch (const std::bad_alloc&) {
        // Out of memory outside a file's scan (which only loses that file):
        // going on would fail again, so the pass stops and says why.
        DropJobs();
        StopRequested = true;
        if (SearchPass)
            SearchHost.ShowInfo(SearchErrorCaption, SearchErrorTitle, OutOfMemoryStopped + folder);
    } catch (...) {
        // A failure ends this folder's walk; the run goes on with the next
        // folder and the counters keep what was counted. The files after
        // the failure are not delivered.
        DropJobs();
        fail();
    }
}

bool TSearchEngine::PathTooLong(const std::string& path) {
    return path.size() >= PATH_MAX;
}

void TSearchEngine::ReportPathsTooLong(const std::string& folder, const std::string& fileSpec,
                                       const std::vector<FindEntry>& entries) {
    // What the walk would have entered or searched.
    std::size_t count = 0;
    for (const FindEntry& entry : entries) {
        if (StartsWithDot(entry.Name) || !PathTooLong(JoinPath(folder, entry.Name))) continue;
        if (entry.Kind == EntryKind::Folder
                ? SearchData.RecurseSubdirectories &&
                      !(SearchData.SkipUnderscoreDirs && entry.Name.compare(0, 4, "_vti") == 0)
                : WildcardMatch(fileSpec, entry.Name))
            ++count;
    }
    // Once per folder and run, though the walk meets it for every file
    // specification.
    if (count == 0 || !SearchPass || !TooLongReported.insert(folder).second) return;
    // After every file found before it, as a single thread shows it.
    FinishFiles();
    SearchHost.ShowInfo(SearchErrorCaption, SearchErrorTitle,
                        UnableToSearchFolder + folder + ": " + std::to_string(count) +
                            (count == 1 ? " entry has" : " entries have") + " a path longer than " +
                            std::to_string(PATH_MAX - 1) + " bytes");
}

void TSearchEngine::WalkFolder(const std::string& folder, const std::string& fileSpec,
                               TWalkKind kind) {
    const bool ownPipeline = !Pipeline;
    if (ownPipeline) {
        // A walk outside a pass: a pipeline of its own for this walk.
        if (SearchPass && !Scanner) Scanner = std::make_unique<TLineScanner>(SearchData);
        ReadPassSettings();
        Today = static_cast<int64_t>(std::floor(Clock()));
        StartPipeline();
    }
    try {
        Walk(folder, fileSpec, kind);
        FinishFiles();
    } catch (...) {
        DropJobs();
        if (ownPipeline) Pipeline.reset();
        throw;
    }
    if (ownPipeline) Pipeline.reset();
}

void TSearchEngine::Walk(const std::string& folder, const std::string& fileSpec, TWalkKind kind) {
    std::vector<FindEntry> entries;
    // A folder that cannot be listed (gone, unreadable, path too long) has no entries.
    ListFolder(folder, "*.*", entries);
    ReportPathsTooLong(folder, fileSpec, entries);
    bool filesDone = false;
    for (const FindEntry& entry : entries) {
        if (StartsWithDot(entry.Name)) {
            // Dot-named entries are neither walked nor start the file processing.
        } else if (entry.Kind == EntryKind::Folder && SearchData.RecurseSubdirectories) {
            const bool skipped =
                SearchData.SkipUnderscoreDirs && entry.Name.compare(0, 4, "_vti") == 0;
            // A subfolder that cannot be listed yields no entries: it is
            // passed over without a message (one too long to be opened was
            // reported above).
            const std::string sub = JoinPath(folder, entry.Name);
            if (!skipped && !PathTooLong(sub)) Walk(sub, fileSpec, kind);
        } else if (!filesDone) {
            filesDone = true;
            ProcessFiles(folder, fileSpec, kind);
        }
        SearchHost.PumpMessage();
        if (StopRequested) break;
    }
}

void TSearchEngine::ProcessFiles(const std::string& folder, const std::string& fileSpec,
                                 TWalkKind kind) {
    if (kind == TWalkKind::ZipPass) CurrentFolder = folder;
    std::vector<FindEntry> entries;
    ListFolder(folder, fileSpec, entries);
    // The probes of this listing's files find them in the folder as listed.
    std::shared_ptr<TSharedFolder> listed;
    for (const FindEntry& entry : entries) {
        // A path too long to be opened is not searched (the walk reported it).
        if (entry.Kind == EntryKind::Folder || PathTooLong(JoinPath(folder, entry.Name))) {
            SearchHost.PumpMessage();
            if (StopRequested) break;
            continue;
        }
        if (kind == TWalkKind::ZipPass) {
            // Archives are neither counted as searched nor as skipped; each
            // is searched on its own, after everything before it.
            FinishFiles();
            auto record = std::make_unique<TFileData>(folder, entry.Name);
            SearchZip(*record);
            CurrentFolder = folder;
            record.reset();
            SearchHost.PumpMessage();
            if (StopRequested) break;
            continue;
        }
        auto job = std::make_unique<TSearchJob>();
        if (!listed) listed = std::make_shared<TSharedFolder>(folder);
        job->Folder = listed;
        job->Name = entry.Name;
        if (kind == TWalkKind::Members) {
            job->Member = true;
            job->ZipName = ZipPath;
        }
        Yield(std::move(job));
        if (StopRequested) break;
    }
    // The workers start on the folder's files at once.
    FlushJobs();
}

void TSearchEngine::Yield(std::unique_ptr<TSearchJob> job) {
    if (Pipeline->Workers() == 0) {
        Pipeline->Add(std::move(job));
        DeliverHead();
        return;
    }
    // Jobs go to the workers a few at a time, with one wake-up.
    Batch.push_back(std::move(job));
    if (Batch.size() >= BatchSize) FlushJobs();
}

void TSearchEngine::FlushJobs() {
    if (!Pipeline || Batch.empty()) return;
    Pipeline->AddAll(Batch);
    // What is ready goes out at once; a full pipeline waits for its first file.
    if (!DeliverReady()) return;
    while (Pipeline->Full())
        if (!DeliverHead()) return;
}

void TSearchEngine::FinishFiles() {
    if (!Pipeline) return;
    FlushJobs();
    while (!Pipeline->Empty())
        if (!DeliverHead()) break;
}

void TSearchEngine::DropJobs() {
    Batch.clear();
    if (Pipeline) Pipeline->Clear();
}

bool TSearchEngine::DeliverReady() {
    std::vector<std::unique_ptr<TSearchJob>> ready;
    while (Pipeline->PopDone(ready, 256) > 0) {
        for (auto& job : ready) {
            if (job->Abandoned) {
                DropJobs();
                return false;
            }
            if (job->Walked)
                DeliverWalked(*job, true);
            else
                DeliverListed(*job, true);
            if (StopRequested) {
                DropJobs();
                return false;
            }
            job.reset();
        }
        ready.clear();
    }
    return true;
}

bool TSearchEngine::DeliverHead() {
    TSearchJob* job = Pipeline->WaitHead(TSearchJob::TStage::Classified, WaitPump);
    if (job == nullptr) return false;
    if (job->Abandoned) {
        // Taken after a stop: it and everything after it stay undelivered.
        DropJobs();
        return false;
    }
    if (job->Walked)
        DeliverWalked(*job, false);
    else
        DeliverListed(*job, false);
    // A worker may still be ending a job that skipped its scan.
    Pipeline->WaitHead(TSearchJob::TStage::Done, WaitPump);
    Pipeline->PopHead();
    if (StopRequested) {
        DropJobs();
        return false;
    }
    return true;
}

void TSearchEngine::DeliverWalked(TSearchJob& job, bool done) {
    if (job.Failure) std::rethrow_exception(job.Failure);
    TFileData& record = *job.Record;
    CurrentFolder = record.Folder;
    if (const char* reason = job.Reason) {
        ++FilesSkipped;
        if (SearchPass && SearchData.ShowLog)
            SearchHost.WriteMessageLine("Skipped: " + record.FullPath + ", " + reason);
        PublishStats();
    } else {
        CurrentFile = record.FileName;
        ++FilesSearched;
        BytesSearched += record.Size;
        PublishStats();
        const int64_t found = SearchFile(job, done);
        MatchCount += found;
        if (found > 0) ++FilesWithMatches;
    }
    SearchHost.PumpMessage();
}

void TSearchEngine::DeliverListed(TSearchJob& job, bool done) {
    if (job.Failure) std::rethrow_exception(job.Failure);
    const TFileData& record = *job.Record;
    ++FilesSearched;
    BytesSearched += record.Size;
    CurrentFolder = record.Folder;
    CurrentFile = record.FileName;
    const int64_t found = SearchFile(job, done);
    MatchCount += found;
    if (found > 0) ++FilesWithMatches;
    PublishStats();
}

int64_t TSearchEngine::SearchFile(TSearchJob& job, bool done) {
    if (!SearchPass) {
        ++SearchStats.FilesCounted;
        SearchHost.PumpMessage();
        return 0;
    }
    if (!done) Pipeline->WaitHead(TSearchJob::TStage::Done, WaitPump);
    if (job.ScanFailure) std::rethrow_exception(job.ScanFailure);
    TFileData& record = *job.Record;
    // A file searched ahead whose records the worker let go, or whose
    // records would reach what the pass may still keep, is searched again
    // here, as a pass without workers searches it. The job's Bytes stay as
    // the pipeline counted them.
    const bool ahead = Pipeline->Workers() > 0;
    const bool keeps = NeedsRecords && !(Sink && !KeepsResults);
    bool streamed = !ahead;
    if (ahead && !job.OutOfMemory &&
        (job.Rescan || (keeps && job.Found > 0 && job.Found >= RecordAllowance()))) {
        record.Matches = TMatchList();
        job.Rescan = false;
        TWorkerScratch scratch;
        ScanRecords(job, scratch, true);
        streamed = true;
    }
    if (job.OutOfMemory) {
        // The file's records are gone; the pass goes on with the next file.
        SearchHost.WriteMessageLine("Not searched: " + record.FullPath + NotSearchedOutOfMemory);
        return 0;
    }
    if (job.Refused) {
        SearchHost.WriteMessageLine("Skipped: " + record.FullPath + ", " + SkipOutput);
        return 0;
    }
    const int64_t found = job.Found;
    if (found > 0) {
        // The lines of a file searched ahead reach the sink now, in order.
        if (Sink && !streamed) ReplayRecords(record, *Sink, &StopRequested);
        if (keeps && KeepsResults)
            KeptBytes +=
                static_cast<int64_t>(record.Matches.Count()) * static_cast<int64_t>(sizeof(TMatch));
        TFileData* row = job.Record.get();
        if (KeepsResults) FileList.Add(std::move(job.Record));
        SearchHost.AddFileRow(row);
    }
    if (job.CutAfterLine > 0) {
        RecordLimitReached = true;
        StopRequested = true;
        SearchHost.WriteMessageLine(
            RecordLimitText(record.FullPath, job.CutAfterLine, RecordLimitBytes));
    }
    return found;
}

void TSearchEngine::ClassifyJob(TSearchJob& job, TWorkerScratch& scratch) const {
    // A listed record is searched again as it is, without filters.
    if (!job.Walked) return;
    job.Record = std::make_unique<TFileData>(job.Folder->Path, job.Name, TFileData::TUnprobed{});
    TFileData& record = *job.Record;
    if (job.Member) {
        record.InZip = true;
        record.ZipName = job.ZipName;
    }
    // The search pass keeps what the probe opened and read for the scan.
    TProbedFile* keep = SearchPass ? &scratch.Probed : nullptr;
    record.ApplyProbe(ProbeFile(record.FullPath, TFileData::ClassifyBytes, keep, *job.Folder));
    job.Folder.reset();
    job.Reason = SkipReasonOn(record, Today);
    if (job.Reason != nullptr) scratch.Probed.Close();
}

void TSearchEngine::ScanJob(TSearchJob& job, TWorkerScratch& scratch, bool onSearchThread) {
    ScanRecords(job, scratch, onSearchThread);
    job.Bytes = NeedsRecords && job.Record
                    ? static_cast<std::size_t>(job.Record->Matches.Count()) * sizeof(TMatch)
                    : 0;
}

void TSearchEngine::ScanRecords(TSearchJob& job, TWorkerScratch& scratch, bool onSearchThread) {
    if (!SearchPass || !Scanner) return;
    TFileData& record = *job.Record;
    if (Sink && Sink->Refuses(record)) {
        job.Found = 0;
        job.Refused = true;
        return;
    }
    TScanControl control;
    control.StopFlag = &StopRequested;
    // Only the search thread turns the host's event loop, line by line,
    // and gives lines to the sink, in delivery order.
    if (onSearchThread && WaitPump) control.Pump = WaitPump;
    if (onSearchThread) control.Sink = Sink;
    int64_t cut = 0;
    control.CutAfterLine = &cut;
    if (!NeedsRecords || (onSearchThread && Sink && !KeepsResults)) {
        // Counted only: the host needs their number, or had every line.
        record.Matches.CountOnly();
    } else if (onSearchThread) {
        control.MaxRecords = RecordAllowance();
    } else {
        control.MaxRecords =
            std::max<int64_t>(1, static_cast<int64_t>(WorkerRecordBytes / sizeof(TMatch)));
    }
    try {
        if (BeforeScan) BeforeScan(record);
        job.Found = ScanFile(record, scratch.Probed, *Scanner, control, record.Matches);
    } catch (const std::bad_alloc&) {
        // What the file's records took is given back at once.
        record.Matches = TMatchList();
        scratch.Probed.Close();
        job.Found = 0;
        job.OutOfMemory = true;
        return;
    }
    if (cut == 0) return;
    if (onSearchThread) {
        job.CutAfterLine = cut;
    } else {
        record.Matches = TMatchList();
        job.Found = 0;
        job.Rescan = true;
    }
}

int64_t TSearchEngine::RecordAllowance() const {
    const int64_t left = RecordLimitBytes - (KeepsResults ? KeptBytes : 0);
    return std::max<int64_t>(1, left / static_cast<int64_t>(sizeof(TMatch)));
}

void TSearchEngine::ReadPassSettings() {
    NeedsRecords = SearchHost.NeedsRecords();
    KeepsResults = SearchHost.KeepsResults();
    Sink = SearchHost.RecordSink();
    RecordLimitBytes = RecordMemoryLimit > 0 ? RecordMemoryLimit : DefaultRecordMemoryLimit();
}

std::string RecordLimitText(const std::string& path, int64_t line, int64_t limitBytes) {
    constexpr int64_t MiB = int64_t{1} << 20;
    const std::string size = limitBytes >= MiB ? std::to_string(limitBytes / MiB) + " MB"
                                               : std::to_string(limitBytes) + " bytes";
    return "Not kept: " + path + ", matches after line " + std::to_string(line) +
           " (record memory limit of " + size + " reached, search stopped)";
}

int64_t DefaultRecordMemoryLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(pages) / 4 * static_cast<int64_t>(pageSize);
}

const char* TSearchEngine::SkipReason(const TFileData& record) const {
    return SkipReasonOn(record, static_cast<int64_t>(std::floor(Clock())));
}

const char* TSearchEngine::SkipReasonOn(const TFileData& record, int64_t today) const {
    const char* reason = nullptr;
    if (!SizeFilterPasses(record)) reason = SkipSize;
    if (!DateFilterPassesOn(record, today)) reason = SkipDate;
    // A file that could not be classified (class 0) passes both class filters.
    if (SearchData.SkipTextFiles && record.FileClass == FileClassText) reason = SkipText;
    if (SearchData.SkipBinaryFiles && record.FileClass == FileClassBinary) reason = SkipBinary;
    if (SearchData.SearchZips && UpperAscii(record.Extension) == ".ZIP") reason = SkipZip;
    return reason;
}

bool TSearchEngine::SizeFilterPasses(const TFileData& record) const {
    // Strict comparisons; sizes are 64-bit, so files of 2 GiB and more compare right.
    const int64_t size = record.Size;
    switch (SearchData.SizeFilterMode) {
    case TSizeFilterMode::None:
        return true;
    case TSizeFilterMode::LargerThan:
        return size > SearchData.GreaterThanSize;
    case TSizeFilterMode::SmallerThan:
        return size < SearchData.LessThanSize;
    case TSizeFilterMode::Between:
        return SearchData.MinSize < size && size < SearchData.MaxSize;
    default:
        return false;
    }
}

bool TSearchEngine::DateFilterPasses(const TFileData& record) const {
    return DateFilterPassesOn(record, static_cast<int64_t>(std::floor(Clock())));
}

bool TSearchEngine::DateFilterPassesOn(const TFileData& record, int64_t today) const {
    // F: the file's date rounded to the nearest day (after noon counts as
    // the next day, noon itself as the even one); T: today's day number,
    // taken once per pass.
    const auto fileDay = static_cast<int64_t>(RoundToDay(record.DateTime));
    switch (SearchData.DateFilterMode) {
    case TDateFilterMode::None:
        return true;
    case TDateFilterMode::OlderThan:
        return fileDay < today - SearchData.GreaterThanDays;
    case TDateFilterMode::NewerThan:
        return fileDay > today - SearchData.LessThanDays;
    case TDateFilterMode::Between:
        return SearchData.MinDate < record.DateTime && record.DateTime < SearchData.MaxDate;
    default:
        return false;
    }
}

void TSearchEngine::PublishStats() {
    if (!SearchPass) return;
    SearchStats.FilesSearched = FilesSearched;
    SearchStats.BytesSearched = static_cast<double>(BytesSearched);
    SearchStats.MatchCount = MatchCount;
    SearchStats.FilesWithMatches = FilesWithMatches;
    SearchStats.FilesSkipped = FilesSkipped;
    SearchStats.CurrentFile = CurrentFile;
    SearchStats.CurrentFolder = InZipPass ? ZipPath : CurrentFolder;
    ShowSearchStatus(SearchHost, SearchStats, true, SearchData.CountFilesFirst);
}

void TSearchEngine::SearchZip(TFileData& archive) {
    if (!ZipSearcher) return;
    ZipPath = archive.FullPath;
    try {
        ZipSearcher->SearchZip(*this, archive);
    } catch (...) {
        ZipPath.clear();
        throw;
    }
    ZipPath.clear();
}

} // namespace lintrove
