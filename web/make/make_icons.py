#!/usr/bin/env python3
"""Makes the web page's icons from the desktop icon.

    python3 web/make/make_icons.py --out DIR

Writes into DIR:

    icon-192.png            the desktop icon (data/org.tanrelo.Tanrelo.svg) at 192 x 192
    icon-512.png            the same at 512 x 512
    icon-maskable-512.png   512 x 512 for launchers that cut icons to a shape:
                            the window colour to every edge, the picture
                            inside the central circle that every such shape keeps
    favicon.png             data/org.tanrelo.Tanrelo.png (32 x 32), copied as is

The SVG is drawn by rsvg-convert (Debian's librsvg2-bin). The PNGs it gives
are then rewritten with only the chunks that make the picture (IHDR, PLTE,
tRNS, IDAT, IEND) and the image data deflated again at the highest level, so
no date, text or other metadata can ride along and the same input gives the
same bytes on every run.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

import facts

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SVG = os.path.join(ROOT, "data", "org.tanrelo.Tanrelo.svg")
PNG32 = os.path.join(ROOT, "data", "org.tanrelo.Tanrelo.png")

# The window colour, behind the maskable icon's picture.
BACKGROUND = facts.hex_colour(facts.palette()["clMoneyGreen"])

# The icon is drawn on a 32-unit square, and everything in it lies within 15
# units of the centre (the axes reach from 1 to 31). A maskable icon's safe
# zone is the circle of radius 0.4 x its size about the centre: 204.8 px on
# 512. Drawn 432 px wide (13.5 px a unit), the picture reaches 202.5 px from
# the centre.
MASKABLE_SIZE = 512
MASKABLE_PICTURE = 432

CRITICAL_CHUNKS = (b"IHDR", b"PLTE", b"tRNS", b"IDAT", b"IEND")
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def clean_png(data):
    """The PNG with only the chunks of the picture and its image data in one
    IDAT, deflated at level 9."""
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG")
    pos = len(PNG_SIGNATURE)
    kept = []
    idat = b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        elif kind in CRITICAL_CHUNKS and kind != b"IEND":
            kept.append(chunk(kind, body))
    if not kept or not idat:
        raise ValueError("PNG without header or image data")
    out = PNG_SIGNATURE + b"".join(kept)
    out += chunk(b"IDAT", zlib.compress(zlib.decompress(idat), 9))
    return out + chunk(b"IEND", b"")


def rsvg(args, out_png):
    cmd = ["rsvg-convert", *args, "-o", out_png, SVG]
    try:
        subprocess.run(cmd, check=True)
    except FileNotFoundError:
        sys.exit("make_icons: rsvg-convert is missing; install Debian's librsvg2-bin")


def main():
    parser = argparse.ArgumentParser(description="Makes the web page's icons.")
    parser.add_argument("--out", required=True, help="folder to write the icons into")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    margin = (MASKABLE_SIZE - MASKABLE_PICTURE) // 2
    renders = {
        "icon-192.png": ["-w", "192", "-h", "192"],
        "icon-512.png": ["-w", "512", "-h", "512"],
        "icon-maskable-512.png": [
            "-w", str(MASKABLE_PICTURE), "-h", str(MASKABLE_PICTURE),
            "--page-width", str(MASKABLE_SIZE), "--page-height", str(MASKABLE_SIZE),
            "--left", str(margin), "--top", str(margin),
            "-b", BACKGROUND,
        ],
    }
    with tempfile.TemporaryDirectory() as tmp:
        for name, options in renders.items():
            raw = os.path.join(tmp, name)
            rsvg(options, raw)
            with open(raw, "rb") as f:
                data = clean_png(f.read())
            with open(os.path.join(args.out, name), "wb") as f:
                f.write(data)
    shutil.copyfile(PNG32, os.path.join(args.out, "favicon.png"))

    for name in (*renders, "favicon.png"):
        size = os.path.getsize(os.path.join(args.out, name))
        print(f"make_icons: {name:<22} {size:>7} bytes")


if __name__ == "__main__":
    main()
