#!/usr/bin/env bash
# Builds and runs the line-reading benchmark: TlnGets (4096-byte buffer) against
# glibc fgets and getline on the same 200 MB file of realistic lines, with
# repetitions, and prints the medians with the ratio to fgets.
#
# Environment: LINEIO_BENCH_BUILD (build folder), LINEIO_BENCH_FILE (the LF
# file; its CR LF twin gets ".crlf" appended), LINEIO_BENCH_MB (file size),
# LINEIO_BENCH_REPS (repetitions). Extra arguments go to the benchmark.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${LINEIO_BENCH_BUILD:-$root/build-lineio/bench-release}
file=${LINEIO_BENCH_FILE:-${TMPDIR:-/tmp}/lintrove-lineio-bench.txt}
megabytes=${LINEIO_BENCH_MB:-200}
reps=${LINEIO_BENCH_REPS:-7}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLINTROVE_BUILD_BENCH=ON -DLINTROVE_BUILD_TESTS=OFF -DLINTROVE_BUILD_UI=OFF >/dev/null
cmake --build "$build" --target tln32_bench tln32_benchfile

# The files are made once and kept; a run reads them from the page cache.
[ -f "$file" ] || "$build/bin/tln32_benchfile" "$file" "$megabytes"
[ -f "$file.crlf" ] || "$build/bin/tln32_benchfile" "$file.crlf" "$megabytes" crlf

csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
"$build/bin/tln32_bench" --benchmark_repetitions="$reps" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$csv" --benchmark_out_format=csv "$@" "$file" "$file.crlf"

echo
echo "Medians of $reps repetitions, $(du -m "$file" | cut -f1) MB per read:"
# CSV columns: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...
awk -F, '
  /^"[^"]*_median"/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/min_time.*$/, "", name)
    split(name, part, "/")
    speed[name] = $6 / 1e6; ms[name] = $3
    if (part[2] == "fgets") fgets[part[1]] = $6 / 1e6
  }
  END {
    printf "%-18s %9s %9s %9s\n", "reader", "ms", "MB/s", "vs fgets"
    split("LF/TlnGets LF/engine-loop LF/fgets LF/getline CRLF/TlnGets CRLF/fgets CRLF/getline", names, " ")
    for (i = 1; i in names; ++i) {
      name = names[i]
      if (!(name in speed)) continue
      split(name, part, "/"); base = fgets[part[1]]
      printf "%-18s %9.1f %9.0f %8.2fx\n", name, ms[name], speed[name], base ? speed[name] / base : 0
    }
  }' "$csv"
