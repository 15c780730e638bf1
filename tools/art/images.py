#!/usr/bin/env python3
"""Draws the game's images as SVG and renders them with librsvg (rsvg-convert): every UI atlas sprite the
tables name into content/UI/Atlas/game/ (the build packs them), the rider suits, the finish banners of the
three languages in the game's fonts, the rank badge sheet, skyboxes and particle textures under
content/Textures/; the curve maps and stamp brushes, which are data rather than pictures, are written as
PNG directly. The SVG sources are kept in tools/art/svg/; the output is checked in.

    python3 tools/art/images.py [content-dir [svg-dir]]

The regeneration check writes both elsewhere and compares them with the checked-in ones.
"""
import math
import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hud_art import hud_sprites  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SANS = "Noto Sans, DejaVu Sans"
CJK = "Noto Sans CJK SC"
ARABIC = "Noto Sans Arabic"


def svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"<defs>{defs}</defs>{body}</svg>\n")


def grad(gid, top, bottom, vertical=True):
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def badge(size, fill, inner, glyph):
    """A round-cornered badge with a glossy rim around a glyph."""
    r = size * 0.2
    defs = grad("bg", inner, fill) + grad("gl", "#ffffff", "#ffffff00")
    body = (f'<rect x="4" y="4" width="{size-8}" height="{size-8}" rx="{r}" fill="url(#bg)" stroke="#1b1b2b" stroke-width="5"/>'
            f'<rect x="12" y="10" width="{size-24}" height="{size*0.35}" rx="{r*0.7}" fill="url(#gl)" opacity="0.35"/>'
            f"{glyph}")
    return svg(size, size, body, defs)


def wheel(cx, cy, r, tyre="#202020", rim="#d0d0d0"):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{tyre}"/><circle cx="{cx}" cy="{cy}" r="{r*0.5}" fill="{rim}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r*0.15}" fill="{tyre}"/>')


def vehicle(kind, colour, s):
    """A side view of a vehicle kind in a box of s x s."""
    k = s / 128
    if kind == "motor":
        return (wheel(30 * k, 88 * k, 18 * k) + wheel(98 * k, 88 * k, 18 * k) +
                f'<path d="M{28*k},{84*k} L{52*k},{56*k} L{84*k},{54*k} L{100*k},{84*k} L{80*k},{74*k} L{48*k},{76*k} Z" fill="{colour}" stroke="#111" stroke-width="{3*k}"/>'
                f'<path d="M{52*k},{56*k} L{62*k},{40*k} L{78*k},{42*k} L{84*k},{54*k} Z" fill="#333"/>')
    if kind == "kart":
        return (wheel(28 * k, 90 * k, 15 * k) + wheel(100 * k, 90 * k, 15 * k) +
                f'<rect x="{16*k}" y="{64*k}" width="{96*k}" height="{20*k}" rx="{6*k}" fill="{colour}" stroke="#111" stroke-width="{3*k}"/>'
                f'<rect x="{48*k}" y="{40*k}" width="{26*k}" height="{26*k}" rx="{4*k}" fill="#333"/>'
                f'<rect x="{100*k}" y="{46*k}" width="{10*k}" height="{20*k}" fill="#555"/>')
    if kind == "horse":
        return (f'<path d="M{30*k},{60*k} Q{64*k},{44*k} {92*k},{58*k} L{104*k},{34*k} L{114*k},{40*k} L{106*k},{66*k} '
                f'L{100*k},{100*k} L{92*k},{100*k} L{90*k},{74*k} L{44*k},{76*k} L{40*k},{100*k} L{32*k},{100*k} L{30*k},{74*k} '
                f'Q{16*k},{70*k} {20*k},{56*k} Z" fill="{colour}" stroke="#111" stroke-width="{3*k}"/>'
                f'<path d="M{98*k},{36*k} L{88*k},{56*k}" stroke="#222" stroke-width="{5*k}"/>')
    if kind == "slide":
        return (f'<path d="M{14*k},{92*k} L{108*k},{92*k} Q{122*k},{92*k} {118*k},{78*k}" fill="none" stroke="#ddd" stroke-width="{6*k}"/>'
                f'<path d="M{24*k},{84*k} L{40*k},{58*k} L{96*k},{58*k} L{104*k},{84*k} Z" fill="{colour}" stroke="#111" stroke-width="{3*k}"/>'
                f'<rect x="{54*k}" y="{40*k}" width="{22*k}" height="{20*k}" rx="{4*k}" fill="#333"/>')
    raise ValueError(kind)


VEHICLES = [  # name, kind, colour, badge colours
    ("alley_cat", "motor", "#e0483e", "#4a1d6b", "#8a4fc0"),
    ("rustbucket", "kart", "#c27a35", "#3b2a1a", "#7a5a3a"),
    ("dune_stallion", "horse", "#a0652d", "#7a4a20", "#e0a860"),
    ("snowdrift", "slide", "#4fb3e8", "#1f4d7a", "#9fd8ff"),
    ("vortex_r", "motor", "#2e8be0", "#15305a", "#4f8fe0"),
    ("thunderhoof", "horse", "#3a3a48", "#2b2b60", "#f0d040"),
    ("firecracker", "kart", "#e8c020", "#7a1a10", "#f06030"),
    ("nightfall_gt", "motor", "#20202a", "#101030", "#6040c0"),
]

WEAPONS = {
    "tire_iron": '<path d="M30,98 L92,36" stroke="#9aa" stroke-width="10" stroke-linecap="round"/><path d="M84,28 L100,44 M92,36 L104,24" stroke="#9aa" stroke-width="9" stroke-linecap="round"/>',
    "nail_gun": '<rect x="24" y="44" width="70" height="24" rx="5" fill="#e0a020" stroke="#111" stroke-width="3"/><rect x="44" y="66" width="18" height="34" rx="4" fill="#333"/><rect x="92" y="50" width="16" height="10" fill="#bbb"/>',
    "chain_whip": '<path d="M28,100 C40,40 80,100 100,30" fill="none" stroke="#bbb" stroke-width="8" stroke-dasharray="10 5"/><rect x="20" y="94" width="16" height="20" rx="3" fill="#552"/>',
    "scrap_shotgun": '<rect x="16" y="52" width="96" height="14" rx="4" fill="#666" stroke="#111" stroke-width="3"/><path d="M22,62 L40,62 L32,96 L16,96 Z" fill="#7a4a20" stroke="#111" stroke-width="3"/>',
    "thunder_hammer": '<rect x="58" y="50" width="12" height="60" rx="3" fill="#7a4a20"/><rect x="30" y="24" width="68" height="32" rx="6" fill="#8899aa" stroke="#111" stroke-width="3"/><path d="M62,30 L56,44 L66,44 L60,56" stroke="#ffe040" stroke-width="4" fill="none"/>',
    "frost_repeater": '<rect x="18" y="48" width="86" height="22" rx="8" fill="#9fe0ff" stroke="#135" stroke-width="3"/><rect x="40" y="68" width="16" height="30" rx="4" fill="#246"/><circle cx="100" cy="59" r="8" fill="#e8fbff"/>',
    "neon_katana": '<path d="M26,104 L98,30" stroke="#40ffe0" stroke-width="8" stroke-linecap="round"/><path d="M24,106 L38,92" stroke="#222" stroke-width="12" stroke-linecap="round"/><path d="M32,90 L44,102" stroke="#ff40a0" stroke-width="5"/>',
    "rail_lance": '<rect x="12" y="54" width="104" height="12" rx="4" fill="#5060ff" stroke="#111" stroke-width="3"/><circle cx="40" cy="60" r="12" fill="#a0b0ff" stroke="#111" stroke-width="3"/><path d="M116,60 L124,60" stroke="#fff" stroke-width="4"/>',
}

