#!/usr/bin/env python3
"""Generate the demo save file demo/costume.sav.

Run from the repository root:  python3 demo/make_demo.py

The thumbnails are drawn with ImageMagick's `convert` (200 x 320 PNG each).
Output is deterministic: metadata chunks (dates etc.) are stripped.
"""
import base64
import json
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "costume.sav")

W, H = 200, 320


def draw_thumbnail(path, slot, top, bottom, skin, shirt, pants, hat, extra):
    """Draw a simple character figure into `path` (PNG, W x H)."""
    cmd = [
        "convert",
        "-size", f"{W}x{H}",
        f"gradient:{top}-{bottom}",
        "-stroke", "#202020", "-strokewidth", "2",
        # legs
        "-fill", pants,
        "-draw", "rectangle 72,200 96,290",
        "-draw", "rectangle 104,200 128,290",
        # shoes
        "-fill", "#302018",
        "-draw", "ellipse 82,292 16,8 0,360",
        "-draw", "ellipse 118,292 16,8 0,360",
        # arms
        "-fill", skin,
        "-draw", "rectangle 44,120 64,200",
        "-draw", "rectangle 136,120 156,200",
        # torso
        "-fill", shirt,
        "-draw", "roundrectangle 62,110 138,210 12,12",
        # head
        "-fill", skin,
        "-draw", "ellipse 100,80 30,34 0,360",
        # eyes
        "-fill", "#ffffff",
        "-draw", "ellipse 89,76 6,5 0,360",
        "-draw", "ellipse 111,76 6,5 0,360",
        "-fill", "#101010",
        "-draw", "circle 89,76 92,76",
        "-draw", "circle 111,76 114,76",
        # mouth
        "-fill", "none",
        "-draw", "arc 88,88 112,102 20,160",
    ]
    cmd += hat
    cmd += extra
    cmd += [
        # label
        "-stroke", "none",
        "-fill", "#00000080",
        "-draw", "rectangle 0,300 199,319",
        "-fill", "#ffffff",
        "-font", "DejaVu-Sans-Bold", "-pointsize", "14",
        "-gravity", "south",
        "-annotate", "+0+2", slot,
        "-gravity", "northwest",
        "-strip",
        "-define", "png:exclude-chunks=date,time",
        "+dither", "-colors", "64",
        f"PNG8:{path}",
    ]
    subprocess.run(cmd, check=True)


def top_hat(colour):
    return ["-fill", colour,
            "-draw", "rectangle 60,44 140,52",
            "-draw", "rectangle 76,6 124,46"]


def cap(colour):
    return ["-fill", colour,
            "-draw", "ellipse 100,56 32,18 180,360",
            "-draw", "rectangle 100,52 146,60"]


def crown(colour):
    return ["-fill", colour,
            "-draw", "polygon 70,50 70,18 85,36 100,12 115,36 130,18 130,50"]


def wide_hat(colour):
    return ["-fill", colour,
            "-draw", "ellipse 100,50 62,10 0,360",
            "-draw", "ellipse 100,40 30,20 180,360"]


def cone_hat(colour):
    return ["-fill", colour,
            "-draw", "polygon 70,52 130,52 100,2"]


