#!/usr/bin/env python3
"""Draws the start-up page's sprites: the age-rating badges into content/UI/Atlas/game/ (the splash
takes them from the UI atlas by name) and one emblem per publisher logo into content/UI/Splash/. The
output is checked in; run this again after changing a shape:

    tools/splash_art.py [content-dir]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from ui_kit_art import circle, draw, poly, rrect, ring, solid, vgrad, write_png  # noqa: E402

# Seven segments: top, upper right, lower right, bottom, lower left, upper left, middle.
DIGITS = {"1": "bc", "2": "abged", "6": "afgedc", "8": "abcdefg"}


def digit(ch, x, y, w, h, t):
    """Segments of one digit in the box (x, y, w, h), strokes t thick."""
    seg = {
        "a": rrect(x, y, x + w, y + t, t / 2),
        "b": rrect(x + w - t, y, x + w, y + h / 2 + t / 2, t / 2),
        "c": rrect(x + w - t, y + h / 2 - t / 2, x + w, y + h, t / 2),
        "d": rrect(x, y + h - t, x + w, y + h, t / 2),
        "e": rrect(x, y + h / 2 - t / 2, x + t, y + h, t / 2),
        "f": rrect(x, y, x + t, y + h / 2 + t / 2, t / 2),
        "g": rrect(x, y + h / 2 - t / 2, x + w, y + h / 2 + t / 2, t / 2),
    }
    return [seg[s] for s in DIGITS[ch]]


def badge(age, top, bottom):
    w, h = 112, 136
    white = solid(255, 255, 255)
    layers = [(rrect(0, 4, w, h, 18), solid(0, 0, 0, 0.35)),
              (rrect(0, 0, w, h - 4, 18), vgrad(top, bottom, 0, h)),
              (rrect(6, 6, w - 6, h - 10, 13), solid(255, 255, 255, 0.18)),
              (rrect(10, 10, w - 10, h - 14, 10), vgrad(top, bottom, 10, h - 14))]
    text = str(age)
    dw, gap, dh, t = 26, 7, 50, 9
    total = len(text) * dw + (len(text) - 1) * gap + 24
    x = (w - total) / 2
    for ch in text:
        layers += [(s, white) for s in digit(ch, x, 22, dw, dh, t)]
        x += dw + gap
    # The plus sign after the number.
    layers += [(rrect(x + 2, 40, x + 22, 47, 3), white), (rrect(x + 8.5, 34, x + 15.5, 53, 3), white)]
    # A thin bar with dots under the number: the badge's footer.
    layers += [(rrect(18, 92, w - 18, 98, 3), white)]
    for i in range(3):
        layers.append((circle(w / 2 - 18 + 18 * i, 110, 4), white))
    return w, h, layers


def emblem(kind, colour, light):
    w, h = 160, 160
    c, l = solid(*colour), solid(*light)
    base = [(circle(80, 82, 74), solid(0, 0, 0, 0.25)), (circle(80, 78, 74), solid(255, 255, 255)),
            (circle(80, 78, 66), vgrad(light, colour, 12, 144))]
    white = solid(255, 255, 255)
    shapes = {
        "plindo": [(poly([(80, 30), (122, 104), (38, 104)]), white), (poly([(80, 56), (104, 98), (56, 98)]), c)],
        "calvenor": [(ring(80, 78, 26, 40), white), (rrect(74, 30, 86, 126, 6), white)],
        "quillaro": [(poly([(52, 120), (116, 34), (126, 44), (62, 128)]), white), (circle(62, 116, 12), white)],
        "bristane": [(rrect(44, 44, 116, 112, 14), white), (rrect(58, 58, 102, 98, 8), c)],
        "dorrimax": [(poly([(80, 28), (128, 78), (80, 128), (32, 78)]), white), (circle(80, 78, 16), c)],
        "yandel": [(circle(80, 78, 40), white), (circle(96, 70, 34), l), (circle(100, 66, 30), c)],
    }
    return w, h, base + shapes[kind]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    atlas = os.path.join(root, "UI", "Atlas", "game")
    splash = os.path.join(root, "UI", "Splash")
    os.makedirs(splash, exist_ok=True)
    for age, top, bottom in [(8, (120, 214, 90), (52, 160, 60)), (12, (104, 170, 255), (40, 100, 220)),
                             (16, (255, 196, 70), (236, 128, 30))]:
        w, h, layers = badge(age, top, bottom)
        write_png(os.path.join(atlas, "right_age_%d.png" % age), w, h, draw(w, h, layers))
    for kind, colour, light in [("plindo", (232, 70, 60), (255, 150, 120)), ("calvenor", (40, 120, 200), (120, 190, 255)),
                                ("quillaro", (120, 70, 200), (190, 150, 255)), ("bristane", (30, 150, 120), (110, 220, 180)),
                                ("dorrimax", (220, 150, 20), (255, 210, 110)), ("yandel", (20, 90, 140), (90, 170, 220))]:
        w, h, layers = emblem(kind, colour, light)
        write_png(os.path.join(splash, "logo_%s.png" % kind), w, h, draw(w, h, layers))


if __name__ == "__main__":
    main()