THEMES = {  # sky top, sky bottom, ground, accent
    "harbor": ("#0d1030", "#3050a0", "#202838", "#ff50c0"),
    "canyon": ("#e07040", "#f8c080", "#a05a30", "#ffe0a0"),
    "frost": ("#70b8f0", "#e8f4ff", "#e0ecf8", "#ffffff"),
    "gauntlet": ("#101018", "#505068", "#282830", "#ffd020"),
    "newyear": ("#200818", "#802030", "#301018", "#ffc040"),
}

COMBO_EN = ["TAKEDOWN", "DOUBLE KILL", "TRIPLE KILL", "QUAD KILL", "RAMPAGE", "UNSTOPPABLE"]
COMBO_ZH = ["击倒", "双杀", "三杀", "四杀", "暴走", "势不可挡"]
FINISH = {"en": ("FINISH", SANS), "zh": ("终点", CJK), "fa": ("پایان", ARABIC)}
SUITS = {"street_red": ("#d03030", "#f0f0f0"), "street_blue": ("#2050c0", "#f0f0f0"),
         "desert_tan": ("#c8a070", "#6a4a2a"), "desert_black": ("#202020", "#c8a070"),
         "frost_white": ("#f0f4f8", "#60a0d0"), "frost_teal": ("#20a0a0", "#e0f8f8"),
         "neon_purple": ("#6020c0", "#40ffe0"), "festival_gold": ("#e0b020", "#c02020")}
SKIES = {"harbor_night": ("#05061a", "#28306a", "#10142a", True), "canyon_dusk": ("#5a2a50", "#f09050", "#7a4020", False),
         "frost_day": ("#3a8ae0", "#dff0ff", "#e8f0f8", False), "gauntlet_storm": ("#101014", "#50505c", "#202024", False),
         "newyear_night": ("#0a0410", "#502040", "#200a14", True)}


def text(x, y, size, content, family, fill="#fff", stroke="#1b1b2b", width=None, anchor="middle"):
    sw = width if width is not None else size * 0.12
    return (f'<text x="{x}" y="{y}" font-family="{family}" font-size="{size}" font-weight="bold" text-anchor="{anchor}" '
            f'fill="{fill}" stroke="{stroke}" stroke-width="{sw}" paint-order="stroke" stroke-linejoin="round">{content}</text>')


