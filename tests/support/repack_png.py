#!/usr/bin/env python3
"""A stand-in generator for the regeneration check's own tests: writes the picture of IN to OUT with its
rows filtered and packed otherwise than IN has them, so only its bytes differ; with --change, one
pixel differs too.

    repack_png.py IN OUT [--change]
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from same_picture import decode  # noqa: E402


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def main():
    src, out = sys.argv[1], sys.argv[2]
    (w, h, depth, colour), shown, rows = decode(src)
    if "--change" in sys.argv[3:]:
        rows[h // 2] = bytes([rows[h // 2][0] ^ 1]) + rows[h // 2][1:]
    raw, prev = b"", bytes(len(rows[0]))
    for row in rows:  # "up" filtering for every row, packed at zlib's fastest level
        raw += b"\x02" + bytes((row[i] - prev[i]) & 255 for i in range(len(row)))
        prev = row
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0)))
        for kind, body in shown:
            f.write(chunk(kind, body))
        f.write(chunk(b"IDAT", zlib.compress(raw, 1)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
