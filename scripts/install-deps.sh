#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Lintrove need,
# and only those that are missing. Safe to run again; does nothing when all are there.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  libzip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpcre2-dev
  fonts-dejavu-core xauth xvfb
  poppler-utils desktop-file-utils appstream dpkg-dev file
  clang libclang-rt-14-dev llvm time clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
