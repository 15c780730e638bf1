#!/usr/bin/env python3
"""Draws the UI kit's sprites, one PNG each, into content/UI/Atlas/game/ (the build packs them into the
atlas "UI/Atlas/game"). The output is checked in; run this again after changing a shape:

    tools/ui_kit_art.py [content-dir]

Shapes are signed distances sampled 4 x 4 per pixel, so edges come out smooth at any size they are drawn.
"""
import json
import math
import os
import struct
import sys
import zlib

SUB = 4


def write_png(path, w, h, px):
    raw = b"".join(b"\x00" + bytes(px[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def draw(w, h, layers):
    """layers: (sdf(x, y) -> distance, colour(x, y) -> (r, g, b, a)), painted in order; y down."""
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUB):
                for sx in range(SUB):
                    fx, fy = x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB
                    r = g = b = a = 0.0
                    for sdf, colour in layers:
                        if sdf(fx, fy) < 0:
                            cr, cg, cb, ca = colour(fx, fy)
                            k = 1.0 - ca
                            r, g, b, a = cr * ca + r * k, cg * ca + g * k, cb * ca + b * k, ca + a * k
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SUB * SUB
            a = acc[3] / n
            i = (y * w + x) * 4
            if a > 0:
                px[i:i + 4] = bytes([round(min(1, acc[0] / n / a) * 255), round(min(1, acc[1] / n / a) * 255),
                                     round(min(1, acc[2] / n / a) * 255), round(a * 255)])
    return px


def rrect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r0, r1):
    return lambda x, y: max(r0 - math.hypot(x - cx, y - cy), math.hypot(x - cx, y - cy) - r1)


def poly(points):
    def f(x, y):
        inside = False
        d = 1e9
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
            ex, ey = bx - ax, by - ay
            t = max(0, min(1, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            d = min(d, math.hypot(x - ax - ex * t, y - ay - ey * t))
        return -d if inside else d
    return f


def solid(r, g, b, a=1.0):
    return lambda x, y: (r / 255, g / 255, b / 255, a)


def vgrad(top, bottom, y0, y1):
    def c(x, y):
        t = max(0, min(1, (y - y0) / (y1 - y0)))
        return tuple((top[i] + (bottom[i] - top[i]) * t) / 255 for i in range(3)) + (1.0,)
    return c


def sprites():
    s = {}
    # Panels and buttons are sliced: a border of 24 (panels) or 20 (buttons) keeps the corners round.
    s["common_panel"] = (96, 96, [(rrect(0, 2, 96, 96, 22), solid(20, 28, 60)),
                                  (rrect(0, 0, 96, 92, 22), solid(255, 255, 255)),
                                  (rrect(6, 6, 90, 86, 17), vgrad((244, 247, 255), (222, 230, 248), 6, 86))], [24, 24, 24, 24])
    s["common_header"] = (96, 64, [(rrect(0, 0, 96, 64, 20), vgrad((92, 126, 255), (58, 84, 214), 0, 64))], [22, 22, 22, 22])
    s["common_button_green"] = (96, 72, [(rrect(0, 6, 96, 72, 20), solid(34, 120, 52)),
                                         (rrect(0, 0, 96, 64, 20), vgrad((120, 224, 96), (58, 178, 70), 0, 64)),
                                         (rrect(8, 4, 88, 22, 9), solid(255, 255, 255, 0.28))], [22, 28, 22, 22])
    s["common_button_blue"] = (96, 72, [(rrect(0, 6, 96, 72, 20), solid(30, 60, 150)),
                                        (rrect(0, 0, 96, 64, 20), vgrad((110, 170, 255), (56, 110, 230), 0, 64)),
                                        (rrect(8, 4, 88, 22, 9), solid(255, 255, 255, 0.28))], [22, 28, 22, 22])
    s["common_button_gray"] = (96, 72, [(rrect(0, 6, 96, 72, 20), solid(90, 96, 112)),
                                        (rrect(0, 0, 96, 64, 20), vgrad((206, 212, 224), (162, 170, 188), 0, 64))], [22, 28, 22, 22])
    s["common_close"] = (64, 64, [(circle(32, 32, 30), solid(220, 64, 70)),
                                  (circle(32, 32, 25), solid(240, 96, 96)),
                                  (lambda x, y: max(abs((x - 32) + (y - 32)) / 1.414 - 3.5, abs((x - 32) - (y - 32)) / 1.414 - 13), solid(255, 255, 255)),
                                  (lambda x, y: max(abs((x - 32) - (y - 32)) / 1.414 - 3.5, abs((x - 32) + (y - 32)) / 1.414 - 13), solid(255, 255, 255))], None)
    s["common_pill"] = (64, 48, [(rrect(0, 0, 64, 48, 24), solid(8, 12, 30, 0.62))], [24, 20, 24, 20])
    s["common_inset"] = (48, 48, [(rrect(0, 0, 48, 48, 16), solid(200, 210, 232)),
                                  (rrect(2, 3, 46, 46, 14), solid(255, 255, 255))], [18, 18, 18, 18])
    s["common_toast"] = (64, 64, [(rrect(0, 0, 64, 64, 28), solid(14, 18, 34, 0.86))], [28, 28, 28, 28])
    s["common_dim"] = (8, 8, [(lambda x, y: -1, solid(255, 255, 255))], None)
    s["common_scroll_track"] = (16, 48, [(rrect(2, 0, 14, 48, 6), solid(0, 0, 0, 0.12))], [0, 8, 0, 8])
    s["icon_coin"] = (64, 64, [(circle(32, 33, 29), solid(178, 110, 16)),
                               (circle(32, 31, 29), vgrad((255, 226, 92), (240, 170, 30), 2, 60)),
                               (ring(32, 31, 19, 23), solid(214, 138, 20)),
                               (rrect(27, 18, 37, 44, 4), solid(214, 138, 20))], None)
    s["icon_gem"] = (64, 64, [(poly([(32, 4), (60, 24), (32, 60), (4, 24)]), solid(32, 130, 200)),
                              (poly([(32, 8), (55, 24), (32, 54), (9, 24)]), vgrad((140, 236, 255), (50, 160, 240), 8, 54)),
                              (poly([(32, 8), (44, 24), (32, 28), (20, 24)]), solid(255, 255, 255, 0.55))], None)
    s["icon_flag"] = (64, 64, [(rrect(10, 4, 16, 62, 3), solid(120, 80, 50)),
                               (poly([(15, 6), (58, 16), (15, 34)]), solid(210, 40, 50)),
                               (poly([(15, 10), (48, 17), (15, 26)]), solid(240, 80, 80))], None)
    s["icon_plus"] = (40, 40, [(circle(20, 20, 19), solid(90, 200, 80)),
                               (rrect(9, 17, 31, 23, 2), solid(255, 255, 255)),
                               (rrect(17, 9, 23, 31, 2), solid(255, 255, 255))], None)
    s["spinner"] = (96, 96, [(lambda x, y: max(ring(48, 48, 30, 42)(x, y), -(math.atan2(y - 48, x - 48) + math.pi - 0.6)), vgrad((255, 255, 255), (140, 190, 255), 6, 90))], None)
    s["fx_dot"] = (32, 32, [(circle(16, 16, 15), lambda x, y: (1, 1, 1, max(0.0, 1 - math.hypot(x - 16, y - 16) / 15) ** 1.5))], None)
    # The reward box and the rating question.
    s["remind_coin"] = (128, 128, [(circle(64, 67, 58), solid(178, 110, 16)),
                                   (circle(64, 62, 58), vgrad((255, 232, 110), (238, 164, 28), 4, 120)),
                                   (ring(64, 62, 38, 46), solid(214, 138, 20)),
                                   (rrect(54, 34, 74, 90, 8), solid(214, 138, 20)),
                                   (rrect(30, 20, 62, 30, 5), solid(255, 255, 255, 0.45))], None)
    s["remind_dom"] = (128, 128, [(poly([(64, 6), (122, 46), (64, 122), (6, 46)]), solid(28, 110, 190)),
                                  (poly([(64, 14), (112, 46), (64, 110), (16, 46)]), vgrad((150, 240, 255), (46, 150, 236), 14, 110)),
                                  (poly([(64, 14), (88, 46), (64, 56), (40, 46)]), solid(255, 255, 255, 0.55)),
                                  (poly([(16, 46), (40, 46), (64, 110)]), solid(20, 90, 180, 0.35))], None)
    s["reward_light"] = (256, 256, [(lambda x, y: -1 if math.hypot(x - 128, y - 128) < 127 and abs((math.atan2(y - 128, x - 128) % (math.pi / 6)) - math.pi / 12) < 0.11 + 4 / (1 + math.hypot(x - 128, y - 128)) else 1,
                                     lambda x, y: (1.0, 0.93, 0.6, 0.85 * max(0.0, 1 - math.hypot(x - 128, y - 128) / 128) ** 1.2)),
                                    (circle(128, 128, 90), lambda x, y: (1.0, 0.97, 0.8, 0.55 * max(0.0, 1 - math.hypot(x - 128, y - 128) / 90) ** 2))], None)
    s["rate_face"] = (160, 160, [(circle(80, 84, 72), solid(206, 120, 20)),
                                 (circle(80, 80, 72), vgrad((255, 228, 96), (250, 176, 40), 8, 152)),
                                 (circle(54, 66, 10), solid(90, 50, 20)),
                                 (circle(106, 66, 10), solid(90, 50, 20)),
                                 (circle(50, 62, 3.5), solid(255, 255, 255)),
                                 (circle(102, 62, 3.5), solid(255, 255, 255)),
                                 (lambda x, y: max(ring(80, 82, 34, 44)(x, y), 92 - y), solid(150, 60, 30)),
                                 (circle(38, 98, 11), solid(255, 120, 110, 0.45)),
                                 (circle(122, 98, 11), solid(255, 120, 110, 0.45))], None)
    # The challenge panel and the race's challenge strip. Items and dots are drawn light so the game's
    # tints (gold cleared, green done, yellow current) read true; the selection frame is a sliced ring.
    s["challenge_item"] = (96, 96, [(rrect(0, 3, 96, 96, 22), solid(70, 88, 150)),
                                    (rrect(0, 0, 96, 92, 22), solid(255, 255, 255)),
                                    (rrect(5, 5, 91, 87, 18), vgrad((255, 255, 255), (214, 226, 248), 5, 87)),
                                    (rrect(12, 9, 84, 26, 8), solid(255, 255, 255, 0.6))], [26, 26, 26, 26])
    s["challenge_selected"] = (64, 64, [(lambda x, y: max(rrect(0, 0, 64, 64, 20)(x, y), -rrect(7, 7, 57, 57, 14)(x, y)), solid(255, 150, 20)),
                                        (lambda x, y: max(rrect(2, 2, 62, 62, 19)(x, y), -rrect(5, 5, 59, 59, 16)(x, y)), solid(255, 236, 90))], [22, 22, 22, 22])
    s["challenge_dot"] = (24, 24, [(circle(12, 12, 11.5), solid(27, 27, 43)),
                                   (circle(12, 12, 8.5), solid(255, 255, 255))], None)
    s["challengebar_diamond"] = (64, 40, [(poly([(32, 1), (55, 15), (32, 39), (9, 15)]), solid(28, 110, 190)),
                                          (poly([(32, 5), (50, 15), (32, 34), (14, 15)]), vgrad((150, 240, 255), (46, 150, 236), 5, 34)),
                                          (poly([(32, 5), (41, 15), (32, 20), (23, 15)]), solid(255, 255, 255, 0.55))], None)
    return s


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(root, "UI", "Atlas", "game")
    os.makedirs(out, exist_ok=True)
    borders = {}
    for name, (w, h, layers, border) in sorted(sprites().items()):
        write_png(os.path.join(out, name + ".png"), w, h, draw(w, h, layers))
        if border:
            borders[name] = border
    with open(os.path.join(out, "borders.json"), "w") as f:
        json.dump({"comment": "Sprite borders [left, bottom, right, top] in pixels, for sliced images; written by tools/ui_kit_art.py.",
                   "borders": borders}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
