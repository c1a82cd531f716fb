#!/usr/bin/env bash
# Builds the fuzz targets (clang + libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a short fixed time from a
# freshly generated seed corpus, so a change that makes one of them crash is
# caught. Exits non-zero on any crash, time-out, leak or failed invariant.
#
#   scripts/fuzz-short.sh [SECONDS] [BUILD_FOLDER] [SEED]
#                                        (defaults: 20, build-fuzz-ci, 1)
#
# Every target runs from the fixed random SEED (with fixed addresses where
# setarch allows): a short run over an unchanged tree tries the same inputs
# in the same order each time (a slower machine only stops earlier on the
# same path), so it cannot turn red by chance. Long campaigns (fuzz/run.sh
# without -s) draw a random seed per run.
#
# The folder is its own (not build-fuzz), because each short run starts from
# the seeds alone and removes the corpus a long campaign (fuzz/run.sh) grows.
#
# Needs clang, libclang-rt-14-dev (the libFuzzer runtime) and llvm
# (llvm-symbolizer for readable reports). Two targets run at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build-fuzz-ci}
seed=${3:-1}
jobs=$(nproc 2>/dev/null || echo 2)

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLINTROVE_BUILD_FUZZ=ON -DLINTROVE_BUILD_TESTS=OFF -DLINTROVE_BUILD_UI=OFF \
  -DLINTROVE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzzers

# A fresh corpus each time: the short run checks the targets, it does not
# grow a corpus in CI.
rm -rf "$build/seeds" "$build/corpus"
fuzz/make-seeds.sh "$build/seeds"
parallel=2
[ "$jobs" -lt 2 ] && parallel=1
exec fuzz/run.sh -b "$build" -t "$seconds" -j "$parallel" -s "$seed"
