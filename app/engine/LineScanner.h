// LineScanner.h - TLineScanner, the matching of one line, and ScanFile, the
// search of one file.
//
// A scanner is made once per search pass from the search parameters: the
// pattern is compiled then and reused for every line, the quick text is
// upper-cased then and the soundex code computed then; the records made are
// the same as if each line compiled its own pattern. The searched text is the
// whole line, one delimited field or one fixed-width field. After every
// match the rest of the searched text is searched as a text of its own, so
// "^" matches again at the start of each rest and a match that starts where
// the previous one ended has no character before it for the whole-word test.
//
// Zero-length matches: the scan moves on by one character and the empty
// match is not recorded; a line that ends without a recorded match but with
// an accepted zero-length match gets one record for the first of them, so the
// line counts as matching.
//
// ScanFile depends only on the record, the probed file, the scanner and the
// control, so it runs on any thread: a scanner is not changed by scanning,
// and libpatx32 matches on one pattern from several threads at once.
#pragma once

#include "engine/Prefilter.h"
#include "engine/Soundex.h"
#include "model/FileData.h"
#include "model/MatchList.h"
#include "model/SearchData.h"
#include "text/CharClass.h"
#include "text/Rep.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lintrove {

class TProbedFile;
class TRecordSink;

// The 1-based position of the n-th occurrence of c in text; the length plus
// one when there are fewer; 0 for an empty text (and for n below 1).
int32_t NthCharPos(std::string_view text, char c, int32_t n);

// The separator of SeparatorChar: 9 for "Tab", 32 for "Space", else the
// first character; -1 when the text is empty (there is then no separator:
// field 1 is the whole line, every other field is empty).
int SeparatorOf(const std::string& separatorChar);

// Whether pattern (the text as compiled) is plain characters and escapes
// only; then literal holds the characters it matches, never empty.
bool PlainPatternLiteral(std::string_view pattern, std::string& literal);

// Buffers one scan reuses from line to line.
struct TScanScratch {
    std::string Searched; // a copy of the searched text when the matcher needs a NUL after it
    std::string Folded;   // the same with a-z turned into A-Z
    // Set: the scan of a line ends where it stands (inside the matcher's run
    // too) and an inverted line it cut short is not reported.
    const std::atomic<bool>* Stop = nullptr;
};

class TLineScanner {
public:
    explicit TLineScanner(const TSearchData& data);

    // Scans one line (without its line end) and appends its records to
    // matches; returns the number of records made (the invert record
    // included). LineLength of each record is the line's length.
    // nulTerminated: a NUL follows the line in memory (it is then not copied).
    int32_t ScanLine(std::string_view line, int64_t lineNumber, TMatchList& matches,
                     TScanScratch& scratch, bool nulTerminated = false) const {
        // Inline, as an inverted search asks it of every line of a file.
        if (InvertCheck != TInvertCheck::None) return ScanInvertedLine(line, lineNumber, matches);
        return ScanSearchedText(line, lineNumber, matches, scratch, nulTerminated);
    }

    // False only when no line of the file can hold a match: it is read line
    // by line and its bytes hold none of the prefilter's literals. Reads
    // the bytes the probe kept, or the file itself; with keptOnly a file is
    // judged only when the probe read it whole (true otherwise).
    bool FileMayMatch(const TFileData& record, bool keptOnly = false) const;
    // The same from the probed file when it holds the record's file (the
    // probe of this thread is not looked at); a set stop flag ends the
    // reading (true: the line loop then meets the stop).
    bool FileMayMatch(const TFileData& record, const TProbedFile* probed, bool keptOnly,
                      const std::atomic<bool>* stop = nullptr) const;
    bool Inverted() const { return Invert; }
    const TPrefilter& Prefilter() const { return Filter; }

