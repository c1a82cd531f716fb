#!/usr/bin/env bash
# Builds the core and the two libraries with AddressSanitizer and
# UndefinedBehaviorSanitizer into a folder of its own and runs their whole
# test suite. Exits non-zero when the build fails, a test fails, or a
# sanitizer reports anything (every report aborts the test that caused it).
#
#   scripts/test-sanitizers.sh [BUILD_FOLDER [TSAN_FOLDER]]
#                                   (defaults: build-asan, build-tsan)
#
# Then the engine and its libraries are built once more with ThreadSanitizer
# into a second folder and the engine's tests run there: the search workers
# share the scanner, the pattern library and the line library, and every
# data race they could have is reported (and fails the run).
#
# The compiler is gcc: its sanitizer runtime is a shared library, so our two
# shared libraries keep linking with "no undefined symbols". The window
# (LINTROVE_BUILD_UI=OFF) is left out: Qt Widgets, fonts and the offscreen
# platform hold allocations for the life of the process that the leak checker
# would report as ours. Everything below the window - libpatx32, libtln32,
# app/platform, app/model, app/engine, app/output and the console twin - is
# built and tested, including the reliability tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
tsan_build=${2:-build-tsan}
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=${CC:-gcc} CXX=${CXX:-g++} cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLINTROVE_BUILD_UI=OFF -DLINTROVE_BUILD_TESTS=ON -DLINTROVE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j"$jobs" -LE load
cd "$root"

tsan_flags="-fsanitize=thread -fno-omit-frame-pointer"
CC=${CC:-gcc} CXX=${CXX:-g++} cmake -S . -B "$tsan_build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLINTROVE_BUILD_UI=OFF -DLINTROVE_BUILD_TESTS=ON -DLINTROVE_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$tsan_flags" -DCMAKE_CXX_FLAGS="$tsan_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$tsan_build" -j"$jobs" --target engine_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
"$tsan_build/bin/engine_tests"
