"""The race HUD's bar sprites for content/UI/Atlas/game/: the progress bars of normal and bonus levels, the
HP bars of the player and the boss, the theme row's dot and its bonus and boss tags, the heart and the rival
box's death line; the race widgets' pieces: the gem of the "+N" tip, the gun's cooldown ring, the bullet
time's aim marker, the urgent mission's banner, its two scrolling streaks and its completion stamp (the
streaks and the stamp are whole textures under Textures/UrgentTask/, the streaks drawn to wrap). images.py
renders them with the rest."""

ATLAS = "UI/Atlas/game/"
URGENT = "Textures/UrgentTask/"


def _svg(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f"<defs>{defs}</defs>{body}</svg>\n")


def _vgrad(gid, stops):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">{s}</linearGradient>'


def _track(w, h, rim, inner="#10142a"):
    """An empty bar: a dark rounded groove with a rim."""
    r = h / 2
    body = (f'<rect x="2" y="2" width="{w-4}" height="{h-4}" rx="{r-2}" fill="{inner}" stroke="{rim}" stroke-width="4"/>'
            f'<rect x="8" y="{h*0.55}" width="{w-16}" height="{h*0.2}" rx="{h*0.1}" fill="#000" opacity="0.35"/>')
    return _svg(w, h, body)


def _fill(w, h, top, mid, bottom):
    """The bar's content, drawn inside the track's rim so a filled cut of it sits in the groove."""
    r = h / 2
    defs = _vgrad("f", [(0, top), (0.5, mid), (1, bottom)])
    body = (f'<rect x="6" y="6" width="{w-12}" height="{h-12}" rx="{r-6}" fill="url(#f)"/>'
            f'<rect x="12" y="9" width="{w-24}" height="{(h-12)*0.3}" rx="{(h-12)*0.15}" fill="#fff" opacity="0.45"/>')
    return _svg(w, h, body, defs)


