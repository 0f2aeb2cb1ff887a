#!/usr/bin/env bash
# The editor for Windows under Wine and Xvfb, as a player uses it: starts
# with USERPROFILE pointing at a made-up profile, shows a slot, moves it,
# saves; the Linux costume-tool then checks the saved bytes.
# Usage: editor-smoke.sh build-windows/costume-editor.exe [linux costume-tool]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
editor=$(realpath "$1")
tool=$(realpath "${2:-$here/../../build/costume-tool}")
[ -x "$tool" ] || { echo "the Linux costume-tool is needed to check the save: $tool" >&2; exit 1; }
exec xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$here/editor_smoke.py" "$editor" "$tool"
