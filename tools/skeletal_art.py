#!/usr/bin/env python3
"""Draws the sprite sheets of the 2D skeletal animations under content/Spine/Data/ and writes their
atlases. The output is checked in; run this again after changing a shape:

    tools/skeletal_art.py [content-dir]

Shapes are signed distances sampled 4 x 4 per pixel; the banner words come from the system fonts of
tools/install-deps.sh through SDL2_ttf, so the same packages give the same pixels.
"""
import ctypes
import json
import math
import os
import struct
import sys
import zlib

SUB = 4  # samples per pixel along each axis


class Sheet:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied while drawing
        self.sprites = {}

    def blend(self, x, y, rgb, a):
        if a <= 0.0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        k = 1.0 - a
        p[0] = rgb[0] * a + p[0] * k
        p[1] = rgb[1] * a + p[1] * k
        p[2] = rgb[2] * a + p[2] * k
        p[3] = a + p[3] * k

    def shape(self, box, sdf, rgb, alpha=1.0):
        """Fills where sdf(x, y) < 0, x and y in pixels of the sheet (y down), inside box."""
        x0, y0, x1, y1 = box
        for y in range(y0, y1):
            for x in range(x0, x1):
                n = 0
                for j in range(SUB):
                    for i in range(SUB):
                        if sdf(x + (i + 0.5) / SUB, y + (j + 0.5) / SUB) < 0.0:
                            n += 1
                self.blend(x, y, rgb, alpha * n / (SUB * SUB))

    def stamp(self, ox, oy, w, h, coverage, rgb):
        for y in range(h):
            for x in range(w):
                self.blend(ox + x, oy + y, rgb, coverage[y * w + x])

    def png(self, path):
        rows = b""
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0.0:
                    r, g, b = r / a, g / a, b / a
                row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))
            rows += bytes(row)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
            f.write(chunk(b"IEND", b""))

    def atlas(self, path, texture):
        lines = []
        for name, (rect, pivot) in sorted(self.sprites.items()):
            entry = {"rect": list(rect), "pivot": [round(v, 4) for v in pivot]}
            lines.append("    %s: %s" % (json.dumps(name), json.dumps(entry)))
        with open(path, "w") as f:
            f.write('{"texture": %s,\n "sprites": {\n%s\n }}\n' % (json.dumps(texture), ",\n".join(lines)))


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1.0)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def rounded(x0, y0, x1, y1, r):
    def d(x, y):
        qx = max(abs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - r), 0.0)
        qy = max(abs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - r), 0.0)
        return math.hypot(qx, qy) - r
    return d


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def grow(d, by):
    return lambda x, y: d(x, y) - by


def union(*ds):
    return lambda x, y: min(d(x, y) for d in ds)


def star(cx, cy, r_in, r_out, points):
    def d(x, y):
        a = math.atan2(y - cy, x - cx)
        seg = math.pi / points
        f = abs(((a % (2 * seg)) - seg) / seg)  # 1 at a tip, 0 between
        return math.hypot(x - cx, y - cy) - (r_in + (r_out - r_in) * f * f)
    return d


def finger(content):
    s = Sheet(128, 96)
    skin, line = (1.0, 0.82, 0.66), (0.36, 0.2, 0.12)
    # The pointing hand: index finger up, the fist below it, drawn with a dark rim.
    hand = union(capsule(24, 12, 24, 50, 8), rounded(12, 40, 58, 86, 12), capsule(40, 46, 40, 60, 7),
                 capsule(52, 50, 52, 62, 6))
    s.shape((0, 0, 64, 96), grow(hand, 2.5), line)
    s.shape((0, 0, 64, 96), hand, skin)
    s.shape((0, 0, 64, 96), capsule(20, 14, 20, 30, 2.2), (1.0, 0.93, 0.85), 0.8)  # the nail's shine
    s.sprites["hand"] = ((0, 0, 64, 96), (24 / 64, 1 - 12 / 96))  # pivot at the fingertip
    s.shape((64, 0, 128, 64), ring(96, 32, 26, 5), (1, 1, 1))
    s.sprites["ring"] = ((64, 0, 64, 64), (0.5, 0.5))
    s.png(os.path.join(content, "Spine/Data/finger.png"))
    s.atlas(os.path.join(content, "Spine/Data/finger.atlas"), "Spine/Data/finger")


