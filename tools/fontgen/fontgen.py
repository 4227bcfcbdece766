#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the pack's fonts from the stroke skeletons in strokes.py and writes
their text sources (assets/fonts/*.gly.txt, *.pal.txt and assets/linked/).

Every stroke is a tube of a given radius. Each pixel inside a tube gets a
surface normal from where it sits across the tube (round tube or flat face
with a bevelled rim), is lit from the upper left, and takes its colour from
a small two-dimensional palette: vertical position in the letter (bands,
which give the chrome horizon, the fire's heat, the water's depth) times
light level (shades). Pixels just outside the tubes form the outline, and a
copy of the letter moved down-right forms the drop shadow.

The output is plain text and committed; the build compiles it with assetc.
Run:  python3 tools/fontgen/fontgen.py   (from the repository root)
"""

import math
import os

from strokes import GLYPHS

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..'))
KEY_CHARACTERS = ("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0!$%&*+-/:;<=>?@^_~|()[]{}',\"`\\")
FILE_CODES = list(range(32, 94))
LIGHT = (-0.55, -0.75, 1.0)


def normalise(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


L = normalise(LIGHT)
HALF = normalise((L[0], L[1], L[2] + 1.0))


def clamp(v, lo=0.0, hi=1.0):
    return max(lo, min(hi, v))


def nearest(px, py, strokes):
    """Distance from (px, py) to the nearest stroke and the vector to it."""
    best = (1e9, 0.0, 0.0)
    for stroke in strokes:
        segments = [(stroke[0], stroke[0])] if len(stroke) == 1 else list(zip(stroke, stroke[1:]))
        for (ax, ay), (bx, by) in segments:
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy
            t = 0.0 if length2 == 0 else clamp(((px - ax) * dx + (py - ay) * dy) / length2)
            qx, qy = ax + t * dx, ay + t * dy
            d = math.hypot(px - qx, py - qy)
            if d < best[0]:
                best = (d, px - qx, py - qy)
    return best


def light_level(v, style):
    """Light (0..1) on a tube at relative position v (|v| <= 1) across it."""
    vx, vy = v
    m = math.hypot(vx, vy)
    if style['surface'] == 'bevel':
        flat = style.get('flat', 0.45)
        if m <= flat:
            n = (0.0, 0.0, 1.0)
        else:
            k = (m - flat) / (1 - flat)
            n = normalise((vx / m * k, vy / m * k, 1.0 - 0.6 * k))
    else:
        m = min(m, 1.0)
        n = (vx, vy, math.sqrt(max(0.0, 1.0 - m * m)))
    diffuse = max(0.0, sum(a * b for a, b in zip(n, L)))
    spec = max(0.0, sum(a * b for a, b in zip(n, HALF))) ** style.get('shine', 24)
    return clamp(style.get('ambient', 0.12) + 0.78 * diffuse + 0.6 * spec)


def render(char, style):
    """Rows of (kind, t, light): kind 0 background, 1 face, 2 outline, 3 shadow."""
    units, strokes = GLYPHS[char]
    r, o = style['radius'], style['outline']
    sdx, sdy = style.get('shadow', (0, 0))
    height = style['height']
    room = style.get('flames', 0)  # rows left free above the letters for flames
    sy = (height - room - 2 * o - 2 * r - sdy) / 6.0
    sx = style['sx']
    ink = units * sx + 2 * r + 2 * o
    width = style.get('cell') or int(round(ink)) + sdx
    left = o + r + ((width - sdx - ink) / 2.0 if style.get('cell') else 0.0)
    top = o + r + room
    pix = [[(p[0] * sx + left, p[1] * sy + top) for p in stroke] for stroke in strokes]
    grid = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            d, vx, vy = nearest(px, py, pix) if pix else (1e9, 0, 0)
            t = clamp((py - top) / (6.0 * sy))
            if d <= r:
                row.append((1, t, light_level((vx / r, vy / r), style)))
            elif d <= r + o:
                row.append((2, t, 0.0))
            else:
                sd = nearest(px - sdx, py - sdy, pix)[0] if pix and (sdx or sdy) else 1e9
                row.append((3, t, 0.0) if sd <= r + o else (0, t, 0.0))
        grid.append(row)
    if room:
        add_flames(grid, ord(char), room)
    return width, grid


def add_flames(grid, code, room):
    """Tongues of fire rising from the top of every column of the letter:
    kind 4, with the heat (0..1) in place of the light."""
    for x in range(len(grid[0])):
        tops = [y for y in range(len(grid)) if grid[y][x][0] in (1, 2)]
        if not tops:
            continue
        top = tops[0]
        wave = (0.5 + 0.5 * math.sin(x * 1.9 + code * 0.7)) * (0.55 + 0.45 * math.sin(x * 0.63 + code * 2.1))
        length = 1.5 + (room + 1.5) * wave
        for d in range(1, int(length) + 1):
            y = top - d
            if y < 0 or grid[y][x][0] != 0:
                break
            grid[y][x] = (4, 0.0, clamp(1.0 - d / (length + 0.5)))


def mix(a, b, f):
    return tuple(x + (y - x) * f for x, y in zip(a, b))


def ramp(stops, t):
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, 0 if t1 == t0 else (t - t0) / (t1 - t0))
    return stops[-1][1]


def shaded(base, light, sheen=(63, 63, 63)):
    """Base colour darkened in shadow and washed towards the sheen in highlight."""
    c = tuple(v * (0.25 + 0.95 * light) for v in base)
    if light > 0.8:
        c = mix(c, sheen, (light - 0.8) / 0.2 * 0.8)
    return tuple(int(round(clamp(v, 0, 63))) for v in c)


# The two-dimensional palettes: colour(t, light) for t = height in the letter.
def chrome(t, light):
    base = ramp([(0, (40, 50, 63)), (0.48, (10, 22, 48)), (0.52, (30, 18, 8)), (0.75, (56, 38, 16)),
                 (1, (63, 58, 36))], t)
    return shaded(base, light)


def fire(t, light):
    base = ramp([(0, (40, 4, 0)), (0.35, (63, 20, 0)), (0.7, (63, 44, 4)), (1, (63, 62, 30))], t)
    return shaded(base, light, (63, 63, 48))


def water(t, light):
    base = ramp([(0, (36, 58, 63)), (0.5, (8, 36, 56)), (1, (2, 16, 40))], t)
    return shaded(base, light, (56, 63, 63))


def violet(t, light):
    base = ramp([(0, (56, 40, 63)), (0.45, (36, 16, 56)), (0.55, (20, 6, 40)), (1, (48, 30, 63))], t)
    return shaded(base, light, (63, 60, 63))


def neon(t, light):
    base = ramp([(0, (63, 24, 48)), (0.5, (63, 10, 40)), (1, (50, 4, 56))], t)
    return shaded(base, light, (63, 56, 63))


def gold(t, light):
    base = ramp([(0, (63, 56, 24)), (0.45, (58, 40, 6)), (0.6, (40, 22, 2)), (1, (62, 46, 14))], t)
    return shaded(base, light, (63, 63, 46))


FLAME_LEVELS = 6
FLAME_RAMP = [(0, (14, 0, 0)), (0.4, (40, 4, 0)), (0.75, (60, 22, 0)), (1, (63, 44, 6))]

FONTS = {
    'FONT000': dict(style='chrome: sky over a sharp horizon, round tubes, outline and drop shadow',
                    height=32, radius=2.8, outline=1, shadow=(2, 2), sx=4.3, surface='tube',
                    colour=chrome, bands=10, shades=7, edge=(4, 6, 16), drop=(2, 2, 8), space=True),
    'FONT003': dict(style='fire: white-hot bottoms to dark red tops, flames licking up, dark red outline',
                    height=34, flames=7, radius=2.5, outline=1, sx=4.0, surface='tube',
                    colour=fire, bands=10, shades=7, edge=(16, 0, 0), space=True),
    'FONT005': dict(style='ice water: pale cyan to deep blue, bevelled faces, navy outline',
                    height=18, radius=1.5, outline=1, sx=2.6, surface='bevel', flat=0.3,
                    colour=water, bands=8, shades=6, edge=(0, 4, 18), space=True),
    'FONT010': dict(style='violet metal: bevelled faces with a dark waistline, black outline',
                    height=34, radius=2.5, outline=1, sx=3.4, surface='bevel',
                    colour=violet, bands=10, shades=7, edge=(2, 0, 6), space=True),
    'FONT018': dict(style='neon tubes: white-hot cores in pink and magenta, purple glow outline',
                    height=26, radius=1.8, outline=1, sx=2.8, surface='tube', shine=12,
                    colour=neon, bands=6, shades=8, edge=(26, 2, 34), space=True),
    'FONT099': dict(style='gold: big bevelled bars, brown outline and a deep drop shadow',
                    height=46, radius=3.6, outline=1, shadow=(3, 3), sx=6.8, surface='bevel',
                    colour=gold, bands=10, shades=7, edge=(20, 10, 0), drop=(6, 3, 8), space=False),
}


def build_palette(spec):
    """Entries 1 .. bands*shades, then the outline, then the shadow colour."""
    palette = [(0, 0, 0)] * 256
    b, s = spec['bands'], spec['shades']
    for band in range(b):
        for shade in range(s):
            palette[1 + band * s + shade] = spec['colour']((band + 0.5) / b, (shade + 0.5) / s)
    palette[1 + b * s] = spec['edge']
    palette[2 + b * s] = spec.get('drop', (0, 0, 0))
    if spec.get('flames'):
        for level in range(FLAME_LEVELS):
            palette[3 + b * s + level] = tuple(int(round(v)) for v in ramp(FLAME_RAMP, (level + 0.5) / FLAME_LEVELS))
    return palette


def index_of(spec, cell):
    kind, t, light = cell
    b, s = spec['bands'], spec['shades']
    if kind == 1:
        return 1 + min(b - 1, int(t * b)) * s + min(s - 1, int(light * s))
    if kind == 4:
        return 3 + b * s + min(FLAME_LEVELS - 1, int(light * FLAME_LEVELS))
    return {0: 0, 2: 1 + b * s, 3: 2 + b * s}[kind]


def brightness(c):
    return 30 * c[0] + 59 * c[1] + 11 * c[2]


def write_font(path, title, notes, glyphs, palette):
    """glyphs: list of (code, width, rows of indices)."""
    used = sorted({p for _, _, rows in glyphs for row in rows for p in row if p})
    used.sort(key=lambda i: (brightness(palette[i]), i))
    assert len(used) <= len(KEY_CHARACTERS), path
    key = {0: '.'}
    digits = used and max(used) <= 35  # few colours: each key is its index's digit
    lines = ['# ' + title] + ['# ' + n for n in notes]
    lines.append('# Drawn by tools/fontgen/fontgen.py; ' +
                 ('each key is its palette index.' if digits else 'keys run from dark to bright.'))
    lines.append('key . 0')
    for k, index in enumerate(sorted(used) if digits else used):
        key[index] = KEY_CHARACTERS[index - 1 if digits else k]
        lines.append('key %s %d  # %d %d %d' % ((key[index], index) + palette[index]))
    for code, width, rows in glyphs:
        shown = '' if code == 32 else '  # ' + chr(code)
        lines.append('')
        lines.append('glyph %d %dx%d%s' % (code, width, len(rows), shown))
        for row in rows:
            lines.append(''.join(key[p] for p in row))
    with open(path, 'w') as out:
        out.write('\n'.join(lines) + '\n')


def write_palette(path, title, palette):
    lines = ['# ' + title, '# RED GREEN BLUE (0..63), entry 0 first.']
    lines += ['%d %d %d  # %d' % (c + (i,)) for i, c in enumerate(palette)]
    with open(path, 'w') as out:
        out.write('\n'.join(lines) + '\n')


def file_fonts():
    for name, spec in FONTS.items():
        palette = build_palette(spec)
        glyphs = []
        for code in FILE_CODES:
            if code == 32 and not spec['space']:
                continue
            width, grid = render(chr(code), spec)
            glyphs.append((code, width, [[index_of(spec, c) for c in row] for row in grid]))
        space = 'with a blank space glyph' if spec['space'] else 'no space glyph: the demos make one as wide as "A"'
        notes = ['%d rows, codes 32..93, %s.' % (spec['height'], space)]
        write_font(os.path.join(ROOT, 'assets/fonts/%s.gly.txt' % name), name + ' ' + spec['style'], notes,
                   glyphs, palette)
        write_palette(os.path.join(ROOT, 'assets/fonts/%s.pal.txt' % name), name + ' palette', palette)


# linked: 15x16 copper letters in the four fixed colours; 2 is the brightest,
# then 1, 3 and 4, the darkest, which draws the outline.
LINKED = dict(height=16, cell=15, radius=1.35, outline=1, sx=2.5, surface='bevel', flat=0.35, ambient=0.2)
LINKED_CODES = [33] + list(range(45, 59)) + [62, 63] + list(range(65, 92)) + [93]
LINKED_PALETTE = [(0, 0, 0)] * 256
LINKED_PALETTE[1:5] = [(49, 37, 29), (61, 47, 39), (39, 29, 19), (28, 21, 11)]

# pingpong: 27x32 grey tubes in entries 1..12, black background.
PINGPONG = dict(height=32, cell=27, radius=2.8, outline=1, sx=4.6, surface='tube', ambient=0.08)
PINGPONG_CODES = [33] + list(range(48, 58)) + list(range(65, 91))
PINGPONG_GREYS = [(0, 0, 0), (8, 8, 8), (12, 12, 12), (16, 16, 16), (24, 20, 24), (28, 24, 28),
                  (32, 32, 32), (36, 36, 36), (40, 40, 40), (44, 44, 44), (52, 48, 52), (56, 52, 56),
                  (60, 56, 60)]


def pingpong_palette():
    """The thirteen greys, then (never on screen) a cool steel ramp and black."""
    palette = list(PINGPONG_GREYS) + [(0, 0, 0)] * (256 - 13)
    for i in range(13, 77):
        f = (i - 13) / 63.0
        palette[i] = (int(round(8 + 40 * f)), int(round(8 + 44 * f)), int(round(16 + 47 * f)))
    return palette


def linked_index(cell):
    """Copper lit from above: bright tops, darker towards the baseline."""
    kind, t, light = cell
    if kind == 1:
        v = 0.6 * light + 0.4 * (1.0 - t)
        return 3 if v < 0.42 else (1 if v < 0.72 else 2)
    return 4 if kind == 2 else 0


def pingpong_index(cell):
    """Grey chrome: the light on the tube mixed with a sky that darkens to a
    horizon just below the middle and a ground that brightens again."""
    kind, t, light = cell
    if kind == 1:
        sky = ramp([(0, (0.95,)), (0.5, (0.25,)), (0.56, (0.05,)), (1, (0.6,))], t)[0]
        return 2 + min(10, int((0.6 * light + 0.4 * sky) * 11))
    return 1 if kind == 2 else 0


def image_fonts():
    for name, spec, codes, palette, pick, title in (
            ('linked', LINKED, LINKED_CODES, LINKED_PALETTE, linked_index,
             'linked: 45 copper letters of 15x16 in palette entries 1..4'),
            ('pingpong', PINGPONG, PINGPONG_CODES, pingpong_palette(), pingpong_index,
             'pingpong: 37 grey chrome tubes of 27x32 in palette entries 1..12')):
        glyphs = []
        for code in codes:
            width, grid = render(chr(code), spec)
            glyphs.append((code, width, [[pick(c) for c in row] for row in grid]))
        write_font(os.path.join(ROOT, 'assets/linked/%s.gly.txt' % name), title,
                   ['No space glyph: the program makes one as wide as "A".'], glyphs, palette)
        write_palette(os.path.join(ROOT, 'assets/linked/%s.pal.txt' % name), name + ' palette', palette)


if __name__ == '__main__':
    os.makedirs(os.path.join(ROOT, 'assets/fonts'), exist_ok=True)
    os.makedirs(os.path.join(ROOT, 'assets/linked'), exist_ok=True)
    file_fonts()
    image_fonts()
