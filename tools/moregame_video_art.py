#!/usr/bin/env python3
"""Draws the video ad's own pictures, whole textures under content/Textures/ that the view and its
layout load by path: the sound button in both states, a star and its empty slot, the feedback
button, and the download bar's fill. The output is checked in; run this again after changing a shape:

    tools/moregame_video_art.py [content-dir]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit_art import circle, draw, poly, rrect, solid, vgrad, write_png  # noqa: E402


def star(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


def speaker():
    return poly([(14, 26), (24, 26), (36, 15), (36, 49), (24, 38), (14, 38)])


def pictures():
    p = {}
    disc = (circle(32, 32, 30), solid(0, 0, 0, 0.55))
    waves = [(lambda x, y, r=r: abs(math.hypot(x - 34, y - 32) - r) - 2 if x > 40 else 1, solid(255, 255, 255))
             for r in (10, 17)]
    p["moreGameSound_On"] = (64, 64, [disc, (speaker(), solid(255, 255, 255))] + waves)
    cross = [(lambda x, y: max(abs((x - 48) + (y - 32)) / 1.414 - 2, abs((x - 48) - (y - 32)) / 1.414 - 7),
              solid(255, 96, 80)),
             (lambda x, y: max(abs((x - 48) - (y - 32)) / 1.414 - 2, abs((x - 48) + (y - 32)) / 1.414 - 7),
              solid(255, 96, 80))]
    p["moreGameSound_Off"] = (64, 64, [disc, (speaker(), solid(200, 200, 200))] + cross)
    p["moreGameStar"] = (48, 48, [(star(24, 25, 22, 9.5), vgrad((255, 226, 96), (255, 160, 20), 3, 46))])
    p["moreGameStar_Empty"] = (48, 48, [(star(24, 25, 22, 9.5), solid(90, 96, 120))])
    p["moreGameFeedback"] = (64, 64, [disc, (rrect(16, 18, 48, 40, 6), solid(255, 255, 255)),
                                      (poly([(22, 38), (30, 38), (22, 47)]), solid(255, 255, 255)),
                                      (lambda x, y: abs(y - 29) - 2 if 22 < x < 42 else 1, solid(40, 44, 60))])
    p["moreGameBar"] = (96, 72, [(rrect(0, 0, 96, 72, 22), vgrad((120, 230, 110), (40, 170, 60), 0, 72)),
                                 (rrect(8, 4, 88, 22, 9), solid(255, 255, 255, 0.3))])
    return p


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(root, "Textures")
    os.makedirs(out, exist_ok=True)
    for name, (w, h, layers) in sorted(pictures().items()):
        write_png(os.path.join(out, name + ".png"), w, h, draw(w, h, layers))


if __name__ == "__main__":
    main()
