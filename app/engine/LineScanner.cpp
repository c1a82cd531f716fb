// LineScanner.cpp - field selection, the three scan modes and the file loop.
#include "engine/LineScanner.h"

#include "engine/RecordSink.h"

#include "platform/files/FileIO.h"
#include "platform/files/FileProbe.h"
#include "text/CharClass.h"
#include "text/OpenFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lintrove {

int32_t NthCharPos(std::string_view text, char c, int32_t n) {
    if (text.empty() || n < 1) return 0;
    std::size_t from = 0;
    for (int32_t found = 0;;) {
        const std::size_t at = text.find(c, from);
        if (at == std::string_view::npos) return static_cast<int32_t>(text.size()) + 1;
        if (++found == n) return static_cast<int32_t>(at) + 1;
        from = at + 1;
    }
}

int SeparatorOf(const std::string& separatorChar) {
    if (separatorChar == "Tab") return 9;
    if (separatorChar == "Space") return 32;
    if (separatorChar.empty()) return -1;
    return static_cast<unsigned char>(separatorChar[0]);
}

TLineScanner::TLineScanner(const TSearchData& data)
    : Mode(data.SearchMode), Format(data.TextFileFormat), MatchCase(data.MatchCase),
      WholeWordsOnly(data.WholeWordsOnly), Invert(data.Invert),
      StopAfterFirst(data.StopAfterFirstMatch), Separator(SeparatorOf(data.SeparatorChar)),
      FieldNumber(std::max(data.FieldNumber, 1)), FieldStart(std::max(data.FieldStart, 1)),
      FieldWidth(std::max(data.FieldWidth, 0)) {
    switch (Mode) {
    case TSearchMode::Regex:
        // Without Match Case the whole pattern text is upper-cased, escapes and
        // class names included, and so is every subject.
        Rep = std::make_unique<TRep>(EnginePatternText(data.SearchString, MatchCase));
        HasPlainLiteral =
            Rep->Compiled() &&
            PlainPatternLiteral(EnginePatternText(data.SearchString, MatchCase), PlainLiteral);
        break;
    case TSearchMode::Soundex:
        SearchCode = SoundexCode(data.SearchString);
        break;
    case TSearchMode::Quick:
        QuickText = UpperAscii(data.SearchString);
        break;
    default:
        break;
    }
    Filter = TPrefilter(data, Rep && Rep->Compiled());
    if (Invert && Format == TTextFileFormat::WholeLine && !WholeWordsOnly) {
        if (Mode == TSearchMode::Regex && HasPlainLiteral) {
            InvertCheck = MatchCase ? TInvertCheck::Exact : TInvertCheck::Folded;
            InvertLiteral = PlainLiteral;
        } else if (Mode == TSearchMode::Quick && !QuickText.empty()) {
            InvertCheck = TInvertCheck::Folded;
            InvertLiteral = QuickText;
        }
    }
}

bool PlainPatternLiteral(std::string_view pattern, std::string& literal) {
    literal.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            if (++i == pattern.size()) return false;
            literal.push_back(pattern[i]);
        } else if (std::strchr("^$.[()|?+*", c) != nullptr) {
            return false;
        } else {
            literal.push_back(c);
        }
    }
    return !literal.empty();
}

