#!/usr/bin/env bash
# run.sh - runs every fuzz target (or those named) for a fixed time each.
#
#   fuzz/run.sh [-b BUILD] [-t SECONDS] [-j PARALLEL] [-s SEED] [target ...]
#
# BUILD (default build-fuzz) must hold the built targets (cmake --build BUILD
# --target fuzzers) - see scripts/fuzz-short.sh, which configures and builds
# it. Each target starts from BUILD/corpus/<target>, which is seeded by
# make-seeds.sh when missing and keeps what the runs find (bounded by the
# input size caps below). Crashing inputs go to BUILD/findings/<target>/ and
# the log of each run to BUILD/logs/<target>.log. Exits non-zero when any
# target found a crash, a leak or a time-out; prints one line per target with
# its executions and coverage. Without -s each run draws a random seed (a
# campaign explores afresh each time); with -s every target starts from
# SEED and runs with address-space randomisation off where setarch allows it
# (the compare tracing takes pointer values into its dictionary), so the
# same build over the same corpus tries the same inputs in the same order.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build-fuzz
seconds=60
parallel=1
seed=
while getopts "b:t:j:s:" opt; do
  case $opt in
    b) build=$OPTARG ;;
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    s) seed=$OPTARG ;;
    *) echo "usage: $0 [-b BUILD] [-t SECONDS] [-j PARALLEL] [-s SEED] [target ...]" >&2; exit 2 ;;
  esac
done
if [ -n "$seed" ] && ! [[ $seed =~ ^[0-9]+$ ]]; then
  echo "$0: the seed must be a number" >&2
  exit 2
fi
fixed=()
if [ -n "$seed" ] && setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R)
fi
shift $((OPTIND - 1))
build=$(cd "$build" && pwd) || exit 2

# The largest input each target is given: enough to cross the line reader's
# 64 KiB fill twice and to hold a few archive members; small corpora.
max_len() {
  case $1 in
    fuzz_line_reader) echo 140000 ;;
    fuzz_zip_members) echo 16384 ;;
    fuzz_regex) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (build them first)" >&2
  exit 2
fi
[ -d "$build/seeds" ] || "$here/make-seeds.sh" "$build/seeds" >/dev/null
mkdir -p "$build/logs" "$build/findings"

run_one() {
  local t=$1
  local corpus=$build/corpus/$t findings=$build/findings/$t
  mkdir -p "$corpus" "$findings"
  [ -d "$build/seeds/$t" ] && cp -n "$build/seeds/$t"/* "$corpus"/ 2>/dev/null
  # The scratch files of a target live in a private folder of its own, in
  # memory where possible: the settings writers flush every file to the disk.
  local scratch base=${TMPDIR:-/tmp}
  [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && base=/dev/shm
  scratch=$(mktemp -d "$base/lintrove-fuzzrun-XXXXXX")
  local seeded=()
  [ -n "$seed" ] && seeded=(-seed="$seed")
  TMPDIR=$scratch ${fixed[@]+"${fixed[@]}"} "$build/fuzz/$t" ${seeded[@]+"${seeded[@]}"} -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$build/logs/$t.log" 2>&1
  local rc=$?
  rm -rf "$scratch"
  return $rc
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then echo "$t: not built" >&2; status=1; continue; fi
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
done
for i in "${!pids[@]}"; do
  t=${names[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; status=1; fi
  log=$build/logs/$t.log
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  printf '%-22s %-8s execs=%s %s\n' "$t" "$result" "${execs:-?}" "${cov:-}"
  if [ $result = FINDING ]; then grep -m3 -E 'ERROR|invariant|Test unit' "$log" | sed 's/^/    /'; fi
done
exit $status
