// OpenFile.cpp - TOpenFile over libtln32 and plain POSIX reads.
#include "text/OpenFile.h"

#include "model/FileData.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove {
namespace {

// Chunks are cut from larger reads; a block holds a whole number of chunks,
// so a regular file splits exactly as 1025-byte reads would split it.
constexpr std::size_t ChunksPerBlock = 64;

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads until the buffer is full or the file ends; what was read, or -1.
ssize_t ReadFully(int fd, char* buffer, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t n = read(fd, buffer + total, size - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return total > 0 ? static_cast<ssize_t>(total) : -1;
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(total);
}

inline bool IsChunkByte(unsigned char c) {
    return (c >= 32 && c <= 127) || c >= 192;
}

} // namespace

TOpenFile::TOpenFile(const std::string& fullPath, bool endsWithLineFeed, uint8_t fileClass)
    : TOpenFile(fullPath, endsWithLineFeed, fileClass, nullptr) {}

TOpenFile::TOpenFile(const std::string& fullPath, bool endsWithLineFeed, uint8_t fileClass,
                     TKeptFile* kept)
    : Class(fileClass), FinalLine(endsWithLineFeed) {
    // Only regular files are read: a FIFO or device put in a file's place
    // since the walk saw it must not block the search.
    if (Class == FileClassText) {
        // The probe kept a regular file's descriptor (it looked at the
        // descriptor itself); the line library reads on where the probe
        // stopped. Otherwise the library looks at what it opened, not at
        // the name.
        if (kept != nullptr && kept->Fd >= 0 && kept->Path == fullPath) {
            const std::string_view ahead = kept->Bytes();
            // A probe that met the end leaves nothing to ask the file for.
            LineHandle = TlnOpenFd(kept->Fd, "r", ahead.data(), static_cast<int32_t>(ahead.size()),
                                   kept->WholeFile ? 1 : 0);
            if (LineHandle != 0) {
                kept->HandOver();
            } else {
                // With a valid descriptor and mode the only refusal is a
                // full stream table: opening by name would be refused too.
                Refused = true;
                return;
            }
        }
        if (LineHandle == 0) LineHandle = TlnOpen(fullPath.c_str(), "rf");
        Open = LineHandle != 0;
        ReadsLines = Open;
        if (Open) Buffer.assign(TextBufferSize, '\0');
        return;
    }
    if (!IsRegularFile(fullPath)) return;
    FileHandle = open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    Open = FileHandle >= 0;
    if (!Open) return;
    posix_fadvise(FileHandle, 0, 0, POSIX_FADV_SEQUENTIAL);
    Buffer.assign(ChunkSize * ChunksPerBlock, '\0');
    Chunk.reserve(ChunkSize);
}

TOpenFile::TOpenFile(const std::string& fullPath) : Class(FileClassText) {
    LineHandle = TlnOpen(fullPath.c_str(), "w");
    Open = LineHandle != 0;
}

int32_t TOpenFile::EndTextLine(std::string_view& line) {
    // The stream ended (or failed) before the first character.
    if (Buffer[0] == NothingDelivered) {
        line = {};
        return EndOfFile;
    }
    // Without a LF the text ends at the first NUL; it may be empty.
    const std::size_t length = strnlen(Buffer.data(), Buffer.size());
    if (TlnEof(LineHandle) != 0) {
        // The read that met the end delivered text: it is always a line of
        // its own (the last line of a file without a final LF, or the text
        // before a Ctrl-Z), whatever the record said about the last byte.
        FinalLine = true;
        EndDelivered = true;
    }
    line = std::string_view(Buffer.data(), length);
    return static_cast<int32_t>(length);
}

int32_t TOpenFile::ReadOtherLine(std::string_view& line) {
    line = {};
    if (!Open || Class == FileClassText) return EndOfFile;
    return ReadChunk(line);
}

int32_t TOpenFile::ReadLine(std::string& line) {
    std::string_view view;
    const int32_t length = ReadLine(view);
    line.assign(view);
    return length;
}

int32_t TOpenFile::ReadChunk(std::string_view& line) {
    if (FileHandle < 0) return EndOfFile;
    if (BlockPos >= BlockUsed) {
        const ssize_t n = ReadFully(FileHandle, Buffer.data(), Buffer.size());
        if (n <= 0) return EndOfFile;
        BlockUsed = static_cast<std::size_t>(n);
        BlockPos = 0;
    }
    const std::size_t take = std::min(ChunkSize, BlockUsed - BlockPos);
    Chunk.clear();
    const char* bytes = Buffer.data() + BlockPos;
    for (std::size_t i = 0; i < take; ++i)
        if (IsChunkByte(static_cast<unsigned char>(bytes[i]))) Chunk.push_back(bytes[i]);
    BlockPos += take;
    line = Chunk;
    return static_cast<int32_t>(Chunk.size());
}

bool TOpenFile::WriteLine(std::string_view text) {
    if (!Open || LineHandle == 0) return false;
    // TlnPuts writes up to a NUL; the text is passed as a C string.
    Chunk.assign(text);
    const bool textOk = TlnPuts(Chunk.c_str(), LineHandle) == 0;
    const bool endOk = TlnPuts("\n", LineHandle) == 0;
    return textOk && endOk;
}

bool TOpenFile::Close() {
    bool ok = true;
    if (LineHandle != 0) {
        ok = TlnClose(LineHandle) == 0;
        LineHandle = 0;
    }
    ReadsLines = false;
    if (FileHandle >= 0) {
        ::close(FileHandle);
        FileHandle = -1;
    }
    Open = false;
    return ok;
}

} // namespace lintrove
