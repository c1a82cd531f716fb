// MakeBenchFile.cpp - writes the text file the line-reading benchmark reads:
// realistic lines (source code, log records, prose, blank lines and a few
// long lines) from a fixed seed, so every run reads the same bytes.
//
// Usage: tln32_benchfile <path> <megabytes> [crlf]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A xorshift generator: the next value depends on the state alone, so one seed repeats one
// sequence. The seed must not be 0, because shifts and XORs of 0 give 0 for ever.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : State(seed) {}
    // Gives 0 to bound - 1. The bound must not be 0, as it is the divisor.
    uint32_t Next(uint32_t bound) {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return static_cast<uint32_t>(State % bound);
    }

private:
    uint64_t State;
};

const char* const Words[] = {
    "the",      "search",  "result", "file",   "folder", "match",   "line",    "value",
    "of",       "and",     "to",     "in",     "is",     "for",     "with",    "on",
    "buffer",   "stream",  "handle", "window", "count",  "index",   "pattern", "text",
    "Lintrove", "archive", "record", "option", "error",  "message", "replace", "string",
    "begin",    "end",     "return", "size",   "length", "offset",  "status",  "data"};
const char* const Levels[] = {"INFO", "DEBUG", "WARN", "ERROR"};
const char* const Keywords[] = {"if (", "for (", "return ", "while (", "const auto ", "int "};

std::string Word(TRandom& random) {
    return Words[random.Next(sizeof Words / sizeof *Words)];
}

// Gives one line without its ending, which main adds. One draw of 0 to 99 picks the kind by rising
// limits: 10 in 100 blank, 35 code, 25 log, 29 prose and 1 long.
std::string MakeLine(TRandom& random) {
    std::string line;
    const uint32_t kind = random.Next(100);
    if (kind < 10) return line; // blank line
    if (kind < 45) {            // source code
        line.assign(4 * random.Next(5), ' ');
        line += Keywords[random.Next(sizeof Keywords / sizeof *Keywords)];
        for (uint32_t i = 0, n = 1 + random.Next(6); i < n; ++i) {
            line += Word(random);
            line += i + 1 < n ? (random.Next(2) ? "->" : ", ") : ");";
        }
    } else if (kind < 70) { // log record
        char stamp[64];
        // Days stop at 28, so the date exists in any month.
        std::snprintf(stamp, sizeof stamp, "2024-%02u-%02u %02u:%02u:%02u.%03u [%s] ",
                      1 + random.Next(12), 1 + random.Next(28), random.Next(24), random.Next(60),
                      random.Next(60), random.Next(1000), Levels[random.Next(4)]);
        line = stamp;
        for (uint32_t i = 0, n = 3 + random.Next(10); i < n; ++i) {
            line += Word(random);
            line += ' ';
        }
        line += std::to_string(random.Next(100000));
    } else if (kind < 99) { // prose
        for (uint32_t i = 0, n = 4 + random.Next(14); i < n; ++i) {
            if (i) line += ' ';
            line += Word(random);
        }
        line += '.';
    } else { // a long line: a data dump or a minified script
        // The bound n, 200 to 1999, is drawn once. The last word may pass it: from 1998
        // characters, an eight-letter word and its separator give 2007, the longest possible.
        for (uint32_t n = 200 + random.Next(1800); line.size() < n;) {
            line += Word(random);
            line += random.Next(3) ? ',' : ';';
        }
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <path> <megabytes> [crlf]\n", argv[0]);
        return 2;
    }
    // The shift turns megabytes into bytes: 3 becomes 3145728. Text that is no number gives 0, and
    // so an empty file.
    const uint64_t target = std::strtoull(argv[2], nullptr, 10) << 20;
    const char* ending = argc > 3 && std::strcmp(argv[3], "crlf") == 0 ? "\r\n" : "\n";
    // The data grows under a temporary name in the same folder, so a run cut short leaves no
    // partial file under the requested name.
    const std::string temporary = std::string(argv[1]) + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        std::perror(temporary.c_str());
        return 1;
    }
    TRandom random(0x5EED1234ABCDULL);
    uint64_t written = 0;
    // Only whole lines are written, so the file may pass the target by part of its last line.
    while (written < target) {
        std::string line = MakeLine(random) + ending;
        written += std::fwrite(line.data(), 1, line.size(), out);
    }
    // Closing comes first because it writes out what stdio still buffers; if that fails, the
    // rename is skipped.
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
