"""Times the operations on several slots at once on the benchmark's big files:
costume-tool add of 100 costume pictures (exported from a generated file) to
the 999-slot file and to a file of 899 slots, which they fill to the limit of
999; and, in the document, removing 500 of the 999 slots as one step, its
Undo and Redo, and adding the 100 pictures. Medians of several runs, with
the load average before and after.

    python3 bench/batch_bench.py BUILD_DIR [--runs N]
"""
import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    tool = os.path.join(build, "costume-tool")
    files = os.path.join(build, "bench-files")
    os.makedirs(files, exist_ok=True)
    made = {}
    for name, slots in (("full999", 999), ("full899", 899), ("full100", 100)):
        path = os.path.join(files, name + ".sav")
        if not os.path.exists(path):
            print(f"making {path} ...", file=sys.stderr)
            subprocess.run([os.path.join(build, "bench", "costume_bench_generate"), path, str(slots), "full"],
                           check=True)
        made[name] = path

    print("load average before:", load_average())
    with tempfile.TemporaryDirectory() as work:
        pictures_dir = os.path.join(work, "pictures")
        subprocess.run([tool, "export-all", made["full100"], pictures_dir], check=True, capture_output=True)
        pictures = sorted(os.path.join(pictures_dir, n) for n in os.listdir(pictures_dir))

        for name in ("full899", "full999"):
            times, cpu = [], []
            for _ in range(args.runs):
                target = os.path.join(work, "costume.sav")
                shutil.copyfile(made[name], target)
                if os.path.exists(target + ".bak"):
                    os.remove(target + ".bak")
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                start = time.perf_counter()
                run = subprocess.run([tool, "add", target] + pictures, capture_output=True, text=True)
                times.append((time.perf_counter() - start) * 1000)
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                cpu.append((after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime) * 1000)
                # The full list takes none of them (exit status 1, nothing written).
                if run.returncode not in ((0, 2) if name != "full999" else (1,)):
                    sys.exit(run.stderr)
            added = run.stdout.count("\n")
            print(f"costume-tool add, 100 pictures, {name}: {statistics.median(times):.0f} ms wall median "
                  f"(min {min(times):.0f}, max {max(times):.0f}), {statistics.median(cpu):.0f} ms CPU, "
                  f"{added} added")

        rows = []
        for _ in range(args.runs):
            out = subprocess.run([os.path.join(build, "bench", "costume_bench_batch"), made["full999"], "500"] +
                                 pictures, check=True, capture_output=True, text=True).stdout
            rows.append(json.loads(out.strip().splitlines()[-1]))
        for field in ("removeMs", "removeCpuMs", "undoMs", "redoMs", "addMs", "addCpuMs"):
            print(f"document {field}: {statistics.median(r[field] for r in rows):.1f} ms median")
        print("document:", json.dumps(rows[-1]))
    print("load average after:", load_average())


main()
