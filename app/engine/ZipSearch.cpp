// ZipSearch.cpp - extraction into the work folder, the member walk, cleanup.
#include "engine/ZipSearch.h"

#include "engine/SearchEngine.h"
#include "model/FileData.h"
#include "platform/archives/Unzipper.h"
#include "platform/archives/ZipExtract.h"

namespace lintrove {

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
    if (!failed) {
        try {
            failed = !ExtractMembers(engine, archive.FullPath, folder);
            if (!failed && !engine.StopRequested)
                engine.WalkFolder(folder, "*.*", TWalkKind::Members);
        } catch (...) {
            failed = true;
        }
    }

    // The cleanup runs after a Stop and after a failure too, and before the
    // modal message, so no member outlives its archive's search.
    EmptyTempFolder(folder);
    RemoveZipWorkFolder(folder);
    if (failed) fail();
}

bool TZipSearch::ExtractMembers(TSearchEngine& engine, const std::string& archivePath,
                                const std::string& folder) {
    for (const std::string& spec : engine.Data().FileSpecs) {
        if (engine.StopRequested) break; // the walk is then not run either
        // One component per extraction, never asking before it overwrites.
        TUnzipper unzipper;
        unzipper.ZipFileName = archivePath;
        unzipper.TargetDirectory = folder;
        unzipper.FilesToExtract = spec;
        unzipper.Extract();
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
            return true;
        case TUnzipStatus::NoTarget:
        case TUnzipStatus::WriteFailed:
            return false;
        }
    }
    return true;
}

} // namespace lintrove
