#!/usr/bin/env bash
# Installs the Debian packages the editor and its tests need, if any is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev nlohmann-json3-dev liblodepng-dev libsimdjson-dev libx11-dev libxtst-dev
  libgtk-3-dev
  # costume-tool compresses its pictures with the system's zlib.
  zlib1g-dev
  # Pictures of the player's choosing may be JPEG files (libjpeg-turbo).
  libjpeg-dev
  # The Gallery's filter folds case through utf8proc.
  libutf8proc-dev
  libgtest-dev googletest
  xvfb xauth
  # Installing and packaging: validators, dpkg-shlibdeps and file for CPack.
  desktop-file-utils appstream dpkg-dev file
  # The package check: Debian's lintian, and man to format the manual pages.
  lintian man-db
  # The benchmark compares with Python's json and drives the window.
  python3 xdotool
  # costume-tool's export benchmark compares with Python and Pillow.
  python3-pil
)
# With "windows": what tools/build-windows.sh needs to build both programs for
# Windows (MinGW-w64 with posix threads) and run them under Wine, and the
# source packages it builds the libraries from.
if [ "${1:-}" = windows ]; then
  packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    libz-mingw-w64-dev wine wine64 dpkg-dev cmake make googletest ccache
    # The editor's icon (.ico) from its PNG pictures; the zip for players.
    icoutils zip
    # The editor's smoke test under Wine (and its screenshot).
    xvfb xauth xdotool imagemagick
  )
  # apt-get source needs a deb-src line: the same archives as the binaries.
  if ! grep -rqs '^Types: deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    $SUDO apt-get update -q
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
