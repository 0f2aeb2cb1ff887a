#!/usr/bin/env bash
# Installs the built editor into a temporary prefix, validates its desktop
# entry and AppStream metainfo, then builds the Debian package and checks its
# contents and its computed dependencies.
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
grep -qx "Exec=costume-editor" "$prefix/share/applications/$id.desktop" || fail "Exec line"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "Icon line"

# 3. Build the Debian package and look inside.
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
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "Section"
echo "install and package checks passed"
