#!/usr/bin/env bash
# The folder is the layer: the core never reaches into the window or the
# command line, never includes wx, and its JSON front end knows nothing of
# save files. Prints every include that breaks this and fails.
set -u
src="$(cd "$(dirname "$0")/../../src" && pwd)"
bad=0
report() { [ -n "$1" ] && { printf '%s\n' "$1"; bad=1; }; }
report "$(grep -rnE '#include\s*"(gui|cli)/' "$src/core")"
report "$(grep -rnE '#include\s*<wx/' "$src/core")"
report "$(grep -rnE '#include\s*"core/(savefile|editing|picture)/' "$src/core/json")"
report "$(grep -rnE '#include\s*"gui/' "$src/cli")"
exit $bad
