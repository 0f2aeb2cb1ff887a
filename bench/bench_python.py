"""One measured run of Python's json on a save file, the same steps as
costume_bench_core: load both layers and list the slot names (once: the
editor's second and third load have no counterpart here); dump both layers
again; show one slot (print its parameter tree, decode its thumbnail's Base64
and inflate the PNG data); export (print the parameters, deflate the three
texts and the pixel data again) and import (inflate the texts, parse the
parameters). Python has no PNG codec of its own, so export and import here are
the JSON and zlib part of that work. Prints one JSON line.

    python3 bench_python.py FILE SLOTKEY
"""
import base64
import json
import sys
import time
import zlib


def status_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def reset_peak():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    return status_kib("VmRSS")


def png_pixels(png):
    pos, data = 8, []
    while pos < len(png):
        length = int.from_bytes(png[pos:pos + 4], "big")
        kind = png[pos + 4:pos + 8]
        if kind == b"IDAT":
            data.append(png[pos + 8:pos + 8 + length])
        pos += 12 + length
    return zlib.decompress(b"".join(data))


def main():
    path, key = sys.argv[1], sys.argv[2]

    base = reset_peak()
    start = time.perf_counter()
    cpu = time.process_time()
    with open(path, "rb") as f:
        text = f.read()
    outer = json.loads(text)
    del text
    if not (isinstance(outer, dict) and outer.get("keys") == ["costume"]):
        sys.exit("refused")
    inner = json.loads(outer["values"][0])
    dictionary = inner.get("dictionary") or {}
    names = sorted(dictionary)
    del outer
    load_ms = (time.perf_counter() - start) * 1000
    load_cpu_ms = (time.process_time() - cpu) * 1000
    load_peak = status_kib("VmHWM") - base

    base = reset_peak()
    start = time.perf_counter()
    cpu = time.process_time()
    inner_text = json.dumps(inner, separators=(",", ":"), sort_keys=True, ensure_ascii=False)
    saved = json.dumps({"keys": ["costume"], "values": [inner_text]}, separators=(",", ":"),
                       ensure_ascii=False)
    del inner_text
    save_ms = (time.perf_counter() - start) * 1000
    save_cpu_ms = (time.process_time() - cpu) * 1000
    save_peak = status_kib("VmHWM") - base
    saved_bytes = len(saved.encode())
    del saved

    start = time.perf_counter()
    record = dictionary[key]
    tree = json.dumps(record["costumeParameter"], indent=2, sort_keys=True, ensure_ascii=False)
    thumb = record.get("base64ThumbnailImage")
    if isinstance(thumb, str):
        png_pixels(base64.b64decode(thumb))
    show_ms = (time.perf_counter() - start) * 1000

    export_ms = import_ms = -1
    if isinstance(thumb, str):
        start = time.perf_counter()
        pixels = png_pixels(base64.b64decode(thumb))
        params_text = json.dumps(record["costumeParameter"], separators=(",", ":"), sort_keys=True,
                                 ensure_ascii=False)
        texts = [zlib.compress(t.encode()) for t in (params_text, "1", thumb)]
        zlib.compress(pixels)
        export_ms = (time.perf_counter() - start) * 1000

        start = time.perf_counter()
        params = json.loads(zlib.decompress(texts[0]))
        flag = int(zlib.decompress(texts[1]))
        thumb_back = zlib.decompress(texts[2]).decode()
        copy = dict(record)
        copy.update({"costumeParameter": params, "allowR15Mode": flag != 0, "base64ThumbnailImage": thumb_back})
        import_ms = (time.perf_counter() - start) * 1000

    print(json.dumps({"slots": len(names), "load_ms": load_ms, "load_cpu_ms": load_cpu_ms,
                      "load_peak_kib": load_peak, "save_ms": save_ms, "save_cpu_ms": save_cpu_ms,
                      "save_peak_kib": save_peak, "saved_bytes": saved_bytes,
                      "show_ms": show_ms, "export_ms": export_ms, "import_ms": import_ms,
                      "tree_bytes": len(tree)}))


main()
