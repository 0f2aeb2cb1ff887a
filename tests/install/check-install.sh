#!/usr/bin/env bash
# Installs the built editor into a temporary prefix, validates its desktop
# entry and AppStream metainfo, then builds the Debian package and checks its
# contents, its computed dependencies, and lintian's verdict on it.
# Usage: check-install.sh <build dir>
set -euo pipefail
build="$(cd "$1" && pwd)"
id=io.github.costume_editor.CostumeEditor
work="$(mktemp -d "${TMPDIR:-/tmp}/costume-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# 1. Install into a temporary prefix.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(
  bin/costume-editor
  bin/costume-tool
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/costume-editor.1.gz
  share/man/man1/costume-tool.1.gz
  share/bash-completion/completions/costume-tool
  share/doc/costume-editor/copyright
  share/doc/costume-editor/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/costume-editor" ] || fail "bin/costume-editor is not executable"
[ -x "$prefix/bin/costume-tool" ] || fail "bin/costume-tool is not executable"
for size in 16 24 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" \
    | grep -q "PNG image data, $size x $size" || fail "icon ${size}x${size} has the wrong size"
done

# 2. Validate the desktop entry and the metainfo; the entry must start the
#    installed program and name the installed icon.
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo invalid"
grep -qx "Exec=costume-editor %f" "$prefix/share/applications/$id.desktop" || fail "Exec line"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "Icon line"

# 3. The manual pages format without a warning, and the completion offers
#    costume-tool's commands and a command's options.
for page in costume-editor costume-tool; do
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)" || fail "man page $page does not format"
  [ -z "$warnings" ] || fail "man page $page: $warnings"
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.SH NAME" || fail "man page $page has no NAME"
done
completions="$(bash -c '
  _init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
  _filedir() { :; }
  source "$1"
  COMP_WORDS=(costume-tool ""); COMP_CWORD=1; _costume_tool; echo "${COMPREPLY[*]}"
  COMP_WORDS=(costume-tool export-all --); COMP_CWORD=2; _costume_tool; echo "${COMPREPLY[*]}"
' _ "$prefix/share/bash-completion/completions/costume-tool")"
[ "$completions" = "$(printf '%s\n' "list check export export-all import add remove move transfer code --help --version" \
  "--force --skip-broken --help")" ] || fail "bash completion offers: $completions"

# 4. Build the Debian package and look inside.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$(ls "$work"/package/*.deb)"
echo "Package: $deb"
dpkg-deb --contents "$deb" | awk '{print $6}' | tee "$work/contents"
for f in "${expected[@]}"; do
  grep -qx "\./usr/$f" "$work/contents" || fail "not in the package: /usr/$f"
done
dpkg-deb --field "$deb" Package Version Section Maintainer Depends | tee "$work/fields"
depends="$(dpkg-deb --field "$deb" Depends)"
# Computed from the program by dpkg-shlibdeps: the C library and wxWidgets.
grep -q "libc6 (>=" <<<"$depends" || fail "Depends lacks libc6: $depends"
grep -q "libwx" <<<"$depends" || fail "Depends lacks wxWidgets: $depends"
[ "$(dpkg-deb --field "$deb" Section)" = utils ] || fail "Section"
version="$(dpkg-deb --field "$deb" Version)"
zcat "$prefix/share/doc/costume-editor/changelog.gz" | head -1 | grep -qF "costume-editor ($version) " \
  || fail "the changelog's last entry is not version $version"

# 5. Debian's own checker: no error and no warning (informational tags pass).
#    Only a package built with Debian's flags is one to ship (sanitizer and
#    debug builds are not).
if ! grep -qx "COSTUME_DEB_BUILDFLAGS:BOOL=ON" "$build/CMakeCache.txt"; then
  echo "not built with Debian's build flags (COSTUME_DEB_BUILDFLAGS); lintian skipped"
elif command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
  grep -v "running with root privileges" "$work/lintian" || true
  echo "lintian: no error, no warning"
else
  echo "lintian is not installed (tools/install-deps.sh installs it); skipped"
fi
echo "install and package checks passed"
