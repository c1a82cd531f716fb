#!/usr/bin/env bash
# What the undo journal costs a replace: the same replace over fresh copies
# of a tree, with --no-undo and with the journal, then the undo, which must
# give back the tree exactly. Prints the times, the files changed and the
# journal's size.
#
#   scripts/undo-cost.sh TREE SEARCH REPLACEMENT [SCRATCH] [SPECS]
#   e.g. scripts/undo-cost.sh /usr/src/linux PM_RESUME PM_RESUME_X /tmp/undo-bench
#
# SCRATCH (default /tmp/undo-bench) is removed and made again; SPECS
# defaults to "*.c *.h". The journal lives in SCRATCH/home, on the file
# system of the copies (its kept originals are then hard links); set
# UNDO_HOME to put it elsewhere (another file system keeps copies).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$1 search=$2 replacement=$3
scratch=${4:-/tmp/undo-bench}
specs=${5:-"*.c *.h"}
cli=$PWD/build/bin/lintrove
home=${UNDO_HOME:-$scratch/home}

now() { date +%s.%N; }
fresh() {
  rm -rf "$scratch/tree" "$home"
  mkdir -p "$scratch" "$home"
  cp -a "$tree" "$scratch/tree"
  sync
}
replace() { # extra option
  local t0 t1 rc=0
  t0=$(now)
  (cd "$scratch/tree" && LINTROVE_HOME=$home "$cli" -m --replace "$replacement" --overwrite \
    "$@" "$search" "$specs" . > "$scratch/report.txt") || rc=$?
  t1=$(now)
  echo "files changed: $(grep -c ' changes made$' "$scratch/report.txt"), exit $rc," \
       "time $(echo "$t1 - $t0" | bc) s"
}

fresh
echo "without undo: $(replace --no-undo)"
fresh
echo "with undo:    $(replace)"
journal=$home/replace-journal/undo
echo "journal:      $(du -sb --apparent-size "$journal" | cut -f1) bytes of files," \
     "$(du -sk "$journal" | cut -f1) KiB on disk, manifest $(cat "$journal"/run-*/manifest | wc -c) bytes"
t0=$(now)
rc=0
(cd "$scratch/tree" && LINTROVE_HOME=$home "$cli" --undo > "$scratch/undo.txt") || rc=$?
t1=$(now)
echo "undo:         exit $rc, time $(echo "$t1 - $t0" | bc) s," \
     "files differing from the original tree: $(diff -rq "$tree" "$scratch/tree" | wc -l)"
