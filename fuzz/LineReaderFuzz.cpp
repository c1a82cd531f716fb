// LineReaderFuzz.cpp - libtln32's TlnGets on arbitrary file contents with
// arbitrary buffer sizes, against a model of the stream.
//
// Input: a mode byte (bit 0: binary; bit 1: the stream is opened with
// TlnOpenFd on a descriptor from which the first bytes were already read and
// are handed over, as many as bits 2-7 take of 63ths of the file; a handover
// of the whole file then says so when the size's count is odd), a count of
// buffer sizes, the sizes (16 bits each, read as -8 .. 9000), then the file's
// bytes. The file is read
// with the sizes in turn until a call meets the end. The model decodes the
// whole file first (text mode: CR LF is LF, a lone CR stays, Ctrl-Z ends the
// file) and must agree with every call: the bytes stored, the NUL after
// them, the result pointer, the untouched buffer at the end, and the
// end-of-file flag where the rules fix it. Each buffer is a heap block of
// exactly its size, so a write past it is caught by the address sanitizer.
#include "FuzzSupport.h"

#include "tln32.h"

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t MinSize = -8;
constexpr int32_t SizeRange = 9008;
constexpr unsigned char Sentinel = 0xA5;

std::string Decode(const std::string& raw, bool binary) {
    if (binary) return raw;
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == 26) break;
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        out += c;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    lintrove::fuzz::TFuzzInput in(data, size);
    const unsigned modeByte = in.Byte();
    const bool binary = modeByte & 1;
    const bool adopted = modeByte & 2;
    const unsigned sizeByte = in.Byte();
    const int sizeCount = 1 + sizeByte % 8;
    std::vector<int32_t> sizes;
    for (int i = 0; i < sizeCount; ++i)
        sizes.push_back(MinSize + static_cast<int32_t>(in.Word() % SizeRange));
    const std::string raw = in.Rest();
    const std::string logical = Decode(raw, binary);
    const bool hasCtrlZ = raw.find('\x1a') != std::string::npos;

    const std::string path = lintrove::fuzz::WriteScratchFile("lines.txt", raw);
    int32_t handle = 0;
    if (adopted) {
        const std::size_t ahead = raw.size() * (modeByte >> 2) / 63;
        const int32_t ends = ahead == raw.size() && (sizeCount & 1) ? 1 : 0;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        FUZZ_CHECK(fd >= 0);
        std::string head(ahead, '\0');
        FUZZ_CHECK(read(fd, head.data(), ahead) == static_cast<ssize_t>(ahead));
        handle = TlnOpenFd(fd, binary ? "rb" : "r", head.data(), static_cast<int32_t>(ahead), ends);
        if (handle == 0) close(fd);
    } else {
        handle = TlnOpen(path.c_str(), binary ? "rb" : "r");
    }
    FUZZ_CHECK(handle != 0);

    std::size_t pos = 0;
    bool eofSeen = false;
    // Each call either consumes a character or meets the end; the bound only
    // stops a stream that would never end.
    const std::size_t maxCalls = logical.size() + 2 * sizes.size() + 4;
    for (std::size_t call = 0; call < maxCalls; ++call) {
        const int32_t n = sizes[call % sizes.size()];
        const std::size_t blockSize = n > 0 ? static_cast<std::size_t>(n) : 1;
        std::unique_ptr<char[]> block(new char[blockSize]);
        std::memset(block.get(), Sentinel, blockSize);
        char* const result = TlnGets(block.get(), n, handle);
        const int32_t eof = TlnEof(handle);
        FUZZ_CHECK(eof == 0 || eof == 16);
        if (eofSeen) FUZZ_CHECK(eof == 16); // the flag stays set

        if (n <= 0) {
            FUZZ_CHECK(result == nullptr);
            FUZZ_CHECK(static_cast<unsigned char>(block[0]) == Sentinel);
            continue;
        }
        const std::size_t limit = static_cast<std::size_t>(n) - 1;
        std::size_t stored = 0;
        bool lineFeed = false;
        while (stored < limit && pos + stored < logical.size()) {
            if (logical[pos + stored++] == '\n') {
                lineFeed = true;
                break;
            }
        }
        const bool ended = !lineFeed && stored < limit;
        if (stored == 0 && limit > 0) {
            // The end before the first character: nothing stored at all.
            FUZZ_CHECK(result == nullptr);
            for (std::size_t i = 0; i < blockSize; ++i)
                FUZZ_CHECK(static_cast<unsigned char>(block[i]) == Sentinel);
            FUZZ_CHECK(eof == 16);
            break;
        }
        std::string expected = logical.substr(pos, stored);
        char* expectedResult = nullptr;
        if (lineFeed && expected.find('\0') == std::string::npos) {
            expected.back() = '\0';
            expectedResult = block.get() + stored - 1;
        }
        FUZZ_CHECK(std::memcmp(block.get(), expected.data(), stored) == 0);
        FUZZ_CHECK(block[stored] == '\0');
        for (std::size_t i = stored + 1; i < blockSize; ++i)
            FUZZ_CHECK(static_cast<unsigned char>(block[i]) == Sentinel);
        FUZZ_CHECK(result == expectedResult);
        pos += stored;
        if (ended) FUZZ_CHECK(eof == 16);
        if (!ended && pos < logical.size() && !hasCtrlZ) FUZZ_CHECK(eof == 0);
        eofSeen = eof == 16;
    }
    FUZZ_CHECK(TlnClose(handle) == 0);
    return 0;
}
