#!/usr/bin/env bash
# Renders the PNG sizes of the application icon from its SVG. Run after
# changing the SVG and commit the results (needs librsvg2-bin); the build
# itself only copies them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
id=io.github.costume_editor.CostumeEditor
svg="$root/data/icons/$id.svg"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$root/data/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$root/data/icons/${size}x${size}/$id.png"
done