template <class Record>
bool TLineScanner::ScanText(std::string_view text, const char* terminated, TScanScratch& scratch,
                            Record&& record) const {
    const std::size_t length = text.size();
    bool found = false;
    // Inverted, a text only needs to be known to hold a match: the first
    // accepted one ends the search (inverted records are not matches).

    switch (Mode) {
    case TSearchMode::Quick: {
        if (QuickText.empty()) return false;
        // The first occurrence in each rest is the first one at or after
        // where the rest starts; the text is compared folded, never copied.
        for (std::size_t pos = 0;;) {
            const std::size_t at = FindUpperAscii(text, QuickText, pos);
            if (at == std::string_view::npos) break;
            record(at, at + QuickText.size());
            found = true;
            if (Invert) return true;
            pos = at + QuickText.size();
        }
        return found;
    }
    case TSearchMode::Soundex: {
        for (std::size_t pos = 0; pos < length;) {
            int32_t s = 0, e = 0;
            if (!SoundexFind(SearchCode, text.substr(pos), s, e)) break;
            record(pos + static_cast<std::size_t>(s), pos + static_cast<std::size_t>(e));
            found = true;
            if (Invert) return true;
            pos += static_cast<std::size_t>(e);
        }
        return found;
    }
    case TSearchMode::Regex: {
        if (!Rep || !Rep->Compiled()) return false;
        if (HasPlainLiteral) {
            // A pattern of plain characters only: its first match in a rest
            // is the literal's first occurrence there, never empty.
            for (std::size_t pos = 0;;) {
                const std::size_t at = MatchCase ? text.find(PlainLiteral, pos)
                                                 : FindUpperAscii(text, PlainLiteral, pos);
                if (at == std::string_view::npos) break;
                const std::size_t me = at + PlainLiteral.size();
                if (!WholeWordsOnly || ((at == pos || !IsWordChar(text[at - 1])) &&
                                        (me == length || !IsWordChar(text[me])))) {
                    record(at, me);
                    found = true;
                    if (Invert) return true;
                }
                pos = me;
            }
            return found;
        }
        const char* subject = terminated;
        if (!MatchCase) {
            UpperAsciiInto(text, scratch.Folded);
            subject = scratch.Folded.c_str();
        } else if (subject == nullptr) {
            scratch.Searched.assign(text);
            subject = scratch.Searched.c_str();
        }
        std::size_t firstEmpty = std::string::npos; // rest-relative offsets are made absolute
        bool recorded = false;
        for (std::size_t pos = 0; pos <= length;) {
            if (scratch.Stop != nullptr && scratch.Stop->load(std::memory_order_relaxed)) break;
            int32_t s = 0, e = 0;
            if (!Rep->Exec(subject + pos, s, e, scratch.Stop)) break;
            const std::size_t rest = length - pos;
            // A span outside the rest would be a fault of the matcher; end the line.
            if (s < 0 || e < s || static_cast<std::size_t>(e) > rest) break;
            const std::size_t ms = pos + static_cast<std::size_t>(s);
            const std::size_t me = pos + static_cast<std::size_t>(e);
            // The whole-word test looks at the text as read, never folded,
            // and only inside the rest.
            const bool accepted = !WholeWordsOnly || ((ms == pos || !IsWordChar(text[ms - 1])) &&
                                                      (me == length || !IsWordChar(text[me])));
            if (me > ms) {
                if (accepted) {
                    record(ms, me);
                    recorded = true;
                    found = true;
                    if (Invert) return true;
                }
                pos = me;
            } else {
                if (accepted) {
                    found = true;
                    if (Invert) return true;
                    if (firstEmpty == std::string::npos) firstEmpty = ms;
                }
                pos = me + 1;
            }
        }
        if (!recorded && firstEmpty != std::string::npos) record(firstEmpty, firstEmpty);
        return found;
    }
    default:
        return false;
    }
}

int32_t TLineScanner::ScanSearchedText(std::string_view line, int64_t lineNumber,
                                       TMatchList& matches, TScanScratch& scratch,
                                       bool nulTerminated) const {
    const auto lineLength = static_cast<int32_t>(line.size());
    // The searched text: [first, first + count) of the line, 0-based.
    std::size_t first = 0, count = line.size();
    if (Format == TTextFileFormat::Delimited) {
        if (Separator < 0) {
            if (FieldNumber != 1) count = 0;
        } else {
            const char sep = static_cast<char>(Separator);
            const int32_t start = FieldNumber == 1 ? 1 : NthCharPos(line, sep, FieldNumber - 1);
            const int32_t stop = NthCharPos(line, sep, FieldNumber);
            first = static_cast<std::size_t>(std::clamp(start - 1, 0, lineLength));
            count = static_cast<std::size_t>(std::max(stop - start, 0));
        }
    } else if (Format == TTextFileFormat::FixedWidth) {
        first = static_cast<std::size_t>(FieldStart - 1);
        count = static_cast<std::size_t>(FieldWidth);
    }
    if (first > line.size()) first = line.size();
    count = std::min(count, line.size() - first);
    const std::string_view searched = line.substr(first, count);
    // The matcher wants a NUL after the text: a searched text that runs to
    // the end of a NUL-terminated line has one already.
    const char* terminated =
        nulTerminated && first + count == line.size() ? line.data() + first : nullptr;

    // Positions: field offset (line characters before the searched text) +
    // 1-based scan offset of the rest + offset in the rest.
    const auto fieldOffset = static_cast<int32_t>(first);
    int32_t made = 0;
    const bool found = ScanText(searched, terminated, scratch, [&](std::size_t s, std::size_t e) {
        if (Invert) return;
        TMatch match(lineNumber, lineLength, fieldOffset + 1 + static_cast<int32_t>(s),
                     fieldOffset + 1 + static_cast<int32_t>(e));
        match.TextHash = MatchTextHash(searched.substr(s, e - s));
        matches.Add(match);
        ++made;
    });
    if (Invert && !found &&
        !(scratch.Stop != nullptr && scratch.Stop->load(std::memory_order_relaxed))) {
        matches.Add(TMatch(lineNumber, lineLength, 1, lineLength + 1));
        ++made;
    }
    return made;
}

