#!/usr/bin/env bash
# Installs what is missing, builds the editor in release mode and makes the
# Debian package build-package/costume-editor_<version>_<arch>.deb.
# Install it with: sudo apt-get install ./build-package/costume-editor_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-package"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCOSTUME_BUILD_TESTS=OFF -DCOSTUME_DEB_BUILDFLAGS=ON
cmake --build "$out" -j "$(nproc)"
(cd "$out" && cpack -G DEB)
ls "$out"/*.deb
