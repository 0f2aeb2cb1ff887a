"""Runs the benchmark: makes the save files once, then measures the editor's
core and Python's json on each file in the same run (medians of several runs,
alternating), and the real editor's start-up under Xvfb against a tiny file.

    python3 bench/run_bench.py BUILD_DIR [--runs N] [--files DIR] [--no-gui] [--no-core] [--only NAME]
                               [--warm-memory]

--warm-memory backs and gives back 600 MiB of memory just before each
measured process, the editor's and Python's alike. On a virtual machine that
hands free memory back to its host, new memory costs the host's work too, by
an amount that depends on what ran lately (costume_bench_fresh_memory shows
it); warmed, each program is measured by its own work.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TITLE = "Velda Costume Manager / Editor"

# name, slots, kind, the slot shown
FILES = [
    ("tiny", 1, "small", "Player000"),
    ("full999", 999, "full", "Player500"),
    ("full1500", 1500, "full", "Player750"),
    ("small10k", 10000, "small", "Player5000"),
    ("small25k", 25000, "small", "Player12500"),
    ("small30k", 30000, "small", "Player15000"),
    ("small100k", 100000, "small", "Player50000"),
]


WARM = []


def warm_memory():
    if WARM:
        subprocess.run(WARM, check=True, stdout=subprocess.DEVNULL)


def run_json(cmd):
    warm_memory()
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def median(rows, field):
    return statistics.median(r[field] for r in rows)


def make_files(build, folder, only):
    os.makedirs(folder, exist_ok=True)
    paths = {}
    for name, slots, kind, _ in FILES:
        if only and name not in only and name != "tiny":
            continue
        path = os.path.join(folder, name + ".sav")
        if not os.path.exists(path):
            print(f"making {path} ...", file=sys.stderr)
            subprocess.run([os.path.join(build, "bench", "costume_bench_generate"), path, str(slots), kind],
                           check=True)
        paths[name] = path
    return paths


def bench_core(build, paths, runs, only):
    core = os.path.join(build, "bench", "costume_bench_core")
    results = {}
    for name, _, _, key in FILES:
        if only and name not in only:
            continue
        ours, python = [], []
        for _ in range(runs):
            ours.append(run_json([core, paths[name], key]))
            python.append(run_json([sys.executable, os.path.join(HERE, "bench_python.py"), paths[name], key]))
        results[name] = (ours, python)
    return results


def thp_line(results):
    rows = [r for ours, _ in results.values() for r in ours]
    if not rows:
        return
    modes = sorted({r["thp"] for r in rows})
    print(f"\nTransparent huge pages: {', '.join(modes)} (/sys/kernel/mm/transparent_hugepage/enabled); "
          "huge pages backing a freshly read file's buffer and the loaded document, medians in MiB:")
    for name, (ours, _) in results.items():
        print(f"- {name}: buffer {median(ours, 'buffer_huge_kib') / 1024:.0f}, "
              f"document {median(ours, 'document_huge_kib') / 1024:.0f}")


def print_core(results, paths):
    print("\n## Core (medians; ratio = editor / Python; CPU = the whole process's CPU time; "
          "memory = peak above the state before the step)\n")
    print(f"Load average: {load_average()}\n")
    print("| file | size MiB | step | editor ms | editor CPU ms | Python ms | Python CPU ms | ratio | "
          "editor peak MiB (x file) | Python peak MiB (x file) |")
    print("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, (ours, python) in results.items():
        size = os.path.getsize(paths[name]) / 2**20
        for step in ("load", "load2", "load3", "save", "show", "export", "import"):
            a = median(ours, step + "_ms")
            # The second and third load in one process are set beside
            # Python's one load.
            b = median(python, ("load" if step.startswith("load") else step) + "_ms")
            if a < 0 or b < 0:
                continue
            cpu = f"{median(ours, step + '_cpu_ms'):.1f}" if step + "_cpu_ms" in ours[0] else ""
            pcpu = ""
            if step in ("load", "save"):
                pcpu = f"{median(python, step + '_cpu_ms'):.1f}"
            mem = ""
            pmem = ""
            if step.startswith("load") or step == "save":
                if size >= 1:
                    m = median(ours, step + "_peak_kib") / 1024
                    mem = f"{m:.0f} ({m / size:.2f})"
                if size >= 1 and step in ("load", "save"):
                    pm = median(python, step + "_peak_kib") / 1024
                    pmem = f"{pm:.0f} ({pm / size:.2f})"
            print(f"| {name} | {size:.1f} | {step} | {a:.1f} | {cpu} | {b:.1f} | {pcpu} | {a / b:.2f} | {mem} | {pmem} |")
    print("\nThe second and third load include giving back the document before; without that, medians in ms:")
    for name, (ours, _) in results.items():
        print(f"- {name}: load {median(ours, 'load_ms'):.1f}, load2 {median(ours, 'load2_built_ms'):.1f}, "
              f"load3 {median(ours, 'load3_built_ms'):.1f}")
    thp_line(results)


def window_shown(display):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE],
                       env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return r.returncode == 0 and r.stdout.strip() != ""


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def cpu_ms(pid):
    """User plus system CPU time of a running process so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def start_once(editor, display, save_file):
    profile = tempfile.mkdtemp(prefix="costume-bench-")
    try:
        folder = os.path.join(profile, "AppData", "LocalLow", "Brightfen", "Thornvale")
        os.makedirs(folder)
        os.symlink(os.path.abspath(save_file), os.path.join(folder, "costume.sav"))
        env = dict(os.environ, DISPLAY=display, USERPROFILE=profile, NO_AT_BRIDGE="1",
                   XDG_CONFIG_HOME=profile)
        warm_memory()
        start = time.perf_counter()
        proc = subprocess.Popen([editor], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while not window_shown(display):
                if proc.poll() is not None:
                    raise RuntimeError("the editor ended before showing its window")
                if time.perf_counter() - start > 120:
                    raise RuntimeError("no window after 120 s")
                time.sleep(0.005)
            elapsed = (time.perf_counter() - start) * 1000
            # CPU time until the editor goes idle (no CPU used for 300 ms):
            # the list's layout and what runs after the first paint count too.
            cpu = cpu_ms(proc.pid)
            still = time.perf_counter()
            while time.perf_counter() - still < 0.3 and time.perf_counter() - start < 120:
                time.sleep(0.02)
                now = cpu_ms(proc.pid)
                if now != cpu:
                    cpu = now
                    still = time.perf_counter()
            peak = status_kib(proc.pid, "VmHWM")
        finally:
            proc.kill()
            proc.wait()
        return elapsed, peak, cpu
    finally:
        shutil.rmtree(profile)


def bench_startup(build, paths, runs, names):
    editor = os.path.join(build, "costume-editor")
    # Xvfb picks a free display itself and writes its number once it is ready.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        display = ":" + numbers.readline().strip()
    try:
        start_once(editor, display, paths["tiny"])  # warm the caches
        print("\n## Editor start-up under Xvfb (launch to window shown; medians; above = minus the tiny file; "
              "CPU = the editor's user + system time until it goes idle after showing its window)\n")
        print(f"Load average before: {load_average()}\n")
        print("| file | size MiB | start-up ms | above tiny ms | Python load ms | ratio | "
              "CPU above tiny ms | Python load CPU ms | CPU ratio | peak above tiny MiB (x file) |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for name in names:
            tiny, big, python = [], [], []
            key = next(k for n_, _, _, k in FILES if n_ == name)
            for _ in range(runs):
                tiny.append(start_once(editor, display, paths["tiny"]))
                big.append(start_once(editor, display, paths[name]))
                python.append(run_json([sys.executable, os.path.join(HERE, "bench_python.py"), paths[name], key]))
            size = os.path.getsize(paths[name]) / 2**20
            t_tiny = statistics.median(t for t, _, _ in tiny)
            t_big = statistics.median(t for t, _, _ in big)
            m_tiny = statistics.median(m for _, m, _ in tiny)
            m_big = statistics.median(m for _, m, _ in big)
            c_tiny = statistics.median(c for _, _, c in tiny)
            c_big = statistics.median(c for _, _, c in big)
            p = median(python, "load_ms")
            pc = median(python, "load_cpu_ms")
            above = t_big - t_tiny
            cpu_above = c_big - c_tiny
            mem = (m_big - m_tiny) / 1024
            print(f"| {name} | {size:.1f} | {t_big:.0f} | {above:.0f} | {p:.0f} | {above / p:.2f} | "
                  f"{cpu_above:.0f} | {pc:.0f} | {cpu_above / pc:.2f} | {mem:.0f} ({mem / size:.2f}) |")
        print(f"\nLoad average after: {load_average()}")
    finally:
        xvfb.terminate()
        xvfb.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--files", default=None)
    parser.add_argument("--no-gui", action="store_true")
    parser.add_argument("--no-core", action="store_true")
    parser.add_argument("--only", action="append")
    parser.add_argument("--warm-memory", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.warm_memory:
        WARM[:] = [os.path.join(build, "bench", "costume_bench_fresh_memory"), "300"]
        print("Memory warmed before each measured process (--warm-memory).")
    folder = args.files or os.path.join(build, "bench-files")
    paths = make_files(build, folder, args.only)
    if not args.no_core:
        print_core(bench_core(build, paths, args.runs, args.only), paths)
    if not args.no_gui and shutil.which("Xvfb") and shutil.which("xdotool"):
        names = [n for n in args.only if n != "tiny"] if args.only else ["full999", "small10k", "small30k", "small100k"]
        bench_startup(build, paths, args.runs, names)


main()