class Ttf:
    class Color(ctypes.Structure):
        _fields_ = [("r", ctypes.c_uint8), ("g", ctypes.c_uint8), ("b", ctypes.c_uint8), ("a", ctypes.c_uint8)]

    class Surface(ctypes.Structure):
        _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                    ("h", ctypes.c_int), ("pitch", ctypes.c_int), ("pixels", ctypes.c_void_p)]

    def __init__(self):
        self.sdl = ctypes.CDLL("libSDL2-2.0.so.0")
        self.ttf = ctypes.CDLL("libSDL2_ttf-2.0.so.0")
        self.ttf.TTF_OpenFont.restype = ctypes.c_void_p
        self.ttf.TTF_OpenFont.argtypes = [ctypes.c_char_p, ctypes.c_int]
        self.ttf.TTF_RenderUTF8_Blended.restype = ctypes.POINTER(Ttf.Surface)
        self.ttf.TTF_RenderUTF8_Blended.argtypes = [ctypes.c_void_p, ctypes.c_char_p, Ttf.Color]
        self.sdl.SDL_ConvertSurfaceFormat.restype = ctypes.POINTER(Ttf.Surface)
        self.sdl.SDL_ConvertSurfaceFormat.argtypes = [ctypes.POINTER(Ttf.Surface), ctypes.c_uint32,
                                                      ctypes.c_uint32]
        self.sdl.SDL_FreeSurface.argtypes = [ctypes.POINTER(Ttf.Surface)]
        self.ttf.TTF_SetFontStyle.argtypes = [ctypes.c_void_p, ctypes.c_int]
        if self.ttf.TTF_Init() != 0:
            raise SystemExit("SDL2_ttf does not start")

    def coverage(self, font, size, text, bold):
        f = self.ttf.TTF_OpenFont(font.encode(), size)
        if not f:
            raise SystemExit("no font " + font + " (tools/install-deps.sh installs it)")
        if bold:
            self.ttf.TTF_SetFontStyle(f, 1)
        surf = self.ttf.TTF_RenderUTF8_Blended(f, text.encode(), Ttf.Color(255, 255, 255, 255))
        rgba = self.sdl.SDL_ConvertSurfaceFormat(surf, 0x16762004, 0)  # SDL_PIXELFORMAT_RGBA32 (ABGR8888)
        w, h, pitch = rgba.contents.w, rgba.contents.h, rgba.contents.pitch
        raw = ctypes.string_at(rgba.contents.pixels, pitch * h)
        cov = [raw[y * pitch + x * 4 + 3] / 255.0 for y in range(h) for x in range(w)]
        self.sdl.SDL_FreeSurface(rgba)
        self.sdl.SDL_FreeSurface(surf)
        return w, h, cov


def dilate(w, h, cov, r):
    out = [0.0] * (w * h)
    for y in range(h):
        for x in range(w):
            m = 0.0
            for j in range(-r, r + 1):
                for i in range(-r, r + 1):
                    if i * i + j * j <= r * r and 0 <= x + i < w and 0 <= y + j < h:
                        m = max(m, cov[(y + j) * w + x + i])
            out[y * w + x] = m
    return out


def revenge(content):
    s = Sheet(256, 384)
    red, dark = (0.86, 0.12, 0.1), (0.45, 0.03, 0.05)
    # The ribbon: a wide band with notched tails, a darker rim and a light stripe.
    band = rounded(6, 8, 250, 60, 10)
    s.shape((0, 0, 256, 68), grow(band, 3), dark)
    s.shape((0, 0, 256, 68), band, red)
    s.shape((0, 0, 256, 68), rounded(16, 14, 240, 20, 3), (1.0, 0.45, 0.35), 0.7)
    s.sprites["ribbon"] = ((0, 0, 256, 68), (0.5, 0.5))
    burst = star(48, 120, 22, 44, 12)
    s.shape((0, 72, 96, 168), grow(burst, 2), (0.95, 0.55, 0.05))
    s.shape((0, 72, 96, 168), burst, (1.0, 0.86, 0.2))
    s.sprites["burst"] = ((0, 72, 96, 96), (0.5, 0.5))
    ttf = Ttf()
    noto = "/usr/share/fonts/truetype/noto/"
    words = [
        ("label_en", noto + "NotoSans-Bold.ttf", 34, "REVENGE!", False),
        ("label_zh", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 36, "复仇！", False),
        # Display order, letters already in their joined forms: the banner is a picture, not a text.
        ("label_fa", noto + "NotoSansArabic-Bold.ttf", 36, "!\ufee1\ufe8e\ufed8\ufe98\ufee7\ufe8d", False),
    ]
    y = 172
    for name, font, size, text, bold in words:
        w, h, cov = ttf.coverage(font, size, text, bold)
        rim = dilate(w + 6, h + 6, [cov[(j - 3) * w + i - 3] if 3 <= i < w + 3 and 3 <= j < h + 3 else 0.0
                                    for j in range(h + 6) for i in range(w + 6)], 3)
        s.stamp(0, y, w + 6, h + 6, rim, dark)
        s.stamp(3, y + 3, w, h, cov, (1.0, 0.97, 0.86))
        s.sprites[name] = ((0, y, w + 6, h + 6), (0.5, 0.5))
        y += h + 8
    s.png(os.path.join(content, "Spine/Data/revenge.png"))
    s.atlas(os.path.join(content, "Spine/Data/revenge.atlas"), "Spine/Data/revenge")


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    os.makedirs(os.path.join(root, "Spine/Data"), exist_ok=True)
    finger(root)
    revenge(root)
