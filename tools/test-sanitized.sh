#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (Debug) and runs every test there. Any sanitizer report fails
# the run. Leaks are checked in full, except inside the GTK and fontconfig
# libraries that the window tests load (their caches live until exit).
# Then builds the core and tool tests with ThreadSanitizer into build-tsan/:
# costume-tool's pictures use helper threads, and any race they
# report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"

build="$root/build-asan"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
cmake --build "$build" -j "$(nproc)"

cd "$build"
# The writer's fault tests preload a library of failing system calls into a
# child; it must come before the sanitizer runtime there.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --output-on-failure -E '^gui_tests$'
LSAN_OPTIONS="suppressions=$root/tools/lsan-gui.supp:print_suppressions=0" \
  ctest --output-on-failure -R '^gui_tests$'

tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$tsan" -j "$(nproc)" --target core_tests tool_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$tsan/tests/core_tests"
# costume-tool builds and checks pictures on a pool of helper threads.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$tsan/tests/tool_tests"
