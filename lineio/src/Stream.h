// Stream.h - TStream, one buffered file stream of libtln32.
//
// A stream owns one file descriptor (opened by name, or handed over by the
// caller with the bytes it already read from it) and, from its first read or
// write on, one
// buffer of StreamBufferSize bytes (reading: StreamFillSize bytes, and a
// bitmap of the fill's LFs). In text mode reading turns CR LF into LF (a CR
// at the end of a fill is decided by the next byte of the file), ends the
// file at the first Ctrl-Z, and writing turns LF into CR LF.
//
// Invariants: while reading, Buffer[Pos, End) holds the bytes not yet
// delivered, cut at a Ctrl-Z, and LineFeeds marks the LFs of Buffer[0, End);
// in text mode its CR LF pairs are still in place and each is delivered as
// one LF. No pair straddles two fills: a CR that
// ends a fill is settled then, from the next byte of the file (a pair's CR
// is dropped and its LF starts the next fill). While writing, Buffer[0, End)
// holds bytes not yet written (Pos is 0). A stream reads or writes, never
// both. The caller serialises all calls on one stream (the stream table's
// per-entry lock).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tln {

inline constexpr std::size_t StreamBufferSize = 4096;
// Bytes asked of read(2) by one fill. Lines, pieces and the text-mode rules do
// not depend on it: a CR at the end of a fill is settled from the next byte
// whatever the fill's size. Larger fills only mean fewer system calls.
inline constexpr std::size_t StreamFillSize = 65536;
inline constexpr int32_t EofFlagValue = 16;

class TStream {
public:
    // Trivially destructible on purpose: the stream table lives in static
    // storage and is never destroyed, so a call arriving during process exit
    // never meets a destroyed stream. Close releases what a stream holds.

    // Opens name with a stream mode string; false (and nothing held) when the
    // mode is not understood or the file cannot be opened.
    bool Open(const char* name, const char* mode);
    // Reads from fd, a descriptor the caller opened, with a reading mode
    // string. ahead holds the aheadSize bytes the caller already read from
    // it: they come first, then what fd reads from where it stands. On
    // success the stream owns fd; on failure nothing is held and fd is
    // untouched.
    bool Adopt(int fd, const char* mode, const char* ahead, std::size_t aheadSize, bool aheadEnds);
    // Writes out the buffer, closes the file, frees the buffer and returns the
    // stream to its unopened state. false when the final flush or the close
    // failed, or when an earlier write was lost.
    bool Close();

    char* Gets(char* buffer, int32_t size);
    bool Puts(const char* text);
    bool AtEof() const { return EofFlag; }

    // Writes out what is buffered without closing; used at process exit.
    void FlushPending();

private:
    // The next line end within what waits in the buffer and fits in room
    // characters: its length in the buffer (Raw) and in characters, LF
    // included (Chars); both 0 when there is none.
    struct TLineEnd {
        std::size_t Raw;
        std::size_t Chars;
    };
    TLineEnd FindLineEnd(std::size_t room);
    // Gets from the buffer and as many fills as needed, up to limit
    // characters.
    char* GetsPieces(char* buffer, std::size_t limit);
    bool EnsureBuffer();
    // Sets LineFeeds for Buffer[0, End).
    void MarkLineFeeds();
    // Refills Buffer[Pos, End) with at least one byte; false at the end of the
    // data or on a read error (which set the end-of-file and error flags).
    bool Fill();
    // One read(2) that retries on EINTR (and, on a descriptor that was
    // opened non-blocking, waits as a blocking read would); -1 on error.
    long ReadRaw(char* into, std::size_t count);
    // The bytes handed over at Adopt that no fill has taken yet, then read(2).
    long ReadSource(char* into, std::size_t count);
    // Text mode: cuts Buffer[0, count) at a Ctrl-Z, notes NULs, settles a
    // final CR and sets End.
    void SettleFill(std::size_t count);
    bool Append(const char* data, std::size_t count);
    bool Flush();

    int Fd = -1;
    char* Buffer = nullptr; // the buffer and a sentinel, allocated on first use
    std::size_t Pos = 0;
    std::size_t End = 0;
    int Lookahead = -1; // byte read to settle a trailing CR, first of the next fill
    // Adopt: the first fill, already in Buffer[0, Prefilled); the bytes
    // beyond one fill wait in Pending[PendingPos, PendingEnd).
    std::size_t Prefilled = 0;
    char* Pending = nullptr;
    std::size_t PendingPos = 0;
    std::size_t PendingEnd = 0;
    bool SourceEnded = false; // Adopt: fd has nothing after the bytes handed over
    bool Advised = false;     // read-ahead was asked for (after a full fill)
    bool TextMode = true;
    bool Reading = false;      // opened with "r"
    bool Writing = false;      // opened with "w" or "a"
    bool WritesToPipe = false; // a FIFO or socket: SIGPIPE is held back while writing
    bool EofFlag = false;      // a read met the end of the file (or failed)
    bool ErrorFlag = false;    // a read or write failed
    bool DataEnded = false;    // a Ctrl-Z or a read error: nothing more is ever read
    bool WriteLost = false;    // some written data never reached the file
    bool FillHasNul = false;   // Buffer[0, End) holds a NUL: lines need the NUL check
    // Reading: bit i of word w tells whether Buffer[64 w + i] is a LF, for
    // the bytes of the fill (none at or past End; the word after the last
    // is 0). Part of the buffer's allocation.
    uint64_t* LineFeeds = nullptr;
};

} // namespace tln
