// ZipSearch.cpp - extraction into the work folder, the member walk, cleanup.
#include "engine/ZipSearch.h"

#include "engine/SearchEngine.h"
#include "model/FileData.h"
#include "platform/archives/Unzipper.h"
#include "platform/archives/ZipExtract.h"

#include <algorithm>

namespace lintrove {

TZipBudget ZipExtractBudget(int32_t limitMB, int64_t archiveSize, bool roomKnown,
                            std::uint64_t room) {
    TZipBudget budget;
    if (limitMB > 0) {
        budget.Bytes = static_cast<std::uint64_t>(limitMB) * ZipExtractLimitUnit;
    } else {
        const std::uint64_t size = archiveSize > 0 ? static_cast<std::uint64_t>(archiveSize) : 0;
        // No overflow: the ceiling is reached long before.
        const std::uint64_t scaled = size > ZipExtractCeiling / ZipExtractFactor
                                         ? ZipExtractCeiling
                                         : size * ZipExtractFactor;
        budget.Bytes = std::clamp(scaled, ZipExtractFloor, ZipExtractCeiling);
    }
    if (roomKnown && room < budget.Bytes) {
        budget.Bytes = room;
        budget.ByRoom = true;
    }
    return budget;
}

std::string ZipBudgetReason(const TZipBudget& budget) {
    if (budget.ByRoom)
        return "extracting it would take more than the " + std::to_string(budget.Bytes) +
               " bytes the temporary folder's file system can spare";
    return "extracting it would pass the ZIP extract limit of " + std::to_string(budget.Bytes) +
           " bytes";
}

void TZipSearch::SearchZip(TSearchEngine& engine, TFileData& archive) {
    // A stopped pass opens no further archive (a stop may come from outside
    // the pumped loops, e.g. the console twin's interrupt).
    if (engine.StopRequested) return;
    const auto fail = [&] {
        if (engine.SearchPass)
            engine.Host().ShowInfo(SearchErrorCaption, SearchErrorTitle,
                                   UnableToSearchZip + archive.FullPath);
    };

    // A folder the component cannot take as its target would silently yield
    // no members for every archive; it is a failure like one that cannot be
    // made. Either way nothing is extracted, walked or deleted.
    const std::string folder = WorkFolder.empty() ? ZipWorkFolder() : WorkFolder;
    if (folder.empty() || folder.size() > TUnzipper::TargetDirectoryMax ||
        !CreateZipWorkFolder(folder))
        return fail();

    // Files an earlier archive left behind would pass for members of this one.
    bool failed = !EmptyTempFolder(folder);
    TZipBudget budget;
    TExtracted extracted = TExtracted::Done;
    if (!failed) {
        try {
            // The room is measured once the folder is empty.
            std::uint64_t room = 0;
            const bool roomKnown = Room ? Room(folder, room) : ZipWorkFolderRoom(folder, room);
            budget = ZipExtractBudget(ExtractLimit, archive.Size, roomKnown, room);
            extracted = ExtractMembers(engine, archive.FullPath, folder, budget.Bytes);
            failed = extracted == TExtracted::Failed || extracted == TExtracted::OverBudget;
            if (extracted == TExtracted::Done && !engine.StopRequested)
                engine.WalkFolder(folder, "*.*", TWalkKind::Members);
        } catch (...) {
            failed = true;
        }
    }

    // The cleanup runs after a Stop and after a failure too, and before the
    // modal message, so no member outlives its archive's search.
    EmptyTempFolder(folder);
    RemoveZipWorkFolder(folder);
    if (extracted == TExtracted::OverBudget && engine.SearchPass)
        engine.Host().WriteMessageLine("Skipped: " + archive.FullPath + ", " +
                                       ZipBudgetReason(budget));
    if (failed) fail();
}

TZipSearch::TExtracted TZipSearch::ExtractMembers(TSearchEngine& engine,
                                                  const std::string& archivePath,
                                                  const std::string& folder, std::uint64_t budget) {
    // Asked before every member and after every block: a large member must
    // not hold a Stop (or the window) up until it is written.
    const auto stopRequested = [&engine] {
        TSearchHost& host = engine.Host();
        if (host.PumpsEvents()) host.PumpMessage();
        return engine.StopRequested.load();
    };
    std::uint64_t written = 0;
    for (const std::string& spec : engine.Data().FileSpecs) {
        if (engine.StopRequested) return TExtracted::Stopped; // the walk is then not run
        // One component per extraction, never asking before it overwrites.
        TUnzipper unzipper;
        unzipper.ZipFileName = archivePath;
        unzipper.TargetDirectory = folder;
        unzipper.FilesToExtract = spec;
        unzipper.ByteLimit = budget - written;
        unzipper.StopRequested = stopRequested;
        unzipper.Extract();
        written += unzipper.Report().BytesWritten;
        switch (unzipper.Report().Status) {
        case TUnzipStatus::Done:
            break;
        case TUnzipStatus::BadSettings:
            // An archive path or a specification too long for the
            // component's short strings extracts nothing.
            break;
        case TUnzipStatus::NotAnArchive:
            // Damaged or unreadable: no members, no message, and no use in
            // reading it again for the other specifications.
            return TExtracted::Done;
        case TUnzipStatus::NoTarget:
        case TUnzipStatus::WriteFailed:
            return TExtracted::Failed;
        case TUnzipStatus::LimitReached:
            return TExtracted::OverBudget;
        case TUnzipStatus::Stopped:
            return TExtracted::Stopped;
        }
    }
    return TExtracted::Done;
}

} // namespace lintrove
