#!/usr/bin/env python3
"""Writes the race world's rendering content: the levels' curve textures (content/Textures/CurvedMap/),
the stamp brushes (content/Brush/) and the tyre-mark strength on the road of the themes that stamp
(Dust Canyon and Frostline Pass). The output is checked in; run this again after changing a curve:

    tools/world_art.py [content-dir]

A curve texture is one column sampled along the track (v = z / map length, from the bottom row): red
bends the road sideways, green up and down, both around 0.5 (a flat road). The curves are sums of
sines that repeat exactly over the texture, so a run past the map length keeps bending smoothly.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from ui_kit_art import write_png  # noqa: E402

HEIGHT = 256
# name: (sideways waves, vertical waves), each wave (amplitude around 0.5, cycles over the map, phase)
CURVES = {
    "gentle": ([(0.05, 1, 0.0)], [(0.02, 2, 0.5)]),
    "rolling": ([(0.06, 1, 0.3)], [(0.08, 3, 0.0), (0.02, 5, 1.0)]),
    "winding": ([(0.12, 2, 0.0), (0.05, 5, 0.7)], [(0.03, 2, 0.2)]),
    "hills": ([(0.04, 1, 1.2)], [(0.14, 3, 0.0), (0.04, 7, 0.4)]),
    "steep": ([(0.16, 2, 0.4), (0.06, 4, 1.1)], [(0.18, 3, 0.9), (0.05, 6, 0.0)]),
}
STAMP_THEMES = ("canyon", "frost")
STAMP_STRENGTH = 0.6


def wave(parts, v):
    return 0.5 + sum(a * math.sin(2 * math.pi * cycles * v + phase) for a, cycles, phase in parts)


def curve(sideways, vertical):
    px = bytearray()
    for y in range(HEIGHT):  # rows from the top; the bottom row is the start of the track
        v = (HEIGHT - 1 - y + 0.5) / HEIGHT
        r = round(max(0.0, min(1.0, wave(sideways, v))) * 255)
        g = round(max(0.0, min(1.0, wave(vertical, v))) * 255)
        px += bytes((r, g, 0, 255))
    return px


def brush(size, shape):
    """White with the mark's coverage in every channel (premultiplied), transparent elsewhere."""
    px = bytearray()
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
            c = max(0.0, min(1.0, shape(u, v)))
            px += bytes([round(c * 255)] * 4)
    return px


def tyre(u, v):
    # Soft across the tread, tread blocks along it.
    edge = 1 - abs(u) ** 4
    tread = 0.75 + 0.25 * math.cos(v * math.pi * 4)
    return edge * tread


def hoof(u, v):
    # A horseshoe: a ring open at the back.
    r = math.hypot(u, v * 1.1)
    ring = max(0.0, 1 - abs(r - 0.6) / 0.25)
    return ring * (1.0 if v < 0.45 else 0.0)


def sled(u, v):
    # Two runners.
    return max(0.0, 1 - abs(abs(u) - 0.6) / 0.18)


def stamp_roads(content):
    for theme in STAMP_THEMES:
        folder = os.path.join(content, "Entities/Map/Segments", theme)
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            with open(path) as f:
                doc = json.load(f)
            for child in doc.get("children", []):
                if child.get("name") != "road":
                    continue
                for comp in child.get("components", []):
                    if isinstance(comp.get("material"), dict):
                        comp["material"].setdefault("floats", {})["_StampStrength"] = STAMP_STRENGTH
            with open(path, "w") as f:
                json.dump(doc, f, indent=2)
                f.write("\n")


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    os.makedirs(os.path.join(content, "Textures/CurvedMap"), exist_ok=True)
    for name, (sideways, vertical) in CURVES.items():
        write_png(os.path.join(content, "Textures/CurvedMap", name + ".png"), 1, HEIGHT, curve(sideways, vertical))
    os.makedirs(os.path.join(content, "Brush"), exist_ok=True)
    for name, shape in (("tyre", tyre), ("hoof", hoof), ("sled", sled)):
        write_png(os.path.join(content, "Brush", name + ".png"), 32, 32, brush(32, shape))
    stamp_roads(content)


if __name__ == "__main__":
    main()
