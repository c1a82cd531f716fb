#!/usr/bin/env bash
# run.sh - the window's search speed against the console twin's over the
# Linux kernel source tree: the real window (offscreen, and under Xvfb when
# it is installed) and lintrove on the same queries, side by side, with the
# check that the window lists the rows of lintrove --list.
#
#   app/ui/bench/run.sh [TREE-FOLDER] [window_bench.py options, e.g. --runs 7]
#
# Installs linux-source-6.1 with apt-get when it is missing and unpacks it
# into TREE-FOLDER (default /tmp/lintrove-bench, the tree of bench/run.sh;
# never inside the repository), builds the driver and lintrove in Release
# mode into build-bench-window/ of the repository, and prints the Markdown
# table. Exit status 1 when a query misses the target or the rows differ.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../../.." && pwd)
root=${1:-/tmp/lintrove-bench}
[[ $# -gt 0 ]] && shift
# shellcheck source=bench/kernel-tree.sh
source "$repo/bench/kernel-tree.sh"
kernel_tree run.sh "$repo" "$root" python3

build=$repo/build-bench-window
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLINTROVE_BUILD_BENCH=ON -DLINTROVE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target window_search_bench lintrove >/dev/null

exec python3 "$here/window_bench.py" --tree "$tree" --lintrove "$build/bin/lintrove" \
    --bench "$build/bin/window_search_bench" "$@"
