// PatternBench.cpp - libpatx32 against PCRE2's interpreter (no JIT) and
// std::regex: compile time, and search throughput over real text lines, one
// call per line as the search engine makes them.
//
// The corpus is lines of the C headers under /usr/include: every Stride-th line
// of the files in sorted order, so it spreads over the whole tree, at most
// CorpusLines lines, each cut at 4095 bytes like the line reader's. Before timing, every engine's
// span on every line is compared with libpatx32's, so the figures are for the same work. At the end
// a table gives the median of each benchmark and PCRE2's time divided by ours (above 1: we are
// faster).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "patx32.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// With Stride below, the cap is reached after about 100000 * 25 = 2.5 million header lines; a
// smaller tree simply gives a smaller corpus.
constexpr size_t CorpusLines = 100000;
constexpr size_t Stride = 25;
constexpr size_t MaxLine = 4095;

// Name serves as the last part of the benchmark's name and as the key of the table row, so it must
// be unique. Ours and Common must match the same spans, since CheckAgreement compares the engines'
// results directly.
struct TPattern {
    const char* Name;
    const char* Ours;   // libpatx32 syntax
    const char* Common; // PCRE2 and ECMAScript syntax (the same meaning)
};

const TPattern Patterns[] = {
    {"literal", "return", "return"},
    {"dotstar_literal", ".*size_t", ".*size_t"},
    {"firstchar_literal", "int [a-z_]+\\(", "int [a-z_]+\\("},
    {"four_literals", "struct|union|enum|typedef", "struct|union|enum|typedef"},
    {"set_star", "[A-Z]+_SUSPEND", "[A-Z]+_SUSPEND"},
    {"anchored", "^#define", "^#define"},
    {"no_match", "zqxjkv", "zqxjkv"},
};

// The one corpus shared by the check, the benchmarks and the table. LoadCorpus fills it through
// this reference before anything else runs; afterwards it is only read.
std::vector<std::string>& Corpus() {
    static std::vector<std::string> lines;
    return lines;
}

// Summed on the first call that finds a non-empty corpus and kept from then on, so the corpus must
// be complete by that time.
size_t CorpusBytes() {
    static size_t bytes = 0;
    if (bytes == 0)
        for (const std::string& line : Corpus())
            bytes += line.size();
    return bytes;
}

void LoadCorpus() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(
             "/usr/include", std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec) && it->path().extension() == ".h") files.push_back(it->path());
    }
    // Directory iteration order is unspecified; sorting makes the sample repeatable for the same
    // tree.
    std::sort(files.begin(), files.end());
    std::vector<std::string>& lines = Corpus();
    size_t seen = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (lines.size() < CorpusLines && std::getline(in, line)) {
            if (seen++ % Stride != 0) continue;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The engines receive lines as zero-terminated strings, so they would see only the
            // part before an embedded zero, while CorpusBytes would count the whole line.
            if (line.find('\0') != std::string::npos) continue;
            if (line.size() > MaxLine) line.resize(MaxLine);
            lines.push_back(line);
        }
        if (lines.size() >= CorpusLines) break;
    }
}

// Byte offsets of a match, with End one past its last byte: "^#define" on "#define X" gives {0,
// 7}. The default {-1, -1} means no match, so Start >= 0 is the test for one, and two engines that
// both find nothing compare equal.
struct TSpan {
    long Start = -1;
    long End = -1;
    bool operator==(const TSpan&) const = default;
};

// Each engine class offers the same three things to Search, CompileAll and CheckAgreement: a
// constructor that compiles a TPattern, Ok, and a Find that returns a TSpan. The object holds its
// compiled pattern until it is destroyed.
class TPatx {
public:
    explicit TPatx(const TPattern& p) {
        int32_t error = 0;
        Handle = RegComp(p.Ours, &error);
    }
    ~TPatx() { RegFree(Handle); }
    bool Ok() const { return Handle != 0; }
    TSpan Find(const std::string& line) const {
        int32_t span[2];
        // Any nonzero result counts as no match, so an error would show up only as a disagreement
        // with the other engines.
        if (RegExec(Handle, line.c_str(), span) != 0) return {};
        return {span[0], span[1]};
    }

private:
    int32_t Handle = 0;
};

class TPcre {
public:
    explicit TPcre(const TPattern& p) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.Common), PCRE2_ZERO_TERMINATED, 0,
                             &error, &offset, nullptr);
        // The match data is sized for this pattern and reused by each Find, which keeps allocation
        // out of the search timing. It also means that Find writes to shared state although it is
        // const, so one object must not be searched from two threads at once.
        Data = Code != nullptr ? pcre2_match_data_create_from_pattern(Code, nullptr) : nullptr;
    }
    ~TPcre() {
        pcre2_match_data_free(Data);
        pcre2_code_free(Code);
    }
    bool Ok() const { return Code != nullptr && Data != nullptr; }
    // The zero-terminated form, as our callers hand lines over.
    TSpan Find(const std::string& line) const {
        // Negative results cover both "no match" and errors. Zero would mean too few offset pairs,
        // which match data created from the pattern rules out.
        if (pcre2_match(Code, reinterpret_cast<PCRE2_SPTR>(line.c_str()), PCRE2_ZERO_TERMINATED, 0,
                        0, Data, nullptr) <= 0)
            return {};
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(Data);
        return {static_cast<long>(ovector[0]), static_cast<long>(ovector[1])};
    }

private:
    pcre2_code* Code = nullptr;
    pcre2_match_data* Data = nullptr;
};

