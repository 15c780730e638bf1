#!/usr/bin/env python3
"""Writes the game's models as glTF (.glb) under content/Models/: the eight vehicles, the rider with its
four skins and its clips, the horses' leg clips, the crown, the road pieces and scenery of each theme, the
track elements, the walker with its clips and rag doll, and the seven bosses. Each dresses the template of the same name: its nodes are named like the template's,
so the template keeps its colliders, layers and components round them. Deterministic: the same script
writes the same bytes (tests/content compares a fresh run with the checked-in files).

    python3 tools/models/modelgen.py [content-dir]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gltf import Mesh, Model, quat_axis, quat_mul  # noqa: E402

TYRE, RIM, CHROME, DARK, SEAT, SKIN = "#1c1c1f", "#b8bcc4", "#d8dce4", "#2a2a30", "#3a2a22", "#e8b890"

# name, kind, paint, trim
VEHICLES = [
    ("alley_cat", "motor", "#e0483e", "#f0d040"),
    ("rustbucket", "kart", "#c27a35", "#6a4a2a"),
    ("dune_stallion", "horse", "#a0652d", "#3a2414"),
    ("snowdrift", "slide", "#4fb3e8", "#f4f8ff"),
    ("vortex_r", "motor", "#2e8be0", "#f4f4f4"),
    ("thunderhoof", "horse", "#3a3a48", "#f0d040"),
    ("firecracker", "kart", "#e8c020", "#d02020"),
    ("nightfall_gt", "motor", "#24242e", "#8060ff"),
]


def wheel_mesh(width=0.12):
    m = Mesh()
    m.cylinder((0, 0, 0), 0.26, width, "x", TYRE, segments=16)
    m.cylinder((0, 0, 0), 0.16, width + 0.01, "x", RIM, segments=12)
    m.cylinder((0, 0, 0), 0.05, width + 0.03, "x", CHROME, segments=8)
    return m


def motor_body(paint, trim):
    m = Mesh()
    m.box((0, 0.5, 0), (0.16, 0.12, 1.1), DARK)  # frame
    m.box((0, 0.72, 0.22), (0.34, 0.22, 0.5), paint, top=trim)  # tank
    m.box((0, 0.7, -0.3), (0.3, 0.1, 0.55), SEAT)  # seat
    m.box((0, 0.62, -0.62), (0.28, 0.16, 0.3), paint)  # tail
    m.box((0, 0.84, 0.5), (0.44, 0.34, 0.16), paint, top=trim)  # fairing
    m.box((0, 0.98, 0.48), (0.34, 0.1, 0.06), "#a0d0f0")  # screen
    m.cylinder((0, 0.78, 0.6), 0.08, 0.08, "z", "#fff8c0")  # headlight
    for x in (-0.11, 0.11):
        m.box((x, 0.55, 0.62), (0.04, 0.5, 0.05), CHROME)  # fork
    m.box((0, 0.88, 0.42), (0.7, 0.04, 0.04), CHROME)  # handlebar
    m.cylinder((0.18, 0.42, -0.45), 0.06, 0.6, "z", CHROME, radius2=0.07)  # exhaust
    m.box((0, 0.38, 0.05), (0.26, 0.24, 0.3), "#55585f")  # engine
    return m


def kart_body(paint, trim):
    m = Mesh()
    m.box((0, 0.3, 0), (0.9, 0.1, 1.7), DARK)  # floor
    m.box((0, 0.42, 0.62), (0.8, 0.16, 0.3), paint, top=trim)  # nose
    m.box((-0.42, 0.42, 0), (0.08, 0.2, 1.1), paint)
    m.box((0.42, 0.42, 0), (0.08, 0.2, 1.1), paint)
    m.box((0, 0.5, -0.25), (0.42, 0.16, 0.38), SEAT)  # seat
    m.box((0, 0.72, -0.42), (0.42, 0.4, 0.1), SEAT)
    m.box((0, 0.55, -0.7), (0.5, 0.3, 0.3), "#55585f")  # engine
    m.cylinder((0.16, 0.62, -0.92), 0.05, 0.25, "z", CHROME)
    m.cylinder((0, 0.68, 0.3), 0.13, 0.04, "z", DARK, segments=10)  # steering wheel
    m.box((0, 0.3, 0.9), (1.0, 0.12, 0.1), trim)  # bumper
    return m


def horse_body(paint, trim):
    m = Mesh()
    m.sphere((0, 0.95, 0), (0.26, 0.28, 0.62), paint)  # barrel
    m.box((0, 1.15, 0.58), (0.2, 0.36, 0.22), paint)  # neck
    m.box((0, 1.32, 0.78), (0.16, 0.18, 0.36), paint)  # head
    m.box((0, 1.42, 0.62), (0.05, 0.2, 0.3), trim)  # mane
    m.box((0, 1.0, -0.7), (0.06, 0.36, 0.08), trim)  # tail
    m.box((0, 1.2, -0.15), (0.34, 0.08, 0.42), SEAT)  # saddle
    return m


def slide_body(paint, trim):
    m = Mesh()
    m.box((0, 0.42, 0), (0.56, 0.24, 1.3), paint, top=trim)
    m.box((0, 0.58, 0.45), (0.5, 0.14, 0.3), paint)
    m.box((0, 0.72, 0.56), (0.44, 0.18, 0.04), "#b0e0ff")
    m.box((0, 0.6, -0.25), (0.32, 0.1, 0.5), SEAT)
    for x in (-0.3, 0.3):
        m.box((x, 0.12, -0.05), (0.05, 0.05, 1.5), CHROME)  # runners
        m.box((x, 0.2, 0.74), (0.05, 0.2, 0.05), CHROME)
        m.box((x, 0.22, 0.3), (0.03, 0.2, 0.03), CHROME)
        m.box((x, 0.22, -0.4), (0.03, 0.2, 0.03), CHROME)
    return m


BODIES = {"motor": motor_body, "kart": kart_body, "horse": horse_body, "slide": slide_body}
LEGS = [("frontFeet_L", -0.2, 0.6), ("frontFeet_R", 0.2, 0.6), ("rearFeet_L", -0.2, -0.6), ("rearFeet_R", 0.2, -0.6)]


def vehicle(name, kind, paint, trim):
    m = Model()
    chassis = m.node("chassis")
    body = m.node("body", chassis)
    m.node("shell", body, mesh=BODIES[kind](paint, trim))
    if kind in ("motor", "kart"):
        wheels = [("frontwheel", 0.75), ("rearwheel", -0.75)]
        xs = [-0.45, 0.45] if kind == "kart" else [0.0]
        for wname, z in wheels:
            for i, x in enumerate(xs):
                w = m.node(wname + ("_R" if i == 1 else ""), chassis, t=(x, 0.26, z))
                m.node("tyre", w, mesh=wheel_mesh(0.2 if kind == "kart" else 0.12))
    else:
        # Horses and sleds drive on the same two wheels, which are never seen.
        m.node("frontwheel", chassis, t=(0, 0.26, 0.75))
        m.node("rearwheel", chassis, t=(0, 0.26, -0.75))
    if kind == "horse":
        for lname, x, z in LEGS:
            hoof = Mesh()
            hoof.box((0, 0.03, 0), (0.12, 0.06, 0.14), "#202020")
            m.node(lname, chassis, t=(x, 0.02, z), mesh=hoof)
            leg = Mesh()
            leg.box((0, -0.36, 0), (0.1, 0.72, 0.12), paint)
            m.node("leg" + lname[-2:] + ("F" if lname.startswith("front") else "B"), chassis, t=(x, 0.8, z), mesh=leg)
    return m


def horse_motion():
    """The horses' own clips ("Animators/Vehicle/horse"): legs swing in a gallop, tuck in a jump, stand still
    when idle. The hooves stay where the template puts them: they are where the horse stamps the road."""
    m = Model()
    chassis = m.node("chassis")
    nodes = {}
    for lname, x, z in LEGS:
        nodes[lname] = (m.node(lname, chassis, t=(x, 0.02, z)), x, z)
        leg = "leg" + lname[-2:] + ("F" if lname.startswith("front") else "B")
        nodes[leg] = (m.node(leg, chassis, t=(x, 0.8, z)), x, z)

    def gait(length, swing, phases):
        channels = []
        for lname, x, z in LEGS:
            phase = phases[lname]
            leg = "leg" + lname[-2:] + ("F" if lname.startswith("front") else "B")
            keys_r = []
            for k in range(9):
                t = length * k / 8
                a = math.sin(2 * math.pi * (k / 8 + phase))
                keys_r.append((t, quat_axis("x", swing * a)))
            channels.append((nodes[leg][0], "rotation", keys_r, False))
        return channels

    m.clip("idle", gait(1.0, 0.0, {n: 0.0 for n, _, _ in LEGS}))
    m.clip("gallop", gait(0.6, 24.0, {"frontFeet_L": 0.0, "frontFeet_R": 0.1, "rearFeet_L": 0.5, "rearFeet_R": 0.6}))
    m.clip("jump", gait(0.8, 0.0, {n: 0.0 for n, _, _ in LEGS}))
    # Tucked: hold every leg folded for the whole jump.
    name, channels = m.animations[-1]
    for i, (node, path, keys, step) in enumerate(channels):
        tuck = -35 if i < 2 else 35
        channels[i] = (node, path, [(0.0, quat_axis("x", tuck)), (0.8, quat_axis("x", tuck))], step)
    return m


# The rider: legs per skin, fitted to its vehicle; the upper body hangs from "Bip001 Spine" and leans.
SKINS = {
    "skin_biker": ("#d8d8dc", "#202020", "motor"),
    "skin_karter": ("#f0d8c0", "#303030", "kart"),
    "skin_cowboy": ("#c8d4f0", "#6a4020", "horse"),
    "skin_slider": ("#f0f0f4", "#4080c0", "slide"),
}


def legs(trousers, boots, kind):
    # The suit's texture goes onto the skin's renderer: the legs carry its coordinates, in light cloth
    # that the suit colours.
    m = Mesh(uv=True)
    for x in (-0.12, 0.12):
        if kind == "motor":
            m.box((x, 0.25, 0.1), (0.13, 0.13, 0.36), trousers)  # thighs forward
            m.box((x, 0.05, 0.3), (0.12, 0.36, 0.12), trousers)  # shins down to the pegs
            m.box((x, -0.15, 0.34), (0.12, 0.1, 0.2), boots)
        elif kind == "kart":
            m.box((x, 0.0, 0.3), (0.13, 0.13, 0.5), trousers)  # legs straight ahead
            m.box((x, 0.02, 0.6), (0.12, 0.16, 0.12), boots)
        elif kind == "horse":
            x2 = x * 2.2
            m.box((x2, 0.18, 0.05), (0.12, 0.4, 0.14), trousers)  # astride
            m.box((x2, -0.08, 0.08), (0.12, 0.16, 0.2), boots)
        else:
            m.box((x, 0.05, 0.0), (0.13, 0.13, 0.4), trousers)  # kneeling
            m.box((x, -0.08, -0.18), (0.12, 0.12, 0.3), trousers)
            m.box((x, -0.08, -0.36), (0.1, 0.1, 0.12), boots)
    return m


def rider():
    m = Model()
    for name, (trousers, boots, kind) in SKINS.items():
        m.node(name, t=(0, 0.3, 0), mesh=legs(trousers, boots, kind))
    seat = Mesh()
    seat.box((0, 0.32, 0), (0.34, 0.16, 0.26), "#404048")  # hips
    m.node("SkinMesh", mesh=seat)
    bip = m.node("Bip001")
    pelvis = m.node("Bip001 Pelvis", bip, t=(0, 0.3, 0))
    spine = m.node("Bip001 Spine", pelvis, t=(0, 0.08, 0))
    torso = Mesh()
    torso.box((0, 0.25, 0.02), (0.4, 0.44, 0.24), "#e8e8ee")
    torso.box((0, 0.49, 0.02), (0.14, 0.06, 0.14), SKIN)
    m.node("torso", spine, mesh=torso)
    head = Mesh()
    head.sphere((0, 0, 0), 0.15, "#e8e8ee", rings=6, segments=10)
    head.box((0, 0.0, 0.11), (0.22, 0.08, 0.1), "#203040")  # visor
    m.node("head", spine, t=(0, 0.66, 0.02), mesh=head)
    arms = {}
    for side, x in (("L", -0.26), ("R", 0.26)):
        arm = Mesh()
        arm.box((0, -0.08, 0.16), (0.11, 0.11, 0.38), "#e8e8ee")
        arm.box((0, -0.1, 0.38), (0.1, 0.1, 0.1), DARK)  # glove
        arms[side] = m.node("arm_" + side, spine, t=(x, 0.42, 0.02), mesh=arm)
    m.node("Hat", spine, t=(0, 0.8, 0.02))
    m.node("weaponL", arms["L"], t=(0, -0.1, 0.4))
    m.node("weaponR", arms["R"], t=(0, -0.1, 0.4))
    m.node("weaponGunL", arms["L"], t=(0, -0.08, 0.42))
    m.node("weaponGunR", arms["R"], t=(0, -0.08, 0.42))
    m.node("weaponRocket", spine, t=(0.3, 0.55, -0.1))

    def rot(node, axis, keys, step=False):
        return (node, "rotation", [(t, quat_axis(axis, a)) for t, a in keys], step)

    def rot2(node, keys):
        """keys: (time, (x deg, y deg))."""
        return (node, "rotation", [(t, quat_mul(quat_axis("y", b), quat_axis("x", a))) for t, (a, b) in keys], False)

    # Drive loops, at each vehicle's state length, with a small bob of the spine.
    for clip, length in (("drive", 1.0), ("drive_horse", 0.8), ("drive_slide", 1.2)):
        m.clip(clip, [rot(spine, "x", [(length * k / 4, 8 + 3 * math.sin(math.pi * k / 2)) for k in range(5)])])
    # Leaning into a turn: TurnValue -1 is left, 1 right; the spine rolls about the forward axis.
    m.clip("turn_left", [rot(spine, "z", [(0, 22), (1.0, 22)]), rot(arms["L"], "x", [(0, 10), (1.0, 10)])])
    m.clip("turn_right", [rot(spine, "z", [(0, -22), (1.0, -22)]), rot(arms["R"], "x", [(0, 10), (1.0, 10)])])
    # The attack clips below are keyed over 0.5 s and stretched to the state lengths the combat timing
    # was tuned with (the rider controllers' lengths), so a clip ends as its state does.
    lengths = {"attack_swing": 0.55, "attack_backhand": 0.55, "attack_overhead": 0.7, "attack_whip_spin": 0.6,
               "attack_thrust": 0.45, "attack_punch": 0.4, "attack_shoot_onehand": 0.3, "attack_shoot_twohand": 0.4}
    keyed = m.clip

    def clip(name, channels):
        k = lengths.get(name, 0.5) / 0.5
        keyed(name, [(n, path, [(t * k, v) for t, v in keys], step) for n, path, keys, step in channels])

    m.clip = clip
    m.clip("hurt", [rot(spine, "x", [(0, 8), (0.1, -30), (0.5, 8)])])
    m.clip("rocket_attack_start", [rot(arms["R"], "x", [(0, 0), (0.4, -120)])])
    m.clip("rocket_attack", [rot(arms["R"], "x", [(0, -120), (0.2, -60), (0.6, 0)])])
    m.clip("attack_swing", [rot2(arms["R"], [(0, (0, 0)), (0.15, (-40, -60)), (0.3, (10, 70)), (0.5, (0, 0))]),
                            rot(spine, "y", [(0, 0), (0.15, -20), (0.3, 25), (0.5, 0)])])
    m.clip("attack_backhand", [rot2(arms["R"], [(0, (0, 0)), (0.15, (-30, 70)), (0.3, (10, -60)), (0.5, (0, 0))]),
                               rot(spine, "y", [(0, 0), (0.15, 25), (0.3, -20), (0.5, 0)])])
    m.clip("attack_overhead", [rot(arms["R"], "x", [(0, 0), (0.2, -160), (0.32, 30), (0.5, 0)])])
    m.clip("attack_whip_spin", [rot(spine, "y", [(0, 0), (0.125, 90), (0.25, 180), (0.375, 270), (0.5, 360)]),
                                rot(arms["R"], "z", [(0, 0), (0.1, -70), (0.4, -70), (0.5, 0)])])
    m.clip("attack_thrust", [(arms["R"], "translation", [(0, (0.26, 0.42, 0.02)), (0.2, (0.26, 0.42, 0.3)),
                                                         (0.5, (0.26, 0.42, 0.02))], False)])
    m.clip("attack_punch", [(arms["R"], "translation", [(0, (0.26, 0.42, 0.02)), (0.12, (0.26, 0.44, 0.28)),
                                                        (0.5, (0.26, 0.42, 0.02))], False)])
    m.clip("attack_shoot_onehand", [rot2(arms["R"], [(0, (0, 0)), (0.1, (-10, 40)), (0.2, (-20, 40)), (0.5, (0, 0))])])
    m.clip("attack_shoot_twohand", [rot(arms["R"], "x", [(0, 0), (0.1, -10), (0.2, -18), (0.5, 0)]),
                                    rot(arms["L"], "x", [(0, 0), (0.1, -10), (0.2, -18), (0.5, 0)]),
                                    rot(spine, "y", [(0, 0), (0.1, 15), (0.5, 0)])])
    m.clip = keyed
    return m


def crown():
    m = Model()
    mesh = Mesh()
    gold, jewel = "#f0c020", "#e02050"
    # In metres, resting on the rider's "Hat" node.
    mesh.cylinder((0, 0.035, 0), 0.13, 0.07, "y", gold, segments=10, caps=False)
    for k in range(5):
        a = 2 * math.pi * k / 5
        mesh.cylinder((0.11 * math.cos(a), 0.11, 0.11 * math.sin(a)), 0.035, 0.08, "y", gold, segments=4, radius2=0.0)
        mesh.box((0.13 * math.cos(a), 0.035, 0.13 * math.sin(a)), (0.03, 0.03, 0.03), jewel)
    m.node("crown", mesh=mesh)
    return m


# Weapons and hats: each drawn node of the template gets a mesh made in the space of the built-in shape it
# replaces (the template keeps that node's pose and scale): the 2 m cylinder of radius 0.5, the unit cube,
# the sphere 1 m across.
def shape(kind, colour, bands=(), band_colour=None, segments=12):
    m = Mesh()
    if kind == "Cylinder":
        m.cylinder((0, 0, 0), 0.5, 2.0, "y", colour, segments=segments)
        for y in bands:
            m.cylinder((0, y, 0), 0.56, 0.16, "y", band_colour, segments=segments)
    elif kind == "Cube":
        m.box((0, 0, 0), (1, 1, 1), colour)
        for y in bands:
            m.box((0, y, 0), (1.04, 0.12, 1.04), band_colour)
    else:
        m.sphere((0, 0, 0), 0.5, colour, rings=6, segments=segments)
        for y in bands:
            m.cylinder((0, y, 0), 0.47, 0.08, "y", band_colour, segments=segments, caps=False)
    return m


GRIP = ("#3a2a22", (-0.5, 0.5), "#1a1a1a")
WEAPONS = {  # node: (shape, colour, bands, band colour)
    "tire_iron": {"grip": ("Cylinder",) + GRIP, "head": ("Cylinder", "#9aa0a8", (0.9,), "#60666e")},
    "chain_whip": {"grip": ("Cylinder",) + GRIP,
                   "head": ("Cylinder", "#b8bcc4", tuple(-0.9 + 0.2 * i for i in range(10)), "#70747c")},
    "thunder_hammer": {"grip": ("Cylinder",) + GRIP, "shaft": ("Cylinder", "#7a4a20", (0.8,), "#f0d040"),
                       "head": ("Cube", "#8899aa", (0.0,), "#ffe040")},
    "neon_katana": {"grip": ("Cylinder", "#202020", (-0.6, 0.0, 0.6), "#ff40a0"),
                    "head": ("Cube", "#40ffe0", (-0.45,), "#ff40a0")},
    "nail_gun": {"grip": ("Cube", "#333338", (0.3,), "#e0a020"), "barrel": ("Cylinder", "#e0a020", (0.85,), "#333338")},
    "scrap_shotgun": {"grip": ("Cube", "#7a4a20", (), None), "barrel": ("Cylinder", "#666a70", (-0.6, 0.85), "#3a3a40")},
    "frost_repeater": {"grip": ("Cube", "#224466", (), None), "barrel": ("Cylinder", "#9fe0ff", (-0.5, 0.0, 0.5, 0.9), "#e8fbff")},
    "rail_lance": {"grip": ("Cube", "#202030", (), None), "barrel": ("Cylinder", "#5060ff", (-0.7, -0.3, 0.1, 0.5, 0.9), "#a0b0ff")},
}
HATS = {
    "straw_hat": {"brim": ("Cylinder", "#e8c870", (), None), "crown": ("Cylinder", "#e0bc60", (-0.5,), "#c03020")},
    "ranger_hat": {"brim": ("Cylinder", "#8a6a40", (), None), "crown": ("Cylinder", "#7a5a34", (-0.55,), "#3a2a1a")},
    "top_hat": {"brim": ("Cylinder", "#202024", (), None), "crown": ("Cylinder", "#242428", (-0.7,), "#c02030")},
    "bandana": {"cloth": ("Sphere", "#d02828", (0.0,), "#f0f0f0"), "knot": ("Sphere", "#b02020", (), None)},
    "wool_beanie": {"cap": ("Sphere", "#3060c0", (-0.25, 0.05), "#f0f0f0"), "pompom": ("Sphere", "#f0f0f0", (), None)},
    "lion_cap": {"cap": ("Sphere", "#e0a030", (-0.3,), "#a06010"), "ear_L": ("Sphere", "#c08020", (), None),
                 "ear_R": ("Sphere", "#c08020", (), None)},
}


def gear(parts):
    m = Model()
    for node, (kind, colour, bands, band) in parts.items():
        m.node(node, mesh=shape(kind, colour, bands, band))
    return m


THEMES = {  # road, line, wall, wall top, ground, props
    "harbor": ("#33363f", "#f0f0f0", "#8a8f99", "#ff40c0", "#202838"),
    "canyon": ("#5a4030", "#f0e0b0", "#b06a3a", "#e0a060", "#c08050"),
    "frost": ("#6a7480", "#ffffff", "#e8f0f8", "#90c8f0", "#eef4fa"),
    "gauntlet": ("#2a2a2e", "#ffd020", "#60646c", "#ffd020", "#303034"),
    "newyear": ("#3a2a2e", "#ffd060", "#b02020", "#ffc040", "#402020"),
}


def prop(theme, mesh, x, z, k):
    """One piece of roadside scenery at (x, z) in metres, picked by theme and a counter."""
    side = 1 if x > 0 else -1
    if theme == "harbor":
        if k % 2 == 0:
            mesh.box((x, 3.0, z), (0.2, 6.0, 0.2), "#50545c")
            mesh.box((x - side * 0.6, 6.0, z), (1.4, 0.15, 0.3), "#50545c")
            mesh.box((x - side * 1.2, 5.85, z), (0.5, 0.12, 0.4), "#fff8c0")
        else:
            colours = ["#c03030", "#3060c0", "#30a060", "#e0a020"]
            mesh.box((x + side * 2.5, 1.3, z), (2.4, 2.6, 6.0), colours[k % 4], top="#606060")
    elif theme == "canyon":
        if k % 3 == 0:
            mesh.box((x + side * 4, 4.0, z), (5.0, 8.0, 7.0), "#b8683a", top="#d08a50")
        else:
            mesh.box((x, 1.0, z), (0.3, 2.0, 0.3), "#4a8a3a")
            mesh.box((x + 0.3, 1.2, z), (0.3, 0.2, 0.2), "#4a8a3a")
            mesh.box((x + 0.4, 1.5, z), (0.2, 0.6, 0.2), "#4a8a3a")
    elif theme == "frost":
        mesh.cylinder((x, 0.6, z), 0.15, 1.2, "y", "#5a3a20", segments=6)
        for i, (y, r) in enumerate(((1.6, 1.1), (2.5, 0.85), (3.3, 0.6))):
            mesh.cylinder((x, y, z), r, 1.2, "y", "#2a6a4a" if i != 2 else "#f4f8ff", segments=8, radius2=0.05)
    elif theme == "gauntlet":
        mesh.box((x + side * 1.5, 4.0, z), (0.4, 8.0, 0.4), "#70747c")
        mesh.box((x + side * 1.5, 8.0, z), (0.6, 0.3, 3.0), "#ffd020")
        mesh.box((x + side * 1.5, 4.0, z), (0.2, 0.2, 3.0), "#505458")
    else:
        mesh.box((x, 2.0, z), (0.15, 4.0, 0.15), "#402010")
        mesh.sphere((x - side * 0.4, 3.6, z), (0.35, 0.45, 0.35), "#ff3020", rings=5, segments=8)
        mesh.box((x - side * 0.4, 3.0, z), (0.1, 0.15, 0.1), "#ffd040")


STAMP_THEMES = ("canyon", "frost")
STAMP_STRENGTH = 0.6


def segment(theme, length):
    road_c, line_c, wall_c, top_c, ground_c = THEMES[theme]
    m = Model()
    road = Mesh()
    # In the road node's unit cube; the template stretches it to 10 m by `length`.
    road.box((0, 0, 0), (1, 1, 1), road_c)
    dash = 4.0 / length
    z = -0.5 + dash / 2
    while z < 0.5:
        road.box((0, 0.52, z), (0.012, 0.04, dash * 0.5), line_c)
        z += dash * 1.5 if length == 40 else dash * 1.25
    for x in (-0.46, 0.46):
        road.box((x, 0.52, 0), (0.01, 0.04, 1.0), line_c)
    material = None
    if theme in STAMP_THEMES:
        # The road of a theme that stamps darkens where the tyre-mark map is set.
        material = m.add_material({"name": "road", "extras": {"_StampStrength": STAMP_STRENGTH},
                                   "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                            "metallicFactor": 0, "roughnessFactor": 1}})
    m.node("road", mesh=road, material=material)
    for name in ("wall_left", "wall_right"):
        wall = Mesh()
        wall.box((0, 0, 0), (1, 1, 1), wall_c, top=top_c)
        wall.box((0, 0.3, 0), (1.02, 0.12, 1.0), top_c)
        m.node(name, mesh=wall)
    scenery = Mesh()
    for x in (-11.0, 11.0):
        scenery.box((x, -0.15, length / 2), (12.0, 0.3, length), ground_c)
    k = 0
    spacing = 10.0
    z = spacing / 2
    while z < length:
        for x in (-7.0, 7.0):
            prop(theme, scenery, x, z, k)
            k += 1
        z += spacing
    m.node("scenery", mesh=scenery)
    return m


def snow_drift(m):
    """Deep snow over the road: the template stretches x and z to 8 x 10 m and keeps y in metres. A low
    bank of snow, drifts heaped across it and along its edges, a pair of ruts pressed in by earlier riders
    and a few glinting crystals; shades of white and ice blue so it reads as snow, not as a painted slab."""
    mesh = Mesh()
    # Darker than white: the sun and the sky light add up, and pure white would burn out to a flat slab.
    snow, shade, ice = "#d6e2ee", "#aec4dc", "#8aa6c8"
    mesh.box((0, 0.03, 0), (1, 0.06, 1), shade, top=snow)
    seed = 23

    def rnd():
        nonlocal seed
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        return (seed % 10000) / 10000

    # Drifts heaped along both edges, so the patch has a soft border instead of a cut edge.
    for side in (-1, 1):
        for k in range(7):
            z = -0.45 + k * 0.15 + (rnd() - 0.5) * 0.04
            h = 0.2 + rnd() * 0.15
            mesh.sphere((side * (0.47 - rnd() * 0.03), 0.04, z), (0.06 + rnd() * 0.03, h, 0.07 + rnd() * 0.03),
                        snow if k % 2 else shade, rings=4, segments=8)
    # Drifts across the lanes, long and low as the wind lays them.
    for k in range(9):
        x = -0.38 + rnd() * 0.76
        z = -0.42 + k * 0.105
        mesh.sphere((x, 0.05, z), (0.05 + rnd() * 0.06, 0.1 + rnd() * 0.1, 0.025 + rnd() * 0.015),
                    snow if k % 3 else shade, rings=4, segments=8)
    # Ruts: two darker, bluish strips pressed into the surface along the middle lane.
    for x in (-0.04, 0.04):
        mesh.box((x, 0.061, 0), (0.018, 0.004, 1), ice)
    patch = m.node("patch", mesh=mesh)
    # Crystals that catch the light: small unlit flecks over the surface, stretched with the patch.
    sparkle = Mesh()
    for _ in range(40):
        x, z = -0.45 + rnd() * 0.9, -0.45 + rnd() * 0.9
        sparkle.box((x, 0.065, z), (0.006, 0.01, 0.005), "#ffffff")
    m.node("crystals", patch, mesh=sparkle, glow=True)


def element(name):
    m = Model()
    mesh = Mesh()
    glow = False
    if name == "ribbon":
        # Chevrons pointing ahead on a glowing strip, in the unit cube the template stretches to 2 x 6 m.
        mesh.box((0, 0, 0), (1, 1, 1), "#1070c0")
        for k in range(4):
            z = -0.35 + k * 0.22
            for s in (-1, 1):
                mesh.box((s * 0.18, 0.6, z), (0.34, 0.3, 0.03), "#80f0ff")
        glow = True
        m.node("ribbon", mesh=mesh, glow=glow)
    elif name in ("ramp", "ramp_rocket"):
        mesh.box((0, 0, 0), (1, 1, 1), "#e0c040", top="#e8c848")
        for k in range(6):
            mesh.box((0, 0.55, -0.42 + k * 0.17), (0.9, 0.2, 0.05), "#202020")
        for s in (-1, 1):
            mesh.box((s * 0.5, 0, 0), (0.04, 1.3, 1.0), "#202020")
        m.node("deck", mesh=mesh)
        if name == "ramp_rocket":
            holder = m.node("weaponRocket", t=(0, 2.4, 0))
            rocket = Mesh()
            # In the template's capsule space: radius 0.5 along y from -1 to 1.
            rocket.cylinder((0, -0.1, 0), 0.45, 1.3, "y", "#f0f0f0", segments=12)
            rocket.cylinder((0, 0.8, 0), 0.45, 0.5, "y", "#e02020", segments=12, radius2=0.0)
            rocket.cylinder((0, -0.85, 0), 0.3, 0.2, "y", "#404040", segments=10)
            for a in (0, 90, 180, 270):
                c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
                rocket.box((c * 0.55, -0.6, s * 0.55), (0.3 if c else 0.06, 0.5, 0.3 if s else 0.06), "#e02020")
            m.node("warhead", holder, mesh=rocket)
    elif name == "gem":
        top, bottom = (0, 0.75, 0), (0, -0.75, 0)
        ring = [(0.6 * math.cos(2 * math.pi * k / 6), 0.0, 0.6 * math.sin(2 * math.pi * k / 6)) for k in range(6)]
        for k in range(6):
            a, b = ring[k], ring[(k + 1) % 6]
            mesh.tri(top, b, a, (80, 220, 255, 255) if k % 2 else (40, 170, 240, 255))
            mesh.tri(bottom, a, b, (30, 120, 220, 255) if k % 2 else (60, 200, 255, 255))
        m.node("gem", mesh=mesh, glow=True)
    elif name == "barrel":
        mesh.cylinder((0, 0, 0), 0.5, 2.0, "y", "#c02a20", segments=14)
        for y in (-0.6, 0.0, 0.6):
            mesh.cylinder((0, y, 0), 0.52, 0.12, "y", "#f0c020" if y == 0.0 else "#501010", segments=14)
        m.node("barrel", mesh=mesh)
    elif name == "crate":
        mesh.box((0, 0, 0), (0.96, 0.96, 0.96), "#a87038")
        for s in (-1, 1):
            for axis in range(3):
                size = [1.0, 1.0, 1.0]
                size[axis] = 0.08
                c = [0.0, 0.0, 0.0]
                c[axis] = s * 0.48
                for other in range(3):
                    if other == axis:
                        continue
                    bar = list(size)
                    bar[other] = 0.1
                    mesh.box(tuple(c), tuple(bar), "#6a4420")
        m.node("crate", mesh=mesh)
    elif name == "blimp":
        # In the template's capsule space along y (the template lies it along z).
        mesh.sphere((0, 0, 0), (0.5, 1.0, 0.5), "#d0d4dc", rings=8, segments=12)
        mesh.box((0, -0.2, 0.5), (0.2, 0.5, 0.16), "#303038")
        for a in (0, 90, 180, 270):
            c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
            mesh.box((c * 0.4, -0.85, s * 0.4), (0.5 if c else 0.04, 0.3, 0.5 if s else 0.04), "#e02050")
        mesh.cylinder((0, 0.1, 0), 0.505, 0.25, "y", "#ff40c0", segments=12, caps=False)
        m.node("blimp", mesh=mesh)
    elif name == "car":
        # The crossing car: "body", "cabin" and "frontlights" in the unit cubes the template stretches, the
        # wheels in metres on a node of their own.
        body = Mesh()
        body.box((0, 0, 0), (1, 1, 1), "#f0c020", top="#e8b818")
        body.box((0, -0.1, 0.5), (0.9, 0.3, 0.02), "#303030")  # grille
        body.box((0, -0.35, 0), (1.02, 0.2, 1.01), "#202020")  # sills and bumpers
        m.node("body", mesh=body)
        cabin = Mesh()
        cabin.box((0, 0, 0), (1, 1, 1), "#f0c020")
        cabin.box((0, 0.05, 0), (1.02, 0.6, 0.9), "#304860")  # side windows
        cabin.box((0, 0.05, 0), (0.9, 0.6, 1.02), "#304860")  # wind screens
        cabin.box((0, 0.55, 0.1), (0.3, 0.15, 0.25), "#f8f8f8")  # taxi sign
        m.node("cabin", mesh=cabin)
        lights = Mesh()
        lights.box((-0.3, 0, 0), (0.3, 1, 1), "#fff8c0")
        lights.box((0.3, 0, 0), (0.3, 1, 1), "#fff8c0")
        m.node("frontlights", mesh=lights, glow=True)
        wheels = Mesh()
        for x in (-0.85, 0.85):
            for z in (-1.3, 1.3):
                wheels.cylinder((x, 0.32, z), 0.32, 0.24, "x", TYRE, segments=14)
                wheels.cylinder((x * 1.02, 0.32, z), 0.18, 0.24, "x", RIM, segments=10)
        m.node("wheels", mesh=wheels)
    elif name == "snow_deep":
        snow_drift(m)
    else:
        colour, blot = {"mud": ("#4a3020", "#3a2214"), "sand_soft": ("#d8b070", "#e8c888")}[name]
        mesh.box((0, 0, 0), (1, 1, 1), colour)
        seed = 11
        for _ in range(12):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            x = (seed % 1000) / 1000 * 0.8 - 0.4
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            z = (seed % 1000) / 1000 * 0.8 - 0.4
            mesh.box((x, 0.6, z), (0.12, 0.4, 0.1), blot)
        m.node("patch", mesh=mesh)
    return m


# The walker: a standing figure under "body" (its legs and arms swing in the clips) while it lives, and the
# rag doll's own parts on the "Bip001" bones, fitted to their colliders, for when it is thrown. The rag doll
# is hidden (its skeleton inactive) until then, and the figure is hidden as it falls.
SHIRT, JEANS, SHOES, HAIR = "#3f86c8", "#2e3d5c", "#202024", "#3a2616"
WALKER_LIMBS = [("leg_L", (-0.1, 0.0, 0.0)), ("leg_R", (0.1, 0.0, 0.0)),
                ("arm_L", (-0.26, 0.6, 0.0)), ("arm_R", (0.26, 0.6, 0.0))]


def walker_head(mesh, centre, r):
    x, y, z = centre
    mesh.sphere(centre, r, SKIN, rings=6, segments=10)
    mesh.sphere((x, y + r * 0.35, z - r * 0.1), (r * 1.05, r * 0.75, r * 1.05), HAIR, rings=4, segments=10)
    for s in (-1, 1):
        mesh.box((x + s * r * 0.4, y + r * 0.1, z + r * 0.92), (r * 0.22, r * 0.22, r * 0.1), "#181818")


def leg_mesh(top, length):
    m = Mesh()
    m.box((0, top - length / 2, 0), (0.14, length, 0.16), JEANS)
    m.box((0, top - length - 0.03, 0.04), (0.14, 0.08, 0.25), SHOES)
    return m


def arm_mesh():
    m = Mesh()
    m.box((0, -0.13, 0), (0.12, 0.28, 0.13), SHIRT)
    m.box((0, -0.42, 0), (0.09, 0.3, 0.1), SKIN)
    m.box((0, -0.6, 0.01), (0.09, 0.08, 0.1), SKIN)
    return m


def walker():
    m = Model()
    figure = Mesh()
    figure.box((0, 0.03, 0), (0.36, 0.2, 0.22), JEANS)  # hips
    figure.box((0, 0.36, 0), (0.42, 0.5, 0.24), SHIRT, top="#3470a8")  # torso
    figure.box((0, 0.55, 0.121), (0.1, 0.1, 0.01), "#f0f0f0")  # collar
    figure.box((0, 0.66, 0), (0.1, 0.1, 0.1), SKIN)  # neck
    walker_head(figure, (0, 0.8, 0), 0.13)
    body = m.node("body", t=(0, 0.9, 0), mesh=figure)
    limbs = {}
    for name, t in WALKER_LIMBS:
        mesh = leg_mesh(0.0, 0.82) if name.startswith("leg") else arm_mesh()
        limbs[name] = m.node(name, body, t=t, mesh=mesh)
    # The rag doll, on the template's bones: pelvis at 1 m, spine 0.3 m above it, head 0.45 m above that,
    # thighs 0.45 m below the pelvis.
    bip = m.node("Bip001")
    pelvis_mesh = Mesh()
    pelvis_mesh.box((0, 0, 0), (0.35, 0.25, 0.22), JEANS)
    pelvis = m.node("Bip001 Pelvis", bip, t=(0, 1, 0), mesh=pelvis_mesh)
    spine_mesh = Mesh()
    spine_mesh.box((0, 0.1, 0), (0.4, 0.45, 0.25), SHIRT, top="#3470a8")
    for s in (-1, 1):
        spine_mesh.box((s * 0.26, 0.05, 0), (0.12, 0.28, 0.13), SHIRT)
        spine_mesh.box((s * 0.26, -0.24, 0), (0.09, 0.3, 0.1), SKIN)
    spine = m.node("Bip001 Spine", pelvis, t=(0, 0.3, 0), mesh=spine_mesh)
    head_mesh = Mesh()
    walker_head(head_mesh, (0, 0.02, 0), 0.12)
    m.node("Bip001 Head", spine, t=(0, 0.45, 0), mesh=head_mesh)
    for name, x in (("Bip001 L Thigh", -0.1), ("Bip001 R Thigh", 0.1)):
        m.node(name, pelvis, t=(x, -0.45, 0), mesh=leg_mesh(0.4, 0.8))

    def swing(node, length, degrees, phase):
        keys = [(length * k / 8, quat_axis("x", degrees * math.sin(2 * math.pi * (k / 8 + phase)))) for k in range(9)]
        return (limbs[node], "rotation", keys, False)

    def bob(length, height, beats):
        keys = [(length * k / 8, (0, 0.9 + height * abs(math.sin(beats * math.pi * k / 8)), 0)) for k in range(9)]
        return (body, "translation", keys, False)

    # Idle at the state's 2 s: arms hang and sway a little, the figure breathes; every limb keyed, so a fade
    # from walking brings the legs back together.
    m.clip("idle", [swing("arm_L", 2.0, 4, 0.0), swing("arm_R", 2.0, 4, 0.5), swing("leg_L", 2.0, 0, 0.0),
                    swing("leg_R", 2.0, 0, 0.0), bob(2.0, 0.008, 2)])
    # Walking at the state's 1 s, two steps a loop (the state's root motion moves the walker 1.2 m): legs and
    # the opposite arms swing, the figure rises over each step.
    m.clip("walk", [swing("leg_L", 1.0, 26, 0.0), swing("leg_R", 1.0, 26, 0.5), swing("arm_L", 1.0, 20, 0.5),
                    swing("arm_R", 1.0, 20, 0.0), bob(1.0, 0.03, 2)])
    return m


# The bosses: each node the boss templates draw gets a mesh in the space of the built-in shape it used to be
# (the unit cube, the 2 m cylinder and capsule of radius 0.5, the sphere 1 m across), on a node with the
# template's own pose and scale, so the template's nodes, and the code's "attackTarget", "root", "LookAt",
# "body", "wheel" and "cannon", stay where they were.
def R(axis, degrees):
    return quat_axis(axis, degrees)


def beast_parts(main, under, eye, dark):
    torso = Mesh()
    torso.box((0, 0, 0), (1, 1, 1), main, top=main)
    for z in (-0.36, -0.18, 0.0, 0.18, 0.36):
        torso.box((0, 0.06, z), (1.02, 0.9, 0.06), dark)  # stripes over the back and flanks
    for k in range(6):
        torso.cylinder((0, 0.56, -0.4 + 0.16 * k), 0.05, 0.14, "y", under, segments=4, radius2=0.0)  # spines
    belly = Mesh()
    belly.box((0, 0, 0), (1, 1, 1), under)
    belly.box((0, -0.2, 0), (0.7, 0.62, 0.9), dark)
    leg = Mesh()
    leg.cylinder((0, 0, 0), 0.5, 2.0, "y", under, segments=10)
    leg.cylinder((0, 0.55, 0), 0.53, 0.3, "y", dark, segments=10)
    leg.cylinder((0, -0.88, 0.05), 0.6, 0.26, "y", main, segments=10)  # paw
    for x in (-0.3, 0.0, 0.3):
        leg.box((x, -0.95, 0.62), (0.14, 0.12, 0.24), "#f4f0e0")  # claws
    tail = Mesh()
    tail.cylinder((0, 0, 0), 0.5, 2.0, "y", main, segments=8, radius2=0.3)
    tail.sphere((0, 1.15, 0), (0.75, 0.45, 0.75), dark, rings=4, segments=8)
    head = Mesh()
    head.sphere((0, 0, 0), 0.5, main, rings=7, segments=12)
    head.box((0, -0.26, 0.3), (0.62, 0.16, 0.36), under)  # jaw
    for k in range(5):
        head.box((-0.2 + 0.1 * k, -0.16, 0.45), (0.06, 0.07, 0.05), "#fafaf0")  # teeth
    head.box((0, 0.1, 0.43), (0.72, 0.08, 0.1), dark)  # brow
    head.cylinder((0, 0.52, 0.05), 0.09, 0.3, "y", "#f0c020", segments=6, radius2=0.0)  # horn
    for x in (-0.36, 0.36):
        head.cylinder((x, 0.36, -0.05), 0.1, 0.22, "y", dark, segments=5, radius2=0.0)  # ears
        head.box((x * 1.2, -0.05, 0.05), (0.16, 0.5, 0.5), under)  # cheeks, the festival mask's frills
    eye_mesh = Mesh()
    eye_mesh.sphere((0, 0, 0), 0.5, "#f8f4e8", rings=5, segments=8)
    eye_mesh.sphere((0, 0.02, 0.3), 0.28, eye, rings=4, segments=8)
    return torso, belly, leg, tail, head, eye_mesh


def beast(main, under, eye, dark):
    torso, belly, leg, tail, head, eye_mesh = beast_parts(main, under, eye, dark)
    m = Model()
    m.node("attackTarget", t=(0, 2.2, 0))
    root = m.node("root")
    m.node("torso", root, t=(0, 2.0, 0), s=(2.4, 1.8, 3.6), mesh=torso)
    m.node("belly", root, t=(0, 1.4, 0), s=(2.0, 0.6, 3.0), mesh=belly)
    for name, x, z in (("leg_fl", -0.9, 1.3), ("leg_fr", 0.9, 1.3), ("leg_rl", -0.9, -1.3), ("leg_rr", 0.9, -1.3)):
        m.node(name, root, t=(x, 0.7, z), s=(0.6, 0.7, 0.6), mesh=leg)
    m.node("tail", root, t=(0, 2.4, -2.3), r=R("x", -50), s=(0.3, 0.6, 0.3), mesh=tail)
    neck = m.node("neck", root, t=(0, 2.9, 1.9))
    m.node("head", neck, t=(0, 0, 0.3), s=(1.6, 1.4, 1.8), mesh=head)
    m.node("eye_l", neck, t=(-0.45, 0.35, 1.0), s=(0.25, 0.25, 0.25), mesh=eye_mesh)
    m.node("eye_r", neck, t=(0.45, 0.35, 1.0), s=(0.25, 0.25, 0.25), mesh=eye_mesh)
    m.node("LookAt", neck, t=(0, -0.1, 1.1))
    return m


def hauler(hull_c, cab_c, barrel_c, trim):
    glass = "#30465e"
    m = Model()
    m.node("attackTarget", t=(0, 1.6, 0))
    body = m.node("body")
    hull = Mesh()
    hull.box((0, 0, 0), (1, 1, 1), hull_c)
    hull.box((0, -0.05, 0.505), (0.8, 0.5, 0.02), "#202024")  # grille
    for x in (-0.36, 0.36):
        hull.box((x, 0.3, 0.505), (0.14, 0.12, 0.02), "#fff4b0")  # headlights
    for z in (-0.5, 0.5):
        hull.box((0, -0.38, z), (1.04, 0.22, 0.06), "#3a3a40")  # bumpers
    for k in range(6):
        hull.box((0, 0.28, -0.4 + 0.16 * k), (1.03, 0.14, 0.08), trim if k % 2 else "#202024")  # hazard band
    m.node("hull", body, t=(0, 1.2, 0), s=(2.6, 1.1, 4.8), mesh=hull)
    cab = Mesh()
    cab.box((0, 0, 0), (1, 1, 1), cab_c)
    cab.box((0, 0.1, 0.505), (0.84, 0.5, 0.02), glass)  # windscreen
    cab.box((0, 0.1, 0.1), (1.02, 0.45, 0.5), glass)  # side windows
    for x in (-0.3, -0.1, 0.1, 0.3):
        cab.box((x, 0.56, 0.3), (0.12, 0.12, 0.12), "#ffd040")  # roof lamps
    for x in (-0.46, 0.46):
        cab.cylinder((x, 0.6, -0.35), 0.05, 1.0, "y", "#6a6e76", segments=8)  # exhaust stacks
    m.node("cab", body, t=(0, 2.1, 1.2), s=(2.2, 0.8, 1.6), mesh=cab)
    turret = m.node("turret", body, t=(0, 2.0, -1.0))
    base = Mesh()
    base.cylinder((0, 0, 0), 0.5, 2.0, "y", cab_c, segments=14)
    base.cylinder((0, 0.7, 0), 0.53, 0.5, "y", "#303034", segments=14, caps=False)
    for k in range(8):
        a = 2 * math.pi * k / 8
        base.box((0.52 * math.cos(a), 0.0, 0.52 * math.sin(a)), (0.06, 0.5, 0.06), "#9aa0a8")  # rivets
    m.node("turret_base", turret, t=(0, 0.15, 0), s=(1.2, 0.15, 1.2), mesh=base)
    cannon = m.node("cannon", turret, t=(0, 0.5, 0))
    barrel = Mesh()
    barrel.cylinder((0, 0, 0), 0.5, 2.0, "y", barrel_c, segments=12)
    barrel.cylinder((0, 0.9, 0), 0.66, 0.22, "y", "#101012", segments=12)  # muzzle
    barrel.cylinder((0, -0.85, 0), 0.75, 0.32, "y", "#3a3a40", segments=12)  # breech
    barrel.cylinder((0, 0.2, 0), 0.55, 0.12, "y", trim, segments=12, caps=False)
    m.node("barrel", cannon, t=(0, 0, 0.8), r=R("x", 90), s=(0.35, 0.8, 0.35), mesh=barrel)
    wheels = m.node("wheel")
    tyre = Mesh()
    tyre.cylinder((0, 0, 0), 0.5, 2.0, "y", "#19191b", segments=16)
    tyre.cylinder((0, 0, 0), 0.3, 2.08, "y", "#8a9098", segments=8)  # hub
    tyre.cylinder((0, 0, 0), 0.1, 2.2, "y", trim, segments=6)
    for k in range(12):
        a = 2 * math.pi * k / 12
        tyre.box((0.5 * math.cos(a), 0, 0.5 * math.sin(a)), (0.1, 1.8, 0.1), "#101010")  # tread
    for name, x, z in (("wheel_fl", -1.35, 1.6), ("wheel_fr", 1.35, 1.6), ("wheel_rl", -1.35, -1.6),
                       ("wheel_rr", 1.35, -1.6)):
        m.node(name, wheels, t=(x, 0.55, z), r=R("z", 90), s=(1.1, 0.25, 1.1), mesh=tyre)
    return m


def gunship():
    white, grey, glass, red = "#e6eaf0", "#4c5866", "#30465e", "#d02830"
    m = Model()
    m.node("attackTarget")
    body = m.node("body")
    # The fuselage and boom lie along z: their shapes' y is forward, their -z up.
    fuselage = Mesh()
    fuselage.cylinder((0, 0, 0), 0.5, 1.0, "y", white, segments=14, caps=False)
    fuselage.sphere((0, 0.5, 0), 0.5, white, rings=6, segments=14)
    fuselage.sphere((0, -0.5, 0), 0.5, white, rings=6, segments=14)
    fuselage.sphere((0, 0.62, -0.2), (0.4, 0.36, 0.34), glass, rings=5, segments=10)  # canopy
    fuselage.cylinder((0, -0.15, 0), 0.51, 0.14, "y", red, segments=14, caps=False)
    fuselage.box((0.5, -0.2, -0.05), (0.04, 0.4, 0.36), grey)  # doors
    fuselage.box((-0.5, -0.2, -0.05), (0.04, 0.4, 0.36), grey)
    m.node("fuselage", body, t=(0, 0, 0.3), r=R("x", 90), s=(1.6, 1.6, 2.2), mesh=fuselage)
    boom = Mesh()
    boom.cylinder((0, 0, 0), 0.5, 2.0, "y", white, segments=10, radius2=0.32)
    boom.box((0, -0.8, -0.9), (0.14, 0.35, 1.6), red)  # fin
    boom.box((0, -0.75, 0.1), (2.4, 0.25, 0.12), grey)  # tailplane
    m.node("tailboom", body, t=(0, 0.3, -2.8), r=R("x", 90), s=(0.35, 1.6, 0.35), mesh=boom)
    for name, size in (("rotor", (1, 1, 1)), ("rotor_cross", (1, 1, 1))):
        blade = Mesh()
        blade.box((0, 0, 0), size, grey)
        if name == "rotor":
            for x in (-0.47, 0.47):
                blade.box((x, 0, 0), (0.06, 1.05, 1.05), red)  # tips
            blade.box((0, -2.5, 0), (0.03, 4.0, 0.4), "#303a44")  # mast
        else:
            for z in (-0.47, 0.47):
                blade.box((0, 0, z), (1.05, 1.05, 0.06), red)
        m.node(name, body, t=(0, 1.05, 0.2), s=(7.0, 0.06, 0.35) if name == "rotor" else (0.35, 0.06, 7.0),
               mesh=blade)
    skid = Mesh()
    skid.box((0, 0, 0), (1, 1, 1), grey)
    skid.box((0, 0.8, 0.5), (1, 1.8, 0.05), grey)  # turned up in front
    for z in (-0.25, 0.25):
        skid.box((0, 1.4, z), (0.8, 2.0, 0.04), grey)  # struts
    for name, x in (("skid_l", -0.8), ("skid_r", 0.8)):
        m.node(name, body, t=(x, -1.0, 0.3), s=(0.12, 0.12, 2.6), mesh=skid)
    cannon = m.node("cannon", body, t=(0, -0.8, 1.4))
    gun = Mesh()
    gun.cylinder((0, -0.5, 0), 0.5, 1.0, "y", "#26262a", segments=10)
    for k in range(3):
        a = 2 * math.pi * k / 3
        gun.cylinder((0.22 * math.cos(a), 0.4, 0.22 * math.sin(a)), 0.13, 1.2, "y", "#141416", segments=6)
    gun.cylinder((0, 0.9, 0), 0.42, 0.14, "y", "#3a3a40", segments=10, caps=False)
    m.node("gun", cannon, t=(0, 0, 0.5), r=R("x", 90), s=(0.25, 0.5, 0.25), mesh=gun)
    return m


def beast_motion():
    """The beasts' clips ("Animators/Boss/beast"), shared by the four: they move the legs and the tail only,
    since the code sways "root" and turns the head towards the racer itself."""
    m = Model()
    root = m.node("root")
    legs = {name: m.node(name, root, t=(x, 0.7, z)) for name, x, z in
            (("leg_fl", -0.9, 1.3), ("leg_fr", 0.9, 1.3), ("leg_rl", -0.9, -1.3), ("leg_rr", 0.9, -1.3))}
    tail = m.node("tail", root, t=(0, 2.4, -2.3), r=R("x", -50))

    def legs_x(keys_by_leg):
        return [(legs[n], "rotation", [(t, R("x", a)) for t, a in keys], False) for n, keys in keys_by_leg.items()]

    def tail_keys(keys):
        # The tail's own tilt, then a wag (about its length) and a lift.
        return (tail, "rotation", [(t, quat_mul(R("x", -50 + lift), R("z", wag))) for t, wag, lift in keys], False)

    def trot(length, swing):
        out = {}
        for n, phase in (("leg_fl", 0.0), ("leg_rr", 0.0), ("leg_fr", 0.5), ("leg_rl", 0.5)):
            out[n] = [(length * k / 8, swing * math.sin(2 * math.pi * (k / 8 + phase))) for k in range(9)]
        return out

    # Running at the state's 0.8 s: a trot, diagonal legs together, the tail swinging.
    m.clip("run", legs_x(trot(0.8, 22)) +
           [tail_keys([(0.8 * k / 4, 18 * math.sin(math.pi * k / 2), 0) for k in range(5)])])
    # The throw, 0.75 s: the front legs rear up while the wind-up lasts, then come down.
    rear = [(0, 0), (0.3, -38), (0.5, -38), (0.75, 0)]
    m.clip("attack01", legs_x({"leg_fl": rear, "leg_fr": rear, "leg_rl": [(0, 0), (0.3, 12), (0.75, 0)],
                               "leg_rr": [(0, 0), (0.3, 12), (0.75, 0)]}) +
           [tail_keys([(0, 0, 0), (0.3, 0, 30), (0.75, 0, 0)])])
    # The last throw of a burst, 0.6 s: a stamp of the front legs and a lash of the tail.
    stamp = [(0, 0), (0.15, -25), (0.3, 10), (0.6, 0)]
    m.clip("attack03", legs_x({"leg_fl": stamp, "leg_fr": stamp, "leg_rl": [(0, 0), (0.6, 0)],
                               "leg_rr": [(0, 0), (0.6, 0)]}) +
           [tail_keys([(0, 0, 0), (0.15, -35, 10), (0.3, 35, 10), (0.6, 0, 0)])])
    # Defeated, 1 s: the legs give way outwards and the tail drops; the last pose holds.
    splay = {n: [(0, R("z", 0)), (0.6, R("z", 60 if x < 0 else -60)), (1.0, R("z", 70 if x < 0 else -70))]
             for n, x in (("leg_fl", -1), ("leg_rl", -1), ("leg_fr", 1), ("leg_rr", 1))}
    m.clip("dead", [(legs[n], "rotation", keys, False) for n, keys in splay.items()] +
           [tail_keys([(0, 0, 0), (0.6, 0, -30), (1.0, 0, -40)])])
    return m


BOSSES = {  # the four beasts' body, underside, eye and stripe colours; the haulers' hull, cab, barrel, trim
    "lantern_beast": ("beast", ("#d91f1a", "#f2bf33", "#1a0d00", "#8a1010")),
    "golden_lantern_beast": ("beast", ("#f2bf26", "#d9331a", "#1a0d00", "#b07a10")),
    "jade_lantern_beast": ("beast", ("#33a673", "#e6d999", "#990d0d", "#1a6a48")),
    "dune_behemoth": ("beast", ("#c79e61", "#e6cc99", "#1a0d00", "#8a6a3a")),
    "iron_hauler": ("hauler", ("#5a6068", "#d9a020", "#333338", "#f0c020")),
    "iron_hauler_mk2": ("hauler", ("#40475a", "#d92619", "#333338", "#f0f0f0")),
    "whiteout_gunship": ("gunship", ()),
}


def models():
    out = {}
    for name, kind, paint, trim in VEHICLES:
        out["Models/Motorcycle/" + name] = vehicle(name, kind, paint, trim)
    out["Models/Motorcycle/horse_motion"] = horse_motion()
    out["Models/Player/player"] = rider()
    out["Models/Information/crown"] = crown()
    for theme in THEMES:
        for length in (20, 40):
            out[f"Models/Map/{theme}/straight{length}"] = segment(theme, length)
    for name, parts in WEAPONS.items():
        out["Models/Weapon/" + name] = gear(parts)
    for name, parts in HATS.items():
        out["Models/Hat/" + name] = gear(parts)
    for name in ("ribbon", "ramp", "ramp_rocket", "gem", "barrel", "crate", "blimp", "mud", "sand_soft", "snow_deep",
                 "car"):
        out["Models/MapElement/" + name] = element(name)
    out["Models/MapElement/walker"] = walker()
    out["Models/Boss/beast_motion"] = beast_motion()
    for name, (kind, colours) in BOSSES.items():
        out["Models/Boss/" + name] = {"beast": beast, "hauler": hauler, "gunship": gunship}[kind](*colours)
    return out


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    for path, model in sorted(models().items()):
        target = os.path.join(content, path + ".glb")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(model.glb())


if __name__ == "__main__":
    main()
