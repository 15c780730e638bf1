"""The race HUD's bar sprites for content/UI/Atlas/game/: the progress bars of normal and bonus levels, the
HP bars of the player and the boss, the theme row's dot and its bonus and boss tags, the heart and the rival
box's death line. images.py renders them with the rest."""

ATLAS = "UI/Atlas/game/"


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
    return out
