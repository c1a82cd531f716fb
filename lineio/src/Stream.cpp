// Stream.cpp - TStream: opening, text-mode reading and writing, flushing.
//
// Reading finds line ends with memchr and copies with memcpy, never a
// function call per byte; CR LF pairs become LF while a line is copied out,
// so a fill is never rewritten. Errors are sticky: after a failed read the
// stream delivers nothing more, after a failed write it accepts nothing more,
// so data is never silently skipped in the middle of a file.
#include "Stream.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tln {

namespace {

constexpr char CtrlZ = 26;

// Bytes allocated past a reading buffer's data and sentinel: line ends are
// looked for a 64-byte block at a time, and the last block of a fill may
// reach up to 63 bytes past its data.
constexpr std::size_t ScanSlack = 64;
// Bytes of a buffer of size bytes with its sentinel and slack, a whole
// number of words, so the bitmap after it is aligned.
constexpr std::size_t DataBytesFor(std::size_t size) {
    return (size + 1 + ScanSlack + 7) / 8 * 8;
}
// Words of a fill's LF bitmap: one per 64 bytes, and a last one that is 0.
constexpr std::size_t BitmapWords = StreamFillSize / 64 + 1;

// Bit i set: p[i] is a LF, for i below n (at most 64); reads all 64 bytes.
inline uint64_t LineFeedBits(const char* p, std::size_t n) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (unsigned i = 0; i < 4; ++i) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
        bits |= static_cast<uint64_t>(mask) << (16 * i);
    }
#else
    for (std::size_t i = 0; i < 64; ++i)
        if (p[i] == '\n') bits |= uint64_t{1} << i;
#endif
    // Bytes past the data are masked off before anything depends on them.
    if (n < 64) bits &= (uint64_t{1} << n) - 1;
    return bits;
}

// Copies n bytes, sizeof(T) <= n <= 2 sizeof(T), as a first and a last
// piece of T that may overlap.
template <typename T> inline void CopyEnds(char* to, const char* from, std::size_t n) {
    T head, tail;
    std::memcpy(&head, from, sizeof(T));
    std::memcpy(&tail, from + n - sizeof(T), sizeof(T));
    std::memcpy(to, &head, sizeof(T));
    std::memcpy(to + n - sizeof(T), &tail, sizeof(T));
}

