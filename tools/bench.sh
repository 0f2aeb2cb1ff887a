#!/usr/bin/env bash
# Builds the editor and the benchmark programs, makes the benchmark save files
# once (in build/bench-files) and prints load, save, show and start-up figures
# beside Python's json. Extra arguments go to bench/run_bench.py (--runs N,
# --only NAME, --no-gui).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCOSTUME_BUILD_BENCH=ON
cmake --build "$root/build" -j "$(nproc)" --target costume-editor costume_bench_generate costume_bench_core \
    interactive_bench costume_bench_history gallery_bench costume-tool costume_bench_batch costume_bench_fresh_memory
python3 "$root/bench/run_bench.py" "$root/build" "$@"

# The undo history's memory after 100 Overwrites on the 999-slot file.
case " $* " in *" --only "*) case " $* " in *" --only full999 "*) ;; *) skip_history=1 ;; esac ;; esac
[ -n "${skip_history:-}" ] || "$root/build/bench/costume_bench_history" "$root/build/bench-files/full999.sav"
# Several slots at once: costume-tool add of 100 pictures, the document's
# removal of 500 slots.
[ -n "${skip_history:-}" ] || python3 "$root/bench/batch_bench.py" "$root/build"

# The commands through the real window on the 1,500-slot file, and on the
# 999-slot one, where Add and a transfer have room (above 999 they refuse).
case " $* " in *" --no-gui "*) exit 0 ;; esac
for name in full1500 full999; do
    case " $* " in *" --only "*) case " $* " in *" --only $name "*) ;; *) continue ;; esac ;; esac
    NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1600x1200x24" "$root/build/interactive_bench" \
        "$root/build/bench-files/$name.sav" 2>/dev/null
done
# The Gallery page on the 999-slot file.
case " $* " in *" --only "*) case " $* " in *" --only full999 "*) ;; *) exit 0 ;; esac ;; esac
NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1600x1200x24" "$root/build/gallery_bench" \
    "$root/build/bench-files/full999.sav" 2>/dev/null
