// ZipSearcher.h - TZipSearcher, the seam through which archives are searched.
//
// The ZIP pass of each top folder hands every file "*.ZIP" finds to the
// engine's SearchZip, which passes it on to the installed searcher. The
// searcher extracts the members that match the file specifications into its
// work folder, runs the member walk there
// (TSearchEngine::WalkFolder(workFolder, "*.*", TWalkKind::Members)), then
// empties and removes the folder, reporting its own failures. While it runs,
// the engine's ZipPath names the archive, so member records get InZip and
// ZipName and the status line shows the archive's path.
//
// With no searcher installed the archives of the ZIP pass are passed over:
// they are neither searched nor counted as searched or skipped.
#pragma once

namespace lintrove {

class TFileData;
class TSearchEngine;

class TZipSearcher {
public:
    virtual ~TZipSearcher() = default;
    // Searches the members of archive; called in both passes.
    virtual void SearchZip(TSearchEngine& engine, TFileData& archive) = 0;
};

} // namespace lintrove