// Copies exactly n bytes; the short copies of most lines without a call.
inline void CopyBytes(char* to, const char* from, std::size_t n) {
    if (n > 64) {
        std::memcpy(to, from, n);
    } else if (n > 16) {
        // Two (or four) 16-byte pieces that overlap in the middle.
#if defined(__SSE2__)
        const auto load = [](const char* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const auto store = [](char* p, __m128i v) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        };
        const __m128i a = load(from), b = load(from + n - 16);
        if (n > 32) {
            const __m128i c = load(from + 16), d = load(from + n - 32);
            store(to + 16, c);
            store(to + n - 32, d);
        }
        store(to, a);
        store(to + n - 16, b);
#else
        std::memcpy(to, from, n);
#endif
    } else if (n >= 8) {
        CopyEnds<uint64_t>(to, from, n);
    } else if (n >= 4) {
        CopyEnds<uint32_t>(to, from, n);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

struct TModeSpec {
    int Flags = 0;
    bool Reading = false;
    bool Text = true;
    bool RegularOnly = false;
};

// First letter r, w or a; then at most one of b/t, x for w and a, and f
// (only a regular file is opened). "+" (reading and writing one stream) is
// not supported.
bool ParseMode(const char* mode, TModeSpec& spec) {
    if (mode == nullptr) return false;
    switch (mode[0]) {
    case 'r':
        spec.Flags = O_RDONLY;
        spec.Reading = true;
        break;
    case 'w':
        spec.Flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case 'a':
        spec.Flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    bool sawTextLetter = false;
    bool sawExclusive = false;
    for (const char* p = mode + 1; *p != '\0'; ++p) {
        switch (*p) {
        case 'b':
        case 't':
            if (sawTextLetter) return false;
            sawTextLetter = true;
            spec.Text = *p == 't';
            break;
        case 'x':
            if (spec.Reading || sawExclusive) return false;
            sawExclusive = true;
            spec.Flags |= O_EXCL;
            break;
        case 'f':
            if (spec.RegularOnly) return false;
            spec.RegularOnly = true;
            break;
        default:
            return false;
        }
    }
    return true;
}

// Opens without waiting: O_NONBLOCK keeps open(2) from blocking on a FIFO
// that has no writer (or, for writing, no reader: that fails with ENXIO).
// The flag is cleared again afterwards so reads and writes behave normally.
// regularOnly: anything but a regular file is closed again unread, judged
// by the descriptor itself (so a file swapped in after a look at its name
// is never read).
int OpenDescriptor(const char* name, int flags, bool regularOnly, struct stat& info) {
    const int common = O_CLOEXEC | O_NOCTTY;
    int fd = open(name, flags | common | O_NONBLOCK, 0666);
    if (fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A lease held by another program refuses a non-blocking open of a
        // regular file; waiting for its break is bounded, a FIFO's is not.
        struct stat probe;
        if (stat(name, &probe) == 0 && S_ISREG(probe.st_mode))
            fd = open(name, flags | common, 0666);
    }
    if (fd < 0) return -1;
    // F_SETFL changes only the status flags (O_APPEND, O_NONBLOCK, ...), so
    // the flags of the open without O_NONBLOCK are the ones to keep.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || (regularOnly && !S_ISREG(info.st_mode)) ||
        fcntl(fd, F_SETFL, flags | common) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// write(2) on a pipe whose reader is gone raises SIGPIPE, which would end the
// whole program; the signal is held back for this thread and consumed, so the
// failure arrives as EPIPE like any other write error.
class TPipeSignalGuard {
public:
    explicit TPipeSignalGuard(bool active) : Active(active) {
        if (!Active) return;
        sigemptyset(&PipeSet);
        sigaddset(&PipeSet, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        WasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &PipeSet, &Saved);
    }
    ~TPipeSignalGuard() {
        if (!Active) return;
        if (RaisedHere && !WasPending) {
            const struct timespec noWait = {0, 0};
            while (sigtimedwait(&PipeSet, nullptr, &noWait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &Saved, nullptr);
    }
    TPipeSignalGuard(const TPipeSignalGuard&) = delete;
    TPipeSignalGuard& operator=(const TPipeSignalGuard&) = delete;

    void NoteBrokenPipe() { RaisedHere = true; }

private:
    bool Active;
    bool WasPending = false;
    bool RaisedHere = false;
    sigset_t PipeSet;
    sigset_t Saved;
};

} // namespace

bool TStream::Open(const char* name, const char* mode) {
    TModeSpec spec;
    if (name == nullptr || !ParseMode(mode, spec)) return false;
    struct stat info;
    int fd = OpenDescriptor(name, spec.Flags, spec.RegularOnly, info);
    if (fd < 0) return false;
    Fd = fd;
    TextMode = spec.Text;
    Reading = spec.Reading;
    Writing = !spec.Reading;
    WritesToPipe = Writing && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
    return true;
}

bool TStream::Adopt(int fd, const char* mode, const char* ahead, std::size_t aheadSize,
                    bool aheadEnds) {
    TModeSpec spec;
    if (fd < 0 || !ParseMode(mode, spec) || !spec.Reading) return false;
    if (aheadSize > 0 && ahead == nullptr) return false;
    if (spec.RegularOnly) {
        struct stat info;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    }
    TextMode = spec.Text;
    Reading = true;
    if (aheadSize > 0) {
        // The first fill is the bytes handed over, as if read(2) had given
        // them; what one fill cannot take waits for the next.
        const std::size_t first = std::min(aheadSize, StreamFillSize);
        const std::size_t rest = aheadSize - first;
        if (rest > 0) Pending = static_cast<char*>(std::malloc(rest));
        if (!EnsureBuffer() || (rest > 0 && Pending == nullptr)) {
            std::free(Pending);
            std::free(Buffer);
            *this = TStream{};
            return false;
        }
        std::memcpy(Buffer, ahead, first);
        Prefilled = first;
        if (rest > 0) {
            std::memcpy(Pending, ahead + first, rest);
            PendingEnd = rest;
        }
    }
    SourceEnded = aheadEnds;
    Fd = fd;
    return true;
}

bool TStream::Close() {
    bool ok = true;
    if (Writing) {
        if (End > 0 && !Flush()) ok = false;
        if (WriteLost) ok = false;
    }
    // The descriptor is gone after close(2) whatever it returns, so it is
    // never retried; an error (a deferred write-back failure) is reported.
    if (Fd >= 0 && close(Fd) != 0) ok = false;
    std::free(Buffer);
    std::free(Pending);
    *this = TStream{};
    return ok;
}

bool TStream::EnsureBuffer() {
    // Reading fills up to StreamFillSize bytes; writing flushes every
    // StreamBufferSize bytes.
    // A reading buffer is followed by the LF bitmap of its fill.
    const std::size_t size = Reading ? StreamFillSize : StreamBufferSize;
    if (Buffer == nullptr) {
        const std::size_t data = DataBytesFor(size);
        const std::size_t bitmap = Reading ? BitmapWords * sizeof(uint64_t) : 0;
        Buffer = static_cast<char*>(std::malloc(data + bitmap));
        if (Buffer == nullptr) return false;
        std::memset(Buffer + size + 1, 0, data - size - 1);
        if (Reading) LineFeeds = reinterpret_cast<uint64_t*>(Buffer + data);
    }
    return true;
}

long TStream::ReadRaw(char* into, std::size_t count) {
    for (;;) {
        ssize_t got = read(Fd, into, count);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A handed-over descriptor may be non-blocking (opened so, to
            // never hang on a FIFO); reading a pipe then waits like any
            // read. A regular file whose read would wait is one of the
            // kernel's (a log read as it grows): the wait could last for
            // ever, so the read fails instead and the descriptor stays
            // non-blocking.
            struct stat info;
            if (fstat(Fd, &info) != 0 || S_ISREG(info.st_mode)) return -1;
            const int flags = fcntl(Fd, F_GETFL);
            if (flags < 0 || (flags & O_NONBLOCK) == 0 ||
                fcntl(Fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
                return -1;
            continue;
        }
        if (errno != EINTR) return -1;
    }
}

long TStream::ReadSource(char* into, std::size_t count) {
    if (PendingPos == PendingEnd) return SourceEnded ? 0 : ReadRaw(into, count);
    const std::size_t take = std::min(count, PendingEnd - PendingPos);
    std::memcpy(into, Pending + PendingPos, take);
    PendingPos += take;
    if (PendingPos == PendingEnd) {
        std::free(Pending);
        Pending = nullptr;
        PendingPos = PendingEnd = 0;
    }
    return static_cast<long>(take);
}

bool TStream::Fill() {
    Pos = 0;
    End = 0;
    if (!Reading || !EnsureBuffer()) {
        ErrorFlag = true;
        DataEnded = true;
    }
    // A fill that delivers nothing is the end of the file; a fill always
    // delivers at least one byte otherwise, so the flag is never set early.
    while (End == 0) {
        if (DataEnded && Lookahead < 0) {
            EofFlag = true;
            return false;
        }
        std::size_t count = 0;
        if (Prefilled > 0) {
            // The bytes handed over are the first fill (no byte was read
            // before them, so there is no lookahead).
            count = Prefilled;
            Prefilled = 0;
        } else {
            std::size_t have = 0;
            if (Lookahead >= 0) {
                Buffer[have++] = static_cast<char>(Lookahead);
                Lookahead = -1;
            }
            long got = DataEnded ? 0 : ReadSource(Buffer + have, StreamFillSize - have);
            if (got < 0) {
                ErrorFlag = true;
                DataEnded = true;
                got = 0;
            }
            count = have + static_cast<std::size_t>(got);
        }
        // A file that one fill reads whole gains nothing from read-ahead
        // advice; after a full fill the rest is read on sequentially.
        if (count == StreamFillSize && !Advised) {
            posix_fadvise(Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            Advised = true;
        }
        if (count == 0) {
            EofFlag = true;
            return false;
        }
        if (TextMode) {
            SettleFill(count);
        } else {
            End = count;
            FillHasNul = std::memchr(Buffer, '\0', End) != nullptr;
        }
    }
    MarkLineFeeds();
    return true;
}

void TStream::MarkLineFeeds() {
    // One pass over the fill, so each line's end is a look at one word.
    const std::size_t words = (End + 63) / 64;
    for (std::size_t w = 0; w < words; ++w)
        LineFeeds[w] = LineFeedBits(Buffer + 64 * w, End - 64 * w);
    LineFeeds[words] = 0;
}

void TStream::SettleFill(std::size_t count) {
    // A Ctrl-Z ends the file: neither it nor anything after it is delivered.
    // One pass finds the first Ctrl-Z or NUL; the sentinel NUL after the
    // data ends it when there is neither.
    char* const dataEnd = Buffer + count;
    *dataEnd = '\0';
    char* first = strchrnul(Buffer, CtrlZ);
    FillHasNul = first != dataEnd && *first == '\0';
    char* cut = first != dataEnd ? first : nullptr;
    if (FillHasNul)
        cut = static_cast<char*>(
            std::memchr(first, CtrlZ, static_cast<std::size_t>(dataEnd - first)));
    if (cut != nullptr) {
        count = static_cast<std::size_t>(cut - Buffer);
        DataEnded = true;
    }
    End = count;
    if (count == 0 || Buffer[count - 1] != '\r') return;
    // The CR is the last byte of this fill: the next byte of the file
    // decides. After a Ctrl-Z (or at the end of the data) there is none.
    // For a pair the CR is dropped and the LF opens the next fill, alone:
    // turning the CR into a LF in place could pair it with a lone CR before.
    char next = 0;
    long got = DataEnded ? 0 : ReadSource(&next, 1);
    if (got == 1 && next == '\n') {
        End = count - 1;
        Lookahead = '\n';
    } else if (got == 1 && next == CtrlZ) {
        DataEnded = true;
    } else if (got == 1) {
        Lookahead = static_cast<unsigned char>(next);
    } else if (got < 0) {
        ErrorFlag = true;
        DataEnded = true;
    }
}

// Inlined into both readers: it runs once per line.
[[gnu::always_inline]] inline TStream::TLineEnd TStream::FindLineEnd(std::size_t room) {
    // One byte more than the room: a CR LF pair is a single character.
    const std::size_t limit = Pos + std::min(End - Pos, room + 1);
    std::size_t word = Pos / 64;
    uint64_t ahead = LineFeeds[word] >> (Pos % 64);
    std::size_t lf = Pos;
    // The bitmap's last word is 0 and lies past every limit.
    while (ahead == 0) {
        lf = ++word * 64;
        if (lf >= limit) return {0, 0};
        ahead = LineFeeds[word];
    }
    lf += static_cast<std::size_t>(__builtin_ctzll(ahead));
    if (lf >= limit) return {0, 0};
    const std::size_t raw = lf - Pos + 1;
    const bool pair = TextMode && lf > Pos && Buffer[lf - 1] == '\r';
    return {raw, raw - (pair ? 1 : 0)};
}

char* TStream::Gets(char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return nullptr;
    // A stream opened for writing has nothing to read (its buffer holds
    // output not yet written): the read fails and meets the end at once.
    if (!Reading) {
        ErrorFlag = true;
        EofFlag = true;
        return nullptr;
    }
    const std::size_t limit = static_cast<std::size_t>(size) - 1;
    // The common case: a whole line waits in a fill without NULs and fits.
    if (Pos < End && !FillHasNul) {
        const TLineEnd end = FindLineEnd(limit);
        if (end.Chars != 0 && end.Chars <= limit) {
            CopyBytes(buffer, Buffer + Pos, end.Chars - 1);
            buffer[end.Chars - 1] = '\0';
            buffer[end.Chars] = '\0';
            Pos += end.Raw;
            return buffer + end.Chars - 1;
        }
    }
    return GetsPieces(buffer, limit);
}

char* TStream::GetsPieces(char* buffer, std::size_t limit) {
    std::size_t stored = 0;
    bool sawLineFeed = false;
    bool mayHoldNul = false;
    while (stored < limit) {
        if (Pos == End && !Fill()) break;
        const std::size_t room = limit - stored;
        mayHoldNul |= FillHasNul;
        const TLineEnd end = FindLineEnd(room);
        if (end.Chars != 0 && end.Chars <= room) {
            std::memcpy(buffer + stored, Buffer + Pos, end.Chars - 1);
            buffer[stored + end.Chars - 1] = '\n';
            stored += end.Chars;
            Pos += end.Raw;
            sawLineFeed = true;
            break;
        }
        // No line end fits: what fits holds no CR of a pair (its LF would
        // have been inside the window).
        const std::size_t take = std::min(End - Pos, room);
        std::memcpy(buffer + stored, Buffer + Pos, take);
        stored += take;
        Pos += take;
    }
    // The stream ended before the first character: the buffer is untouched.
    if (stored == 0 && limit > 0) return nullptr;
    buffer[stored] = '\0';
    if (!sawLineFeed) return nullptr;
    // The result is the first LF before the first NUL; a NUL inside the line
    // hides the LF, which then stays in the buffer.
    char* lineFeed = buffer + stored - 1;
    if (mayHoldNul && std::memchr(buffer, '\0', stored - 1) != nullptr) return nullptr;
    *lineFeed = '\0';
    return lineFeed;
}

bool TStream::Puts(const char* text) {
    if (!Writing) {
        ErrorFlag = true;
        return false;
    }
    if (WriteLost) return false;
    if (!EnsureBuffer()) {
        ErrorFlag = true;
        WriteLost = true;
        return false;
    }
    const std::size_t length = std::strlen(text);
    if (!TextMode) return Append(text, length);
    const char* p = text;
    const char* const end = text + length;
    while (p < end) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* runEnd = lf != nullptr ? lf : end;
        if (!Append(p, static_cast<std::size_t>(runEnd - p))) return false;
        if (lf == nullptr) break;
        if (!Append("\r\n", 2)) return false;
        p = lf + 1;
    }
    return true;
}

bool TStream::Append(const char* data, std::size_t count) {
    while (count > 0) {
        if (End == StreamBufferSize && !Flush()) return false;
        std::size_t take = std::min(count, StreamBufferSize - End);
        std::memcpy(Buffer + End, data, take);
        End += take;
        data += take;
        count -= take;
    }
    return true;
}

bool TStream::Flush() {
    TPipeSignalGuard guard(WritesToPipe);
    std::size_t done = 0;
    while (done < End) {
        ssize_t put = write(Fd, Buffer + done, End - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EPIPE) guard.NoteBrokenPipe();
        break;
    }
    const bool ok = done == End;
    End = 0;
    if (!ok) {
        // What was not written is dropped and the stream refuses further
        // data: a file with a hole in the middle would look complete.
        ErrorFlag = true;
        WriteLost = true;
    }
    return ok;
}

void TStream::FlushPending() {
    if (Writing && End > 0) Flush();
}

} // namespace tln
