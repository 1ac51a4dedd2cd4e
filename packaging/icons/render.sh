#!/usr/bin/env bash
# Renders the application icon (pennyloft.svg) into the PNG sizes the desktop's icon theme
# uses and into pennyloft.ico for the Windows program. The results are committed; run this
# again after changing the SVG. Needs rsvg-convert (Debian: librsvg2-bin) and python3.
set -euo pipefail
cd "$(dirname "$0")"
sizes=(16 32 48 64 128 256)
for size in "${sizes[@]}"; do
    rsvg-convert -w "$size" -h "$size" pennyloft.svg -o "pennyloft-$size.png"
done
# An .ico file may hold PNG images as they are: a header, one directory entry per image, then
# the images.
python3 - "${sizes[@]}" <<'PY'
import struct, sys
sizes = [int(s) for s in sys.argv[1:] if int(s) in (16, 32, 48, 256)]
images = [open(f"pennyloft-{s}.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(images)
out = struct.pack("<HHH", 0, 1, len(images))
for size, data in zip(sizes, images):
    out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("pennyloft.ico", "wb").write(out + b"".join(images))
PY
