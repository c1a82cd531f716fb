#!/usr/bin/env bash
# Fails when a tracked C or C++ file is not in the project's format
# (.clang-format); `clang-format -i FILE` puts it right.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run -Werror
