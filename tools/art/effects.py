#!/usr/bin/env python3
"""Writes every effect the tables and the code name as particle prefabs under content/Effect/: boost flames,
tyre and slow-zone sprays, skid trails and tyre traces, weapon strokes and muzzle flashes (child 0 is the
part the rider mirrors towards its target), hits, the bosses' stage auras and the racer's own effects
(fever, shield, wreck smoke). The particle textures come from tools/art/images.py.

    python3 tools/art/effects.py [content-dir]
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def material(texture, additive=True):
    return {"shader": "Particles/Additive" if additive else "Particles/Alpha Blended",
            "mainTexture": "Textures/Particles/" + texture}


def system(**fields):
    base = {"type": "ParticleSystem", "simulationSpace": "World", "playOnAwake": True, "useUnscaledTime": False}
    base.update(fields)
    return base


def fade(colour, end_alpha="00"):
    return [[0, colour + "FF"], [1, colour + end_alpha]]


def boost(colour, texture="soft", size=(0.18, 0.32), speed=(2.5, 4.0)):
    # Played by the racer while it boosts; blows backwards from each child of "accelerate".
    return {"children": [{"name": "flame", "transform": {"rotation": [0, 180, 0]}, "components": [system(
        duration=1.0, looping=True, playOnAwake=False, startLifetime=[0.15, 0.3], startSpeed=list(speed),
        startSize=list(size), startColor=colour, simulationSpace="Local", rateOverTime=60, maxParticles=60,
        shape={"type": "Cone", "angle": 12, "radius": 0.05}, colorOverLifetime=fade(colour),
        sizeOverLifetime=[1, 0.2], material=material(texture))]}]}


def spray(colour, texture, additive=False, rate=30, size=(0.15, 0.3), gravity=0.4, speed=(0.6, 1.6)):
    # Tyre and slow-zone sprays: looping at the wheel while the racer rolls on the surface.
    return {"components": [system(
        duration=1.0, looping=True, startLifetime=[0.4, 0.8], startSpeed=list(speed), startSize=list(size),
        startColor=colour, gravityModifier=gravity, rateOverTime=rate, maxParticles=80,
        shape={"type": "Hemisphere", "radius": 0.15}, colorOverLifetime=fade(colour),
        sizeOverLifetime=[0.6, 1.4], material=material(texture, additive))]}


def trail(colour, texture, additive=True):
    # Skid trail at the rear-wheel contact; the racer turns its emission on while it skids.
    return {"components": [system(
        duration=1.0, looping=True, startLifetime=[0.3, 0.6], startSpeed=[0.2, 0.8], startSize=[0.08, 0.16],
        startColor=colour, gravityModifier=0.2, rateOverTime=40, maxParticles=60,
        shape={"type": "Sphere", "radius": 0.05}, colorOverLifetime=fade(colour), sizeOverLifetime=[1, 0.3],
        material=material(texture, additive))]}


def trace(colour, width):
    # Grows a point per frame while the racer skids; the racer feeds the positions.
    return {"components": [{"type": "LineRenderer", "positions": [], "useWorldSpace": True, "startWidth": width,
                            "endWidth": width, "startColor": colour + "B0", "endColor": colour + "B0",
                            "material": {"shader": "Particles/Alpha Blended"}}]}


def burst(colour, texture, count=30, size=(0.1, 0.25), speed=(1.5, 3.5), life=(0.25, 0.5), shape=None, additive=True):
    return system(duration=0.6, looping=False, startLifetime=list(life), startSpeed=list(speed),
                  startSize=list(size), startColor=colour, rateOverTime=0, bursts=[[0, count]], maxParticles=count,
                  shape=shape or {"type": "Sphere", "radius": 0.1}, colorOverLifetime=fade(colour),
                  sizeOverLifetime=[1, 0.2], material=material(texture, additive))


def hit(colour, texture, count=30):
    return {"components": [burst(colour, texture, count)]}


def ui_hit(colour, texture, count=30):
    # Under a UI node at local scale 100 (the lottery's opened box): it bursts where the box is and plays
    # while the race behind stands still.
    part = burst(colour, texture, count, size=(0.14, 0.32), speed=(1.5, 3.5), life=(0.3, 0.6))
    part["simulationSpace"] = "Local"
    part["useUnscaledTime"] = True
    return {"components": [part]}


def stroke(colour, texture, muzzle=False):
    # Child 0 is what the rider mirrors towards its target: an arc for a stroke, a cone for a shot.
    shape = ({"type": "Cone", "angle": 10, "radius": 0.03} if muzzle else {"type": "Circle", "radius": 0.7})
    part = burst(colour, texture, 18 if muzzle else 40, size=(0.08, 0.2) if muzzle else (0.12, 0.3),
                 speed=(4.0, 7.0) if muzzle else (0.3, 0.8), life=(0.08, 0.16) if muzzle else (0.2, 0.35), shape=shape)
    part["simulationSpace"] = "Local"
    transform = {"position": [0.35, 1.3, 0.5], "rotation": [0, 90, 0]} if muzzle else {"position": [0, 1.2, 0.3],
                                                                                       "rotation": [0, 0, 0]}
    return {"children": [{"name": "mirror", "transform": transform, "components": [part]}]}


def aura(colour, texture="soft", radius=1.2, rate=24, size=(0.4, 0.8)):
    # Stays on its owner until the racer or boss takes it off.
    return {"components": [system(
        duration=1.0, looping=True, startLifetime=[0.6, 1.0], startSpeed=[0.2, 0.6], startSize=list(size),
        startColor=colour, simulationSpace="Local", rateOverTime=rate, maxParticles=60,
        shape={"type": "Sphere", "radius": radius}, colorOverLifetime=fade(colour), sizeOverLifetime=[0.5, 1.2],
        material=material(texture))]}


def cone_burst(colour, texture, count, size, speed, life, angle=12):
    return {"components": [burst(colour, texture, count, size=size, speed=speed, life=life,
                                 shape={"type": "Cone", "angle": angle, "radius": 0.05})]}


def grenade(shell):
    # The boss's grenade itself: the code adds its sphere collider and body to the root.
    return {"children": [
        {"name": "shell", "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                                         {"type": "MeshRenderer", "material": {"shader": "Lit", "color": shell}}]},
        {"name": "smoke", "components": [system(
            duration=1.0, looping=True, startLifetime=[0.4, 0.7], startSpeed=[0.1, 0.4], startSize=[0.4, 0.7],
            startColor="#5A5650", rateOverTime=30, maxParticles=40, shape={"type": "Sphere", "radius": 0.3},
            colorOverLifetime=fade("#5A5650"), sizeOverLifetime=[1, 2], material=material("smoke", False))]}]}


def speed_lines(colour):
    # Under the main camera while the player's racer boosts: sparks from a disc ahead spread outwards
    # as they rush past the lens, so the middle (the racer) stays clear.
    return {"children": [{"name": "lines", "transform": {"position": [0, 0, 9], "rotation": [0, 180, 0]},
                          "components": [system(
        duration=1.0, looping=True, startLifetime=[0.3, 0.45], startSpeed=[22, 30], startSize=[0.05, 0.09],
        startColor=colour, simulationSpace="Local", rateOverTime=90, maxParticles=60,
        shape={"type": "Cone", "angle": 18, "radius": 1.6},
        colorOverLifetime=[[0, colour + "00"], [0.3, colour + "C0"], [1, colour + "00"]],
        sizeOverLifetime=[0.6, 1.2], material=material("spark"))]}]}


def confetti(colours):
    # Under the main camera at the finish, played once and kept: bursts high on either side of the view
    # that rain down in front of the racer, in its own space so the braking camera keeps them in view.
    children = []
    for side, x in (("left", -2.4), ("right", 2.4)):
        for i, colour in enumerate(colours):
            children.append({"name": "%s_%d" % (side, i), "transform": {"position": [x, 1.4 + 0.3 * i, 8]},
                             "components": [system(
                duration=1.5, looping=False, startLifetime=[1.2, 1.8], startSpeed=[2.5, 5.0], startSize=[0.14, 0.26],
                startColor=colour, simulationSpace="Local", gravityModifier=0.6, rateOverTime=0,
                bursts=[[0.3 * i, 24]], maxParticles=24, shape={"type": "Sphere", "radius": 0.2},
                colorOverLifetime=[[0, colour + "FF"], [0.7, colour + "FF"], [1, colour + "00"]],
                sizeOverLifetime=[1, 0.7], material=material("spark"))]})
    return {"children": children}


def fly_to_icon(colour):
    # Flown by GameManager::PlayFlyEffect over the UI: canvas units, unscaled, pulled to its end node.
    return {"components": [system(
        duration=1.0, looping=False, startLifetime=[0.9, 1.2], startSpeed=[260, 420], startSize=[26, 40],
        startColor=colour, useUnscaledTime=True, rateOverTime=0, bursts=[[0, 14]],
        shape={"type": "Circle", "radius": 30}, colorOverLifetime=[[0, colour], [0.8, colour], [1, colour + "00"]],
        sizeOverLifetime=[1, 0.6]), {"type": "ParticleSystemTarget", "Speed": 0.9, "SpeedSmoothness": 2.2}]}


EFFECTS = {
    "ITO/boost_flame": boost("#FF8020"),
    "ITO/boost_dust": boost("#D8B070", "smoke", size=(0.3, 0.5), speed=(1.2, 2.0)),
    "ITO/boost_frost": boost("#A0E8FF", "flake"),
    "ITO/boost_blue": boost("#4080FF"),
    "ITO/boost_lightning": boost("#F0F060", "spark"),
    "ITO/boost_fireworks": boost("#FF40C0", "spark"),
    "ITO/tire_smoke": spray("#B0B4C0", "smoke", rate=16),
    "ITO/tire_dust": spray("#C89060", "smoke", rate=24),
    "ITO/tire_snow": spray("#F4F8FF", "flake", rate=24),
    "ITO/tire_sparks": spray("#FFD040", "spark", additive=True, rate=30, size=(0.05, 0.1), gravity=1.0, speed=(1.5, 3.0)),
    "ITO/tire_mud": spray("#4A3020", "smoke", rate=40, gravity=1.2, speed=(1.5, 2.5)),
    "ITO/tire_sand": spray("#E0C080", "smoke", rate=40, gravity=0.8),
    "ITO/tire_snowspray": spray("#FFFFFF", "flake", rate=50, gravity=0.6, speed=(1.5, 2.8)),
    "Trail/trail_sparks": trail("#FFC040", "spark"),
    "Trail/trail_snow": trail("#F0F8FF", "flake", additive=False),
    "Trail/trail_neon": trail("#40FFE0", "soft"),
    "Trail/trail_fireworks": trail("#FF40A0", "spark"),
    "TireTrace/tyre_trace": trace("#141418", 0.12),
    "TireTrace/sled_trace": trace("#A0B8D0", 0.08),
    "Weapon/swing_iron": stroke("#E0E4EC", "soft"),
    "Weapon/swing_chain": stroke("#C0C0C8", "ring"),
    "Weapon/swing_thunder": stroke("#F0F060", "spark"),
    "Weapon/swing_neon": stroke("#40FFE0", "soft"),
    "Weapon/muzzle_nail": stroke("#FFD080", "spark", muzzle=True),
    "Weapon/muzzle_shotgun": stroke("#FF9030", "soft", muzzle=True),
    "Weapon/muzzle_frost": stroke("#A0E8FF", "flake", muzzle=True),
    "Weapon/muzzle_rail": stroke("#6080FF", "ring", muzzle=True),
    "ITO/hit_blunt": hit("#FFFFFF", "ring", 12),
    "ITO/hit_bullet": hit("#FFD060", "spark"),
    "ITO/hit_slash": hit("#FF4060", "spark"),
    "ITO/hit_thunder": hit("#F0F060", "spark", 40),
    "ITO/hit_frost": hit("#A0E8FF", "flake"),
    "ITO/hit_lightning": hit("#8080FF", "spark", 40),
    "ITO/boss_rage_red": aura("#FF3020", radius=2.0, rate=40, size=(0.6, 1.2)),
    "ITO/boss_rage_sand": aura("#E0B060", "smoke", radius=2.0, rate=40, size=(0.6, 1.2)),
    "ITO/boss_rage_frost": aura("#A0E8FF", "flake", radius=2.0, rate=40, size=(0.4, 0.8)),
    "ITO/boss_rage_festival": aura("#FFC040", "spark", radius=2.0, rate=40, size=(0.4, 0.8)),
    "ITO/boss_rage_storm": aura("#8080FF", "spark", radius=2.0, rate=40, size=(0.4, 0.8)),
    # The racer's own, by the names the code plays them under.
    "ITO/wudi": aura("#FFD040", radius=0.9),
    "ITO/shieldrotating": aura("#60C0FF", "ring", radius=1.0, rate=12, size=(1.4, 1.8)),
    "ITO/shieldbroken": hit("#60C0FF", "ring", 24),
    "ITO/pengzhuang01": hit("#FFE0A0", "ring", 20),
    "ITO/SmokeDarkSoftTrail": spray("#303034", "smoke", rate=20, gravity=-0.3, size=(0.4, 0.8)),
    # The bosses', the rockets' and the treasure's.
    "ITO/daoju": aura("#FFD040", radius=0.8, rate=16, size=(0.3, 0.6)),
    "ITO/baozha": {"components": [burst("#FF8030", "soft", 60, size=(0.5, 1.0), speed=(3.0, 7.0), life=(0.4, 0.8))]},
    "ITO/baozha02": {"components": [burst("#FFB040", "soft", 40, size=(0.3, 0.7), speed=(2.0, 5.0), life=(0.3, 0.6))]},
    "ITO/trail": trail("#FFC060", "soft"),
    "ITO/boss03_fire": cone_burst("#FF6020", "soft", 30, (0.3, 0.6), (3.0, 6.0), (0.15, 0.3), angle=15),
    "ITO/grenade01": grenade("#594026"),
    "ITO/grenade": grenade("#334033"),
    "ITO/saoshedandao": {"components": [system(
        duration=0.15, looping=True, startLifetime=[0.05, 0.1], startSpeed=0, startSize=[0.1, 0.15],
        startColor="#FFE080", rateOverTime=200, maxParticles=40, shape={"type": "Sphere", "radius": 0.02},
        colorOverLifetime=fade("#FFE080"), sizeOverLifetime=[1, 0.3], material=material("spark"))]},
    "ITO/saoshedibiao": {"components": [burst("#C8A070", "smoke", 16, size=(0.2, 0.4), speed=(1.0, 2.5),
                                              life=(0.3, 0.6), additive=False)]},
    "ITO/hit": hit("#FFD060", "spark"),
    # The garages' level-up: sparks rising round the item.
    "ITO/levelup": {"components": [system(
        duration=1.2, looping=False, startLifetime=[0.6, 1.1], startSpeed=[0.8, 1.8], startSize=[0.08, 0.2],
        startColor="#FFE060", gravityModifier=-0.4, rateOverTime=60, bursts=[[0, 40]], maxParticles=120,
        shape={"type": "Circle", "radius": 0.8}, colorOverLifetime=fade("#FFE060"), sizeOverLifetime=[1, 0.2],
        material=material("spark"))]},
    "ITO/suduxian": speed_lines("#FFFFFF"),
    # The finish of a won race.
    "ITO/victory": confetti(["#FFD040", "#FF4080", "#40C0FF"]),
    "Weapon/weapon11": cone_burst("#FFD080", "spark", 18, (0.08, 0.2), (4.0, 7.0), (0.08, 0.16)),
    "Explode/Explode": hit("#FFE070", "ring", 30),
    "Explode/ExplodeUI": ui_hit("#FFE070", "ring", 30),
    # The home page's upgrade: a rising sparkle round the racer.
    "levelup/levelup": aura("#60FF90", "spark", radius=0.9, rate=30, size=(0.2, 0.4)),
    "Diamonds/Diamonds": fly_to_icon("#6FE3FF"),
}


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content")
    for path, prefab in sorted(EFFECTS.items()):
        target = os.path.join(content, "Effect", path + ".prefab")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            f.write(json.dumps(prefab, indent=2) + "\n")


if __name__ == "__main__":
    main()
