#!/usr/bin/env python3
"""Writes the seeds of the PNG text chunk harness (a byte choosing the chunk's type, then its data)
and the PNG and TIFF files of the hand-off harness that its image seeds do not cover: texts and two
profiles, and strip tables of bytes.

Usage: make_handoff_seeds.py <pngtexts folder> <picturehandoff folder>
"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    texts, handoff = sys.argv[1], sys.argv[2]
    os.makedirs(texts, exist_ok=True)
    os.makedirs(handoff, exist_ok=True)
    seeds = {
        "text-title": b"\x00" + b"Title\x00A title",
        "ztxt-description": b"\x01" + b"Description\x00\x00" + zlib.compress(b"A description " * 20),
        "ztxt-unused": b"\x01" + b"Comment\x00\x00" + zlib.compress(b"a" * 4096),
        "itxt-author": b"\x02" + b"Author\x00\x00\x00en\x00Author\x00Zo\xc3\xab",
        "itxt-compressed-xmp": b"\x02" + b"XML:com.adobe.xmp\x00\x01\x00\x00\x00"
        + zlib.compress(b'<x:xmpmeta xmlns:x="adobe:ns:meta/"/>' * 10),
        "itxt-cut": b"\x02" + b"Title\x00\x01\x00\x00\x00" + zlib.compress(b"b" * 1000)[:20],
        "not-a-text": b"\x03" + b"\x78\x9c\x03\x00\x00\x00\x00\x01",
    }
    for name, data in seeds.items():
        with open(os.path.join(texts, name), "wb") as seed:
            seed.write(data)
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 2, 0, 0, 0))
    png = (b"\x89PNG\r\n\x1a\n" + header + chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"a" * 10000))
           + chunk(b"iCCP", b"p\x00\x00" + zlib.compress(b"x" * 100))
           + chunk(b"iCCP", b"q\x00\x00" + zlib.compress(b"y" * 100))
           + chunk(b"IDAT", zlib.compress(b"\x00" * 13)) + chunk(b"IEND", b""))
    with open(os.path.join(handoff, "texts-and-two-profiles.png"), "wb") as seed:
        seed.write(png)

    def entry(tag, kind, count, value):
        return struct.pack("<HHII", tag, kind, count, value)

    tiff = (b"II*\x00" + struct.pack("<IH", 8, 4) + entry(256, 4, 1, 1) + entry(257, 4, 1, 4)
            + entry(273, 1, 1000, 64) + entry(279, 1, 1000, 64) + struct.pack("<I", 0) + bytes(1100))
    with open(os.path.join(handoff, "byte-tables.tif"), "wb") as seed:
        seed.write(tiff)


if __name__ == "__main__":
    main()
