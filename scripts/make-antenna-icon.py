#!/usr/bin/env python3
"""Draws data/antenna.png, the mast icon of the link KML: a 32 x 32 picture
with a transparent background, a red mast on a tripod and three radio arcs.
Plain Python (zlib only), so that the icon is ours and can be redrawn."""
import math
import struct
import sys
import zlib

SIZE = 32
MAST = (200, 30, 30, 255)
WAVE = (30, 80, 220, 255)


def draw():
    px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def put(x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            px[y][x] = c

    def line(x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    cx = SIZE // 2
    for dx in (-1, 0):
        line(cx + dx, 10, cx + dx, 30, MAST)       # the mast
    line(cx, 14, cx - 8, 30, MAST)                 # the tripod
    line(cx - 1, 14, cx + 7, 30, MAST)
    for r in (4, 7, 10):                           # waves around the top
        for a in range(-50, 51, 2):
            t = math.radians(a)
            for side in (-1, 1):
                put(round(cx + side * r * math.cos(t)), round(9 - r * math.sin(t)), WAVE)
    return px


def png(px):
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *c) for c in row) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "data/antenna.png"
    with open(out, "wb") as f:
        f.write(png(draw()))