def sprites():
    """(output path under content, svg text)."""
    out = []
    atlas = "UI/Atlas/game/"
    for name, kind, colour, dark, light in VEHICLES:
        out.append((atlas + "motor_icon_" + name, badge(128, dark, light, vehicle(kind, colour, 128))))
        thumb = (f'<rect width="256" height="160" rx="14" fill="url(#bg)"/>'
                 f'<ellipse cx="128" cy="140" rx="100" ry="10" fill="#000" opacity="0.3"/>'
                 f'<g transform="translate(48,8) scale(1.25)">{vehicle(kind, colour, 128)}</g>')
        out.append((atlas + "motor_thumb_" + name, svg(256, 160, thumb, grad("bg", light, dark))))
    for name, glyph in WEAPONS.items():
        out.append((atlas + "weapon_icon_" + name, badge(128, "#2a2a3a", "#5a5a78", glyph)))
    for name, (top, bottom, ground, accent) in THEMES.items():
        body = (f'<rect width="160" height="100" rx="12" fill="url(#sky)"/>'
                f'<path d="M0,70 L40,48 L70,62 L110,40 L160,64 L160,88 Q160,100 148,100 L12,100 Q0,100 0,88 Z" fill="{ground}"/>'
                f'<circle cx="122" cy="26" r="10" fill="{accent}"/>'
                f'<rect x="2" y="2" width="156" height="96" rx="11" fill="none" stroke="#fff" stroke-width="4"/>')
        out.append((atlas + "theme_icon_" + name, svg(160, 100, body, grad("sky", top, bottom))))
    for i in range(6):
        hue = ["#ffd040", "#ff9030", "#ff5030", "#ff3070", "#c040ff", "#40d0ff"][i]
        for lang, words, family in (("en", COMBO_EN, SANS), ("zh", COMBO_ZH, CJK)):
            body = (f'<path d="M20,12 L380,12 L360,84 L0,84 Z" fill="url(#bg)" stroke="#1b1b2b" stroke-width="5"/>'
                    + text(190, 64, 44 if lang == "en" else 50, words[i], family))
            out.append((atlas + f"combkill_{lang}_{i+1}", svg(400, 96, body, grad("bg", hue, "#40101a"))))
        body = (f'<circle cx="48" cy="48" r="42" fill="{hue}" stroke="#1b1b2b" stroke-width="5"/>' +
                text(48, 66, 48, str(i + 1), SANS))
        out.append((atlas + f"combkill_num_{i+1}", svg(96, 96, body)))
    icons = {
        "boost": '<path d="M30,70 L64,20 L60,46 L90,40 L52,92 L58,64 Z" fill="#ffd020" stroke="#111" stroke-width="3"/>',
        "takedown": '<path d="M24,24 L72,72 M72,24 L24,72" stroke="#ff4040" stroke-width="12" stroke-linecap="round"/>',
        "gem": '<path d="M48,14 L78,40 L48,84 L18,40 Z" fill="#40d0ff" stroke="#114" stroke-width="3"/><path d="M18,40 L78,40 M48,14 L48,84" stroke="#e0ffff" stroke-width="2"/>',
        "obstacle": '<rect x="24" y="30" width="48" height="50" rx="6" fill="#c07030" stroke="#111" stroke-width="3"/><path d="M24,46 L72,46 M24,64 L72,64" stroke="#603010" stroke-width="4"/>',
        "jump": '<path d="M14,80 L82,80 L82,40 Z" fill="#e0c040" stroke="#111" stroke-width="3"/><path d="M30,40 Q48,6 70,22" fill="none" stroke="#fff" stroke-width="5"/>',
        "treasure": '<rect x="18" y="40" width="60" height="40" rx="4" fill="#a06020" stroke="#111" stroke-width="3"/><path d="M18,40 Q48,16 78,40" fill="#c08030" stroke="#111" stroke-width="3"/><rect x="42" y="46" width="12" height="14" fill="#ffd020"/>',
    }
    for name, glyph in icons.items():
        out.append((atlas + "urgent_icon_" + name, svg(96, 96, f'<circle cx="48" cy="48" r="44" fill="#2a2a40" stroke="#fff" stroke-width="4"/>{glyph}')))
    for n in range(1, 4):
        coins = "".join(f'<ellipse cx="{48 + (k - (n - 1) / 2) * 22}" cy="{70 - k % 2 * 10}" rx="22" ry="22" fill="#ffc820" stroke="#8a5a00" stroke-width="4"/>'
                        f'<text x="{48 + (k - (n - 1) / 2) * 22}" y="{80 - k % 2 * 10}" font-family="{SANS}" font-size="28" font-weight="bold" text-anchor="middle" fill="#8a5a00">$</text>'
                        for k in range(n))
        out.append((atlas + f"signin_coin_{n}", svg(96, 96, coins)))
        gems = "".join(f'<path d="M{48 + (k - (n - 1) / 2) * 24},{40 - k % 2 * 8} l18,16 l-18,30 l-18,-30 Z" fill="#40c8ff" stroke="#114" stroke-width="3"/>'
                       for k in range(n))
        out.append((atlas + f"signin_gem_{n}", svg(96, 96, gems)))
    out.append((atlas + "capacity_acc", badge(64, "#203060", "#4070d0",
                                              '<path d="M18,40 L32,14 L30,30 L46,26 L30,52 L32,36 Z" fill="#ffd020" stroke="#111" stroke-width="2"/>')))
    out.append((atlas + "capacity_fever", badge(64, "#602020", "#e04030",
                                                '<path d="M32,10 Q46,28 40,40 Q50,36 46,24 Q56,40 44,54 Q32,60 22,52 Q12,40 24,28 Q24,38 30,40 Q22,24 32,10 Z" fill="#ffd040" stroke="#111" stroke-width="2"/>')))
    # The revive offer: the countdown ring (its back and the part that drains) and the video mark of the
    # ad button.
    out.append((atlas + "continue_ring_back", svg(160, 160, '<circle cx="80" cy="80" r="64" fill="none" stroke="#c6cfe6" stroke-width="18"/>'
                                                  '<circle cx="80" cy="80" r="50" fill="#ffffff" fill-opacity="0.6"/>')))
    out.append((atlas + "continue_ring", svg(160, 160, '<circle cx="80" cy="80" r="64" fill="none" stroke="url(#rg)" stroke-width="18"/>',
                                             grad("rg", "#ffe04a", "#ff8a1c"))))
    out.append((atlas + "continue_ad_icon", svg(80, 64, '<rect x="4" y="10" width="50" height="44" rx="10" fill="#ffffff" stroke="#1b1b2b" stroke-width="4"/>'
                                                '<path d="M54,26 L76,14 L76,50 L54,38 Z" fill="#ffffff" stroke="#1b1b2b" stroke-width="4" stroke-linejoin="round"/>'
                                                '<path d="M22,22 L40,32 L22,42 Z" fill="#3aa84a"/>')))
    # The garages' item panel, tag strip and gem offer: white glyphs the layouts tint, and the bar's fill
    # at the size it is drawn.
    out.append((atlas + "shop_lock", svg(64, 64,
        '<path d="M20,30 L20,20 Q20,8 32,8 Q44,8 44,20 L44,30" fill="none" stroke="#1b1b2b" stroke-width="10"/>'
        '<path d="M20,30 L20,20 Q20,8 32,8 Q44,8 44,20 L44,30" fill="none" stroke="#d8dce8" stroke-width="5"/>'
        '<rect x="10" y="28" width="44" height="32" rx="6" fill="url(#bg)" stroke="#1b1b2b" stroke-width="4"/>'
        '<circle cx="32" cy="41" r="5" fill="#1b1b2b"/><rect x="30" y="42" width="4" height="10" fill="#1b1b2b"/>',
        grad("bg", "#ffd860", "#e09a20"))))
    out.append((atlas + "icon_video", svg(64, 64,
        '<rect x="4" y="14" width="40" height="36" rx="8" fill="url(#bg)" stroke="#1b1b2b" stroke-width="4"/>'
        '<path d="M44,26 L60,16 L60,48 L44,38 Z" fill="#ff5a4a" stroke="#1b1b2b" stroke-width="4" stroke-linejoin="round"/>'
        '<path d="M18,23 L32,32 L18,41 Z" fill="#fff"/>',
        grad("bg", "#ff8a60", "#e03a30"))))
    out.append((atlas + "shop_attr_fill", svg(400, 28,
        '<rect x="1" y="1" width="398" height="26" rx="13" fill="url(#bg)"/>'
        '<rect x="8" y="4" width="384" height="8" rx="4" fill="#fff" opacity="0.45"/>',
        grad("bg", "#7cf060", "#f0d030", vertical=False))))
    out.append((atlas + "tag_icon_remote", svg(48, 48,
        '<circle cx="24" cy="24" r="15" fill="none" stroke="#fff" stroke-width="5"/>'
        '<path d="M24,2 L24,16 M24,32 L24,46 M2,24 L16,24 M32,24 L46,24" stroke="#fff" stroke-width="5" stroke-linecap="round"/>'
        '<circle cx="24" cy="24" r="4" fill="#fff"/>')))
    out.append((atlas + "tag_icon_multiple", svg(48, 48,
        '<circle cx="12" cy="30" r="8" fill="#fff"/><circle cx="36" cy="30" r="8" fill="#fff"/>'
        '<circle cx="24" cy="14" r="9" fill="#fff"/>'
        '<path d="M4,46 Q12,36 20,46 M28,46 Q36,36 44,46" stroke="#fff" stroke-width="5" fill="none" stroke-linecap="round"/>')))
    # The sign-in calendar: the advert button's coin and gem, a slot (white, tinted by the panel), the
    # collected stamp; the gift-pack box's present.
    out.append((atlas + "sign_coin1", svg(64, 64, '<circle cx="32" cy="32" r="26" fill="#ffc820" stroke="#8a5a00" stroke-width="4"/>'
                                          + text(32, 43, 30, "$", SANS, fill="#8a5a00", stroke="none", width=0))))
    out.append((atlas + "game_diamond", svg(64, 64, '<path d="M32,6 L56,24 L32,58 L8,24 Z" fill="#40c8ff" stroke="#114" stroke-width="4" stroke-linejoin="round"/>'
                                            '<path d="M8,24 L56,24 M32,6 L22,24 L32,58 L42,24 Z" fill="none" stroke="#e0ffff" stroke-width="2"/>')))
    out.append((atlas + "signin_slot", svg(120, 150, '<rect x="3" y="3" width="114" height="144" rx="16" fill="#ffffff" stroke="#b8bfd8" stroke-width="4"/>'
                                           '<rect x="10" y="10" width="100" height="40" rx="10" fill="#ffffff" opacity="0.5"/>')))
    out.append((atlas + "signin_getted", svg(96, 96, '<circle cx="48" cy="48" r="40" fill="#2fa84f" fill-opacity="0.85" stroke="#ffffff" stroke-width="6"/>'
                                             '<path d="M28,50 L42,64 L70,34" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>')))
    out.append((atlas + "giftpack", svg(128, 128, '<rect x="14" y="46" width="100" height="72" rx="10" fill="url(#gb)" stroke="#1b1b2b" stroke-width="5"/>'
                                        '<rect x="8" y="30" width="112" height="26" rx="8" fill="#7ac0ff" stroke="#1b1b2b" stroke-width="5"/>'
                                        '<rect x="56" y="30" width="16" height="88" fill="#ffd040" stroke="#1b1b2b" stroke-width="3"/>'
                                        '<path d="M64,30 C44,4 22,14 40,30 M64,30 C84,4 106,14 88,30" fill="none" stroke="#ffd040" stroke-width="8" stroke-linecap="round"/>',
                                        grad("gb", "#7ac0ff", "#2a60c0"))))
    # The home page's gift box: the parachute it falls under, the glow behind it, and the red dot of a
    # button with news.
    out.append((atlas + "airdrop_parachute", svg(160, 128,
        '<path d="M8,70 Q80,-20 152,70 Q134,58 116,70 Q98,58 80,70 Q62,58 44,70 Q26,58 8,70 Z" fill="url(#pc)" stroke="#1b1b2b" stroke-width="5" stroke-linejoin="round"/>'
        '<path d="M44,70 Q80,0 116,70" fill="none" stroke="#ffffff" stroke-width="4" opacity="0.6"/>'
        '<path d="M10,70 L70,126 M44,70 L74,126 M80,70 L80,126 M116,70 L86,126 M150,70 L90,126" stroke="#1b1b2b" stroke-width="3"/>',
        grad("pc", "#ff6a50", "#d02838"))))
    out.append((atlas + "airdrop_light", svg(256, 256,
        "".join(f'<path d="M128,128 L{128 + 126 * math.cos(math.radians(a - 9)):.1f},{128 + 126 * math.sin(math.radians(a - 9)):.1f} '
                f'L{128 + 126 * math.cos(math.radians(a + 9)):.1f},{128 + 126 * math.sin(math.radians(a + 9)):.1f} Z" fill="url(#lg)"/>'
                for a in range(0, 360, 36)),
        '<radialGradient id="lg"><stop offset="0" stop-color="#fff6b0" stop-opacity="0.95"/>'
        '<stop offset="1" stop-color="#ffd040" stop-opacity="0"/></radialGradient>')))
    out.append((atlas + "home_dot", svg(40, 40, '<circle cx="20" cy="20" r="16" fill="#ff3030" stroke="#ffffff" stroke-width="4"/>')))
    out += scene_sprites(atlas)
    out += task_sprites(atlas)
    out += setting_sprites(atlas)
    out += lottery_sprites(atlas)
    out += event_sprites(atlas)
    out += offer_sprites(atlas)
    out += result_sprites(atlas)
    out += hud_sprites()
    # Textures the world draws.
    for name, (base, stripe) in SUITS.items():
        body = (f'<rect width="128" height="128" fill="{base}"/>'
                f'<rect x="52" width="24" height="128" fill="{stripe}"/><rect y="60" width="128" height="10" fill="{stripe}" opacity="0.7"/>'
                f'<rect x="0" y="110" width="128" height="18" fill="#1b1b1b" opacity="0.6"/>')
        out.append(("Textures/Suit/" + name, svg(128, 128, body)))
    for lang, (word, family) in FINISH.items():
        checks = "".join(f'<rect x="{x * 16}" y="{y * 16}" width="16" height="16" fill="#111"/>'
                         for y in (0, 1, 6, 7) for x in range(32) if (x + y) % 2 == 0)
        body = f'<rect width="512" height="128" fill="#f4f4f4"/>{checks}' + text(256, 86, 60, word, family, fill="#e02030", stroke="#fff", width=6)
        out.append(("Textures/Finish/finish_banner_" + lang, svg(512, 128, body)))
    cells = ""
    # The badge shows a rival's rank counted from 0 by texture offset ((rank mod 2) x 0.36, (rank div 2) x
    # -0.125) at scale (0.36, 0.125): row 0 of offsets is the bottom band, and the bands above wrap round
    # from the top down.
    for rank in range(16):
        band = rank // 2
        cx, cy = (rank % 2) * 184 + 92, (7 if band == 0 else band - 1) * 128 + 64
        cells += (f'<circle cx="{cx}" cy="{cy}" r="52" fill="#202038" stroke="#fff" stroke-width="6"/>' +
                  text(cx, cy + 24, 64, str(rank + 1), SANS, fill="#ffd040"))
    out.append(("Textures/Information/rankbadge", svg(512, 1024, cells)))
    # The rival's faces, a 4 x 4 sheet read at offset (i x 0.25, (happy ? -0.5 : 0) - j x 0.25), scale 0.25:
    # with the bands wrapping, rows 1 and 2 from the top are happy, rows 0 and 3 sad.
    faces = ""
    for row in range(4):
        happy = row in (1, 2)
        for col in range(4):
            cx, cy = col * 128 + 64, row * 128 + 64
            skin = ["#ffd040", "#ffb830", "#ffe070", "#ffc850"][(row + col) % 4] if happy else \
                ["#80a8ff", "#ff6050", "#a0d070", "#c0a0ff"][(row + col) % 4]
            faces += f'<circle cx="{cx}" cy="{cy}" r="54" fill="{skin}" stroke="#1b1b2b" stroke-width="6"/>'
            eye = 6 + col % 2 * 3
            faces += (f'<circle cx="{cx - 20}" cy="{cy - 14}" r="{eye}" fill="#1b1b2b"/>'
                      f'<circle cx="{cx + 20}" cy="{cy - 14}" r="{eye}" fill="#1b1b2b"/>')
            if happy:
                faces += f'<path d="M{cx - 28},{cy + 10} Q{cx},{cy + 44 - col * 3} {cx + 28},{cy + 10}" fill="#fff" stroke="#1b1b2b" stroke-width="5"/>'
            else:
                faces += f'<path d="M{cx - 26},{cy + 32} Q{cx},{cy + 8 + col * 2} {cx + 26},{cy + 32}" fill="none" stroke="#1b1b2b" stroke-width="6" stroke-linecap="round"/>'
                if col % 2:
                    faces += f'<path d="M{cx + 28},{cy - 2} q6,14 0,20 q-6,-6 0,-20 Z" fill="#60c0ff"/>'
    out.append(("Textures/Information/emoji", svg(512, 512, faces)))
    mark = (f'<circle cx="128" cy="128" r="112" fill="#c02020" stroke="#fff" stroke-width="12"/>'
            + text(128, 160, 96, "!", SANS, fill="#fff", stroke="#600", width=8)
            + '<path d="M40,40 L216,216 M216,40 L40,216" stroke="#fff" stroke-width="10" opacity="0.35"/>')
    out.append(("Textures/Information/revenged", svg(256, 256, mark)))
    for name, (top, horizon, ground, stars) in SKIES.items():
        dots = ""
        if stars:
            seed = 7
            for _ in range(90):
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                x = seed % 1024
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                y = seed % 220
                dots += f'<circle cx="{x}" cy="{y}" r="{1 + seed % 3 * 0.5}" fill="#fff" opacity="0.8"/>'
        defs = (f'<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
                f'<stop offset="0.5" stop-color="{horizon}"/><stop offset="0.5" stop-color="{ground}"/><stop offset="1" stop-color="{ground}"/></linearGradient>')
        hills = f'<path d="M0,256 L0,236 L120,214 L260,232 L400,206 L560,230 L700,210 L860,236 L1024,218 L1024,256 Z" fill="{ground}"/>'
        out.append(("Textures/Skybox/" + name, svg(1024, 512, f'<rect width="1024" height="512" fill="url(#sky)"/>{dots}{hills}', defs)))
    particles = {
        "soft": '<circle cx="32" cy="32" r="30" fill="url(#g)"/>',
        "spark": '<path d="M32,2 L36,28 L62,32 L36,36 L32,62 L28,36 L2,32 L28,28 Z" fill="url(#g)"/>',
        "smoke": '<circle cx="26" cy="34" r="20" fill="url(#g)"/><circle cx="40" cy="26" r="18" fill="url(#g)"/><circle cx="38" cy="42" r="16" fill="url(#g)"/>',
        "flake": '<path d="M32,4 L32,60 M8,18 L56,46 M8,46 L56,18" stroke="#fff" stroke-width="5" stroke-linecap="round"/>',
        "ring": '<circle cx="32" cy="32" r="24" fill="none" stroke="#fff" stroke-width="6" opacity="0.9"/>',
    }
    radial = '<radialGradient id="g"><stop offset="0" stop-color="#fff"/><stop offset="1" stop-color="#fff" stop-opacity="0"/></radialGradient>'
    for name, body in particles.items():
        out.append(("Textures/Particles/" + name, svg(64, 64, body, radial)))
    return out


