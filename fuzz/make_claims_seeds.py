#!/usr/bin/env python3
"""Writes the seeds of the picture claims harness that made pictures do not cover: a GIF frame
beyond its screen, a BMP claiming rows it does not hold, a WebP animation of frames beyond its
canvas.

Usage: make_claims_seeds.py <pictureclaims folder>
"""
import os
import struct
import sys


def gif(screen, frames):
    head = b"GIF89a" + struct.pack("<HHBBB", screen[0], screen[1], 0x80, 0, 0) + b"\0\0\0\xff\xff\xff"
    body = b"".join(b"," + struct.pack("<HHHHB", *frame, 0) + b"\x02\x02\x44\x01\0" for frame in frames)
    return head + body + b";"


def bmp(width, height, pixels):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + info + pixels


def webp_animation(canvas, frame, count):
    def chunk(kind, data):
        return kind + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")

    def u24(value):
        return struct.pack("<I", value)[:3]

    lossless = b"\x2f" + struct.pack("<I", (frame[0] - 1) | (frame[1] - 1) << 14) + bytes(5)
    each = chunk(b"ANMF", u24(0) + u24(0) + u24(frame[0] - 1) + u24(frame[1] - 1) + u24(100) + b"\0"
                 + chunk(b"VP8L", lossless))
    body = (b"WEBP" + chunk(b"VP8X", b"\x02\0\0\0" + u24(canvas[0] - 1) + u24(canvas[1] - 1))
            + chunk(b"ANIM", bytes(6)) + each * count)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "frame-beyond-screen.gif": gif((1, 1), [(0, 0, 60000, 60000)]),
        "screen-beyond-frame.gif": gif((5000, 5000), [(0, 0, 1, 1)]),
        "rows-not-held.bmp": bmp(4096, -4096, bytes(16)),
        "frames-beyond-canvas.webp": webp_animation((16, 16), (4000, 4000), 2),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    main()
