"""The job of `costume-tool export-all FILE DIR`, done with Python and Pillow,
as the yardstick of bench/export_bench.py. Per slot: decode the thumbnail,
encode it again as the base PNG, and encode the final PNG with the three
compressed texts (parameters, flag, Base64 of the base PNG).

    python3 bench/export_pillow.py FILE.sav DIR
"""
import base64
import io
import json
import os
import sys

from PIL import Image, PngImagePlugin


def character_kind_rule(parameters):
    parameters = dict(parameters) if isinstance(parameters, dict) else {}
    kind = parameters.get("characterKind")
    if kind is None or kind == {} or kind == []:
        parameters["characterKind"] = 0
    return parameters


def main():
    path, folder = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        outer = json.loads(f.read())
    inner = json.loads(outer["values"][0])
    os.makedirs(folder, exist_ok=True)
    for name, record in sorted((inner.get("dictionary") or {}).items()):
        picture = Image.open(io.BytesIO(base64.b64decode(record["base64ThumbnailImage"])))
        picture.load()
        base = io.BytesIO()
        picture.save(base, "PNG")
        texts = PngImagePlugin.PngInfo()
        parameters = character_kind_rule(record.get("costumeParameter"))
        texts.add_text("cPRp", json.dumps(parameters, separators=(",", ":"), ensure_ascii=False), zip=True)
        texts.add_text("rJHo", "1" if record["allowR15Mode"] else "0", zip=True)
        texts.add_text("tMNl", base64.b64encode(base.getvalue()).decode("ascii"), zip=True)
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            picture.save(out, "PNG", pnginfo=texts)
        print(name + ".png\t" + name)


if __name__ == "__main__":
    main()