def hud_sprites():
    """(output path under content, svg text)."""
    out = []
    # Normal levels: the race's progress, a slim cyan bar.
    out.append((ATLAS + "game_bar_base1", _track(400, 36, "#e8f0ff")))
    out.append((ATLAS + "game_bar_top2", _fill(400, 36, "#b8ffff", "#30d0f0", "#1880c0")))
    # Bonus levels: a wider gold bar, gems to grab.
    out.append((ATLAS + "game_bar_base2", _track(440, 44, "#ffd040", "#2a1440")))
    out.append((ATLAS + "game_bar_top1", _fill(440, 44, "#ffb8ff", "#d040ff", "#7020c0")))
    # HP: the player's and the rivals' red, the boss's deep orange.
    out.append((ATLAS + "game_bar_hp_base", _track(300, 32, "#ffffff")))
    out.append((ATLAS + "game_bar_hp", _fill(300, 32, "#ffb0a0", "#f04030", "#a01818")))
    out.append((ATLAS + "game_bar_boss_base", _track(480, 40, "#ffd040", "#200a10")))
    out.append((ATLAS + "game_bar_boss", _fill(480, 40, "#ffd080", "#ff6020", "#b02010")))
    # The theme row: a white dot the code tints, and the tags above bonus and boss levels.
    out.append((ATLAS + "home_leveldot", _svg(12, 16, '<rect x="1" y="1" width="10" height="14" rx="5" fill="#fff" stroke="#1b1b2b" stroke-width="2"/>')))
    gem = ('<path d="M16,3 L28,13 L16,29 L4,13 Z" fill="#40d0ff" stroke="#10204a" stroke-width="2.5" stroke-linejoin="round"/>'
           '<path d="M4,13 L28,13 M16,3 L11,13 L16,29 L21,13 Z" fill="none" stroke="#e0ffff" stroke-width="1.5"/>')
    out.append((ATLAS + "home_leveldiamond", _svg(32, 32, gem)))
    skull = ('<path d="M5,5 L11,12 M27,5 L21,12" stroke="#ffd040" stroke-width="4" stroke-linecap="round"/>'
             '<circle cx="16" cy="17" r="11" fill="#e03030" stroke="#2a0808" stroke-width="2.5"/>'
             '<circle cx="12" cy="16" r="2.6" fill="#fff"/><circle cx="20" cy="16" r="2.6" fill="#fff"/>'
             '<path d="M11,23 L13,21 L15,23 L17,21 L19,23 L21,21" fill="none" stroke="#fff" stroke-width="1.8"/>')
    out.append((ATLAS + "home_levelboss", _svg(32, 32, skull)))
    # The heart beside the player's HP.
    heart = ('<path d="M20,35 C6,25 2,17 5,11 C8,5 16,5 20,12 C24,5 32,5 35,11 C38,17 34,25 20,35 Z" '
             'fill="#f04040" stroke="#2a0808" stroke-width="3" stroke-linejoin="round"/>'
             '<ellipse cx="12" cy="13" rx="3.5" ry="2.5" fill="#fff" opacity="0.7"/>')
    out.append((ATLAS + "game_hp_heart", _svg(40, 40, heart)))
    # The rival box's line through a beaten rival's bar.
    line = ('<path d="M6,26 L214,6" stroke="#1b1b2b" stroke-width="10" stroke-linecap="round"/>'
            '<path d="M6,26 L214,6" stroke="#ff3030" stroke-width="5" stroke-linecap="round"/>')
    out.append((ATLAS + "game_ai_deathline", _svg(220, 32, line)))

    # The "+N" tip's gem, beside the coin it shows by default.
    gem_tip = ('<path d="M32,5 L57,23 L32,59 L7,23 Z" fill="#3cc8ff" stroke="#0c1a44" stroke-width="4" stroke-linejoin="round"/>'
               '<path d="M7,23 L57,23 M32,5 L21,23 L32,59 L43,23 Z" fill="none" stroke="#dffcff" stroke-width="2.2"/>'
               '<path d="M15,19 L24,11" stroke="#fff" stroke-width="3" stroke-linecap="round" opacity="0.9"/>')
    out.append((ATLAS + "sign_diamond", _svg(64, 64, gem_tip)))
    # The cooldown ring: a dark groove and the orange fill the code sweeps round it.
    out.append((ATLAS + "attack_cd_back", _svg(96, 96,
        '<circle cx="48" cy="48" r="40" fill="#10142a" fill-opacity="0.55" stroke="#1b1b2b" stroke-width="14"/>'
        '<circle cx="48" cy="48" r="40" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="8"/>')))
    out.append((ATLAS + "attack_cd_value", _svg(96, 96,
        '<circle cx="48" cy="48" r="40" fill="none" stroke="url(#r)" stroke-width="9"/>',
        '<linearGradient id="r" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe070"/>'
        '<stop offset="1" stop-color="#ff7020"/></linearGradient>')))
    # The aim marker: a red sight with four ticks and a dot.
    ticks = "".join(f'<path d="M{a}" stroke="#1b1b2b" stroke-width="10" stroke-linecap="round"/>'
                    f'<path d="M{a}" stroke="#ff3838" stroke-width="5" stroke-linecap="round"/>'
                    for a in ("64,8 L64,30", "64,98 L64,120", "8,64 L30,64", "98,64 L120,64"))
    out.append((ATLAS + "game_gunsight", _svg(128, 128,
        '<circle cx="64" cy="64" r="42" fill="none" stroke="#1b1b2b" stroke-width="11"/>'
        '<circle cx="64" cy="64" r="42" fill="none" stroke="#ff3838" stroke-width="6"/>'
        + ticks + '<circle cx="64" cy="64" r="7" fill="#ff3838" stroke="#1b1b2b" stroke-width="3"/>')))
    # The urgent mission's banner: a dark ribbon with gold edges, notched at both ends.
    out.append((ATLAS + "urgent_banner", _svg(720, 160,
        '<path d="M0,14 L720,14 L690,80 L720,146 L0,146 L30,80 Z" fill="url(#b)"/>'
        '<path d="M0,14 L720,14 M0,146 L720,146" stroke="#ffc830" stroke-width="8"/>'
        '<path d="M0,26 L720,26 M0,134 L720,134" stroke="#ffffff" stroke-opacity="0.25" stroke-width="3"/>',
        _vgrad("b", [(0, "#3a1a6a"), (0.5, "#22104a"), (1, "#120828")]))))
    out.append((ATLAS + "urgent_card", _svg(160, 120,
        '<rect x="4" y="4" width="152" height="112" rx="18" fill="url(#c)" stroke="#ffc830" stroke-width="5"/>'
        '<rect x="14" y="12" width="132" height="26" rx="12" fill="#ffffff" opacity="0.18"/>',
        _vgrad("c", [(0, "#4a2a8a"), (1, "#1c0c40")]))))
    # The banner's streaks, seamless left to right so that scrolling them never shows a seam: slanted
    # light bars in one, a row of chevrons in the other.
    bars = "".join(f'<path d="M{x},0 L{x + 40},0 L{x + 10},64 L{x - 30},64 Z" fill="#ffffff" opacity="{o}"/>'
                   for x, o in ((10, 0.5), (90, 0.25), (150, 0.4), (226, 0.2)) for x in (x, x - 256, x + 256))
    out.append((URGENT + "urgent_line1", _svg(256, 64, bars)))
    chevrons = "".join(f'<path d="M{x},8 L{x + 22},32 L{x},56 L{x + 12},56 L{x + 34},32 L{x + 12},8 Z" fill="#ffd040" opacity="0.7"/>'
                       for x in range(-32, 288, 64))
    out.append((URGENT + "urgent_line2", _svg(256, 64, chevrons)))
    # The completion stamp: a slanted green seal with a tick.
    out.append((URGENT + "urgent_getted", _svg(160, 160,
        '<g transform="rotate(-14 80 80)">'
        '<circle cx="80" cy="80" r="66" fill="#2fa84f" fill-opacity="0.9" stroke="#ffffff" stroke-width="8"/>'
        '<circle cx="80" cy="80" r="52" fill="none" stroke="#ffffff" stroke-width="3" stroke-dasharray="8 6"/>'
        '<path d="M48,82 L70,104 L114,58" fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>'
        '</g>')))
    return out
