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
mkdir -p "$root"
root=$(cd "$root" && pwd)
case "$root/" in
"$repo"/*)
    echo "run.sh: the tree folder must lie outside the repository ($repo)" >&2
    exit 2
    ;;
esac

sudo=
[[ $(id -u) -ne 0 ]] && sudo=sudo
missing=()
for package in linux-source-6.1 python3; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    $sudo apt-get update
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

tarball=/usr/src/linux-source-6.1.tar.xz
tree=$root/linux-source-6.1
if [[ ! -f $root/.unpack-done || ! -d $tree ]]; then
    echo "Unpacking $tarball into $root ..." >&2
    rm -rf "$tree" "$root/.unpack-done"
    tar -xJf "$tarball" -C "$root"
    touch "$root/.unpack-done"
fi

build=$repo/build-bench-window
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLINTROVE_BUILD_BENCH=ON -DLINTROVE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target window_search_bench lintrove >/dev/null

exec python3 "$here/window_bench.py" --tree "$tree" --lintrove "$build/bin/lintrove" \
    --bench "$build/bin/window_search_bench" "$@"
