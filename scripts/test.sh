#!/usr/bin/env bash
# Builds Lintrove and runs every test, headless. Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/check-format.sh
jobs=$(nproc 2>/dev/null || echo 2)
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j"$jobs")
# The core and the libraries again under AddressSanitizer and UBSan, then a
# short run of every fuzz target from fresh seed inputs and the fixed random
# seed 1.
bash scripts/test-sanitizers.sh
bash scripts/fuzz-short.sh 20 build-fuzz-ci 1
