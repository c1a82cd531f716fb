#!/usr/bin/env bash
# Builds the Debian package lintrove_<version>_<arch>.deb into build-package/.
# Install it with: sudo apt install ./build-package/lintrove_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINTROVE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-package -j"$jobs"
(cd build-package && cpack -G DEB)
ls build-package/*.deb
