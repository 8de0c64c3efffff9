#!/usr/bin/env python3
"""Writes small PNG files that between them use every colour type, bit depth, interlacing and
the ancillary chunks the PNG reader looks at, as a starting corpus for the fuzzer.

Usage: make_png_seeds.py <folder>
"""
import os
import struct
import sys
import zlib

# (colour type, allowed bit depths, samples per pixel)
COLOUR_TYPES = [
    (0, (1, 2, 4, 8, 16), 1),  # grey
    (2, (8, 16), 3),           # RGB
    (3, (1, 2, 4, 8), 1),      # palette
    (4, (8, 16), 2),           # grey + alpha
    (6, (8, 16), 4),           # RGBA
]

# Adam7 passes: x start, y start, x step, y step
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def sample(x, y, s, depth):
    return ((x * 37 + y * 11 + s * 53) * 2654435761 >> 7) % (1 << depth)


def pack_row(values, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in values)
    if depth == 8:
        return bytes(values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def filtered(row, kind, bpp, previous):
    """The row under one of the five filters, so that the reader's unfiltering is reached."""
    out = bytearray([kind])
    for i, value in enumerate(row):
        left = row[i - bpp] if i >= bpp else 0
        up = previous[i] if previous else 0
        upper_left = previous[i - bpp] if previous and i >= bpp else 0
        if kind == 1:
            predicted = left
        elif kind == 2:
            predicted = up
        elif kind == 3:
            predicted = (left + up) // 2
        elif kind == 4:
            p = left + up - upper_left
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
            predicted = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
        else:
            predicted = 0
        out.append((value - predicted) & 0xFF)
    return bytes(out)


def image_data(width, height, colour, depth, samples, interlaced):
    bpp = max(1, samples * depth // 8)
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        previous = None
        for y in range(y0, height, dy):
            if not xs:
                break
            values = [sample(x, y, s, depth) for x in xs for s in range(samples)]
            row = pack_row(values, depth)
            raw += filtered(row, (y + x0) % 5, bpp, previous)
            previous = row
    return zlib.compress(bytes(raw), 9)


def png(width, height, colour, depth, samples, interlaced=False, extras=(), split_idat=False):
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0))
    for extra in extras:
        data += extra
    if colour == 3:
        entries = min(256, 1 << depth)
        data += chunk(b"PLTE", bytes((i * 67) % 256 for i in range(entries * 3)))
        data += chunk(b"tRNS", bytes(255 - i for i in range(min(entries, 5))))
    idat = image_data(width, height, colour, depth, samples, interlaced)
    pieces = [idat[i:i + 17] for i in range(0, len(idat), 17)] if split_idat else [idat]
    for piece in pieces:
        data += chunk(b"IDAT", piece)
    return data + chunk(b"IEND", b"")


def minimal_icc():
    # A header and an empty tag table: enough for the chunk to be read and handed on.
    size = 144
    header = struct.pack(">I", size) + b"none" + b"\x04\x20\x00\x00" + b"mntrRGB XYZ " + bytes(12) + b"acsp"
    header += bytes(128 - len(header))
    return header + struct.pack(">I", 0) + bytes(size - 132)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    seeds = {}
    for colour, depths, samples in COLOUR_TYPES:
        for depth in depths:
            for interlaced in (False, True):
                name = "c%d-d%d%s.png" % (colour, depth, "-adam7" if interlaced else "")
                seeds[name] = png(13, 7, colour, depth, samples, interlaced)
    seeds["grey-trns.png"] = png(9, 5, 0, 8, 1, extras=[chunk(b"tRNS", struct.pack(">H", 17))])
    seeds["rgb16-trns.png"] = png(9, 5, 2, 16, 3, extras=[chunk(b"tRNS", struct.pack(">HHH", 1, 2, 3))])
    seeds["chunks.png"] = png(11, 6, 6, 8, 4, split_idat=True, extras=[
        chunk(b"gAMA", struct.pack(">I", 45455)),
        chunk(b"sRGB", b"\x00"),
        chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)),
        chunk(b"tEXt", b"Title\x00A seed"),
        chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"compressed text")),
        chunk(b"iTXt", b"XML:com.adobe.xmp\x00\x00\x00\x00\x00<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"),
        chunk(b"eXIf", b"MM\x00\x2a\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00"),
    ])
    seeds["iccp.png"] = png(8, 8, 2, 8, 3, extras=[chunk(b"iCCP", b"seed\x00\x00" + zlib.compress(minimal_icc()))])
    seeds["wide.png"] = png(600, 3, 2, 8, 3)
    seeds["tall-adam7.png"] = png(3, 520, 4, 16, 2, interlaced=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
