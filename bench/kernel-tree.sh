# kernel-tree.sh - sourced by the benchmark scripts: the Linux kernel source
# tree they run over, made once and kept.
#
#   kernel_tree SCRIPT-NAME REPO ROOT [PACKAGE...]
#
# Refuses a ROOT inside REPO, installs linux-source-6.1 and the PACKAGEs that
# are missing with apt-get, unpacks the tree into ROOT unless a complete
# unpacking is already there, and sets tree to its folder (root to ROOT made
# absolute).
kernel_tree() {
    local name=$1 repo=$2
    root=$3
    shift 3
    mkdir -p "$root"
    root=$(cd "$root" && pwd)
    case "$root/" in
    "$repo"/*)
        echo "$name: the tree folder must lie outside the repository ($repo)" >&2
        exit 2
        ;;
    esac

    local sudo= package
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    local missing=()
    for package in linux-source-6.1 "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        $sudo apt-get update
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
    fi

    local tarball=/usr/src/linux-source-6.1.tar.xz
    tree=$root/linux-source-6.1
    if [[ ! -f $root/.unpack-done || ! -d $tree ]]; then
        echo "Unpacking $tarball into $root ..." >&2
        rm -rf "$tree" "$root/.unpack-done"
        tar -xJf "$tarball" -C "$root"
        touch "$root/.unpack-done"
    fi
}
