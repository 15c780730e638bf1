#!/usr/bin/env python3
"""Packs the single PNGs of an atlas folder into one image and its .atlas file (the build runs it):

    tools/pack_atlas.py <folder of PNGs> <out image.png> <out .atlas> <texture resource path>

Sprites are placed on shelves, tallest first, 2 pixels apart (their edge pixels repeated into the gap so
filtering never bleeds a neighbour in). "borders.json" in the folder gives sliced sprites their borders.
Only 8-bit RGBA or RGB PNGs without interlacing are read; anything else stops the build naming the file.
"""
import json
import os
import struct
import sys
import zlib

PAD = 2


def fail(msg):
    sys.stderr.write("pack_atlas: " + msg + "\n")
    sys.exit(1)


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + ": not a PNG")
    pos, idat, w = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                fail(path + ": only 8-bit RGB or RGBA PNGs without interlacing are packed")
        elif kind == b"IDAT":
            idat += body
    if w is None:
        fail(path + ": no header")
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = w * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 3:
            for x in range(w):
                out += line[x * 3:x * 3 + 3] + b"\xff"
        else:
            out += line
    return w, h, out


def write_png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 5:
        fail("usage: pack_atlas.py <folder> <out.png> <out.atlas> <texture path>")
    folder, out_png, out_atlas, texture = sys.argv[1:]
    names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".png"))
    if not names:
        fail(folder + ": no PNGs to pack")
    borders = {}
    bpath = os.path.join(folder, "borders.json")
    if os.path.exists(bpath):
        borders = json.load(open(bpath)).get("borders", {})
    images = {n: read_png(os.path.join(folder, n + ".png")) for n in names}
    width = 512
    while any(w + 2 * PAD > width for w, _, _ in images.values()):
        width *= 2
    # Shelves, tallest first.
    order = sorted(names, key=lambda n: (-images[n][1], n))
    x = y = shelf = 0
    place = {}
    for n in order:
        w, h, _ = images[n]
        if x + w + 2 * PAD > width:
            x, y, shelf = 0, y + shelf, 0
        place[n] = (x + PAD, y + PAD)
        x += w + 2 * PAD
        shelf = max(shelf, h + 2 * PAD)
    height = 1
    while height < y + shelf:
        height *= 2
    px = bytearray(width * height * 4)
    for n in names:
        w, h, src = images[n]
        ox, oy = place[n]
        for yy in range(-PAD, h + PAD):
            sy = min(max(yy, 0), h - 1)
            for xx in range(-PAD, w + PAD):
                sx = min(max(xx, 0), w - 1)
                d = ((oy + yy) * width + ox + xx) * 4
                s = (sy * w + sx) * 4
                px[d:d + 4] = src[s:s + 4]
    os.makedirs(os.path.dirname(out_png) or ".", exist_ok=True)
    write_png(out_png, width, height, px)
    sprites = {}
    for n in names:
        w, h, _ = images[n]
        entry = {"rect": [place[n][0], place[n][1], w, h]}
        if n in borders:
            entry["border"] = borders[n]
        sprites[n] = entry
    tmp = out_atlas + ".tmp"
    with open(tmp, "w") as f:
        json.dump({"texture": texture, "sprites": sprites}, f, indent=1, sort_keys=True)
        f.write("\n")
    os.replace(tmp, out_atlas)


if __name__ == "__main__":
    main()
