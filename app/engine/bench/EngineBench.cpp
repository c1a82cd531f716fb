// EngineBench.cpp - throughput of the per-file search in each scan mode, of
// chunked reading, and what compiling the pattern once per pass saves over
// compiling it for every line.
#include "engine/LineScanner.h"
#include "text/CharClass.h"
#include "text/Rep.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace lintrove;

namespace {

// A text file of about 4 MB: lines of 20..120 characters of words, one line
// in about 200 holding "Needle".
class Fixture {
public:
    Fixture() {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array and not
        // a string literal.
        char name[] = "/tmp/lintrove-bench-XXXXXX";
        Folder = mkdtemp(name);
        // The fixed seed gives the same file contents on every run, so timings of two builds can
        // be compared.
        std::mt19937 random(42);
        const char* words[] = {"alpha",  "beta",   "gamma",  "delta", "search",
                               "engine", "folder", "record", "match", "line"};
        std::string text;
        while (text.size() < 4'000'000) {
            std::string line;
            // This is a lower bound of 20 to 119. Whole words with a trailing space are added
            // until it is reached, so a line can end up to six characters beyond it.
            const std::size_t length = 20 + random() % 100;
            while (line.size() < length)
                line.append(words[random() % 10]).push_back(' ');
            // The capital N makes the lower-case search strings depend on case being ignored.
            if (random() % 200 == 0) line.append("Needle");
            text.append(line).push_back('\n');
            // The lines are kept without their LF, the form ScanLine takes them in.
            Lines.push_back(line);
        }
        Write("text.txt", text);
        std::string binary(4'000'000, '\0');
        for (std::size_t i = 0; i < binary.size(); ++i)
            binary[i] = static_cast<char>(random());
        // A leading zero byte makes the file binary whatever the random bytes are, which is what
        // leads to reading in chunks.
        binary[0] = 0;
        Write("data.bin", binary);
    }
    // rmdir removes an empty folder only, so both files have to go first.
    ~Fixture() {
        std::remove((Folder + "/text.txt").c_str());
        std::remove((Folder + "/data.bin").c_str());
        rmdir(Folder.c_str());
    }
    std::string Folder;
    std::vector<std::string> Lines;

private:
    void Write(const std::string& name, const std::string& bytes) {
        FILE* f = std::fopen((Folder + "/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

// Built on first use and shared by the benchmarks, so the files are written once. As a static it
// is destroyed, and the folder removed, at normal program exit.
Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

TSearchData Params(TSearchMode mode, const std::string& search) {
    TSearchData d = TSearchData::Defaults();
    d.SearchMode = mode;
    d.SearchString = search;
    return d;
}

void ScanFileBench(benchmark::State& state, TSearchMode mode, const std::string& search,
                   const char* file) {
    // Scanner and record are made ahead of the timed loop, so neither compiling the pattern nor
    // looking up the file is measured.
    const TLineScanner scanner(Params(mode, search));
    const TFileData record(Files().Folder, file);
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new list for each iteration keeps matches from piling up over the run.
        TMatchList matches;
        benchmark::DoNotOptimize(ScanFile(record, scanner, {}, matches));
        bytes += record.Size;
    }
    state.SetBytesProcessed(bytes);
}

void BM_ScanFile_Quick(benchmark::State& s) {
    ScanFileBench(s, TSearchMode::Quick, "needle", "text.txt");
}
void BM_ScanFile_Regex(benchmark::State& s) {
    // The + keeps this a real pattern instead of plain text; e+ takes both e's of "Needle".
    ScanFileBench(s, TSearchMode::Regex, "ne+dle", "text.txt");
}
void BM_ScanFile_Soundex(benchmark::State& s) {
    // "Nidel" and "Needle" share the Soundex code N340, so the planted words are hits.
    ScanFileBench(s, TSearchMode::Soundex, "Nidel", "text.txt");
}
void BM_ScanFile_Chunks(benchmark::State& s) {
    ScanFileBench(s, TSearchMode::Quick, "needle", "data.bin");
}

// Regular-expression mode over lines held in memory: one pattern for the
// pass, as the engine does, against a pattern compiled for every line.
void BM_Lines_CompileOnce(benchmark::State& state) {
    const TLineScanner scanner(Params(TSearchMode::Regex, "ne+dle"));
    // Both line benchmarks keep one scratch for the whole run, which leaves compiling the pattern
    // as the difference between them.
    TScanScratch scratch;
    for (auto _ : state) {
        TMatchList matches;
        int32_t n = 0;
        for (const auto& line : Files().Lines)
            n += scanner.ScanLine(line, 1, matches, scratch);
        benchmark::DoNotOptimize(n);
    }
    // Items are lines, so the two line benchmarks report rates that compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Files().Lines.size()));
}

void BM_Lines_CompilePerLine(benchmark::State& state) {
    TScanScratch scratch;
    // The parameters are prepared once, so the loop pays for building the scanner and not for
    // filling them in.
    const TSearchData params = Params(TSearchMode::Regex, "ne+dle");
    for (auto _ : state) {
        TMatchList matches;
        int32_t n = 0;
        for (const auto& line : Files().Lines) {
            const TLineScanner scanner(params); // compiles the pattern
            n += scanner.ScanLine(line, 1, matches, scratch);
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Files().Lines.size()));
}

} // namespace

BENCHMARK(BM_ScanFile_Quick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFile_Regex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFile_Soundex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanFile_Chunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_CompileOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_CompilePerLine)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