def write_png(path, w, h, rows, channels):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    colour = {1: 0, 3: 2, 4: 6}[channels]
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# The race scene's own buttons: a glyph on a round badge, drawn at the size the layout gives them.
SCENE_BUTTONS = {  # name: (rim colour, inner colour, glyph in a 128 box)
    "home_signin": ("#1d5a8a", "#47a8e8",
                    '<rect x="30" y="36" width="68" height="60" rx="8" fill="#fff" stroke="#1b1b2b" stroke-width="4"/>'
                    '<rect x="30" y="36" width="68" height="16" rx="6" fill="#e8483e"/>'
                    '<path d="M44,28 L44,44 M84,28 L84,44" stroke="#1b1b2b" stroke-width="6" stroke-linecap="round"/>'
                    '<path d="M48,74 L60,86 L82,62" fill="none" stroke="#2aa84a" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'),
    "home_task": ("#3a2a6a", "#8a62d8",
                  '<rect x="34" y="26" width="60" height="78" rx="8" fill="#fff" stroke="#1b1b2b" stroke-width="4"/>'
                  + "".join(f'<path d="M44,{46 + 18 * i} l6,6 l10,-12" fill="none" stroke="#2aa84a" stroke-width="5" stroke-linecap="round"/>'
                            f'<rect x="66" y="{44 + 18 * i}" width="20" height="6" rx="3" fill="#888"/>' for i in range(3))),
    "home_exchange": ("#7a3a10", "#f0a030",
                      '<path d="M44,26 L44,104" stroke="#1b1b2b" stroke-width="6" stroke-linecap="round"/>'
                      '<path d="M46,28 L92,40 L46,54 Z" fill="#e8483e" stroke="#1b1b2b" stroke-width="3"/>'
                      '<path d="M70,74 A22,22 0 1 1 96,96" fill="none" stroke="#fff" stroke-width="6"/><path d="M90,100 L100,92 L102,104 Z" fill="#fff"/>'),
    "home_challenge": ("#6a1a1a", "#e04838",
                       '<path d="M40,30 L88,30 L86,58 Q84,78 64,80 Q44,78 42,58 Z" fill="#ffd040" stroke="#1b1b2b" stroke-width="4"/>'
                       '<path d="M40,36 Q24,38 30,54 Q34,62 44,62 M88,36 Q104,38 98,54 Q94,62 84,62" fill="none" stroke="#1b1b2b" stroke-width="4"/>'
                       '<rect x="58" y="80" width="12" height="14" fill="#c89020"/><rect x="44" y="94" width="40" height="10" rx="3" fill="#ffd040" stroke="#1b1b2b" stroke-width="3"/>'),
    "home_newyear": ("#7a0e10", "#e8302a",
                     '<path d="M64,20 L64,30" stroke="#1b1b2b" stroke-width="4"/>'
                     '<ellipse cx="64" cy="62" rx="30" ry="32" fill="#ff4a30" stroke="#1b1b2b" stroke-width="4"/>'
                     '<rect x="50" y="28" width="28" height="8" rx="2" fill="#ffd040"/><rect x="50" y="88" width="28" height="8" rx="2" fill="#ffd040"/>'
                     '<path d="M64,96 L64,110" stroke="#ffd040" stroke-width="4"/><path d="M64,40 L64,84 M46,62 L82,62" stroke="#ffd040" stroke-width="3"/>'),
    "home_realname": ("#254a3a", "#4ab07a",
                      '<rect x="22" y="36" width="84" height="56" rx="8" fill="#fff" stroke="#1b1b2b" stroke-width="4"/>'
                      '<circle cx="46" cy="58" r="10" fill="#4ab07a"/><path d="M32,82 Q46,64 60,82 Z" fill="#4ab07a"/>'
                      '<rect x="68" y="52" width="28" height="6" rx="3" fill="#888"/><rect x="68" y="66" width="22" height="6" rx="3" fill="#888"/>'),
    "home_facebook": ("#1d3a8a", "#4a78e0",
                      '<circle cx="48" cy="50" r="14" fill="#fff"/><circle cx="82" cy="50" r="14" fill="#fff"/>'
                      '<path d="M24,96 Q48,62 72,96 Z M58,96 Q82,62 106,96 Z" fill="#fff" stroke="#1b1b2b" stroke-width="3"/>'),
    "home_arvel": ("#5a2a7a", "#c060e0",
                   '<path d="M32,50 L96,50 L90,104 L38,104 Z" fill="#fff" stroke="#1b1b2b" stroke-width="4"/>'
                   '<path d="M48,56 L48,40 Q64,18 80,40 L80,56" fill="none" stroke="#1b1b2b" stroke-width="5"/>'),
    "home_motor": ("#1d5a3a", "#3ac070", vehicle("motor", "#e0483e", 128)),
    "home_weapon": ("#3a2a1a", "#a07a4a",
                    '<path d="M86,20 L104,24 L100,42 L52,90 L38,76 Z" fill="#e0e8f0" stroke="#1b1b2b" stroke-width="4"/>'
                    '<path d="M30,68 L60,98 M36,92 L24,104" stroke="#1b1b2b" stroke-width="8" stroke-linecap="round"/>'),
    "home_shield": ("#103a5a", "#30a0d0",
                    '<path d="M64,18 L100,32 Q100,84 64,108 Q28,84 28,32 Z" fill="#e8f4ff" stroke="#1b1b2b" stroke-width="5"/>'
                    '<path d="M64,30 L88,40 Q88,78 64,96 Z" fill="#7ac8f0"/>'),
    "home_setting": ("#2a2a3a", "#6a6a88",
                     '<g transform="translate(64,64)">'
                     + "".join(f'<rect x="-9" y="-44" width="18" height="22" rx="4" fill="#e8e8f0" stroke="#1b1b2b" stroke-width="3" transform="rotate({a})"/>' for a in range(0, 360, 45))
                     + '<circle r="30" fill="#e8e8f0" stroke="#1b1b2b" stroke-width="4"/><circle r="12" fill="#6a6a88" stroke="#1b1b2b" stroke-width="4"/></g>'),
    "game_pause": ("#2a2a3a", "#6a6a88",
                   '<rect x="38" y="32" width="18" height="64" rx="5" fill="#fff" stroke="#1b1b2b" stroke-width="4"/>'
                   '<rect x="72" y="32" width="18" height="64" rx="5" fill="#fff" stroke="#1b1b2b" stroke-width="4"/>'),
    # The way out of a challenge or New-Year race: back to the campaign.
    "end_back": ("#7a3a10", "#f0a030",
                 '<path d="M30,64 L62,32 L62,50 L98,50 L98,78 L62,78 L62,96 Z" fill="#fff" stroke="#1b1b2b" stroke-width="5" stroke-linejoin="round"/>'),
    # The garages: back to the race scene, and the arrows to the neighbouring item.
    "shop_back": ("#1d3a6a", "#3a78d0",
                  '<path d="M30,64 L62,32 L62,50 L98,50 L98,78 L62,78 L62,96 Z" fill="#fff" stroke="#1b1b2b" stroke-width="5" stroke-linejoin="round"/>'),
    "shop_arrow_left": ("#7a5a10", "#f0c030",
                        '<path d="M76,28 L40,64 L76,100" fill="none" stroke="#1b1b2b" stroke-width="22" stroke-linecap="round" stroke-linejoin="round"/>'
                        '<path d="M76,28 L40,64 L76,100" fill="none" stroke="#fff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'),
    "shop_arrow_right": ("#7a5a10", "#f0c030",
                         '<path d="M52,28 L88,64 L52,100" fill="none" stroke="#1b1b2b" stroke-width="22" stroke-linecap="round" stroke-linejoin="round"/>'
                         '<path d="M52,28 L88,64 L52,100" fill="none" stroke="#fff" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'),
}


