#!/usr/bin/env bash
# Builds the editor and the benchmark programs, makes the benchmark save files
# once (in build/bench-files) and prints load, save, show and start-up figures
# beside Python's json. Extra arguments go to bench/run_bench.py (--runs N,
# --only NAME, --no-gui).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCOSTUME_BUILD_BENCH=ON
cmake --build "$root/build" -j "$(nproc)" --target costume-editor costume_bench_generate costume_bench_core
exec python3 "$root/bench/run_bench.py" "$root/build" "$@"
