#!/usr/bin/env bash
# record-memory.sh - the peak memory (maximum resident set) of the console
# twin on one file of one-byte lines, for the modes that see every line's
# record (--lines -v) beside the one that only counts them (--count -v).
#
#   bench/record-memory.sh [LINTROVE] [BYTES] [FOLDER]
#
# LINTROVE defaults to build/bin/lintrove, BYTES to 100000000, FOLDER to a
# new temporary folder (removed at the end). Needs GNU time (/usr/bin/time).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$repo/build/bin/lintrove}
bytes=${2:-100000000}
folder=${3:-}
if [[ ! -x /usr/bin/time ]]; then
    echo "record-memory: /usr/bin/time (GNU time) is needed" >&2
    exit 2
fi
own=
if [[ -z $folder ]]; then
    folder=$(mktemp -d)
    own=$folder
fi
trap '[[ -n $own ]] && rm -rf "$own"' EXIT
{ yes a || true; } | head -c "$bytes" >"$folder/lines.txt"
export LINTROVE_HOME=$folder
for mode in --count --lines; do
    for threads in 1 4; do
        /usr/bin/time -v "$bin" "$mode" -v -j"$threads" QZQZQ lines.txt "$folder" \
            >/dev/null 2>"$folder/time.txt" || true
        rss=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$folder/time.txt")
        wall=$(awk '/Elapsed \(wall clock\)/ {print $NF}' "$folder/time.txt")
        printf '%-8s -v -j%s  %8d KB max RSS  %s\n' "$mode" "$threads" "$rss" "$wall"
    done
done
