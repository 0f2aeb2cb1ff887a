#!/usr/bin/env bash
# The folder is the layer. The core never reaches into the window or the
# command line and never includes wx; the command line never reaches into the
# window; and each folder of the core may include only the core folders on
# its allow-list below, each list built from layers below it, so the folders
# form a clean stack. Prints one line per include that breaks this, naming the
# file and the include, and fails.
set -u
src="$(cd "$(dirname "$0")/../../src" && pwd)"

# What each core folder may include besides itself, lowest layer first.
declare -A allowed=(
    [files]=""
    [json]="files"
    [picture]="files"
    [savefile]="files json"
    [gallery]="files picture"
    [locate]="files json savefile"
    [editing]="files json picture savefile"
    [history]="files json picture savefile editing"
    [code]="files json picture savefile"
    [document]="files json picture savefile gallery locate editing history code"
)

bad=0
complain() { printf '%s\n' "$1"; bad=1; }

while IFS= read -r hit; do
    [ -n "$hit" ] && complain "src/${hit#"$src/"}: the core may not include the window, the command line or wx"
done < <(grep -rnE '#include\s*("(gui|cli)/|<wx/)' "$src/core")
while IFS= read -r hit; do
    [ -n "$hit" ] && complain "src/${hit#"$src/"}: the command line may not include the window"
done < <(grep -rnE '#include\s*"gui/' "$src/cli")

for dir in "$src"/core/*/; do
    folder="$(basename "$dir")"
    if [ -z "${allowed[$folder]+set}" ]; then
        complain "src/core/$folder/: a core folder with no place in the layers (add it to ${0##*/})"
        continue
    fi
    while IFS= read -r hit; do
        [ -n "$hit" ] || continue
        used="$(printf '%s' "$hit" | sed -E 's/.*#include[[:space:]]*"core\/([^/"]+)\/.*/\1/')"
        [ "$used" = "$folder" ] && continue
        case " ${allowed[$folder]} " in
            *" $used "*) ;;
            *) complain "src/${hit#"$src/"}: core/$folder/ may not include core/$used/ (it may use: ${allowed[$folder]:-nothing else of the core})" ;;
        esac
    done < <(grep -rnE '#include\s*"core/[^/"]+/' "$dir")
done

# Only core/files talks to the operating system: no test of the platform and
# no system header anywhere else (each platform has its own FooPosix.cpp or
# FooWindows.cpp there).
while IFS= read -r hit; do
    [ -n "$hit" ] && complain "src/${hit#"$src/"}: only core/files may test the platform"
done < <(grep -rnE '#\s*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__WINDOWS__|__MINGW|_MSC_VER|__linux__|__unix__|__APPLE__)' "$src" | grep -v "^$src/core/files/")
while IFS= read -r hit; do
    [ -n "$hit" ] && complain "src/${hit#"$src/"}: only core/files may include a system header"
done < <(grep -rnE '#include\s*<(windows|unistd|fcntl|dirent|pwd|grp|io)\.h>|#include\s*<sys/' "$src" | grep -v "^$src/core/files/")
exit $bad
