"""The editor for Windows under Wine: show a slot, move it, save, check.

Run by editor-smoke.sh inside xvfb-run, with WINEPREFIX set."""
import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

TITLE = "Velda Costume Manager / Editor"


def png(width, height, rgb):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def record(kind, rgb):
    return {"allowR15Mode": True, "costumeParameter": {"characterKind": kind},
            "base64ThumbnailImage": base64.b64encode(png(32, 32, rgb)).decode()}


def windows_path(path):
    """A Linux path as Wine's programs take it: on drive Z:, back slashes."""
    return "Z:" + path.replace("/", "\\")


def run_tool(tool, command, save):
    """costume-tool COMMAND SAVE: a Linux build, or the Windows one under Wine."""
    if tool.endswith(".exe"):
        return subprocess.run(["wine", tool, command, windows_path(save)], capture_output=True, text=True)
    return subprocess.run([tool, command, save], capture_output=True, text=True)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True)


def wait_for(condition, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.5)
    raise SystemExit(f"editor smoke test: timed out waiting for {what}")


def main():
    editor, tool = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="costume-wine-smoke-")
    folder = os.path.join(work, "Profile", "AppData", "LocalLow", "Brightfen", "Thornvale")
    os.makedirs(folder)
    save = os.path.join(folder, "costume.sav")
    inner = {"dictionary": {"Alpha": record(1, (200, 0, 0)), "Beta": record(2, (0, 200, 0)),
                            "Gamma": record(3, (0, 0, 200))}, "saveFileVersion": 7}
    with open(save, "w") as f:
        json.dump({"keys": ["costume"], "values": [json.dumps(inner)]}, f)
    listed = run_tool(tool, "list", save)
    if listed.returncode != 0:
        raise SystemExit("editor smoke test: costume-tool cannot list the fixture:\n" + listed.stderr)
    before = listed.stdout
    order = [line.split("\t")[0] for line in before.splitlines() if line.strip()]

    # Wine sets USERPROFILE for its own user; cmd hands ours to the editor.
    # Each word is its own argument: Wine quotes an argument that holds a
    # quote with backslashes, which cmd does not read, so neither path may
    # hold a space.
    profile = windows_path(os.path.join(work, "Profile"))
    exe = windows_path(editor)
    if " " in profile + exe:
        raise SystemExit("editor smoke test: the paths may not hold spaces: " + profile + " " + exe)
    started = time.time()
    proc = subprocess.Popen(["wine", "cmd", "/c", "set", f"USERPROFILE={profile}&&", exe],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_for(lambda: xdotool("search", "--onlyvisible", "--name", TITLE).stdout.split(),
                          120, "the editor's window")[0]
        print(f"window shown after {time.time() - started:.1f} s")
        time.sleep(2)
        xdotool("windowactivate", "--sync", window)
        xdotool("windowfocus", "--sync", window)
        # A click on the first slot shows it (the list starts 359 pixels
        # below the window's top at the size the editor gives itself); Ctrl+Down
        # then moves it below the second.
        xdotool("mousemove", "--window", window, "60", "367", "click", "1")
        time.sleep(1)
        xdotool("key", "--window", window, "ctrl+Down")
        time.sleep(1)
        subprocess.run(["import", "-window", "root", os.path.join(tempfile.gettempdir(), "costume-wine-smoke.png")])
        modified = os.stat(save).st_mtime_ns
        xdotool("key", "--window", window, "ctrl+s")
        # "Confirm Overwrite": Yes is the default button.
        time.sleep(2)
        confirm = xdotool("search", "--onlyvisible", "--name", "Confirm Overwrite").stdout.split()
        if confirm:
            xdotool("windowactivate", "--sync", confirm[0])
            xdotool("key", "--window", confirm[0], "Return")
        wait_for(lambda: os.stat(save).st_mtime_ns != modified, 30, "the save")
        time.sleep(1)
    finally:
        subprocess.run(["wineserver", "-k"])
        proc.wait(timeout=30)

    check = run_tool(tool, "check", save)
    if check.returncode != 0:
        raise SystemExit("editor smoke test: the saved file does not check:\n" + check.stdout + check.stderr)
    # Save names the slots anew in list order, so the moved slot is told by
    # its costume: Alpha (kind 1) now comes after Beta (kind 2).
    with open(save) as f:
        saved = json.loads(json.load(f)["values"][0])["dictionary"]
    moved = [saved[name]["costumeParameter"]["characterKind"] for name in sorted(saved)]
    if moved != [2, 1, 3]:
        raise SystemExit(f"editor smoke test: costume kinds in list order {moved}, expected [2, 1, 3]")
    if not os.path.exists(save + ".bak"):
        raise SystemExit("editor smoke test: no safety copy beside the save")
    print(f"editor smoke test passed: {order} -> kinds {moved}, safety copy made")


if __name__ == "__main__":
    main()
