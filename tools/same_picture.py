#!/usr/bin/env python3
"""Exit status 0 when two PNG files show the same picture: the same size, colour type, bit depth,
palette and transparency, and the same pixels once their rows are inflated and unfiltered. Their
compressed bytes may differ: zlib's output is its build's own (another zlib, or one built with other
CPU code, packs the same rows otherwise), and what a PNG shows is what the game reads.

    tools/same_picture.py A.png B.png
"""
import struct
import sys
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
# What a picture shows besides its rows; text, time and compression chunks do not count.
SHOWN = (b"PLTE", b"tRNS", b"gAMA", b"cHRM", b"sRGB", b"iCCP", b"sBIT")


def decode(path, unfilter=True):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, header, shown = 8, b"", None, []
    while pos + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        elif kind in SHOWN:
            shown.append((kind, body))
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError(path + ": no IHDR")
    w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if interlace or colour not in CHANNELS:
        raise ValueError(path + ": interlaced or of an unknown colour type")
    bits = CHANNELS[colour] * depth
    stride, bpp = (w * bits + 7) // 8, max(1, bits // 8)
    raw = zlib.decompress(idat)
    if not unfilter:
        return (w, h, depth, colour), sorted(shown), [raw]
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError(path + ": row %d has filter %d" % (y, kind))
        rows.append(bytes(line))
        prev = line
    return (w, h, depth, colour), sorted(shown), rows


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: same_picture.py A.png B.png\n")
        return 2
    try:
        # The same filtered rows are the same picture; only rows filtered otherwise need undoing.
        a, b = decode(sys.argv[1], False), decode(sys.argv[2], False)
        if a == b:
            return 0
        a, b = decode(sys.argv[1]), decode(sys.argv[2])
    except (ValueError, zlib.error, struct.error) as e:
        sys.stderr.write("same_picture: %s\n" % e)
        return 2
    if a[0] != b[0]:
        print("the pictures differ in size or kind: %s and %s" % (a[0], b[0]))
        return 1
    if a[1] != b[1]:
        print("the pictures differ in palette, transparency or colour space")
        return 1
    for y, (ra, rb) in enumerate(zip(a[2], b[2])):
        if ra != rb:
            print("the pictures differ from row %d" % y)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