def scene_sprites(atlas):
    out = [(atlas + name, badge(128, rim, inner, glyph)) for name, (rim, inner, glyph) in SCENE_BUTTONS.items()]
    # The first level's hint: a finger on the road sliding left and right (its words are a label of the
    # layout, in the player's language).
    hand = ('<path d="M172,40 Q172,28 182,28 Q192,28 192,40 L192,78 Q200,70 208,76 Q216,70 224,78 Q234,72 240,82 '
            'L240,118 Q240,146 214,150 L190,150 Q170,148 162,128 L146,98 Q142,86 152,84 Q160,84 166,94 L172,104 Z" '
            'fill="#fff" stroke="#1b1b2b" stroke-width="5" stroke-linejoin="round"/>')
    arrows = ('<path d="M20,80 L56,52 L56,68 L110,68 L110,92 L56,92 L56,108 Z" fill="#ffd040" stroke="#1b1b2b" stroke-width="5" stroke-linejoin="round"/>'
              '<path d="M340,80 L304,52 L304,68 L250,68 L250,92 L304,92 L304,108 Z" fill="#ffd040" stroke="#1b1b2b" stroke-width="5" stroke-linejoin="round"/>')
    trail = '<path d="M120,132 Q200,112 280,132" fill="none" stroke="#fff" stroke-width="6" stroke-dasharray="10 12" opacity="0.8"/>'
    out.append((atlas + "drag2Play", svg(360, 160, trail + arrows + f'<g transform="translate(-12,0)">{hand}</g>')))
    return out


