// RecordSink.h - TRecordSink, a host's taker of a file's lines and records
// as they are found.
//
// A host that writes each matching line as the search finds it (the
// console's lines) gets the lines of the files it lists, in each file's
// order, with the records made on them, instead of keeping the records to
// the end. All calls but Refuses come from the search thread, in the order
// the files are delivered (walk order), and a file's calls come before its
// row. A file searched on that thread is given line by line as it is read
// (whether or not it turns out to have records); one searched ahead by a
// worker is read again when it is delivered, only when it has records, and
// given with the records the worker kept. Lines with records, and the lines
// the sink asks for after them, come the same either way.
#pragma once

#include "model/FileData.h"
#include "model/Match.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace lintrove {

class TRecordSink {
public:
    virtual ~TRecordSink() = default;

    // Whether the file is not to be searched at all (it is the sink's own
    // output, whose lines would grow as they are read). Asked on any thread
    // before the file is searched; such a file has no records and its
    // delivery writes a log line instead.
    virtual bool Refuses(const TFileData&) const { return false; }
    // Whether a line without records is wanted when no earlier FileLine
    // asked for the lines after it (the lines before a match, for context).
    // A sink answering false gets only the lines with records and the lines
    // it asked for after them, which saves a call per line of a file.
    virtual bool WantsLinesWithoutRecords() const { return true; }
    // Before the first line of file.
    virtual void BeginFile(const TFileData& file) = 0;
    // Line lineNumber of file as the reader gives it (no line end) with the
    // records made on it, left to right (empty: none). Returns whether the
    // lines after it are wanted even when they hold no record (the lines
    // after a match). When no further record can come (the search stops
    // after a file's first match, or a file read again has had all its
    // records), no line is read after the first one that answers false.
    virtual bool FileLine(const TFileData& file, std::string_view line, int64_t lineNumber,
                          std::span<const TMatch> records) = 0;
    // After the last line given.
    virtual void EndFile(const TFileData& file) = 0;
};

} // namespace lintrove
