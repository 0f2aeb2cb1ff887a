#!/usr/bin/env bash
# Builds costume-editor.exe and costume-tool.exe for 64-bit Windows with
# Debian's MinGW-w64, into build-windows/.
#
# The libraries the programs need are built for Windows from Debian's own
# source packages once per machine, into a cache folder outside the
# repository named after their versions and options:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/costume-editor/mingw-deps-<key>  (libpng,
#       LodePNG, simdjson, nlohmann-json, GoogleTest)
#   ${XDG_CACHE_HOME:-$HOME/.cache}/costume-editor/mingw-wx-<key>    (wxMSW)
#
# Usage: bash tools/build-windows.sh [--no-gui] [--tests]
#   --no-gui  the core, costume-tool and their tests only: no wxMSW needed.
#   --gui-if-cached  the editor too, but only when wxMSW is already built.
#   --tests   also builds core_tests and tool_tests (run them with
#             tools/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

gui=on
tests=OFF
for arg in "$@"; do
  case "$arg" in
    --no-gui) gui=off ;;
    --gui-if-cached) gui=cached ;;
    --tests) tests=ON ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

bash tools/install-deps.sh windows

host=x86_64-w64-mingw32
export CC=$host-gcc-posix CXX=$host-g++-posix
jobs=$(nproc)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/costume-editor
mkdir -p "$cache"
toolchain=$root/cmake/MinGW-w64-x86_64.cmake

source_versions() { apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -uVr; }
source_version() { source_versions "$1" | head -1; }
short_hash() { sha1sum | cut -c1-10; }

