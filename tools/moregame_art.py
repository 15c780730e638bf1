#!/usr/bin/env python3
"""Draws the cross-promotion views' own sprites into one picture with its atlas,
content/UI/Atlas/moregame.png and moregame.atlas. The output is checked in; run this again after
changing a shape:

    tools/moregame_art.py [content-dir]

The shapes use the UI kit's drawing helpers (tools/ui_kit_art.py).
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit_art import circle, draw, rrect, solid, vgrad, write_png  # noqa: E402


def sprites():
    """name -> (w, h, layers, border [left, bottom, right, top] or None)."""
    s = {}
    # The card and splash panels: a dark frame with a light rim, sliced.
    s["moregame_frame"] = (96, 96, [(rrect(0, 0, 96, 96, 22), solid(255, 206, 84)),
                                    (rrect(3, 3, 93, 93, 19), vgrad((44, 52, 92), (22, 26, 52), 3, 93))], [24, 24, 24, 24])
    # The media frame's border.
    s["moregame_inset"] = (48, 48, [(rrect(0, 0, 48, 48, 12), solid(0, 0, 0, 0.55)),
                                    (rrect(2, 2, 46, 46, 10), solid(10, 12, 24))], [14, 14, 14, 14])
    # The "Ad" badge, a label sits on it.
    s["moregame_badge"] = (64, 40, [(rrect(0, 0, 64, 40, 12), solid(255, 178, 36)),
                                    (rrect(2, 2, 62, 20, 9), solid(255, 255, 255, 0.3))], [16, 14, 16, 14])
    # The play and continue buttons.
    s["moregame_button"] = (96, 72, [(rrect(0, 6, 96, 72, 22), solid(170, 70, 12)),
                                     (rrect(0, 0, 96, 64, 22), vgrad((255, 184, 64), (240, 110, 30), 0, 64)),
                                     (rrect(8, 4, 88, 22, 9), solid(255, 255, 255, 0.3))], [24, 28, 24, 24])
    # The full-screen splash's close button and the tip's pill.
    s["moregame_close"] = (64, 64, [(circle(32, 32, 30), solid(0, 0, 0, 0.55)),
                                    (lambda x, y: max(abs((x - 32) + (y - 32)) / 1.414 - 3, abs((x - 32) - (y - 32)) / 1.414 - 12), solid(255, 255, 255)),
                                    (lambda x, y: max(abs((x - 32) - (y - 32)) / 1.414 - 3, abs((x - 32) + (y - 32)) / 1.414 - 12), solid(255, 255, 255))], None)
    s["moregame_pill"] = (64, 48, [(rrect(0, 0, 64, 48, 24), solid(0, 0, 0, 0.6))], [24, 20, 24, 20])
    # A plain white square for shades and the game icon's plate.
    s["moregame_white"] = (8, 8, [(lambda x, y: -1, solid(255, 255, 255))], None)
    return s


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(root, "UI", "Atlas")
    os.makedirs(out, exist_ok=True)
    items = sorted(sprites().items())
    width = 256
    x = y = row = 0
    placed = []
    for name, (w, h, layers, border) in items:
        if x + w > width:
            x, y, row = 0, y + row + 2, 0
        placed.append((name, x, y, w, h, draw(w, h, layers), border))
        x += w + 2
        row = max(row, h)
    height = 1 << math.ceil(math.log2(y + row))
    px = bytearray(width * height * 4)
    atlas = {"texture": "UI/Atlas/moregame", "sprites": {}}
    for name, sx, sy, w, h, pixels, border in placed:
        for r in range(h):
            px[((sy + r) * width + sx) * 4:((sy + r) * width + sx + w) * 4] = pixels[r * w * 4:(r + 1) * w * 4]
        entry = {"rect": [sx, sy, w, h]}
        if border:
            entry["border"] = border
        atlas["sprites"][name] = entry
    write_png(os.path.join(out, "moregame.png"), width, height, px)
    with open(os.path.join(out, "moregame.atlas"), "w") as f:
        json.dump(atlas, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
