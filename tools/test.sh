#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (the window tests
# under their own Xvfb server).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh"
cd "$root/build"
ctest --output-on-failure
