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
# Only core/files talks to the operating system: no test of the platform and
# no system header anywhere else (each platform has its own FooPosix.cpp or
# FooWindows.cpp there).
report "$(grep -rnE '#\s*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__WINDOWS__|__MINGW|_MSC_VER|__linux__|__unix__|__APPLE__)' "$src" | grep -v "^$src/core/files/")"
report "$(grep -rnE '#include\s*<(windows|unistd|fcntl|dirent|pwd|grp|io)\.h>|#include\s*<sys/' "$src" | grep -v "^$src/core/files/")"
exit $bad