def event_sprites(atlas):
    """The exchange and the New-Year popups: an offer's card (white, so the layout may tint it), the
    collected stamp on an exchanged weapon (the New-Year prize box is the lottery's)."""
    out = []
    out.append((atlas + "exchange_slot", svg(120, 150,
        '<rect x="3" y="3" width="114" height="144" rx="18" fill="#ffffff" stroke="#b8bfd8" stroke-width="4"/>'
        '<rect x="10" y="10" width="100" height="56" rx="12" fill="#e8ecf8"/>')))
    out.append((atlas + "exchange_getted", svg(160, 96,
        '<g transform="rotate(-12 80 48)">'
        '<rect x="10" y="20" width="140" height="56" rx="12" fill="#2fa84f" fill-opacity="0.9" stroke="#ffffff" stroke-width="6"/>'
        '<path d="M52,48 L70,64 L108,30" fill="none" stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>'
        '</g>')))
    return out


def offer_sprites(atlas):
    """The home upgrade strip and the item offers: the frame behind an offered item's picture (white, the
    layout tints it in the quality colour), the level-up mark of an upgrade button and the strip's
    bouncing arrow."""
    out = []
    out.append((atlas + "offer_frame", svg(220, 220,
        '<rect x="4" y="4" width="212" height="212" rx="30" fill="#ffffff" stroke="#ffffff" stroke-opacity="0.6" stroke-width="6"/>'
        '<rect x="18" y="18" width="184" height="184" rx="22" fill="#ffffff" fill-opacity="0.55"/>')))
    out.append((atlas + "upgrade_levelup", svg(64, 64,
        '<circle cx="32" cy="32" r="28" fill="#2fa84f" stroke="#ffffff" stroke-width="4"/>'
        '<path d="M32,14 L48,32 L38,32 L38,50 L26,50 L26,32 L16,32 Z" fill="#ffffff" stroke="#1b5a2a" stroke-width="2" stroke-linejoin="round"/>')))
    out.append((atlas + "upgrade_arrow", svg(72, 48,
        '<path d="M36,4 L68,40 L50,40 L36,24 L22,40 L4,40 Z" fill="#ffd040" stroke="#1b1b2b" stroke-width="4" stroke-linejoin="round"/>')))
    return out


def task_sprites(atlas):
    """The daily task list: a row drawn white (the game tints it grey-blue, then green once collected), the
    bar's track and fill, the collected stamp and the refresh countdown's clock."""
    out = []
    # Drawn at the size the row shows them: the kit's borders file belongs to the kit's own sprites.
    out.append((atlas + "task_row", svg(620, 150,
        '<rect x="3" y="3" width="614" height="144" rx="22" fill="#ffffff" stroke="#b8bfd8" stroke-width="4"/>'
        '<rect x="14" y="10" width="592" height="34" rx="14" fill="#ffffff" opacity="0.5"/>')))
    out.append((atlas + "task_bar_bg", svg(340, 36,
        '<rect x="2" y="2" width="336" height="32" rx="16" fill="#4a5480" stroke="#2a3156" stroke-width="3"/>'
        '<rect x="8" y="22" width="324" height="8" rx="4" fill="#000000" opacity="0.18"/>')))
    out.append((atlas + "task_bar_fill", svg(332, 28,
        '<rect x="0" y="0" width="332" height="28" rx="14" fill="url(#tf)"/>'
        '<rect x="8" y="4" width="316" height="8" rx="4" fill="#ffffff" opacity="0.45"/>',
        grad("tf", "#ffe15a", "#ff9f1c"))))
    out.append((atlas + "task_getted", svg(120, 120,
        '<g transform="rotate(-14 60 60)">'
        '<circle cx="60" cy="60" r="50" fill="#ffffff" fill-opacity="0.2" stroke="#e8383d" stroke-width="7"/>'
        '<circle cx="60" cy="60" r="40" fill="none" stroke="#e8383d" stroke-width="3"/>'
        '<path d="M36,62 L52,78 L86,42" fill="none" stroke="#e8383d" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>'
        '</g>')))
    out.append((atlas + "task_clock", svg(48, 48,
        '<circle cx="24" cy="25" r="20" fill="#ffffff" stroke="#434d76" stroke-width="4"/>'
        '<path d="M24,13 L24,25 L32,30" fill="none" stroke="#434d76" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'
        '<rect x="19" y="1" width="10" height="5" rx="2" fill="#434d76"/>')))
    return out