# Unpacks Debian's source package $1 into $cache/src once; prints its folder.
# The newest version the archives still serve is taken (a mirror may list a
# security update whose files it no longer has).
debian_source() {
  local package=$1 version folder
  for version in $(source_versions "$package"); do
    folder=$cache/src/$package-$version
    [ -d "$folder" ] && { echo "$folder"; return; }
    rm -rf "$folder.part" && mkdir -p "$folder.part"
    if (cd "$folder.part" && apt-get source -q --download-only "$package=$version" >/dev/null 2>&1 \
        && dpkg-source -x ./*.dsc unpacked >/dev/null 2>&1); then
      mv "$folder.part/unpacked" "$folder" && rm -rf "$folder.part"
      echo "$folder"
      return
    fi
    rm -rf "$folder.part"
  done
  echo "no source of $package could be fetched" >&2
  return 1
}

compiler_version=$($CXX -dumpfullversion)

# --- The small libraries: minutes, once. ---
deps_recipe="gcc=$compiler_version libpng=$(source_version libpng1.6) lodepng=$(source_version lodepng)
simdjson=$(source_version simdjson) json=$(source_version nlohmann-json3)
gtest=$(dpkg-query -W -f='${Version}' googletest) zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev) recipe=1"
deps=$cache/mingw-deps-$(echo "$deps_recipe" | short_hash)
# Two builds at once on one machine share the cache: the second waits while
# the first fills a folder, rather than emptying it under the first.
exec 8>"$cache/.libraries.lock"
flock 8
if [ ! -f "$deps/.complete" ]; then
  echo "Building the libraries for Windows into $deps"
  rm -rf "$deps" && mkdir -p "$deps"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cmake_cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF)

  src=$(debian_source libpng1.6)
  (cd "$work" && mkdir png && cd png && "$src/configure" -q --host=$host --prefix="$deps" \
     --disable-shared --enable-static CPPFLAGS="-I/usr/$host/include" >/dev/null \
     && make -s -j"$jobs" >/dev/null && make -s install >/dev/null)

  src=$(debian_source lodepng)
  mkdir -p "$deps/include" "$deps/lib"
  $CXX -O2 -c "$src/lodepng.cpp" -o "$work/lodepng.o"
  $host-ar rcs "$deps/lib/liblodepng.a" "$work/lodepng.o"
  cp "$src/lodepng.h" "$deps/include/"

  src=$(debian_source nlohmann-json3)
  cmake -S "$src" -B "$work/json" "${cmake_cross[@]}" -DJSON_BuildTests=OFF >/dev/null
  cmake --install "$work/json" >/dev/null

  src=$(debian_source simdjson)
  cmake -S "$src" -B "$work/simdjson" "${cmake_cross[@]}" -DSIMDJSON_DEVELOPER_MODE=OFF >/dev/null
  cmake --build "$work/simdjson" -j"$jobs" >/dev/null
  cmake --install "$work/simdjson" >/dev/null

  cmake -S /usr/src/googletest -B "$work/gtest" "${cmake_cross[@]}" >/dev/null
  cmake --build "$work/gtest" -j"$jobs" >/dev/null
  cmake --install "$work/gtest" >/dev/null

  echo "$deps_recipe" > "$deps/.complete"
  rm -rf "$work"
  trap - EXIT
fi

# utf8proc (case folding for the Gallery's filter) has a folder of its own,
# so that adding it left the libraries above, and wxMSW built against them,
# in the cache.
utf8proc_recipe="gcc=$compiler_version utf8proc=$(source_version utf8proc) recipe=1"
utf8proc=$cache/mingw-utf8proc-$(echo "$utf8proc_recipe" | short_hash)
if [ ! -f "$utf8proc/.complete" ]; then
  echo "Building utf8proc for Windows into $utf8proc"
  rm -rf "$utf8proc" && mkdir -p "$utf8proc"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  src=$(debian_source utf8proc)
  cmake -S "$src" -B "$work/utf8proc" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$utf8proc" -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$work/utf8proc" -j"$jobs" >/dev/null
  cmake --install "$work/utf8proc" >/dev/null
  echo "$utf8proc_recipe" > "$utf8proc/.complete"
  rm -rf "$work"
  trap - EXIT
fi

flock -u 8

# --- wxMSW: the long one. Only what the editor uses: wxBase and wxCore with
# the controls the window has (lists, trees, notebooks, text fields, menus,
# file dialogs, drag and drop, the file history); no HTML, XML, AUI, media,
# web, printing, OpenGL or the larger generic controls (the collapsible pane
# stays: the generic rich message dialog needs it, though configure does not
# say so). Each part left out saves compiling it and some of configure's
# checks.
wx_options=(--host=$host --with-msw --disable-shared --enable-unicode
  --with-zlib=sys --with-libpng=sys --with-regex=builtin
  --without-libjpeg --without-libtiff --without-expat --without-liblzma --without-opengl
  --disable-xrc --disable-html --disable-htmlhelp --disable-webview
  --disable-richtext --disable-stc --disable-aui --disable-propgrid --disable-ribbon
  --disable-mediactrl --disable-sound --disable-joystick --disable-debugreport
  --disable-sockets --disable-protocols --disable-url --disable-fs_inet --disable-webrequest
  --disable-secretstore --disable-ipc --disable-help --disable-mshtmlhelp --disable-svg
  --disable-grid --disable-dataviewctrl --disable-treelist --disable-headerctrl
  --disable-calendar --disable-datepick --disable-timepick --disable-animatectrl
  --disable-wizarddlg --disable-printarch --disable-postscript --disable-mdi
  --disable-richtooltip --disable-hyperlink --disable-splash --disable-tipwindow --disable-tipdlg
  --disable-addremovectrl --disable-bannerwindow --disable-commandlinkbutton
  --disable-searchctrl --disable-odcombobox --disable-bmpcombobox --disable-choicebook
  --disable-listbook --disable-toolbook --disable-treebook --disable-fswatcher
  --disable-dialupman --disable-infobar --disable-notifmsg
  --disable-gif --disable-pcx --disable-iff --disable-pnm --disable-tga
  --disable-dependency-tracking --disable-debug_info --disable-precomp-headers)
wx_recipe="gcc=$compiler_version wx=$(source_version wxwidgets3.2) deps=$(basename "$deps") ${wx_options[*]} recipe=1"
wx=$cache/mingw-wx-$(echo "$wx_recipe" | short_hash)
build_gui=OFF
if [ "$gui" = on ]; then
  exec 7>"$cache/.wx.lock"
  flock 7
fi
if [ "$gui" = on ] && [ ! -f "$wx/.complete" ]; then
  echo "Building wxWidgets for Windows into $wx (long: tens of minutes; times in $wx.log)"
  src=$(debian_source wxwidgets3.2)
  rm -rf "$wx" "$wx.build" "$wx.log" && mkdir -p "$wx.build"
  # Below normal priority: the machine may be shared. `times` gives the CPU
  # time of configure and make (children's user and system time); it runs in
  # this subshell itself, not in a pipe, whose new process has no children.
  (cd "$wx.build"
   started=$(date +%s)
   nice -n 5 "$src/configure" -q --prefix="$wx" "${wx_options[@]}" \
     CPPFLAGS="-I$deps/include" LDFLAGS="-L$deps/lib" PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" >/dev/null
   configured=$(date +%s)
   echo "configure: $((configured - started)) s wall" >> "$wx.log"
   nice -n 5 make -s -j"$jobs" >/dev/null
   make -s install >/dev/null
   echo "make: $(( $(date +%s) - configured )) s wall" >> "$wx.log"
   echo "CPU (user system of configure and make):" >> "$wx.log"
   times > "$wx.times"
   tail -1 "$wx.times" >> "$wx.log"
   rm -f "$wx.times")
  echo "$wx_recipe" > "$wx/.complete"
  rm -rf "$wx.build"
  cat "$wx.log"
fi
if [ "$gui" != off ] && [ -f "$wx/.complete" ]; then
  build_gui=ON
fi

# --- The programs. ---
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCOSTUME_MINGW_PREFIXES="$deps;$utf8proc;$wx" \
  -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include \
  -DwxWidgets_CONFIG_EXECUTABLE="$wx/bin/wx-config" \
  -DCOSTUME_WITH_GUI=$build_gui -DCOSTUME_BUILD_TESTS=$tests >/dev/null
targets=(--target costume-tool)
[ "$build_gui" = ON ] && targets+=(--target costume-editor)
[ "$tests" = ON ] && targets+=(--target core_tests --target tool_tests)
cmake --build build-windows -j"$jobs" "${targets[@]}"
ls -l build-windows/*.exe
