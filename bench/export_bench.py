"""costume-tool export-all against Python + Pillow doing the same job
(bench/export_pillow.py) on the same generated save file, in the same run:
runs alternate, and the medians of wall-clock and CPU time are compared.

    python3 bench/export_bench.py BUILD_DIR [--slots 100] [--runs 5] [--tool PATH ...]

--tool adds another costume-tool binary (an older build, say) to compare.
Pillow must be importable by /usr/bin/python3 (Debian package python3-pil).
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"


COMPARE = """
import os, sys
from PIL import Image
ours, theirs = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(theirs))
same = sorted(os.listdir(ours)) == names
alike = sum(Image.open(os.path.join(ours, n)).convert("RGBA").tobytes() ==
            Image.open(os.path.join(theirs, n)).convert("RGBA").tobytes() for n in names if same)
print("pictures: same file names %s; pixel-identical %d of %d" % ("yes" if same else "NO", alike, len(names)))
"""


def timed(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--slots", type=int, default=100)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--tool", action="append", default=[])
    args = parser.parse_args()

    tools = [("costume-tool", os.path.join(args.build, "costume-tool"))]
    tools += [("tool %d (%s)" % (i + 2, path), path) for i, path in enumerate(args.tool)]
    work = tempfile.mkdtemp(prefix="export-bench-")
    try:
        save = os.path.join(work, "costume.sav")
        subprocess.run([os.path.join(args.build, "bench/costume_bench_generate"), save, str(args.slots), "full"],
                       check=True)
        jobs = [(name, (lambda p: lambda out: [p, "export-all", save, out])(path)) for name, path in tools]
        jobs.append(("python3 + Pillow", lambda out: [PYTHON, os.path.join(HERE, "export_pillow.py"), save, out]))
        results = {name: [] for name, _ in jobs}
        for run in range(args.runs):
            for name, command in jobs:
                out = os.path.join(work, "out")
                shutil.rmtree(out, ignore_errors=True)
                results[name].append(timed(command(out)))
        reference = results["python3 + Pillow"]
        ref_wall = statistics.median(r[0] for r in reference)
        ref_cpu = statistics.median(r[1] for r in reference)
        print("export-all of %d slots, median of %d runs (load average %.1f)" %
              (args.slots, args.runs, os.getloadavg()[0]))
        print("%-40s %9s %9s %9s %9s" % ("", "wall s", "x Pillow", "CPU s", "x Pillow"))
        for name, _ in jobs:
            wall = statistics.median(r[0] for r in results[name])
            cpu = statistics.median(r[1] for r in results[name])
            print("%-40s %9.3f %9.2f %9.3f %9.2f" % (name[:40], wall, wall / ref_wall, cpu, cpu / ref_cpu))
        # The pictures themselves: costume-tool's against Pillow's, by file
        # name and by decoded pixels.
        ours, theirs = os.path.join(work, "ours"), os.path.join(work, "pillow")
        subprocess.run(jobs[0][1](ours), check=True, stdout=subprocess.DEVNULL)
        subprocess.run(jobs[-1][1](theirs), check=True, stdout=subprocess.DEVNULL)
        print(subprocess.run([PYTHON, "-c", COMPARE, ours, theirs], check=True, capture_output=True,
                             text=True).stdout.strip())
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
