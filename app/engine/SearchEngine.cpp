// SearchEngine.cpp - passes, folder walk, filters and the per-file search.
#include "SearchEngine.h"

#include "CharClass.h"
#include "FileProbe.h"
#include "FolderList.h"
#include "Paths.h"
#include "SearchStatus.h"
#include "Wildcard.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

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
    Scanner = SearchPass ? std::make_unique<TLineScanner>(SearchData) : nullptr;
    // Each record's probe keeps its file open for the search that follows,
    // so a file is opened once: the line reader reads on from the probe's
    // descriptor and bytes (a binary file is opened again for its chunks).
    std::optional<TProbeKeeper> keeper;
    if (SearchPass) keeper.emplace();

    if (SearchData.SearchFilesInList) {
        SearchListAgain();
    } else {
        FileList.ClearAll();
        for (const std::string& folder : SearchData.Folders) {
            if (StopRequested) break;
            SearchFolder(folder);
        }
    }

    if (!StopRequested) SearchStats.Completed = true;
    CurrentFolder.clear();
    CurrentFile.clear();
    PublishStats();
    Scanner.reset();
}

void TSearchEngine::SearchListAgain() {
    // Members of archives are dropped: their extracted files are gone.
    std::vector<std::unique_ptr<TFileData>> records;
    for (auto& record : FileList.Detach())
        if (!record->InZip) records.push_back(std::move(record));

    for (auto& old : records) {
        if (StopRequested) break; // the records left are released with the vector
        auto copy = std::make_unique<TFileData>(*old);
        old.reset();
        ++FilesSearched;
        BytesSearched += copy->Size;
        CurrentFolder = copy->Folder;
        CurrentFile = copy->FileName;
        const int32_t found = SearchFile(std::move(copy));
        MatchCount += found;
        if (found > 0) ++FilesWithMatches;
        PublishStats();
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
            WalkFolder(path, spec, TWalkKind::FileSpec);
        }
        InZipPass = true;
        if (!StopRequested && SearchData.SearchZips) WalkFolder(path, "*.ZIP", TWalkKind::ZipPass);
    } catch (...) {
        // A failure ends this folder's walk; the run goes on with the next
        // folder and the counters keep what was counted.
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
    SearchHost.ShowInfo(SearchErrorCaption, SearchErrorTitle,
                        UnableToSearchFolder + folder + ": " + std::to_string(count) +
                            (count == 1 ? " entry has" : " entries have") + " a path longer than " +
                            std::to_string(PATH_MAX - 1) + " bytes");
}

void TSearchEngine::WalkFolder(const std::string& folder, const std::string& fileSpec,
                               TWalkKind kind) {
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
            if (!skipped && !PathTooLong(sub)) WalkFolder(sub, fileSpec, kind);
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
    CurrentFolder = folder;
    std::vector<FindEntry> entries;
    ListFolder(folder, fileSpec, entries);
    for (const FindEntry& entry : entries) {
        // A path too long to be opened is not searched (the walk reported it).
        if (entry.Kind == EntryKind::Folder || PathTooLong(JoinPath(folder, entry.Name))) {
            SearchHost.PumpMessage();
            if (StopRequested) break;
            continue;
        }
        auto record = std::make_unique<TFileData>(folder, entry.Name);

        if (kind == TWalkKind::ZipPass) {
            // Archives are neither counted as searched nor as skipped.
            SearchZip(*record);
            CurrentFolder = folder;
            record.reset();
        } else {
            if (kind == TWalkKind::Members) {
                record->InZip = true;
                record->ZipName = ZipPath;
            }
            if (const char* reason = SkipReason(*record)) {
                ++FilesSkipped;
                if (SearchPass && SearchData.ShowLog)
                    SearchHost.WriteMessageLine("Skipped: " + record->FullPath + ", " + reason);
                PublishStats();
                record.reset();
            } else {
                CurrentFile = entry.Name;
                ++FilesSearched;
                BytesSearched += record->Size;
                PublishStats();
                const int32_t found = SearchFile(std::move(record));
                MatchCount += found;
                if (found > 0) ++FilesWithMatches;
            }
        }
        SearchHost.PumpMessage();
        if (StopRequested) break;
    }
}

const char* TSearchEngine::SkipReason(const TFileData& record) const {
    const char* reason = nullptr;
    if (!SizeFilterPasses(record)) reason = SkipSize;
    if (!DateFilterPasses(record)) reason = SkipDate;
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
    case 0:
        return true;
    case 1:
        return size > SearchData.GreaterThanSize;
    case 2:
        return size < SearchData.LessThanSize;
    case 3:
        return SearchData.MinSize < size && size < SearchData.MaxSize;
    default:
        return false;
    }
}

bool TSearchEngine::DateFilterPasses(const TFileData& record) const {
    // F: the file's date rounded to the nearest day (after noon counts as
    // the next day, noon itself as the even one); T: today's day number.
    const auto fileDay = static_cast<int64_t>(RoundToDay(record.DateTime));
    const auto today = [this] { return static_cast<int64_t>(std::floor(Clock())); };
    switch (SearchData.DateFilterMode) {
    case 0:
        return true;
    case 1:
        return fileDay < today() - SearchData.GreaterThanDays;
    case 2:
        return fileDay > today() - SearchData.LessThanDays;
    case 3:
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

TScanControl TSearchEngine::ScanControl() {
    TScanControl control;
    control.StopFlag = &StopRequested;
    if (SearchHost.PumpsEvents()) control.Pump = [this] { SearchHost.PumpMessage(); };
    return control;
}

int32_t TSearchEngine::SearchFile(std::unique_ptr<TFileData> record) {
    if (!SearchPass) {
        ++SearchStats.FilesCounted;
        SearchHost.PumpMessage();
        return 0;
    }
    if (!Scanner) Scanner = std::make_unique<TLineScanner>(SearchData);
    if (!SearchHost.NeedsRecords()) record->Matches.CountOnly();
    const int32_t found = ScanFile(*record, *Scanner, ScanControl(), record->Matches);
    if (found > 0) {
        TFileData* row = record.get();
        if (SearchHost.KeepsResults()) FileList.Add(std::move(record));
        SearchHost.AddFileRow(row);
    }
    return found;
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