namespace {

// Reads the rest of a kept file (or the whole file) from fd in blocks, each
// starting with the last bytes of the one before; true when one of the
// literals is there, or when the file could not be read to its end.
bool FileMayHold(int fd, off_t from, std::string_view before, const TPrefilter& filter,
                 std::vector<char>& block, const std::atomic<bool>* stop) {
    constexpr std::size_t BlockBytes = 256 * 1024;
    const std::size_t overlap = filter.Overlap();
    block.resize(overlap + BlockBytes);
    std::size_t carried = std::min(overlap, before.size());
    if (carried > 0) std::memcpy(block.data(), before.data() + before.size() - carried, carried);
    for (off_t at = from;;) {
        // A stop leaves the judging to the line loop, which ends at once.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return true;
        const ssize_t n = pread(fd, block.data() + carried, BlockBytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return true; // let the line reader meet the failure
        if (n == 0) return false;
        const std::size_t have = carried + static_cast<std::size_t>(n);
        if (filter.Holds(std::string_view(block.data(), have))) return true;
        at += n;
        carried = std::min(overlap, have);
        std::memmove(block.data(), block.data() + have - carried, carried);
    }
}

} // namespace

bool TLineScanner::FileMayMatch(const TFileData& record, bool keptOnly) const {
    return FileMayMatch(record, KeptProbe(record.FullPath), keptOnly);
}

bool TLineScanner::FileMayMatch(const TFileData& record, const TProbedFile* probed, bool keptOnly,
                                const std::atomic<bool>* stop) const {
    // Only the line reader's files: chunks drop bytes from inside the data.
    if (!Filter.Active() || record.FileClass != FileClassText) return true;
    thread_local std::vector<char> block;
    const TProbedFile* kept = probed && probed->Holds(record.FullPath) ? probed : nullptr;
    if (keptOnly) return kept == nullptr || !kept->WholeFile || Filter.Holds(kept->Bytes());
    if (kept) {
        const std::string_view head = kept->Bytes();
        if (Filter.Holds(head)) return true;
        if (kept->WholeFile) return false;
        return FileMayHold(kept->Fd, static_cast<off_t>(head.size()), head, Filter, block, stop);
    }
    struct stat st {};
    if (::stat(record.FullPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const TFd fd(::open(record.FullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    return !fd.Valid() || FileMayHold(fd.Get(), 0, {}, Filter, block, stop);
}

int64_t ScanFile(const TFileData& record, const TLineScanner& scanner, const TScanControl& control,
                 TMatchList& matches) {
    TProbedFile probed;
    if (TKeptFile* kept = KeptProbe(record.FullPath)) probed = std::move(*kept);
    ReleaseKeptProbe();
    return ScanFile(record, probed, scanner, control, matches);
}

namespace {

// Opens record's file for its lines, going on from probed when it holds the
// file (probed is closed either way). False when a stop came while the file
// waited for a stream.
bool OpenLines(const TFileData& record, TProbedFile& probed, const std::function<bool()>& stopped,
               std::optional<TOpenFile>& opened) {
    // A text file is read through a stream made from a descriptor, so a
    // refused stream is told apart from a file that cannot be opened.
    if (record.FileClass == FileClassText && !probed.Holds(record.FullPath))
        OpenProbedFile(record.FullPath, probed);
    // The line reader goes on from the probe's descriptor and bytes.
    for (;;) {
        opened.emplace(record.FullPath, record.EndsWithLineFeed, record.FileClass,
                       probed.Holds(record.FullPath) ? &probed : nullptr);
        if (!opened->StreamRefused()) break;
        // Every stream is taken (by other scans and the results document):
        // the file waits for one to come free instead of reading as empty.
        if (stopped()) {
            probed.Close();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    probed.Close();
    return true;
}

} // namespace

int64_t ScanFile(const TFileData& record, TProbedFile& probed, const TLineScanner& scanner,
                 const TScanControl& control, TMatchList& matches) {
    const std::atomic<bool>* const stopFlag = control.StopFlag;
    const bool askStop = static_cast<bool>(control.StopRequested);
    const auto stopped = [&] {
        return (stopFlag != nullptr && stopFlag->load(std::memory_order_relaxed)) ||
               (askStop && control.StopRequested());
    };
    if (!probed.Holds(record.FullPath)) probed.Close();
    // A file that holds none of the literals every match needs has no line
    // with a match. Without Invert it has no records and its lines are never
    // read; with Invert every line is a record and no line is searched. An
    // inverted search reads every line anyway, so it judges only a file the
    // probe read whole rather than read a larger one twice.
    const bool inverted = scanner.Inverted();
    const bool may = scanner.FileMayMatch(record, &probed, inverted, stopFlag);
    if (!may && !inverted) {
        probed.Close();
        // One turn of the event loop stands for the lines not read, so a
        // window stays as responsive (and stoppable) as when they were read.
        if (record.Size > 0 && control.Pump) control.Pump();
        return 0;
    }
    std::optional<TOpenFile> opened;
    if (!OpenLines(record, probed, stopped, opened)) return 0;
    TOpenFile& file = *opened;
    TScanScratch scratch;
    scratch.Stop = control.StopFlag;
    int64_t count = 0;
    int64_t lineNumber = 0;
    std::string_view line;
    // What every line asks, read once.
    const bool pump = static_cast<bool>(control.Pump);
    const bool stopAfterFirst = scanner.StopAfterFirstMatch();
    // With a sink a line's records are made apart, given with the line,
    // then counted (or kept) in matches.
    TRecordSink* const sink = control.Sink;
    TMatchList lineMatches;
    bool scanning = true; // false: only the lines the sink still wants
    const bool everyLine = sink && sink->WantsLinesWithoutRecords();
    bool wantsMore = false; // the sink asked for the lines after the last one
    if (sink) sink->BeginFile(record);
    for (;;) {
        if (stopFlag != nullptr && stopFlag->load(std::memory_order_relaxed)) break;
        if (askStop && control.StopRequested()) break;
        if (file.ReadLine(line) == TOpenFile::EndOfFile) break;
        ++lineNumber;
        if (!scanning) {
            if (!sink->FileLine(record, line, lineNumber, {})) break;
            continue;
        }
        TMatchList& into = sink ? lineMatches : matches;
        if (sink && !lineMatches.Empty()) lineMatches.ClearAll();
        if (may) {
            count += scanner.ScanLine(line, lineNumber, into, scratch, true);
        } else {
            // The record ScanLine makes for an inverted line without a match.
            const auto length = static_cast<int32_t>(line.size());
            into.Add(TMatch(lineNumber, length, 1, length + 1));
            ++count;
        }
        if (sink && (everyLine || wantsMore || !lineMatches.Empty())) {
            for (const TMatch& match : lineMatches)
                matches.Add(match);
            wantsMore =
                sink->FileLine(record, line, lineNumber,
                               std::span<const TMatch>(lineMatches.begin(), lineMatches.end()));
        }
        if (control.MaxRecords > 0 && count >= control.MaxRecords) {
            if (control.CutAfterLine) *control.CutAfterLine = lineNumber;
            break;
        }
        if (stopAfterFirst && count > 0) {
            if (!wantsMore) break;
            scanning = false;
        }
        if (pump) control.Pump();
    }
    if (sink) sink->EndFile(record);
    file.Close();
    return count;
}

void ReplayRecords(const TFileData& record, TRecordSink& sink, const std::atomic<bool>* stop) {
    const auto stopped = [stop] {
        return stop != nullptr && stop->load(std::memory_order_relaxed);
    };
    TProbedFile probed;
    std::optional<TOpenFile> opened;
    if (!OpenLines(record, probed, stopped, opened)) return;
    sink.BeginFile(record);
    TOpenFile& file = *opened;
    const TMatchList& matches = record.Matches;
    const int64_t count = matches.Count();
    const bool everyLine = sink.WantsLinesWithoutRecords();
    int64_t k = 0;
    bool wantsMore = false;
    std::string_view line;
    for (int64_t n = 1; k < count || wantsMore; ++n) {
        if (stopped() || file.ReadLine(line) == TOpenFile::EndOfFile) break;
        // Records are in line order; one naming a line already passed is
        // given with none.
        while (k < count && matches[k].LineNumber < n)
            ++k;
        const int64_t first = k;
        while (k < count && matches[k].LineNumber == n)
            ++k;
        if (first == k && !everyLine && !wantsMore) continue;
        const auto records =
            first < k
                ? std::span<const TMatch>(&matches[first], static_cast<std::size_t>(k - first))
                : std::span<const TMatch>();
        wantsMore = sink.FileLine(record, line, n, records);
    }
    file.Close();
    sink.EndFile(record);
}

} // namespace lintrove