def setting_sprites(atlas):
    """The settings block of the settings and pause popups. The switch track and the slider bar are drawn
    white with a soft shade, since the game tints them (orange on, blue-grey off; grey, lighter pressed)."""
    out = []
    out.append((atlas + "setting_switch_track", svg(144, 64,
        '<rect x="2" y="2" width="140" height="60" rx="30" fill="#ffffff" stroke="#1b1b2b" stroke-width="4"/>'
        '<rect x="10" y="8" width="124" height="18" rx="9" fill="#ffffff" opacity="0.45"/>'
        '<rect x="8" y="36" width="128" height="20" rx="10" fill="#000000" opacity="0.12"/>')))
    out.append((atlas + "setting_switch_knob", svg(64, 64,
        '<circle cx="32" cy="34" r="26" fill="#000000" opacity="0.2"/>'
        '<circle cx="32" cy="31" r="26" fill="url(#kn)" stroke="#1b1b2b" stroke-width="4"/>',
        grad("kn", "#ffffff", "#d8deee"))))
    out.append((atlas + "setting_slider_bar", svg(464, 32,
        '<rect x="2" y="2" width="460" height="28" rx="14" fill="#ffffff" stroke="#1b1b2b" stroke-width="4"/>'
        '<rect x="230" y="6" width="4" height="20" fill="#1b1b2b" opacity="0.35"/>'
        '<rect x="10" y="20" width="444" height="6" rx="3" fill="#000000" opacity="0.12"/>')))
    out.append((atlas + "setting_slider_knob", svg(72, 72,
        '<circle cx="36" cy="38" r="30" fill="#000000" opacity="0.2"/>'
        '<circle cx="36" cy="35" r="30" fill="url(#sk)" stroke="#1b1b2b" stroke-width="4"/>'
        '<circle cx="36" cy="35" r="11" fill="#ffffff" stroke="#1b1b2b" stroke-width="3"/>',
        grad("sk", "#ffc23a", "#ff8a1c"))))
    icons = {
        "setting_icon_vibration": ('<rect x="22" y="10" width="20" height="44" rx="5" fill="#ffffff" stroke="#1b1b2b" stroke-width="4"/>'
                                   '<rect x="27" y="16" width="10" height="26" fill="#7ac8f0"/>'
                                   '<path d="M14,20 L8,26 L14,32 L8,38 L14,44 M50,20 L56,26 L50,32 L56,38 L50,44" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'),
        "setting_icon_music": ('<path d="M24,46 L24,14 L52,8 L52,40" fill="none" stroke="#1b1b2b" stroke-width="9" stroke-linejoin="round"/>'
                               '<path d="M24,46 L24,14 L52,8 L52,40" fill="none" stroke="#ffffff" stroke-width="4" stroke-linejoin="round"/>'
                               '<ellipse cx="18" cy="47" rx="9" ry="7" fill="#ffffff" stroke="#1b1b2b" stroke-width="4"/>'
                               '<ellipse cx="46" cy="41" rx="9" ry="7" fill="#ffffff" stroke="#1b1b2b" stroke-width="4"/>'),
        "setting_icon_sound": ('<path d="M8,24 L20,24 L34,12 L34,52 L20,40 L8,40 Z" fill="#ffffff" stroke="#1b1b2b" stroke-width="4" stroke-linejoin="round"/>'
                               '<path d="M42,24 Q48,32 42,40 M48,16 Q60,32 48,48" fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round"/>'),
    }
    # The optional rows of the settings popup: redeem code (a ticket), players' group, quit (a door).
    icons.update({
        "setting_icon_redeem": ('<path d="M10,20 L54,20 L54,28 Q48,32 54,36 L54,44 L10,44 L10,36 Q16,32 10,28 Z" fill="#ffd040" stroke="#1b1b2b" stroke-width="4" stroke-linejoin="round"/>'
                                '<path d="M24,22 L24,42" stroke="#1b1b2b" stroke-width="3" stroke-dasharray="4 3"/>'
                                '<path d="M32,32 L46,32" stroke="#1b1b2b" stroke-width="4" stroke-linecap="round"/>'),
        "setting_icon_group": ('<circle cx="22" cy="24" r="8" fill="#ffffff" stroke="#1b1b2b" stroke-width="3"/>'
                               '<circle cx="42" cy="24" r="8" fill="#ffffff" stroke="#1b1b2b" stroke-width="3"/>'
                               '<path d="M8,50 Q22,30 36,50 Z M28,50 Q42,30 56,50 Z" fill="#ffffff" stroke="#1b1b2b" stroke-width="3" stroke-linejoin="round"/>'),
        "setting_icon_quit": ('<rect x="14" y="12" width="26" height="40" rx="3" fill="#ffffff" stroke="#1b1b2b" stroke-width="4"/>'
                              '<path d="M30,32 L54,32 M46,24 L54,32 L46,40" fill="none" stroke="#1b1b2b" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>'
                              '<path d="M30,32 L54,32 M46,24 L54,32 L46,40" fill="none" stroke="#ffd040" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>'),
    })
    for name, glyph in icons.items():
        out.append((atlas + name, svg(64, 64, '<circle cx="32" cy="32" r="30" fill="#3a54d6" stroke="#1b1b2b" stroke-width="3"/>' + glyph)))
    # The mark of a fan-page reward not yet taken.
    out.append((atlas + "setting_reward_dot", svg(40, 40,
        '<circle cx="20" cy="20" r="17" fill="#ff3b30" stroke="#ffffff" stroke-width="4"/>'
        '<path d="M20,10 L20,23" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/><circle cx="20" cy="30" r="3" fill="#ffffff"/>')))
    out.append((atlas + "setting_frame", svg(560, 440,
        '<rect x="2" y="2" width="556" height="436" rx="26" fill="#dfe6f8" stroke="#9aa8d0" stroke-width="4"/>')))
    return out


def lottery_sprites(atlas):
    """The New-Year lottery: the red lantern box of a cell, closed and opened, the gem box of the big prize
    when the event vehicle is owned, and the small prizes' gem and coin."""
    out = []
    lid = grad("ld", "#ff5a3c", "#b8141e") + grad("bx", "#e8302a", "#8a0c14")
    out.append((atlas + "lottery_box", svg(120, 120,
        '<ellipse cx="60" cy="112" rx="44" ry="6" fill="#000000" opacity="0.25"/>'
        '<rect x="16" y="44" width="88" height="64" rx="10" fill="url(#bx)" stroke="#1b1b2b" stroke-width="5"/>'
        '<rect x="10" y="30" width="100" height="24" rx="8" fill="url(#ld)" stroke="#1b1b2b" stroke-width="5"/>'
        '<rect x="52" y="30" width="16" height="78" fill="#ffd040" stroke="#1b1b2b" stroke-width="3"/>'
        '<path d="M60,30 C42,4 22,14 38,30 M60,30 C78,4 98,14 82,30" fill="none" stroke="#ffd040" stroke-width="7" stroke-linecap="round"/>'
        '<circle cx="34" cy="78" r="6" fill="#ffd040" opacity="0.8"/><circle cx="86" cy="78" r="6" fill="#ffd040" opacity="0.8"/>',
        lid)))
    out.append((atlas + "lottery_box_opened", svg(140, 120,
        '<rect x="4" y="4" width="132" height="112" rx="18" fill="url(#op)" stroke="#d89a20" stroke-width="5"/>'
        '<rect x="12" y="10" width="116" height="34" rx="12" fill="#ffffff" opacity="0.35"/>',
        grad("op", "#fff6d8", "#ffd88a"))))
    gem = ('<path d="M{x},{y} l{a},{b} l-{a},{c} l-{a},-{c} Z" fill="#40c8ff" stroke="#114" stroke-width="4" stroke-linejoin="round"/>'
           '<path d="M{l},{m} L{r},{m} M{x},{y} L{x},{t}" stroke="#e0ffff" stroke-width="2"/>')
    def gem_at(x, y, k):
        a, b, c = 22 * k, 18 * k, 34 * k
        return gem.format(x=x, y=y, a=a, b=b, c=c, l=x - a, r=x + a, m=y + b, t=y + b + c)
    out.append((atlas + "newyear_diamondbox", svg(140, 140,
        '<rect x="14" y="62" width="112" height="68" rx="12" fill="url(#bx)" stroke="#1b1b2b" stroke-width="5"/>'
        '<rect x="62" y="62" width="16" height="68" fill="#ffd040" stroke="#1b1b2b" stroke-width="3"/>'
        + gem_at(44, 22, 0.9) + gem_at(96, 18, 0.9) + gem_at(70, 8, 1.1) +
        '<rect x="8" y="52" width="124" height="22" rx="8" fill="url(#ld)" stroke="#1b1b2b" stroke-width="5"/>',
        lid)))
    out.append((atlas + "game_diamond1", svg(72, 72, gem_at(36, 8, 1.2))))
    out.append((atlas + "game_coin1", svg(72, 72,
        '<circle cx="36" cy="38" r="30" fill="#c88a00"/>'
        '<circle cx="36" cy="34" r="30" fill="#ffc820" stroke="#8a5a00" stroke-width="4"/>'
        '<circle cx="36" cy="34" r="21" fill="none" stroke="#ffe680" stroke-width="3"/>'
        + text(36, 46, 32, "$", SANS, fill="#8a5a00", stroke="none", width=0))))
    return out


