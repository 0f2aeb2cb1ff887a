#!/usr/bin/env bash
# The editor for Windows under Wine and Xvfb, as a player uses it: starts
# with USERPROFILE pointing at a made-up profile, shows a slot, moves it,
# saves; costume-tool then checks the saved bytes.
# Usage: editor-smoke.sh build-windows/costume-editor.exe [costume-tool]
# The tool is the one named (a Linux build, say), else the costume-tool.exe
# that tools/build-windows.sh builds beside the editor, run under Wine.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ -f "${1:-}" ] || { echo "no editor at '${1:-}': build it first (bash tools/build-windows.sh)" >&2; exit 1; }
editor=$(realpath "$1")
tool=${2:-$(dirname "$editor")/costume-tool.exe}
[ -f "$tool" ] || { echo "costume-tool is needed to check the save, and $tool is missing: build it first" \
  "(bash tools/build-windows.sh builds costume-tool.exe beside the editor)" >&2; exit 1; }
tool=$(realpath "$tool")
exec xvfb-run -a -s "-screen 0 1280x1024x24" python3 "$here/editor_smoke.py" "$editor" "$tool"
