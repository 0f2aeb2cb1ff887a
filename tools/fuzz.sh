#!/usr/bin/env bash
# Runs one libFuzzer target for a given time:  tools/fuzz.sh TARGET SECONDS
# Targets: savefile, base64, pngheader, picture, fast_json (fuzz/CMakeLists.txt).
# Builds with clang and ASan+UBSan into build-fuzz/, starts from the seeds in
# fuzz/corpus/TARGET and the kept regressions, grows a working corpus in
# build-fuzz/corpus/TARGET, and leaves any failing input in
# build-fuzz/artifacts/TARGET/. Copy such an input into fuzz/regressions/TARGET
# once it is fixed: the core tests replay every file there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET SECONDS" >&2
  exit 2
fi
target="$1"
seconds="$2"

"$root/tools/install-deps.sh"
# The fuzzing compiler and its runtime are needed here only, not by the build.
missing=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build="$root/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" \
  -DCOSTUME_BUILD_TESTS=OFF -DCOSTUME_BUILD_FUZZ=ON -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=undefined" \
  >/dev/null
cmake --build "$build" -j2 --target "fuzz_$target"

case "$target" in
  savefile) max_len=16384 ;;
  base64) max_len=4096 ;;
  picture) max_len=65536 ;;
  *) max_len=1024 ;;
esac

work="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
inputs=("$work")
# The JSON front end starts from the save files: their outer layer is one
# string that fills the text, which it hands over in place.
seeds="$target"
[ "$target" = fast_json ] && seeds=savefile
for kept in "$root/fuzz/corpus/$seeds" "$root/fuzz/regressions/$target"; do
  if [ -d "$kept" ]; then inputs+=("$kept"); fi
done
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "${inputs[@]}"
