#!/usr/bin/env bash
# Builds Lintrove and starts the window; arguments are passed to lintrove32.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/bin/lintrove32 "$@"
