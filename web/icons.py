#!/usr/bin/env python3
"""Draws the home-screen icons of the web build (PNG, no image library needed).

A brass round with a copper tip standing on a sky-blue rounded square, at every size given. A
size written maskable-SIZE is the icon a launcher crops to its own shape (a circle, a squircle):
the sky fills it to the edges and the round stays inside the central circle every shape keeps
(its radius 40 % of the side).
Usage: icons.py OUT_DIR SIZE|maskable-SIZE...   writes OUT_DIR/icon-SIZE.png, icon-maskable-SIZE.png
"""
import math
import struct
import sys
import zlib


def png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel((x + 0.5) / size, (y + 0.5) / size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def sky(v):
    return mix((120, 190, 255, 255), (200, 235, 255, 255), v)


def icon(u, v):
    # The rounded square, with a soft sky gradient.
    r = 0.18
    dx = max(abs(u - 0.5) - (0.5 - r), 0.0)
    dy = max(abs(v - 0.5) - (0.5 - r), 0.0)
    if math.hypot(dx, dy) > r:
        return (0, 0, 0, 0)
    return round_over(u, v, sky(v))


def round_over(u, v, colour):
    # The round: a brass case below a copper ogive, centred, slightly shaded across.
    half = 0.13
    shade = 1.0 - 0.35 * abs(u - 0.5) / half
    if abs(u - 0.5) <= half:
        if 0.46 <= v <= 0.84:
            return mix((0, 0, 0, 255), (226, 178, 72, 255), shade)
        tip = 0.46 - v
        if 0.0 < tip <= 0.30 and abs(u - 0.5) <= half * math.sqrt(1.0 - (tip / 0.30) ** 2):
            return mix((0, 0, 0, 255), (201, 110, 60, 255), shade)
    return colour


def maskable(u, v):
    # The sky to every edge; the round a little smaller about the centre, so that its corners stay
    # well inside the circle every launcher's shape keeps.
    scale = 0.8
    return round_over(0.5 + (u - 0.5) / scale, 0.5 + (v - 0.5) / scale, sky(v))


if __name__ == "__main__":
    out = sys.argv[1]
    for name in sys.argv[2:]:
        if name.startswith("maskable-"):
            png(f"{out}/icon-{name}.png", int(name[len("maskable-"):]), maskable)
        else:
            png(f"{out}/icon-{name}.png", int(name), icon)