class TStdRegex {
public:
    explicit TStdRegex(const TPattern& p) : Regex(p.Common, std::regex::ECMAScript) {}
    // A pattern that does not compile makes the constructor throw std::regex_error, so an object
    // that exists is usable.
    bool Ok() const { return true; }
    TSpan Find(const std::string& line) const {
        std::cmatch match;
        if (!std::regex_search(line.c_str(), match, Regex)) return {};
        return {static_cast<long>(match.position(0)),
                static_cast<long>(match.position(0) + match.length(0))};
    }

private:
    std::regex Regex;
};

template <class TEngine> void Search(benchmark::State& state, const TPattern& pattern) {
    // Built before the timed loop, so compile time stays out of the search figures.
    const TEngine engine(pattern);
    if (!engine.Ok()) {
        state.SkipWithError("compile failed");
        return;
    }
    size_t matches = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports the matches of a single pass however many
        // iterations run.
        matches = 0;
        for (const std::string& line : Corpus())
            matches += engine.Find(line).Start >= 0;
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Corpus().size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes()));
}

template <class TEngine> void CompileAll(benchmark::State& state) {
    for (auto _ : state) {
        for (const TPattern& p : Patterns) {
            // Built and destroyed inside the loop, so the time covers releasing the pattern as
            // well as compiling it.
            TEngine engine(p);
            benchmark::DoNotOptimize(engine.Ok());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * std::size(Patterns)));
}

// Every engine must find the same span on every line, or the timings compare
// different work.
bool CheckAgreement() {
    bool ok = true;
    for (const TPattern& p : Patterns) {
        const TPatx ours(p);
        const TPcre pcre(p);
        // A variable named std does not hide the namespace in std::printf below, because lookup
        // before :: ignores variables.
        const TStdRegex std(p);
        size_t differ = 0;
        size_t matches = 0;
        for (const std::string& line : Corpus()) {
            const TSpan a = ours.Find(line);
            matches += a.Start >= 0;
            if (!(a == pcre.Find(line)) || !(a == std.Find(line))) ++differ;
        }
        std::printf("%-18s %7zu matching lines%s\n", p.Name, matches,
                    differ ? " -- ENGINES DISAGREE" : "");
        if (differ) {
            std::printf("  %zu lines differ\n", differ);
            ok = false;
        }
    }
    return ok;
}

// Collects the medians and prints the comparison table after the run.
class TTableReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions, the first repetition's time is stored and later overwritten by the median;
    // other aggregates, such as mean and stddev, are skipped.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.function_name;
            // With a single repetition there is no aggregate; keep the one run.
            if (run.run_type == Run::RT_Aggregate || !Medians.count(name))
                Medians[name] = run.GetAdjustedRealTime();
            Units[name] = run.time_unit;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nMedians (%zu lines, %zu bytes; time per pass over all lines)\n",
                    Corpus().size(), CorpusBytes());
        std::printf("%-18s %12s %12s %12s %14s %14s\n", "pattern", "patx32", "pcre2", "std::regex",
                    "pcre2/patx32", "std/patx32");
        // The ratios divide the raw numbers, so the three engines of a row must be registered with
        // the same time unit. For example, 2.0 ms for ours and 5.0 ms for PCRE2 prints 2.50x. A
        // benchmark that did not run, say because of a filter, shows as 0.0.
        auto row = [&](const std::string& label, const std::string& key) {
            const double ours = Get("patx32/" + key);
            const double pcre = Get("pcre2/" + key);
            const double std = Get("std_regex/" + key);
            std::printf("%-18s %10.1f%s %10.1f%s %10.1f%s %13.2fx %13.2fx\n", label.c_str(), ours,
                        Unit("patx32/" + key), pcre, Unit("pcre2/" + key), std,
                        Unit("std_regex/" + key), ours > 0 ? pcre / ours : 0.0,
                        ours > 0 ? std / ours : 0.0);
        };
        // The 7 is written by hand and has to follow the number of entries in Patterns.
        row("compile (7 pat.)", "compile");
        for (const TPattern& p : Patterns)
            row(p.Name, std::string("search/") + p.Name);
    }

private:
    std::map<std::string, double> Medians;
    std::map<std::string, benchmark::TimeUnit> Units;

    double Get(const std::string& name) const {
        const auto it = Medians.find(name);
        return it == Medians.end() ? 0.0 : it->second;
    }
    // Each result is two characters wide, blanks included, to keep the columns aligned.
    const char* Unit(const std::string& name) const {
        const auto it = Units.find(name);
        if (it == Units.end()) return "  ";
        switch (it->second) {
        case benchmark::kNanosecond:
            return "ns";
        case benchmark::kMicrosecond:
            return "us";
        case benchmark::kMillisecond:
            return "ms";
        default:
            return "s ";
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    LoadCorpus();
    if (Corpus().empty()) {
        std::fprintf(stderr, "no lines found under /usr/include\n");
        return 1;
    }
    // A disagreement does not stop the run: the timings are still printed, and the exit code
    // becomes 2.
    const bool agree = CheckAgreement();

    benchmark::RegisterBenchmark("patx32/compile", CompileAll<TPatx>)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("pcre2/compile", CompileAll<TPcre>)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("std_regex/compile", CompileAll<TStdRegex>)
        ->Unit(benchmark::kMicrosecond);
    // These names must equal the keys that Finalize builds, such as "pcre2/search/literal"; a name
    // that differs leaves zeros in its table cell.
    for (const TPattern& p : Patterns) {
        const std::string name = std::string("search/") + p.Name;
        benchmark::RegisterBenchmark(("patx32/" + name).c_str(), Search<TPatx>, p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("pcre2/" + name).c_str(), Search<TPcre>, p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("std_regex/" + name).c_str(), Search<TStdRegex>, p)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    TTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return agree ? 0 : 2;
}
