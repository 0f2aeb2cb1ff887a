#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor. Without USERPROFILE
# it starts on a copy of the demo profile, so the repository stays untouched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
"$root/tools/build.sh"

if [ -z "${USERPROFILE+set}" ]; then
  USERPROFILE="$(mktemp -d "${TMPDIR:-/tmp}/costume-demo-XXXXXX")"
  mkdir -p "$USERPROFILE/AppData/LocalLow/Brightfen/Thornvale"
  cp "$root/demo/costume.sav" "$USERPROFILE/AppData/LocalLow/Brightfen/Thornvale/costume.sav"
  echo "Demo profile: $USERPROFILE"
  export USERPROFILE
fi
exec "$root/build/costume-editor"
