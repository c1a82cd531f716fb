#!/usr/bin/env bash
# run.sh - the speed benchmark of the console twin against GNU grep, ripgrep
# and ugrep over the Linux kernel source tree, with the same-results check.
#
#   bench/run.sh [TREE-FOLDER] [bench.py options, e.g. --runs 7 --skip-check]
#
# Installs what it needs (Debian's linux-source-6.1, ripgrep, ugrep) with
# apt-get, unpacks the kernel tree into TREE-FOLDER (default
# /tmp/lintrove-bench; never inside the repository), builds lintrove in
# Release mode into TREE-FOLDER/build-lintrove (or uses $LINTROVE when set)
# and runs bench.py, which prints the Markdown tables (lintrove at one, two
# and its default threads beside ripgrep at the same, both on two cores,
# GNU grep and ugrep; the ratios to ripgrep; lintrove's peak memory), the read
# floor at each thread count, the files whose counts differ from GNU grep's
# and whether the default threads give -j1's output.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
root=${1:-/tmp/lintrove-bench}
[[ $# -gt 0 ]] && shift
# shellcheck source=bench/kernel-tree.sh
source "$here/kernel-tree.sh"
kernel_tree run.sh "$repo" "$root" ripgrep ugrep python3

lintrove=${LINTROVE:-}
if [[ -z $lintrove ]]; then
    build=$root/build-lintrove
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DLINTROVE_BUILD_TESTS=OFF -DLINTROVE_BUILD_UI=OFF >/dev/null
    cmake --build "$build" --target lintrove >/dev/null
    lintrove=$build/bin/lintrove
fi

exec python3 "$here/bench.py" --tree "$tree" --lintrove "$lintrove" "$@"
