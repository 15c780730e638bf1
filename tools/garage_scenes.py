#!/usr/bin/env python3
"""Writes the two garage scenes, "Scenes/MotorcycleScene" and "Scenes/WeaponScene", and the placeholder weapon
"Entities/Dress/Weapon/shoes": a lit garage room of the engine's shapes (floor, walls, ceiling and its lamps,
racks, tool boxes and tools, and each garage's own props under the names its layout lists), the camera framing
the item above the bottom panel, and the canvas with the arrows, back button, name and tag holder. The output
is checked in; run this again after changing the room:

    python3 tools/garage_scenes.py [content-dir]
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def lit(colour):
    return {"shader": "Standard", "color": colour}


def glow(colour):
    return {"shader": "Unlit/Transparent", "color": colour}


def shape(name, mesh, pos, scale, colour, rot=None, children=None, material=None):
    node = {"name": name, "transform": {"position": pos, "scale": scale},
            "components": [{"type": "MeshFilter", "mesh": mesh},
                           {"type": "MeshRenderer", "material": material or lit(colour)}]}
    if rot:
        node["transform"]["rotation"] = rot
    if children:
        node["children"] = children
    return node


def box(name, pos, scale, colour, rot=None, children=None):
    return shape(name, "Cube", pos, scale, colour, rot, children)


def group(name, pos, children, rot=None, scale=None):
    node = {"name": name, "transform": {"position": pos}, "children": children}
    if rot:
        node["transform"]["rotation"] = rot
    if scale:
        node["transform"]["scale"] = scale
    return node


# --- The room both garages share -----------------------------------------------------------------------------

CONCRETE = [0.34, 0.36, 0.40, 1]
STRIPE = [0.95, 0.72, 0.12, 1]
WALL = [0.30, 0.42, 0.58, 1]
WALL_LOW = [0.22, 0.28, 0.38, 1]
CEILING = [0.20, 0.22, 0.26, 1]
STEEL = [0.62, 0.65, 0.70, 1]
RED = [0.80, 0.16, 0.14, 1]
ORANGE = [0.92, 0.46, 0.12, 1]
WOOD = [0.55, 0.36, 0.20, 1]
DARK = [0.12, 0.12, 0.14, 1]


def floor():
    stripes = [box("stripe%d" % i, [x, 0.51, 0], [0.04, 0.02, 0.9], STRIPE) for i, x in enumerate((-0.32, 0.32))]
    return box("SHW_Floor_01_01", [0, -0.1, 1], [12, 0.2, 14], CONCRETE, children=stripes)


def walls():
    # The back wall with a darker skirting band, and the two side walls.
    return group("SHW_Wall_01_01", [0, 0, 0], [
        box("back", [0, 2.6, 5.2], [12, 5.4, 0.2], WALL, children=[
            box("skirting", [0, -0.42, -0.6], [1, 0.16, 0.5], WALL_LOW)]),
        box("left", [-4.2, 2.6, 0], [0.2, 5.4, 12], WALL),
        box("right", [4.2, 2.6, 0], [0.2, 5.4, 12], WALL),
    ])


def ceiling():
    return box("SHW_Ceiling_01_03", [0, 5.0, 1], [12, 0.2, 14], CEILING)


def light_mesh():
    lamp = [1.0, 0.97, 0.86, 1]
    return group("LightMesh", [0, 4.86, 0], [
        shape("lamp%d" % i, "Cube", [x, 0, z], [1.8, 0.06, 0.3], lamp, material=glow(lamp))
        for i, (x, z) in enumerate(((-1.6, 1.5), (1.6, 1.5), (-1.6, 3.8), (1.6, 3.8)))])


def rack(x):
    # Steel shelving against the back wall: four uprights and three shelves.
    parts = [box("post%d" % i, [px, 1.1, pz], [0.06, 2.2, 0.06], STEEL)
             for i, (px, pz) in enumerate(((-0.7, -0.25), (0.7, -0.25), (-0.7, 0.25), (0.7, 0.25)))]
    parts += [box("shelf%d" % i, [0, y, 0], [1.5, 0.05, 0.56], STEEL) for i, y in enumerate((0.25, 1.0, 1.75))]
    return group("SHW_Rack_02_01", [x, 0, 4.7], parts)


def toolbox(name, pos, colour):
    return box(name, pos, [0.7, 0.34, 0.36], colour, children=[
        box("lid", [0, 0.55, 0], [1.02, 0.12, 1.04], DARK),
        box("handle", [0, 0.78, 0], [0.4, 0.12, 0.12], STEEL)])


def tools_on_pegboard(extra):
    # A pegboard on the back wall with the tools hanging from it.
    board = box("pegboard", [0, 0, 0], [2.2, 1.2, 0.04], [0.62, 0.48, 0.32, 1])
    items = [
        group("Items_Wrench_01", [-0.75, 0.1, -0.06], [
            box("shaft", [0, 0, 0], [0.06, 0.6, 0.03], STEEL),
            box("jaw", [0, 0.32, 0], [0.18, 0.1, 0.03], STEEL)], rot=[0, 0, 20]),
        group("Items_Spanner_01", [-0.35, 0.1, -0.06], [
            box("shaft", [0, 0, 0], [0.05, 0.55, 0.03], STEEL),
            shape("ring", "Cylinder", [0, 0.3, 0], [0.14, 0.015, 0.14], STEEL, rot=[90, 0, 0])], rot=[0, 0, -15]),
        group("Items_Hammer_01", [0.1, 0.05, -0.06], [
            box("handle", [0, 0, 0], [0.06, 0.6, 0.04], WOOD),
            box("head", [0, 0.3, 0], [0.26, 0.1, 0.08], DARK)]),
        group("Items_GolfClub_01", [0.55, 0.0, -0.06], [
            box("shaft", [0, 0, 0], [0.03, 0.9, 0.03], STEEL),
            box("head", [0.05, -0.45, 0], [0.14, 0.07, 0.05], DARK)], rot=[0, 0, -8]),
    ] + extra
    return group("pegboardGroup", [1.6, 2.0, 5.08], [board] + items)


def bunting(name, y):
    # Strings of coloured pennants along both side walls.
    colours = [RED, STRIPE, [0.2, 0.6, 0.9, 1], [0.3, 0.75, 0.35, 1]]

    def string(side, x):
        flags = [box("flag%d" % i, [0, 0, -4.4 + i * 0.8], [0.02, 0.3, 0.26], colours[i % 4], rot=[45, 0, 0])
                 for i in range(12)]
        return group(side, [x, y, 0], [box("string", [0, 0.18, 0.0], [0.015, 0.015, 9.6], DARK)] + flags)

    return group(name, [0, 0, 0], [string("left", -4.05), string("right", 4.05)])


def camera(pos, pitch):
    return {"name": "MainCamera", "tag": "MainCamera", "transform": {"position": pos, "rotation": [pitch, 0, 0]},
            "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 60,
                            "clearFlags": "SolidColor", "backgroundColor": [0.1, 0.11, 0.14, 1]}]}


def sun():
    return {"name": "Sun", "transform": {"rotation": [40, -25, 0]},
            "components": [{"type": "Light", "color": [1, 0.96, 0.9], "intensity": 1.1}]}


# --- The canvas ------------------------------------------------------------------------------------------------

def rect(anchor_min, anchor_max, pos, size, pivot=None):
    r = {"anchorMin": anchor_min, "anchorMax": anchor_max, "anchoredPosition": pos, "sizeDelta": size}
    if pivot:
        r["pivot"] = pivot
    return r


def full_rect():
    return rect([0, 0], [1, 1], [0, 0], [0, 0])


def button(name, r, sprite, active=True):
    node = {"name": name, "rect": r, "components": [
        {"type": "Image", "sprite": "UI/Atlas/game:" + sprite}, {"type": "CanvasGroup"}, {"type": "CustomButton"}]}
    if not active:
        node["active"] = False
    return node


def canvas():
    arrow_y = 150
    return {"name": "Canvas", "prefab": "UI/Prefabs/Common/ScreenCanvas", "children": [
        {"name": "SafeArea", "rect": full_rect(), "components": [{"type": "ScreenAdapter"}], "children": [
            {"name": "FullScreenEvent", "rect": full_rect(),
             "components": [{"type": "Image", "color": [0, 0, 0, 0]}, {"type": "WidgetEvent"}]},
            # Clear of the back button; a long name wraps onto a second line.
            {"name": "name", "rect": rect([0.5, 1], [0.5, 1], [24, -100], [500, 100], [0.5, 1]), "components": [
                {"type": "Text", "fontSize": 40, "fontStyle": "Bold", "color": "#FFFFFF", "alignment": "MiddleCenter",
                 "horizontalOverflow": "Wrap", "richText": True, "raycastTarget": False},
                {"type": "Shadow", "effectColor": [0.05, 0.05, 0.1, 0.8], "effectDistance": [3, -3]}]},
            {"name": "tagBox", "rect": rect([0.5, 1], [0.5, 1], [0, -236], [480, 60])},
            button("leftArrow", rect([0, 0.5], [0, 0.5], [64, arrow_y], [96, 96]), "shop_arrow_left", False),
            button("rightArrow", rect([1, 0.5], [1, 0.5], [-64, arrow_y], [96, 96]), "shop_arrow_right", False),
            # Starts off the screen's left edge and slides in to its place.
            {"name": "gobackHolder", "rect": rect([0, 1], [0, 1], [20, -104], [96, 96], [0, 1]), "children": [
                button("goback", rect([0, 1], [0, 1], [-170, 0], [96, 96], [0, 1]), "shop_back")]},
            {"name": "BottomPage", "rect": full_rect(), "components": [{"type": "CanvasGroup"}]},
            {"name": "PopupLayer", "rect": full_rect()},
        ]},
    ]}


# --- The two scenes --------------------------------------------------------------------------------------------

def room(props):
    return group("NormalRoom", [0, 0, 0], [floor(), walls(), ceiling(), light_mesh(), rack(-2.5),
                                            toolbox("Items_ToolBox_01", [-2.5, 1.2, 4.7], RED),
                                            toolbox("Items_ToolBox_02", [3.1, 0.17, 3.8], ORANGE)] + props)


def motorcycle_props():
    wheel = shape("wheel", "Cylinder", [-3.6, 0.42, 3.2], [0.84, 0.09, 0.84], DARK, rot=[80, 30, 0], children=[
        shape("rim", "Cylinder", [0, 0.6, 0], [0.6, 0.4, 0.6], STEEL)])
    return [
        tools_on_pegboard([group("Items_WaterBottle_02", [0.9, -0.75, -0.12], [
            shape("bottle", "Cylinder", [0, 0, 0], [0.1, 0.14, 0.1], [0.25, 0.6, 0.95, 1]),
            shape("cap", "Cylinder", [0, 0.16, 0], [0.06, 0.03, 0.06], DARK)])]),
        # Handlebars on the shelves, a spare wheel against the wall.
        group("handle", [-2.5, 1.1, 4.6], [box("bar", [0, 0, 0], [0.9, 0.05, 0.05], DARK),
                                          box("grip", [0.4, 0, 0], [0.12, 0.07, 0.07], RED)]),
        group("handle01", [-2.6, 1.85, 4.6], [box("bar", [0, 0, 0], [0.8, 0.05, 0.05], STEEL)], rot=[0, 10, 0]),
        wheel,
        # A big arrow sign on the left wall, pointing at the bike.
        group("jian", [-4.05, 2.6, 2.0], [box("shaft", [0, 0, 0], [0.04, 0.3, 1.1], STRIPE),
                                         box("head", [0, 0, -0.6], [0.04, 0.5, 0.4], STRIPE, rot=[45, 0, 0])]),
        box("xiangzi", [3.2, 0.35, 2.2], [0.8, 0.7, 0.8], WOOD, rot=[0, 20, 0], children=[
            box("band", [0, 0, 0], [1.02, 0.12, 1.02], DARK)]),
        group("yizi", [2.6, 0, 4.2], [box("seat", [0, 0.5, 0], [0.5, 0.06, 0.5], RED)] +
              [box("leg%d" % i, [lx, 0.25, lz], [0.05, 0.5, 0.05], STEEL)
               for i, (lx, lz) in enumerate(((-0.2, -0.2), (0.2, -0.2), (-0.2, 0.2), (0.2, 0.2)))]),
        # A poster on the back wall behind the bike.
        box("zhuangshi01", [0, 2.9, 5.08], [2.4, 1.1, 0.02], [0.15, 0.16, 0.22, 1], children=[
            box("stripe", [0, 0, -0.5], [0.9, 0.14, 1], ORANGE),
            box("stripe2", [0, -0.24, -0.5], [0.6, 0.08, 1], STRIPE)]),
        # The turntable the bike stands on.
        shape("zuodian", "Cylinder", [0, 0.02, 0], [2.8, 0.02, 2.8], [0.16, 0.17, 0.2, 1], children=[
            shape("ring", "Cylinder", [0, -0.3, 0], [1.04, 0.6, 1.04], STRIPE)]),
        bunting("caidai02", 4.3),
    ]


def weapon_silhouette(name, x, y, length, colour, rot):
    return group(name, [x, y, 0], [box("grip", [0, -length * 0.4, 0], [0.05, length * 0.2, 0.05], WOOD),
                                   box("blade", [0, length * 0.1, 0], [0.07, length * 0.8, 0.03], colour)],
                 rot=[0, 0, rot])


def weapon_props():
    hung = [("weapon01", 0.9, STEEL), ("weapon02", 0.7, [0.85, 0.6, 0.15, 1]), ("weapon03", 1.0, [0.6, 0.6, 0.65, 1]),
            ("weapon06", 0.8, [0.25, 0.9, 0.85, 1]), ("weapon08", 0.9, [0.4, 0.45, 0.95, 1]),
            ("weapon10", 0.75, RED), ("weapon12", 0.85, STEEL), ("weapon18", 0.7, ORANGE),
            ("weapon22", 0.95, [0.7, 0.9, 1.0, 1])]
    silhouettes = [weapon_silhouette(name, -1.2 + i * 0.3, 0.0, length, colour, (i % 3 - 1) * 6)
                   for i, (name, length, colour) in enumerate(hung)]
    return [
        tools_on_pegboard([group("Items_Drill_03", [0.95, -0.7, -0.12], [
            box("body", [0, 0, 0], [0.3, 0.14, 0.1], [0.2, 0.55, 0.9, 1]),
            box("grip", [-0.06, -0.14, 0], [0.08, 0.22, 0.08], DARK),
            box("bit", [0.2, 0, 0], [0.14, 0.02, 0.02], STEEL)])]),
        # The weapon rack on the left of the back wall with the collection hanging on it.
        group("wuqijia", [-2.4, 2.3, 5.0], [box("board", [0, 0, 0.02], [2.9, 1.3, 0.05], WOOD),
                                           box("rail", [0, 0.5, -0.05], [2.9, 0.06, 0.06], DARK)] + silhouettes),
        # The pedestal the shown weapon floats above.
        shape("base", "Cylinder", [0, 0.12, 0.3], [1.1, 0.12, 1.1], [0.16, 0.17, 0.2, 1], children=[
            shape("ring", "Cylinder", [0, -0.3, 0], [1.06, 0.6, 1.06], STRIPE)]),
        group("shoes", [2.9, 0, 3.6], [box("left", [-0.12, 0.07, 0], [0.16, 0.14, 0.36], [0.9, 0.9, 0.92, 1]),
                                       box("right", [0.12, 0.07, 0.04], [0.16, 0.14, 0.36], [0.9, 0.9, 0.92, 1])],
              rot=[0, -25, 0]),
        # A display sword with its trail switched off.
        dict(group("trail", [2.8, 2.2, 5.0], [box("blade", [0, 0.3, 0], [0.06, 0.9, 0.03], STEEL),
                                              {"name": "hilt", "transform": {"position": [0, -0.2, 0]}},
                                              {"name": "tip", "transform": {"position": [0, 0.75, 0]}}], rot=[0, 0, 30]),
             components=[{"type": "MeleeWeaponTrail", "_emit": False, "_base": "hilt", "_tip": "tip"}]),
        bunting("caidai", 4.3),
    ]


def controller(kind):
    return {"name": kind, "components": [{"type": kind}]}


def motorcycle_scene():
    # The vehicle's length runs across the screen, so the swipe along MotorRoot's z moves it sideways.
    art = group("Art3D", [0, 0, 0], [room(motorcycle_props()), group("MotorRoot", [0, 0.02, 0], [], rot=[0, -90, 0])])
    return {"roots": [camera([0, 1.75, -5.2], 9), sun(), art, controller("MotorcycleScene"), canvas(),
                      {"name": "EventSystem"}]}


def weapon_scene():
    art = group("Art3D", [0, 0, 0], [
        room(weapon_props()),
        # Over the pedestal: the scene frames each weapon about its root, a melee one spinning in a circle
        # that clears the bottom panel, a gun lower with its barrel across the screen.
        group("WeaponRoot", [0, 1.05, 0.3], []),
        group("GunRoot", [0, 0.8, 0.3], [], rot=[0, 90, 0]),
        {"name": "upgradeEffectRoot", "transform": {"position": [0, 0.9, 0.3]}},
    ])
    return {"roots": [camera([0, 1.55, -3.6], 8), sun(), art, controller("WeaponScene"), canvas(),
                      {"name": "EventSystem"}]}


def shoes():
    # What a weapon row without a model shows: a pair of trainers, grip at the origin like the weapons.
    sole = [0.95, 0.95, 0.95, 1]
    upper = [0.9, 0.25, 0.2, 1]
    return {"children": [
        group(side, [x, 0.2, 0], [box("sole", [0, 0, 0], [0.14, 0.04, 0.32], sole),
                                  box("upper", [0, 0.07, -0.03], [0.13, 0.1, 0.24], upper),
                                  box("toe", [0, 0.04, 0.1], [0.12, 0.06, 0.1], upper)])
        for side, x in (("left", -0.09), ("right", 0.09))]}


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "content")
    files = {"Scenes/MotorcycleScene.scene": motorcycle_scene(), "Scenes/WeaponScene.scene": weapon_scene(),
             "Entities/Dress/Weapon/shoes.prefab": shoes()}
    for path, doc in sorted(files.items()):
        target = os.path.join(content, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            f.write(json.dumps(doc, indent=1) + "\n")


if __name__ == "__main__":
    main()