    bool StopAfterFirstMatch() const { return StopAfterFirst; }
    // The compiled pattern of regular-expression mode (null in other modes).
    const TRep* Pattern() const { return Rep.get(); }

private:
    // An inverted whole line: one record when the literal is not in it.
    int32_t ScanInvertedLine(std::string_view line, int64_t lineNumber, TMatchList& matches) const {
        const bool found = InvertCheck == TInvertCheck::Exact
                               ? ContainsBytes(line, InvertLiteral)
                               : FindUpperAscii(line, InvertLiteral) != std::string_view::npos;
        if (found) return 0;
        const auto lineLength = static_cast<int32_t>(line.size());
        matches.Add(TMatch(lineNumber, lineLength, 1, lineLength + 1));
        return 1;
    }
    // Every other line: its searched text and records.
    int32_t ScanSearchedText(std::string_view line, int64_t lineNumber, TMatchList& matches,
                             TScanScratch& scratch, bool nulTerminated) const;
    // Finds the accepted matches of the searched text; calls record(s, e)
    // with 0-based offsets into it. Returns whether any match was accepted.
    // terminated: text followed by a NUL, or null when it is not.
    template <class Record>
    bool ScanText(std::string_view text, const char* terminated, TScanScratch& scratch,
                  Record&& record) const;

    TSearchMode Mode = TSearchMode::Regex;
    TTextFileFormat Format = TTextFileFormat::WholeLine;
    bool MatchCase = false;
    bool WholeWordsOnly = false;
    bool Invert = false;
    bool StopAfterFirst = false;
    int Separator = -1;      // -1: no separator
    int32_t FieldNumber = 1; // at least 1
    int32_t FieldStart = 1;  // at least 1
    int32_t FieldWidth = 0;  // at least 0
    std::string QuickText;   // quick mode: SearchString upper-cased
    TSoundexCode SearchCode{};
    std::unique_ptr<TRep> Rep;
    // Regular-expression mode with a pattern of plain characters: the
    // characters, found without the matcher (as upper-cased when Match Case
    // is off). The records are the matcher's: a literal's first match in a
    // text is its first occurrence.
    bool HasPlainLiteral = false;
    std::string PlainLiteral;
    TPrefilter Filter;
    // Inverted searches of whole lines for one literal, without whole words:
    // a line is a record exactly when the literal is not in it. Exact: the
    // literal itself; Folded: compared with a-z as A-Z.
    enum class TInvertCheck : uint8_t { None, Exact, Folded };
    TInvertCheck InvertCheck = TInvertCheck::None;
    std::string InvertLiteral;
};

// What a file scan may ask of its caller: whether to stop (tested before
// every line, as a flag, a question or both) and a turn of the event loop
// (after every line).
struct TScanControl {
    std::function<bool()> StopRequested;
    std::function<void()> Pump;
    const std::atomic<bool>* StopFlag = nullptr;
    // Set: every line read goes to the sink with its records, and the
    // records are then added to the matches as well (a counting list keeps
    // none). After the first match of a search that stops there, the lines
    // the sink still wants are read and given without records.
    TRecordSink* Sink = nullptr;
    // Above 0: the scan ends after the line whose records bring the file's
    // count to MaxRecords or more, and CutAfterLine (when set) gets that
    // line's number; the lines after it are not searched.
    int64_t MaxRecords = 0;
    int64_t* CutAfterLine = nullptr;
};

// Reads the file of record (by its FullPath, EndsWithLineFeed and FileClass)
// and appends every record to matches. Returns the number of records made;
// a file that cannot be opened has no lines. Lines and records are counted
// in 64 bits, as a file can hold more than 32 bits count. The file is read on from what
// the probe of this thread kept for it, if anything.
int64_t ScanFile(const TFileData& record, const TLineScanner& scanner, const TScanControl& control,
                 TMatchList& matches);
// The same, reading on from probed when it holds the record's file; probed
// is closed when the scan ends. A text file waits for a stream of the line
// library while all are in use (until a stop), never reading as empty.
int64_t ScanFile(const TFileData& record, TProbedFile& probed, const TLineScanner& scanner,
                 const TScanControl& control, TMatchList& matches);

// Reads the file of record again as the search read it and gives its lines
// to sink with the records of record.Matches, from the first line to the
// last one the records and the sink want. A set stop flag ends the reading.
void ReplayRecords(const TFileData& record, TRecordSink& sink,
                   const std::atomic<bool>* stop = nullptr);

} // namespace lintrove
