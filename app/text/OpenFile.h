// OpenFile.h - TOpenFile, the program's file object.
//
// A file classified as text (class 1) is read line by line through libtln32
// with a 4096-byte line buffer, so a line longer than 4094 characters comes
// in pieces of 4095, each piece a line of its own; CR LF and LF end lines,
// a lone CR stays in the line, a Ctrl-Z ends the file, and text after a NUL
// inside a line is lost. Any other file is read in chunks of 1025 bytes,
// each chunk one line made of its bytes 32..127 and 192..255 (every other
// byte is dropped, so a chunk can be an empty line). A file opened for
// writing gets CR LF after every line.
//
// A file that failed to open has no lines and ignores writes.
#pragma once

#include "platform/files/FileProbe.h"

#include <tln32.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lintrove {

class TOpenFile {
public:
    static constexpr int32_t EndOfFile = -1;
    static constexpr int32_t TextBufferSize = 4096;
    static constexpr std::size_t ChunkSize = 1025;

    // Opens for reading with the record's EndsWithLineFeed and FileClass.
    TOpenFile(const std::string& fullPath, bool endsWithLineFeed, uint8_t fileClass);
    // The same for a file whose probe is kept (kept may be null): a text
    // file is read on from the probe's descriptor, after the bytes the probe
    // read, and the descriptor becomes this object's. The lines are the same
    // as from opening the file by name, which is what happens otherwise -
    // except when the line library has no stream left for it: the file is
    // then not opened at all (StreamRefused), so a caller can try again
    // rather than take it for a file without lines.
    TOpenFile(const std::string& fullPath, bool endsWithLineFeed, uint8_t fileClass,
              TKeptFile* kept);
    // Opens for writing: creates the file or empties it.
    explicit TOpenFile(const std::string& fullPath);
    ~TOpenFile() { Close(); }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    bool IsOpen() const { return Open; }
    bool StreamRefused() const { return Refused; }
    uint8_t FileClass() const { return Class; }
    bool FinalLineDone() const { return FinalLine; }

    // The next line: its length, or EndOfFile when no line is left. The view
    // stays valid until the next call or Close, and a NUL follows it.
    int32_t ReadLine(std::string_view& line) {
        // The usual case inline, as it runs once per line: a text line up
        // to its LF. The read stopped at the LF, so it did not meet the end
        // of the file (a next call would, and delivers nothing).
        if (ReadsLines && !EndDelivered) {
            // TlnGets stores nothing when the stream ends before the first
            // character. A LF put first tells that apart from any delivered
            // text, an empty one (a line that begins with NUL) included: a
            // delivered LF at the start is the line's end and comes back as
            // the found NUL. The result points at the line's LF (now the
            // NUL): the length without counting.
            Buffer[0] = NothingDelivered;
            if (const char* lineEnd = TlnGets(Buffer.data(), TextBufferSize, LineHandle)) {
                line = std::string_view(Buffer.data(),
                                        static_cast<std::size_t>(lineEnd - Buffer.data()));
                return static_cast<int32_t>(line.size());
            }
            return EndTextLine(line);
        }
        return ReadOtherLine(line);
    }
    int32_t ReadLine(std::string& line);

    // Writes text and a line end. False when not all of it was written.
    bool WriteLine(std::string_view text);

    // Closes the file; false when buffered output could not be written. A
    // second call does nothing.
    bool Close();

private:
    // A text read that found no LF: the last line, a piece, or the end.
    int32_t EndTextLine(std::string_view& line);
    // Chunks, or the end of a text file.
    int32_t ReadOtherLine(std::string_view& line);
    int32_t ReadChunk(std::string_view& line);

    // What a text read leaves in the first byte of Buffer when it delivered
    // nothing.
    static constexpr char NothingDelivered = '\n';

    int32_t LineHandle = 0; // libtln32 stream: text reading and all writing
    int FileHandle = -1;    // chunk reading
    bool Open = false;
    bool ReadsLines = false; // open for reading text through libtln32
    bool Refused = false;    // every stream entry of libtln32 was in use
    uint8_t Class = 0;       // FileClassText: libtln32 (text, or writing); otherwise chunks
    // Starts as the record's EndsWithLineFeed; set once the read that met the
    // end of the file has delivered its line.
    bool FinalLine = false;
    // The read that met the end has delivered its line: nothing follows it.
    bool EndDelivered = false;

    std::vector<char> Buffer;  // the line buffer, or the raw block of chunks
    std::size_t BlockUsed = 0; // chunk reading: bytes of Buffer filled by the last read
    std::size_t BlockPos = 0;  // chunk reading: start of the next chunk in Buffer
    std::string Chunk;         // the printable bytes of the last chunk; writing: the line
};

} // namespace lintrove
