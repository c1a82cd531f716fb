// ConsoleDocument.h - TConsoleDocument, the results document of --html
// written as the search finds.
//
// Each listed file's section is written while the search hands over its
// lines (TRecordSink), into a body file in the process's private temporary
// folder, so no record is kept; at the end the document is written to the
// user's file as the head, the title block with the search's summary, the
// body and the end: the bytes the document of the kept records would have.
// The body file itself is never searched (it grows as it would be read).
#pragma once

#include "cli/ConsoleViewHost.h"
#include "engine/RecordSink.h"
#include "output/AllMatches.h"
#include "output/HTMLWin.h"

#include <atomic>
#include <string>
#include <sys/types.h>

namespace lintrove {

class TConsoleDocument : public TRecordSink {
public:
    // context: lines around each match; stop: the search's stop flag.
    TConsoleDocument(int context, const std::atomic<bool>& stop);

    // Makes the body file; false when it cannot be made.
    bool Begin();
    // A file the search listed, after its lines.
    void FileListed(const TFileData& file) { Body.FileListed(file); }
    // Writes fileName whole under subtitle, replacing a file there only
    // once complete. False with error set when it could not be written.
    bool Write(const std::string& subtitle, const std::string& fileName, std::string& error);

    bool Refuses(const TFileData& file) const override;
    void BeginFile(const TFileData& file) override { Body.BeginFile(file); }
    bool FileLine(const TFileData& file, std::string_view line, int64_t lineNumber,
                  std::span<const TMatch> records) override {
        return Body.FileLine(file, line, lineNumber, records);
    }
    void EndFile(const TFileData& file) override { Body.EndFile(file); }

private:
    TConsoleViewHost ViewHost;
    THTMLWin Win;
    TAllMatchesBody Body;
    dev_t BodyDevice = 0;
    ino_t BodyInode = 0;
    bool BodyKnown = false;
};

} // namespace lintrove
