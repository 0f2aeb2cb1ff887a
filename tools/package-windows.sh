#!/usr/bin/env bash
# Builds both programs for Windows and zips them with a short text for
# players: build-windows/costume-editor-<version>-windows-x64.zip
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh
version=$(sed -n 's/^set(COSTUME_VERSION \(.*\))$/\1/p' CMakeLists.txt)
name=costume-editor-$version-windows-x64
stage=build-windows/zip/$name
rm -rf build-windows/zip && mkdir -p "$stage"
cp build-windows/costume-editor.exe build-windows/costume-tool.exe "$stage/"
# Windows' Notepad and the like expect CR LF.
sed 's/$/\r/' data/windows/README-Windows.txt > "$stage/README.txt"
# Only Windows' own DLLs may be needed: everything else is linked in.
for exe in "$stage"/*.exe; do
  extra=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|user32|gdi32|comdlg32|winspool|winmm|shell32|shlwapi|comctl32|ole32|oleaut32|uuid|rpcrt4|advapi32|version|ws2_32|wininet|oleacc|uxtheme|msvcrt|imm32|gdiplus|msimg32|dwmapi|bcrypt|ntdll|api-ms-win-.*|ucrtbase|d2d1|dwrite|windowscodecs|usp10)\.dll$' || true)
  if [ -n "$extra" ]; then
    echo "$exe needs DLLs that Windows does not have: $extra" >&2
    exit 1
  fi
done
(cd build-windows/zip && rm -f "../$name.zip" && zip -q -r -X "../$name.zip" "$name")
ls -l "build-windows/$name.zip"
