#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it from there: the
# console twin answers and searches, the window starts offscreen and finds
# its own files under <prefix>/share/lintrove, the desktop entry and the
# AppStream data validate.
# Usage: install-test.sh BUILD-FOLDER SOURCE-FOLDER
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d /tmp/lintrove-install-XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/lintrove bin/lintrove32 share/lintrove/style.css share/lintrove/help/index.htm \
         share/lintrove/help/html/search-dialog.htm share/man/man1/lintrove.1 \
         share/man/man1/lintrove32.1 share/applications/org.lintrove.Lintrove.desktop \
         share/metainfo/org.lintrove.Lintrove.metainfo.xml \
         share/icons/hicolor/scalable/apps/lintrove.svg share/icons/hicolor/48x48/apps/lintrove.png; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
ls "$prefix"/lib*/lintrove/libpatx32.so "$prefix"/lib*/lintrove/libtln32.so >/dev/null \
  || fail "libraries not installed"

# The programs find their libraries through their RPATH, not the build tree.
export LD_LIBRARY_PATH=
[ "$("$prefix/bin/lintrove" --version)" = "lintrove 2.3" ] || fail "lintrove --version"
mkdir -p "$work/data/sub"
printf 'one needle\n' > "$work/data/a.txt"
printf 'no match\n' > "$work/data/b.txt"
printf 'needle again\n' > "$work/data/sub/c.txt"
found=$("$prefix/bin/lintrove" --files needle "*.txt" "$work/data" | sort | tr '\n' ' ')
[ "$found" = "$work/data/a.txt $work/data/sub/c.txt " ] || fail "search from the install gave: $found"

# The window: a search from its command line writes the results document,
# whose style sheet link names the folder the window found its files in.
mkdir -p "$work/home" "$work/tmp"
LINTROVE_HOME=$work/home TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/lintrove32" needle "*.txt" "$work/data" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  doc=$(ls "$work"/tmp/lintrove-*/~lt*.htm 2>/dev/null | head -n 1 || true)
  if [ -n "$doc" ] && grep -q "share/lintrove/style.css" "$doc"; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "lintrove32 ended early"
  sleep 0.1
done
[ -n "${doc:-}" ] || fail "lintrove32 wrote no results document"
grep -q "href=\"$prefix/share/lintrove/style.css\"" "$doc" \
  || fail "the window did not find its style sheet under the prefix: $(head -c 300 "$doc")"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.lintrove.Lintrove.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.lintrove.Lintrove.metainfo.xml" >/dev/null
fi
echo "install test: passed"
