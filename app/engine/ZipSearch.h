// ZipSearch.h - TZipSearch, the search of one archive found by the ZIP pass.
//
// For each archive: the work folder is created (an existing one of ours is
// accepted) and emptied; the members whose stored names match each file
// specification are extracted into it flat, one extraction per specification
// in order, so a member two specifications match is written twice, the
// second copy over the first; then one member walk ("*.*") searches every
// extracted file once, with all the filters, as a member of the archive.
// Afterwards the work folder is emptied and removed - also after a Stop and
// after a failure - so between archives it does not exist.
//
// Failures: a work folder that cannot be made (or whose path the unzip
// component cannot take), cannot be emptied of an earlier archive's files,
// cannot be written into, or a failure raised while extracting or walking
// shows, in the search pass only, "Unable to search ZIP " + the archive's
// path; nothing of that archive is searched and the ZIP pass goes on with the
// next archive. A damaged, unreadable or non-ZIP archive, and one whose path
// is too long for the component, simply yields no members and no message.
//
// The window and the console twin each own one TZipSearch and install it with
// TSearchEngine::SetZipSearcher; it holds no state between archives.
#pragma once

#include "engine/ZipSearcher.h"

#include <string>

namespace lintrove {

// Text of the archive failure, shown in the search pass with the caption and
// title of the folder failure.
inline constexpr const char* UnableToSearchZip = "Unable to search ZIP ";

class TZipSearch : public TZipSearcher {
public:
    // Where members are extracted; empty takes the process's private
    // "~lintrove.t" folder (ZipWorkFolder). Tests point it elsewhere.
    std::string WorkFolder;

    void SearchZip(TSearchEngine& engine, TFileData& archive) override;

private:
    // Extracts the members matching each file specification; false when the
    // work folder could not be written into.
    static bool ExtractMembers(TSearchEngine& engine, const std::string& archivePath,
                               const std::string& folder);
};

} // namespace lintrove
