// ConsoleDocument.cpp - the --html document written as the search finds.
#include "cli/ConsoleDocument.h"

#include <sys/stat.h>

namespace lintrove {

// Collects the results in a body file during the search and wraps them into the finished document
// afterwards. Begin has to succeed before the first file is handed over, and Write comes last
// because it ends the body. Refuses compares device and inode, so the body file is recognised
// under whatever path the search reaches it.
TConsoleDocument::TConsoleDocument(int context, const std::atomic<bool>& stop)
    : ViewHost(context, stop), Win(nullptr, &ViewHost), Body(Win, ViewHost.MatchWindow()) {}

bool TConsoleDocument::Begin() {
    if (!Body.Begin()) return false;
    struct stat st {};
    // When stat fails, BodyKnown is false and Refuses turns no file away.
    BodyKnown = ::stat(Win.BodyFileName().c_str(), &st) == 0;
    BodyDevice = st.st_dev;
    BodyInode = st.st_ino;
    return true;
}

bool TConsoleDocument::Refuses(const TFileData& file) const {
    struct stat st {};
    return BodyKnown && !file.InZip && ::stat(file.FullPath.c_str(), &st) == 0 &&
           st.st_dev == BodyDevice && st.st_ino == BodyInode;
}

bool TConsoleDocument::Write(const std::string& subtitle, const std::string& fileName,
                             std::string& error) {
    Body.End();
    if (!Win.DocumentComplete() ||
        !Win.SaveBodyDocument(fileName, ResultsDocumentTitle, subtitle)) {
        error = "Unable to write the results document to " + fileName;
        return false;
    }
    return true;
}

} // namespace lintrove