SLOTS = [
    {
        "name": "Player000",
        "img": dict(top="#87ceeb", bottom="#f0f8ff", skin="#f1c27d",
                    shirt="#d62828", pants="#1d3557",
                    hat=cap("#d62828"), extra=[]),
        "record": {
            "allowR15Mode": True,
            "costumeParameter": {
                "characterKind": 0,
                "displayName": "Red Runner",
                "body": {"height": 1.05, "width": 0.98, "scale": 1.0},
                "face": {
                    "eyes": {"color": [0.2, 0.4, 0.9, 1.0], "size": 0.5},
                    "mouth": {"style": 3, "smile": 0.75},
                },
                "accessories": [
                    {"id": 4, "name": "Red Cap", "visible": True},
                ],
                "shirtColor": [0.84, 0.16, 0.16, 1.0],
            },
        },
    },
    {
        "name": "Player001",
        "img": dict(top="#2b2d42", bottom="#8d99ae", skin="#e0ac69",
                    shirt="#ffb703", pants="#023047",
                    hat=top_hat("#111111"), extra=[]),
        "record": {
            "allowR15Mode": True,
            "costumeParameter": {
                "characterKind": 1,
                "displayName": "Café Gentleman",
                "body": {"height": 1.12, "width": 1.02, "scale": 1.0},
                "face": {
                    "eyes": {"color": [0.35, 0.22, 0.1, 1.0], "size": 0.42},
                    "mustache": True,
                },
                "accessories": [
                    {"id": 12, "name": "Top Hat", "visible": True},
                    {"id": 31, "name": "Monocle", "visible": False},
                ],
                "walkSpeed": 0.85,
                "tags": ["formal", "night"],
            },
        },
    },
    {
        "name": "Player002",
        "img": dict(top="#b7e4c7", bottom="#1b4332", skin="#c68642",
                    shirt="#2d6a4f", pants="#6c584c",
                    hat=wide_hat("#bc6c25"), extra=[]),
        "record": {
            "allowR15Mode": False,
            "costumeParameter": {
                "characterKind": 2,
                "displayName": "Forest Ranger",
                "body": {"height": 0.95, "width": 1.1,
                         "proportions": [0.3, 0.45, 0.25]},
                "face": {
                    "eyes": {"color": [0.1, 0.5, 0.2, 1.0], "size": 0.55},
                },
                "accessories": [
                    {"id": 12, "name": "Wide Hat", "visible": True},
                    {"id": 7, "name": "Backpack", "visible": True},
                    {"id": 19, "name": "Compass", "visible": False},
                ],
                "legacyRig": True,
                "outfitSeed": 48213,
            },
        },
    },
    {
        "name": "Player003",
        "img": dict(top="#ffafcc", bottom="#cdb4db", skin="#ffdbac",
                    shirt="#9d4edd", pants="#3c096c",
                    hat=crown("#ffd60a"), extra=[]),
        "record": {
            "allowR15Mode": True,
            "note": "kept as is",
            "costumeParameter": {
                "characterKind": 5,
                "displayName": "Princesse Élodie",
                "body": {"height": 1.0, "width": 0.9},
                "face": {
                    "eyes": {"color": [0.55, 0.2, 0.75, 1.0], "size": 0.6},
                    "blush": 0.35,
                },
                "accessories": [
                    {"id": 55, "name": "Gold Crown", "visible": True},
                ],
                "cape": None,
                "sparkle": {"enabled": True, "rate": 2.5,
                            "palette": [[1.0, 0.84, 0.0], [1.0, 1.0, 1.0]]},
            },
        },
    },
    {
        "name": "Player004",
        "img": dict(top="#03045e", bottom="#00b4d8", skin="#8d5524",
                    shirt="#90e0ef", pants="#0077b6",
                    hat=cone_hat("#f72585"),
                    extra=["-fill", "#f72585",
                           "-draw", "circle 100,160 100,148"]),
        "record": {
            "allowR15Mode": True,
            "costumeParameter": {
                "characterKind": 3,
                "displayName": "Party Diver",
                "body": {"height": 1.08, "width": 0.96, "scale": 1.0},
                "face": {
                    "eyes": {"color": [0.0, 0.6, 0.85, 1.0], "size": 0.48},
                    "goggles": {"on": True, "tint": [0.1, 0.1, 0.3, 0.5]},
                },
                "accessories": [],
                "badgeText": "Deep Sea 7",
                "depthRecords": [12, 40, 87, 120],
            },
        },
    },
    {
        "name": "Player005",
        "img": dict(top="#ff7b00", bottom="#ffd000", skin="#f1c27d",
                    shirt="#343a40", pants="#212529",
                    hat=[],
                    extra=["-fill", "#6c757d",
                           "-draw", "ellipse 100,70 34,40 180,360",
                           "-fill", "#ffd000",
                           "-draw", "rectangle 80,150 120,170"]),
        "record": {
            "allowR15Mode": True,
            "costumeParameter": {
                "characterKind": 4,
                "displayName": "Night Ninja",
                "body": {"height": 0.92, "width": 0.88, "agility": 1.35},
                "face": {
                    "eyes": {"color": [0.9, 0.7, 0.1, 1.0], "size": 0.38},
                    "masked": True,
                },
                "accessories": [
                    {"id": 90, "name": "Hood", "visible": True},
                    {"id": 91, "name": "Belt Buckle", "visible": True},
                ],
                "weaponSlots": [0, 0, 2],
                "motto": "Silent step",
            },
        },
    },
]


def main():
    dictionary = {}
    with tempfile.TemporaryDirectory() as tmp:
        for slot in SLOTS:
            name = slot["name"]
            png_path = os.path.join(tmp, name + ".png")
            draw_thumbnail(png_path, name, **slot["img"])
            with open(png_path, "rb") as f:
                png = f.read()
            record = dict(slot["record"])
            record["base64ThumbnailImage"] = base64.b64encode(png).decode("ascii")
            dictionary[name] = record

    inner = {"dictionary": dictionary, "saveFileVersion": 7}
    inner_text = json.dumps(inner, separators=(",", ":"), sort_keys=True,
                            ensure_ascii=False)
    outer = {"keys": ["costume"], "values": [inner_text]}
    outer_text = json.dumps(outer, separators=(",", ":"), sort_keys=True,
                            ensure_ascii=False)
    with open(OUT, "wb") as f:
        f.write(outer_text.encode("utf-8"))
    print(f"wrote {OUT} ({len(outer_text.encode('utf-8'))} bytes)")


if __name__ == "__main__":
    main()
