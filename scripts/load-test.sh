#!/usr/bin/env bash
# Load tests, too heavy for the normal suite: a search over a tree of 200 000
# small files and over 50 files of 1 GB each (sparse: only a few lines hold
# text), each run under /usr/bin/time -v for its peak memory, plus a Stop
# posted during each search and events posted every 5 ms throughout.
#
#   scripts/load-test.sh [BUILD_FOLDER]       (default: build-load)
#
# The trees go to $LOAD_DIR (default $TMPDIR or /tmp, + /lintrove-load) and
# are removed at the end; they take about 1 GB of disk (the large files are
# holes). Fails when a search does not find exactly the planted matches, when
# Stop takes a second or more, or when the peak memory exceeds
# $LOAD_MAX_RSS_MB (default 512).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-load}
root=${LOAD_DIR:-${TMPDIR:-/tmp}/lintrove-load}
max_rss_mb=${LOAD_MAX_RSS_MB:-512}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINTROVE_BUILD_UI=OFF \
  -DLINTROVE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target lintrove_load_probe
probe=$build/bin/lintrove_load_probe

rm -rf "$root"
mkdir -p "$root"
trap 'rm -rf "$root"' EXIT

echo "== generating 200000 small files"
python3 - "$root/many" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(200):
    folder = os.path.join(root, "d%03d" % d, "sub")
    os.makedirs(folder)
    for f in range(1000):
        n = d * 1000 + f
        body = "line one of file %d\nsome text in between\n" % n
        if n % 10 == 0:
            body += "here is the needle\n"
        with open(os.path.join(folder, "f%04d.txt" % f), "w") as out:
            out.write(body)
PY
echo "== generating 50 sparse files of 1 GB"
mkdir -p "$root/large"
for i in $(seq 1 50); do
  f=$root/large/big$i.log
  # A line end before the last line: a NUL ends the text of its line for
  # the line reader, so the text after the hole must start a line of its own.
  printf 'needle at the start\n' >"$f"
  truncate -s $((1024 * 1024 * 1024 - 19)) "$f"
  printf '\nneedle at the end\n' >>"$f"
done

status=0
run() { # name folder expected-matches [stop-after-ms]
  local name=$1 folder=$2 expected=$3 stop=${4:-}
  local out=$root/$name.out
  sync
  /usr/bin/time -v "$probe" "$folder" needle $stop >"$out" 2>"$out.time"
  local rss
  rss=$(awk -F': ' '/Maximum resident set size/ {print int($2 / 1024)}' "$out.time")
  echo "-- $name: $(tr '\n' ' ' <"$out") peak_rss_mb=$rss"
  grep -E '^message:' "$out.time" | head -3 || true
  if [ "$rss" -gt "$max_rss_mb" ]; then echo "   FAIL: peak memory ${rss} MB"; status=1; fi
  if [ -z "$stop" ]; then
    grep -q "matches=$expected " "$out" || { echo "   FAIL: expected $expected matches"; status=1; }
  else
    local latency
    latency=$(grep -o 'stop_latency_ms=[0-9.]*' "$out" | cut -d= -f2)
    if [ -n "$latency" ] && awk -v l="$latency" 'BEGIN { exit !(l >= 1000) }'; then
      echo "   FAIL: Stop took ${latency} ms"
      status=1
    fi
  fi
}

run many-files "$root/many" 20000
run many-files-stop "$root/many" 20000 1000
run large-files "$root/large" 100
run large-files-stop "$root/large" 100 2000
exit $status
