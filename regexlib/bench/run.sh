#!/usr/bin/env bash
# Benchmarks libpatx32 against PCRE2's interpreter (no JIT) and std::regex over
# the lines of the headers in /usr/include, and prints the medians and ratios.
# One command: configures a Release build of its own, builds the benchmark only,
# and runs it with repetitions. Extra arguments go to the benchmark
# (e.g. --benchmark_filter=search).
#   PATX32_BENCH_BUILD        build folder (default: build-bench-regex in the tree)
#   PATX32_BENCH_REPETITIONS  repetitions per benchmark (default: 5)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${PATX32_BENCH_BUILD:-$root/build-bench-regex}"
repetitions="${PATX32_BENCH_REPETITIONS:-5}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLINTROVE_BUILD_BENCH=ON -DLINTROVE_BUILD_TESTS=OFF -DLINTROVE_BUILD_UI=OFF >/dev/null
cmake --build "$build" --target patx32_bench
exec "$build/bin/patx32_bench" --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true "$@"
