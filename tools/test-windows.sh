#!/usr/bin/env bash
# Builds the core and costume-tool tests for Windows and runs them under
# Wine, then (when the editor was built: wxWidgets for Windows is in the
# cache) the editor's smoke test under Wine and Xvfb.
# Usage: bash tools/test-windows.sh [--gui]
#   --gui  build wxWidgets for Windows first if the cache lacks it (long).
set -euo pipefail
cd "$(dirname "$0")/.."

gui=--gui-if-cached
[ "${1:-}" = --gui ] && gui=
started=$(date +%s)
bash tools/build-windows.sh $gui --tests
built=$(date +%s)
echo "Windows build: $((built - started)) s"

# A Wine prefix of the tests' own, made once per machine.
export WINEPREFIX=${COSTUME_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/costume-editor/wine-prefix}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

# Under Xvfb: Wine makes a console window only with a display, and the
# tool's console text is tested in one.
(cd build-windows && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure)
tested=$(date +%s)
echo "Windows tests under Wine: $((tested - built)) s"

if [ -f build-windows/costume-editor.exe ]; then
  bash tests/windows/editor-smoke.sh build-windows/costume-editor.exe
  echo "Editor smoke test under Wine: $(( $(date +%s) - tested )) s"
else
  echo "costume-editor.exe not built (wxWidgets for Windows not in the cache): smoke test skipped"
fi
wineserver -k 2>/dev/null || true