def result_sprites(atlas):
    """The result panels' rows: a medal for the place, crossed blades for the rivals beaten, and the
    round badge that carries the ad's multiple on the button's corner."""
    out = []
    out.append((atlas + "result_rank", svg(72, 72,
        '<path d="M20,4 L32,30 L40,30 L28,4 Z" fill="#e04848" stroke="#1b1b2b" stroke-width="3" stroke-linejoin="round"/>'
        '<path d="M52,4 L40,30 L32,30 L44,4 Z" fill="#3a6ee0" stroke="#1b1b2b" stroke-width="3" stroke-linejoin="round"/>'
        '<circle cx="36" cy="46" r="22" fill="url(#md)" stroke="#1b1b2b" stroke-width="4"/>'
        '<circle cx="36" cy="46" r="14" fill="none" stroke="#fff4b0" stroke-width="3" opacity="0.8"/>'
        '<path d="M36,36 L39,43 L46,43 L40.5,47.5 L42.5,55 L36,50.5 L29.5,55 L31.5,47.5 L26,43 L33,43 Z" fill="#fff4b0"/>',
        grad("md", "#ffe066", "#e09a10"))))
    blade = ('<path d="M14,10 L20,8 L52,44 L48,48 Z" fill="#e8ecf4" stroke="#1b1b2b" stroke-width="3" stroke-linejoin="round"/>'
             '<path d="M44,42 L54,52" stroke="#1b1b2b" stroke-width="9" stroke-linecap="round"/>'
             '<path d="M44,42 L54,52" stroke="#c07a30" stroke-width="4" stroke-linecap="round"/>'
             '<path d="M40,52 L54,38" stroke="#1b1b2b" stroke-width="7" stroke-linecap="round"/>'
             '<path d="M40,52 L54,38" stroke="#ffd040" stroke-width="3" stroke-linecap="round"/>')
    out.append((atlas + "result_kill", svg(72, 72,
        '<circle cx="36" cy="36" r="33" fill="#e04848" stroke="#1b1b2b" stroke-width="4"/>'
        f'<g transform="translate(4,4)">{blade}</g>'
        f'<g transform="translate(68,4) scale(-1,1)">{blade}</g>')))
    out.append((atlas + "result_multiple", svg(96, 64,
        '<rect x="3" y="3" width="90" height="58" rx="29" fill="url(#mb)" stroke="#1b1b2b" stroke-width="4"/>'
        '<rect x="12" y="9" width="72" height="16" rx="8" fill="#ffffff" opacity="0.35"/>',
        grad("mb", "#ff6a4a", "#d8261c"))))
    return out


# Curve maps: name: (sideways waves, vertical waves), each wave (amplitude around 0.5, whole cycles over the
# map, phase). Whole cycles make the top row run on into the bottom one, so a run past the map length keeps
# bending smoothly.
CURVE_HEIGHT = 256
CURVES = {
    "gentle": ([(0.05, 1, 0.0)], [(0.02, 2, 0.5)]),
    "rolling": ([(0.06, 1, 0.3)], [(0.08, 3, 0.0), (0.02, 5, 1.0)]),
    "winding": ([(0.12, 2, 0.0), (0.05, 5, 0.7)], [(0.03, 2, 0.2)]),
    "hills": ([(0.04, 1, 1.2)], [(0.14, 3, 0.0), (0.04, 7, 0.4)]),
    "steep": ([(0.16, 2, 0.4), (0.06, 4, 1.1)], [(0.18, 3, 0.9), (0.05, 6, 0.0)]),
}


def wave(parts, v):
    return 0.5 + sum(a * math.sin(2 * math.pi * cycles * v + phase) for a, cycles, phase in parts)


def byte(c):
    return int(round(max(0.0, min(1.0, c)) * 255))


# Brush shapes over x, y in -1..1: x runs along the stroke (its middle column is stretched between the two
# points), y across it.
def tyre(x, y):
    # A soft band with tread ribs along it, rounded at the ends.
    body = max(0.0, min(1.0, (0.7 - math.hypot(x, y)) / 0.15))
    return body * (0.8 + 0.2 * math.cos(y * math.pi * 6))


def hoof(x, y):
    # A horseshoe: a ring open at the back.
    ring = max(0.0, 1 - abs(math.hypot(x, y * 1.1) - 0.55) / 0.2)
    return ring if x > -0.3 else 0.0


def sled(x, y):
    # Two runners.
    return max(0.0, min(1.0, (0.18 - abs(abs(y) - 0.5)) / 0.08))


def brush_pixel(shape, x, y):
    # Every brush fades out well inside its square: the blend pass leaves the mark map alone where alpha is 0.
    edge = max(0.0, min(1.0, (0.9 - max(abs(x), abs(y))) / 0.15))
    return max(0.0, min(1.0, shape(x, y))) * edge


def data_images(content):
    """The curve maps (one column of rows up v = z / map length from the bottom row: red - 0.5 bends x,
    green - 0.5 bends z) and the stamp brushes (white, alpha the mark's coverage: the brush pass
    premultiplies)."""
    for name, (sideways, vertical) in CURVES.items():
        rows = []
        for y in range(CURVE_HEIGHT):  # rows from the top; the bottom row is the start of the track
            v = (CURVE_HEIGHT - 1 - y + 0.5) / CURVE_HEIGHT
            rows.append([byte(wave(sideways, v)), byte(wave(vertical, v)), 128])
        path = os.path.join(content, "Textures/CurvedMap", name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, 1, CURVE_HEIGHT, rows, 3)
    for name, shape in (("tyre", tyre), ("hoof", hoof), ("sled", sled)):
        n = 32
        rows = []
        for py in range(n):
            row = []
            for px in range(n):
                acc = 0.0
                for s in range(4):
                    for t in range(4):
                        x = (px + (s + 0.5) / 4) / n * 2 - 1
                        y = (py + (t + 0.5) / 4) / n * 2 - 1
                        acc += brush_pixel(shape, x, y)
                row += [255, 255, 255, byte(acc / 16)]
            rows.append(row)
        path = os.path.join(content, "Brush", name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, n, n, rows, 4)


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content")
    sources = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "svg")
    for path, text_ in sprites():
        src = os.path.join(sources, path.replace("/", "__") + ".svg")
        os.makedirs(sources, exist_ok=True)
        with open(src, "w", encoding="utf-8") as f:
            f.write(text_)
        target = os.path.join(content, path + ".png")
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["rsvg-convert", "-f", "png", "-o", target, src], check=True)
    data_images(content)
    for name in SKIES:
        mat = os.path.join(content, "Materials/Skybox", name + ".mat")
        os.makedirs(os.path.dirname(mat), exist_ok=True)
        with open(mat, "w") as f:
            f.write('{"shader": "Skybox/Panoramic", "mainTexture": "Textures/Skybox/%s"}\n' % name)


if __name__ == "__main__":
    main()
