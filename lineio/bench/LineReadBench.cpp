// LineReadBench.cpp - reading a large text file line by line: TlnGets with a
// 4096-byte buffer (as the engine calls it) against glibc fgets and getline
// on the same file in the same run. Each iteration reads the whole file; the
// line counts are reported so the readers can be seen to agree.
//
// Usage: tln32_bench [benchmark flags] <LF file> [<CR LF file>]
//
// With LINEIO_BENCH_THREADED set, a second thread has existed before the
// first read, so every call takes the stream's lock, as in a program with
// threads of its own (the window has Qt's).
#include "tln32.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

constexpr int LineBufferSize = 4096;

std::string LfFile;
std::string CrLfFile;

int64_t FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

// Reads the whole file once per iteration with readFile, which gives the
// number of lines it read (-1 when the file cannot be opened).
template <typename TReadFile>
void Measure(benchmark::State& state, const std::string& path, TReadFile readFile) {
    int64_t lines = 0;
    for (auto _ : state)
        if ((lines = readFile(path.c_str())) < 0) state.SkipWithError("cannot open the file");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(path));
    state.counters["lines"] = static_cast<double>(lines);
}

int64_t ReadWithTln(const char* path, bool likeTheEngine) {
    int32_t handle = TlnOpen(path, "r");
    if (handle == 0) return -1;
    char buffer[LineBufferSize];
    int64_t lines = 0;
    for (;; ++lines) {
        buffer[0] = '\0';
        char* end = TlnGets(buffer, LineBufferSize, handle);
        if (likeTheEngine) {
            // The engine's loop: the line's length and TlnEof after every line.
            std::size_t length = strnlen(buffer, LineBufferSize);
            benchmark::DoNotOptimize(length);
            if (TlnEof(handle) != 0 && length == 0) break;
        } else if (end == nullptr && buffer[0] == '\0' && TlnEof(handle) != 0) {
            break; // the call that stored nothing
        }
        benchmark::DoNotOptimize(buffer);
    }
    TlnClose(handle);
    return lines;
}

void ReadWithTlnGets(benchmark::State& state, const std::string* path) {
    Measure(state, *path, [](const char* name) { return ReadWithTln(name, false); });
}

// For reference: the engine's own loop does more than a fgets loop.
void ReadLikeTheEngine(benchmark::State& state, const std::string* path) {
    Measure(state, *path, [](const char* name) { return ReadWithTln(name, true); });
}

void ReadWithFgets(benchmark::State& state, const std::string* path) {
    Measure(state, *path, [](const char* name) -> int64_t {
        std::FILE* file = std::fopen(name, "r");
        if (file == nullptr) return -1;
        char buffer[LineBufferSize];
        int64_t lines = 0;
        for (; std::fgets(buffer, LineBufferSize, file) != nullptr; ++lines)
            benchmark::DoNotOptimize(buffer);
        std::fclose(file);
        return lines;
    });
}

void ReadWithGetline(benchmark::State& state, const std::string* path) {
    char* line = nullptr;
    std::size_t capacity = 0;
    Measure(state, *path, [&](const char* name) -> int64_t {
        std::FILE* file = std::fopen(name, "r");
        if (file == nullptr) return -1;
        int64_t lines = 0;
        for (; getline(&line, &capacity, file) != -1; ++lines)
            benchmark::DoNotOptimize(line);
        std::fclose(file);
        return lines;
    });
    std::free(line);
}

void Register(const char* name, void (*reader)(benchmark::State&, const std::string*),
              const std::string* path) {
    benchmark::RegisterBenchmark(name, reader, path)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.5);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [benchmark flags] <LF file> [<CR LF file>]\n", argv[0]);
        return 2;
    }
    if (std::getenv("LINEIO_BENCH_THREADED")) std::thread([] {}).join();
    LfFile = argv[1];
    Register("LF/TlnGets", ReadWithTlnGets, &LfFile);
    Register("LF/engine-loop", ReadLikeTheEngine, &LfFile);
    Register("LF/fgets", ReadWithFgets, &LfFile);
    Register("LF/getline", ReadWithGetline, &LfFile);
    if (argc > 2) {
        CrLfFile = argv[2];
        Register("CRLF/TlnGets", ReadWithTlnGets, &CrLfFile);
        Register("CRLF/fgets", ReadWithFgets, &CrLfFile);
        Register("CRLF/getline", ReadWithGetline, &CrLfFile);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
