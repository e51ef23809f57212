#!/usr/bin/env python3
"""Draws the interface's sprites (content/sprites/*.png) from simple shapes.

The images are plain art made by code so they can be changed and redrawn in one place:
    python3 tools/make_sprites.py
"""
import math
import os
import struct
import zlib

SIZE = 96
SS = 3  # samples per pixel along each axis, for smooth edges
OUT = os.path.join(os.path.dirname(__file__), '..', 'content', 'sprites')


def png(path, w, h, rgba):
    raw = b''.join(b'\0' + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))
    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(data)


class Canvas:
    """Shapes in a unit square (0..1, y down), painted in order with coverage-based blending."""

    def __init__(self, w=SIZE, h=SIZE):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, inside, color):
        r, g, b, a = color
        for y in range(self.h):
            for x in range(self.w):
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside((x + (sx + 0.5) / SS) / self.w, (y + (sy + 0.5) / SS) / self.h):
                            n += 1
                if not n:
                    continue
                k = a * n / (SS * SS)
                p = self.px[y * self.w + x]
                out_a = k + p[3] * (1 - k)
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * k + p[i] * p[3] * (1 - k)) / out_a if out_a else 0
                p[3] = out_a

    def rounded(self, x0, y0, x1, y1, rad, color):
        def inside(x, y):
            cx = min(max(x, x0 + rad), x1 - rad)
            cy = min(max(y, y0 + rad), y1 - rad)
            return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad
        self.paint(inside, color)

    def circle(self, cx, cy, rad, color):
        self.paint(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad, color)

    def ring(self, cx, cy, r0, r1, color, a0=0.0, a1=2 * math.pi):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            ang = math.atan2(y - cy, x - cx) % (2 * math.pi)
            return r0 <= d <= r1 and (a0 <= ang <= a1 if a0 <= a1 else ang >= a0 or ang <= a1)
        self.paint(inside, color)

    def poly(self, pts, color):
        def inside(x, y):
            c = False
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[i - 1]
                if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                    c = not c
            return c
        self.paint(inside, color)

    def line(self, ax, ay, bx, by, width, color):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            return math.hypot(x - ax - t * dx, y - ay - t * dy) <= width / 2
        self.paint(inside, color)

    def save(self, name):
        data = []
        for p in self.px:
            data += [round(min(1, max(0, c)) * 255) for c in p]
        png(os.path.join(OUT, name + '.png'), self.w, self.h, data)


STEEL = (0.85, 0.88, 0.92, 1)
DARK = (0.15, 0.17, 0.22, 1)
BLUE = (0.20, 0.40, 0.85, 1)
WOOD = (0.55, 0.36, 0.18, 1)
PANEL = (0.95, 0.95, 0.97, 1)


def button_back(c, color=PANEL):
    c.rounded(0.03, 0.03, 0.97, 0.97, 0.14, (0.25, 0.28, 0.35, 1))
    c.rounded(0.07, 0.07, 0.93, 0.93, 0.11, color)


def knight():
    c = Canvas()
    button_back(c)
    c.poly([(0.30, 0.26), (0.58, 0.26), (0.58, 0.56), (0.44, 0.76), (0.30, 0.56)], BLUE)  # shield
    c.line(0.44, 0.33, 0.44, 0.62, 0.05, STEEL)
    c.line(0.72, 0.16, 0.72, 0.66, 0.08, STEEL)  # blade
    c.line(0.62, 0.64, 0.82, 0.64, 0.06, DARK)   # guard
    c.line(0.72, 0.66, 0.72, 0.80, 0.06, WOOD)   # grip
    c.save('knight_icon')


def archer():
    c = Canvas()
    button_back(c)
    c.ring(0.30, 0.50, 0.33, 0.38, WOOD, -1.05 % (2 * math.pi), 1.05)  # the bow's limb
    c.line(0.47, 0.21, 0.47, 0.79, 0.015, DARK)                       # string
    c.line(0.30, 0.50, 0.84, 0.50, 0.035, WOOD)                       # arrow shaft
    c.poly([(0.90, 0.50), (0.80, 0.44), (0.80, 0.56)], STEEL)          # head
    c.poly([(0.30, 0.50), (0.22, 0.43), (0.26, 0.50), (0.22, 0.57)], (0.8, 0.2, 0.2, 1))
    c.save('archer_icon')


def wizard():
    c = Canvas()
    button_back(c)
    c.poly([(0.50, 0.12), (0.70, 0.66), (0.30, 0.66)], (0.45, 0.22, 0.75, 1))  # hat
    c.rounded(0.18, 0.64, 0.82, 0.76, 0.05, (0.35, 0.15, 0.60, 1))             # brim
    star = [(0.50 + 0.10 * math.cos(a) * (1 if i % 2 == 0 else 0.45),
             0.42 + 0.10 * math.sin(a) * (1 if i % 2 == 0 else 0.45))
            for i, a in enumerate(-math.pi / 2 + k * math.pi / 5 for k in range(10))]
    c.poly(star, (1.0, 0.85, 0.25, 1))
    c.save('wizard_icon')


def bomb():
    c = Canvas()
    button_back(c, (0.98, 0.92, 0.80, 1))
    c.circle(0.46, 0.58, 0.24, DARK)
    c.circle(0.38, 0.50, 0.06, (0.45, 0.47, 0.52, 1))
    c.rounded(0.52, 0.28, 0.64, 0.38, 0.02, DARK)
    c.line(0.58, 0.30, 0.70, 0.18, 0.03, WOOD)
    c.circle(0.72, 0.16, 0.06, (1.0, 0.55, 0.1, 1))
    c.circle(0.72, 0.16, 0.03, (1.0, 0.95, 0.4, 1))
    c.save('bomb_button')


def select():
    c = Canvas()
    button_back(c)
    for i in range(6):  # a dashed box
        t0, t1 = 0.22 + i * 0.1, 0.27 + i * 0.1
        for a, b in ((t0, t1),):
            c.line(a, 0.24, b, 0.24, 0.035, BLUE)
            c.line(a, 0.70, b, 0.70, 0.035, BLUE)
    for i in range(5):
        a, b = 0.24 + i * 0.1, 0.29 + i * 0.1
        c.line(0.22, a, 0.22, b, 0.035, BLUE)
        c.line(0.78, a, 0.78, b, 0.035, BLUE)
    c.poly([(0.58, 0.52), (0.58, 0.86), (0.66, 0.78), (0.72, 0.90), (0.77, 0.87), (0.71, 0.76), (0.82, 0.75)], DARK)
    c.save('select_button')


def arrows():
    back = (1, 1, 1, 0.55)
    tri = {'right': [(0.72, 0.5), (0.36, 0.26), (0.36, 0.74)],
           'left': [(0.28, 0.5), (0.64, 0.26), (0.64, 0.74)],
           'up': [(0.5, 0.28), (0.26, 0.64), (0.74, 0.64)],
           'down': [(0.5, 0.72), (0.26, 0.36), (0.74, 0.36)]}
    for name, pts in tri.items():
        c = Canvas()
        c.circle(0.5, 0.5, 0.46, back)
        c.poly(pts, (0.15, 0.18, 0.25, 0.9))
        c.save('arrow_' + name)


def plain():
    c = Canvas(128, 16)
    c.rounded(0.0, 0.0, 1.0, 1.0, 0.2, (1, 1, 1, 1))
    c.save('loading_bar')
    c = Canvas()
    button_back(c)
    c.save('unit_button')
    c = Canvas()
    c.rounded(0.02, 0.02, 0.98, 0.98, 0.1, (0.1, 0.12, 0.18, 0.85))
    c.save('stats_panel')
    c = Canvas()
    c.rounded(0.03, 0.03, 0.97, 0.97, 0.14, (0.25, 0.28, 0.35, 1))
    c.rounded(0.07, 0.07, 0.93, 0.93, 0.11, (1, 1, 1, 1))
    c.save('deploy_button')
    c = Canvas()
    c.circle(0.5, 0.5, 0.45, (1, 1, 1, 1))
    c.circle(0.5, 0.5, 0.30, (0.2, 0.8, 0.3, 1))
    c.save('deploy_marker')


GOLD = (1.0, 0.80, 0.20, 1)
GREEN = (0.25, 0.70, 0.30, 1)
RED = (0.85, 0.20, 0.20, 1)
HINT = 128


def hand(c, x, y, k=1.0, color=(0.96, 0.80, 0.65, 1)):
    """A pointing finger whose tip is at (x, y)."""
    c.rounded(x - 0.05 * k, y, x + 0.05 * k, y + 0.26 * k, 0.05 * k, color)
    c.rounded(x - 0.05 * k, y + 0.14 * k, x + 0.22 * k, y + 0.40 * k, 0.08 * k, color)


def coin(c, cx, cy, r):
    c.circle(cx, cy, r, (0.75, 0.55, 0.10, 1))
    c.circle(cx, cy, r * 0.8, GOLD)
    c.line(cx, cy - r * 0.45, cx, cy + r * 0.45, r * 0.25, (0.75, 0.55, 0.10, 1))


def read_png(name):
    """One of this script's own sprites (8-bit RGBA, rows unfiltered) as (w, h, rgba bytes)."""
    with open(os.path.join(OUT, name + '.png'), 'rb') as f:
        data = f.read()
    pos, w, h, idat = 8, 0, 0, b''
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h = struct.unpack('>II', body[:8])
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    rows = [raw[y * (w * 4 + 1) + 1:(y + 1) * (w * 4 + 1)] for y in range(h)]
    assert all(raw[y * (w * 4 + 1)] == 0 for y in range(h)), name + ': filtered rows'
    return w, h, b''.join(rows)


def blit(c, name, x0, y0, x1, y1):
    """Draws the sprite `name` as the game shows it, into the canvas's box (x0, y0)-(x1, y1)."""
    w, h, px = read_png(name)
    for y in range(int(y0 * c.h), int(math.ceil(y1 * c.h))):
        for x in range(int(x0 * c.w), int(math.ceil(x1 * c.w))):
            if not (0 <= x < c.w and 0 <= y < c.h):
                continue
            u = ((x + 0.5) / c.w - x0) / (x1 - x0)
            v = ((y + 0.5) / c.h - y0) / (y1 - y0)
            if not (0 <= u < 1 and 0 <= v < 1):
                continue
            i = (int(v * h) * w + int(u * w)) * 4
            r, g, b, a = (px[i + k] / 255 for k in range(4))
            p = c.px[y * c.w + x]
            out_a = a + p[3] * (1 - a)
            for k, col in enumerate((r, g, b)):
                p[k] = (col * a + p[k] * p[3] * (1 - a)) / out_a if out_a else 0
            p[3] = out_a


# Block letters for the words on the controls the hints show (5 x 7 cells each).
LETTERS = {
    'D': ['1110.', '1..1.', '1...1', '1...1', '1...1', '1..1.', '1110.'],
    'E': ['11111', '1....', '1....', '1111.', '1....', '1....', '11111'],
    'P': ['1111.', '1...1', '1...1', '1111.', '1....', '1....', '1....'],
    'L': ['1....', '1....', '1....', '1....', '1....', '1....', '11111'],
    'O': ['.111.', '1...1', '1...1', '1...1', '1...1', '1...1', '.111.'],
    'Y': ['1...1', '1...1', '.1.1.', '..1..', '..1..', '..1..', '..1..'],
}


def word(c, text, cx, cy, cell, color):
    """`text` in block letters centred on (cx, cy), each cell `cell` across (canvas units)."""
    cw = cell * c.h / c.w  # cells stay square on a canvas that is not
    left = cx - (len(text) * 6 - 1) * cw / 2
    for n, ch in enumerate(text):
        for row, bits in enumerate(LETTERS[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    x = left + (n * 6 + col) * cw
                    y = cy - 3.5 * cell + row * cell
                    c.paint(lambda px, py, x=x, y=y: x <= px < x + cw and y <= py < y + cell, color)


def hints():
    """The tutorial's nine hint pictures, in the order the tutorial shows them. The controls in
    them are the game's own sprites as drawn above, placed as the battle shows them."""
    c = Canvas(HINT, HINT)  # two fingers pinching
    button_back(c)
    hand(c, 0.36, 0.34, 0.9)
    hand(c, 0.62, 0.50, 0.9)
    c.line(0.20, 0.20, 0.32, 0.30, 0.03, DARK)
    c.line(0.80, 0.80, 0.68, 0.70, 0.03, DARK)
    c.save('hint_pinch')

    c = Canvas(HINT, HINT)  # the camera arrows, as the battle's arrow buttons sit
    button_back(c)
    for name, (x, y) in (('up', (0.35, 0.12)), ('left', (0.12, 0.35)), ('right', (0.58, 0.35)), ('down', (0.35, 0.58))):
        blit(c, 'arrow_' + name, x, y, x + 0.30, y + 0.30)
    c.save('hint_camera_arrows')

    c = Canvas(HINT, HINT)  # the Deploy button, switched on: its green marker at the corner
    button_back(c)
    blit(c, 'deploy_button', 0.10, 0.30, 0.90, 0.74)
    word(c, 'DEPLOY', 0.50, 0.52, 0.018, (0.12, 0.14, 0.2, 1))
    blit(c, 'deploy_marker', 0.76, 0.20, 0.96, 0.40)
    hand(c, 0.46, 0.60, 0.7)
    c.save('hint_deploy_toggle')

    c = Canvas(HINT, HINT)  # the row of unit buttons: the knight, the archer, the wizard
    button_back(c)
    for i, name in enumerate(('knight_icon', 'archer_icon', 'wizard_icon')):
        x = 0.10 + i * 0.27
        blit(c, name, x, 0.26, x + 0.26, 0.52)
    hand(c, 0.50, 0.44, 0.8)
    c.save('hint_unit_buttons')

    c = Canvas(HINT, HINT)  # a tap on the ground
    button_back(c, (0.80, 0.92, 0.75, 1))
    c.ring(0.50, 0.40, 0.10, 0.14, GREEN)
    c.ring(0.50, 0.40, 0.20, 0.23, GREEN)
    hand(c, 0.50, 0.40, 0.9)
    c.save('hint_tap_ground')

    c = Canvas(HINT, HINT)  # the bomb button, and where its blast lands
    button_back(c, (0.98, 0.92, 0.80, 1))
    blit(c, 'bomb_button', 0.10, 0.14, 0.56, 0.60)
    c.ring(0.70, 0.70, 0.10, 0.13, RED)
    c.ring(0.70, 0.70, 0.03, 0.05, RED)
    c.save('hint_bomb')

    c = Canvas(HINT, HINT)  # the castles' strength bars
    button_back(c)
    c.rounded(0.14, 0.30, 0.86, 0.42, 0.03, (0.2, 0.2, 0.2, 1))
    c.rounded(0.14, 0.30, 0.66, 0.42, 0.03, BLUE)
    c.rounded(0.14, 0.58, 0.86, 0.70, 0.03, (0.2, 0.2, 0.2, 1))
    c.rounded(0.14, 0.58, 0.44, 0.70, 0.03, RED)
    c.save('hint_health')

    c = Canvas(HINT, HINT)  # gold: the purse's coin
    button_back(c)
    blit(c, 'purse_coin', 0.22, 0.22, 0.78, 0.78)
    c.save('hint_coins')

    c = Canvas(HINT, HINT)  # the minimap
    button_back(c, (0.80, 0.92, 0.75, 1))
    c.rounded(0.18, 0.18, 0.82, 0.82, 0.04, (0.35, 0.60, 0.30, 1))
    c.line(0.18, 0.60, 0.82, 0.45, 0.06, (0.30, 0.50, 0.85, 1))  # the river
    c.circle(0.35, 0.30, 0.05, BLUE)
    c.circle(0.65, 0.72, 0.05, RED)
    c.save('hint_map')


def menus():
    c = Canvas(256, 72)  # a wide menu button
    c.rounded(0.01, 0.04, 0.99, 0.96, 0.10, (0.25, 0.20, 0.12, 1))
    c.rounded(0.02, 0.10, 0.98, 0.90, 0.08, (0.80, 0.58, 0.25, 1))
    c.save('menu_button')
    c = Canvas()  # a level button
    button_back(c, (0.80, 0.58, 0.25, 1))
    c.save('level_button')
    c = Canvas()  # the padlock of a locked level
    c.ring(0.50, 0.42, 0.14, 0.21, DARK, math.pi, 2 * math.pi)
    c.line(0.29, 0.42, 0.29, 0.50, 0.07, DARK)
    c.line(0.71, 0.42, 0.71, 0.50, 0.07, DARK)
    c.rounded(0.22, 0.48, 0.78, 0.86, 0.06, (0.55, 0.57, 0.62, 1))
    c.circle(0.50, 0.64, 0.06, DARK)
    c.line(0.50, 0.64, 0.50, 0.76, 0.05, DARK)
    c.save('lock')
    c = Canvas(128, 128)  # a result or pause panel
    c.rounded(0.01, 0.01, 0.99, 0.99, 0.08, (0.90, 0.80, 0.55, 1))
    c.rounded(0.04, 0.04, 0.96, 0.96, 0.06, (0.16, 0.14, 0.12, 0.92))
    c.save('panel')
    c = Canvas()  # the pause button
    button_back(c)
    c.rounded(0.32, 0.28, 0.44, 0.72, 0.03, DARK)
    c.rounded(0.56, 0.28, 0.68, 0.72, 0.03, DARK)
    c.save('pause_button')
    c = Canvas()  # gold for a rewarded ad
    button_back(c, (0.98, 0.92, 0.80, 1))
    coin(c, 0.42, 0.50, 0.22)
    c.poly([(0.66, 0.38), (0.86, 0.50), (0.66, 0.62)], RED)
    c.save('reward_button')
    c = Canvas()
    coin(c, 0.5, 0.5, 0.42)
    c.save('purse_coin')
    c = Canvas(192, 96)  # the game's crest on the splash screen and the main menu
    c.poly([(0.30, 0.95), (0.30, 0.40), (0.38, 0.40), (0.38, 0.30), (0.46, 0.30), (0.46, 0.40),
            (0.54, 0.40), (0.54, 0.30), (0.62, 0.30), (0.62, 0.40), (0.70, 0.40), (0.70, 0.95)],
           (0.55, 0.57, 0.62, 1))
    c.poly([(0.44, 0.95), (0.44, 0.70), (0.50, 0.62), (0.56, 0.70), (0.56, 0.95)], DARK)
    c.line(0.50, 0.30, 0.50, 0.04, 0.02, DARK)
    c.poly([(0.50, 0.04), (0.62, 0.10), (0.50, 0.16)], RED)
    c.save('crest')


def brute():
    c = Canvas()
    button_back(c)
    c.line(0.34, 0.80, 0.60, 0.30, 0.07, WOOD)                                   # club handle
    c.poly([(0.52, 0.34), (0.62, 0.14), (0.80, 0.22), (0.74, 0.44)], (0.42, 0.30, 0.18, 1))  # club head
    for cx, cy in ((0.62, 0.22), (0.72, 0.26), (0.68, 0.36)):
        c.circle(cx, cy, 0.025, STEEL)                                            # studs
    c.save('brute_icon')


def selection_switch():
    # Drawing a box, and sending the chosen units to a point: the two faces of one switch.
    c = Canvas()
    button_back(c)
    for i in range(5):
        a, b = 0.22 + i * 0.12, 0.28 + i * 0.12
        c.line(a, 0.26, b, 0.26, 0.04, BLUE)
        c.line(a, 0.74, b, 0.74, 0.04, BLUE)
        c.line(0.22, 0.26 + i * 0.1, 0.22, 0.31 + i * 0.1, 0.04, BLUE)
        c.line(0.78, 0.26 + i * 0.1, 0.78, 0.31 + i * 0.1, 0.04, BLUE)
    c.save('select_units')
    c = Canvas()
    button_back(c)
    c.line(0.22, 0.72, 0.62, 0.40, 0.06, BLUE)
    c.poly([(0.72, 0.32), (0.54, 0.36), (0.66, 0.50)], BLUE)                      # arrow head
    c.line(0.74, 0.18, 0.74, 0.56, 0.03, DARK)                                    # flag pole
    c.poly([(0.74, 0.18), (0.88, 0.24), (0.74, 0.30)], (0.85, 0.2, 0.2, 1))
    c.save('move_units')


def cursors():
    # 32 x 32 pointer images. Deploying: a ring with a cross, the point at its centre (16, 16).
    # Selecting: an arrow whose tip is the point (1, 1), beside a dashed box.
    c = Canvas(32, 32)
    c.ring(0.5, 0.5, 0.30, 0.42, DARK)
    c.ring(0.5, 0.5, 0.32, 0.40, (1, 0.85, 0.2, 1))
    for a, b, d, e in [(0.5, 0.02, 0.5, 0.3), (0.5, 0.7, 0.5, 0.98), (0.02, 0.5, 0.3, 0.5), (0.7, 0.5, 0.98, 0.5)]:
        c.line(a, b, d, e, 0.09, DARK)
        c.line(a, b, d, e, 0.04, (1, 1, 1, 1))
    c.circle(0.5, 0.5, 0.05, (1, 1, 1, 1))
    c.save('cursor')
    c = Canvas(32, 32)
    for i in range(3):
        a = 0.45 + i * 0.18
        c.line(a, 0.92, a + 0.09, 0.92, 0.06, BLUE)
        c.line(0.95, a, 0.95, a + 0.09, 0.06, BLUE)
    arrow = [(0.03, 0.03), (0.03, 0.72), (0.22, 0.55), (0.36, 0.85), (0.46, 0.80), (0.33, 0.50), (0.58, 0.50)]
    c.poly(arrow, DARK)
    inner = [(0.09, 0.14), (0.09, 0.58), (0.22, 0.45), (0.37, 0.76), (0.40, 0.74), (0.26, 0.44), (0.44, 0.44)]
    c.poly(inner, (1, 1, 1, 1))
    c.save('cursor_select')


def purse_coin():
    # The gold coin beside the purse.
    c = Canvas(48, 48)
    c.circle(0.5, 0.5, 0.46, (0.62, 0.42, 0.05, 1))
    c.circle(0.5, 0.5, 0.38, (1.0, 0.80, 0.20, 1))
    c.ring(0.5, 0.5, 0.26, 0.31, (0.80, 0.58, 0.10, 1))
    c.circle(0.40, 0.38, 0.07, (1.0, 0.95, 0.7, 1))
    c.save('purse_coin')


def stars():
    # Three stars in a row, the first n filled gold and the rest hollow: a level's stars.
    for n in range(4):
        c = Canvas(192, 64)
        for i in range(3):
            cx = (i + 0.5) / 3
            def points(r):
                return [(cx + r * (1 if k % 2 == 0 else 0.45) * math.cos(-math.pi / 2 + k * math.pi / 5) / 3,
                         0.52 + r * (1 if k % 2 == 0 else 0.45) * math.sin(-math.pi / 2 + k * math.pi / 5))
                        for k in range(10)]
            c.poly(points(0.48), DARK)
            c.poly(points(0.38), (1.0, 0.80, 0.20, 1) if i < n else (0.35, 0.35, 0.40, 1))
        c.save('stars_%d' % n)


def sound():
    # The battle's sound button: a speaker with its waves, or crossed out while muted.
    for name, on in (('sound_on', True), ('sound_off', False)):
        c = Canvas()
        button_back(c)
        c.poly([(0.22, 0.40), (0.36, 0.40), (0.54, 0.24), (0.54, 0.76), (0.36, 0.60), (0.22, 0.60)], DARK)
        if on:
            c.ring(0.54, 0.50, 0.12, 0.17, DARK, 1.75 * math.pi, 0.25 * math.pi)
            c.ring(0.54, 0.50, 0.24, 0.29, DARK, 1.75 * math.pi, 0.25 * math.pi)
        else:
            c.line(0.62, 0.36, 0.82, 0.64, 0.07, (0.80, 0.15, 0.12, 1))
            c.line(0.62, 0.64, 0.82, 0.36, 0.07, (0.80, 0.15, 0.12, 1))
        c.save(name)


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    knight(); archer(); wizard(); bomb(); select(); arrows(); plain(); brute(); selection_switch(); menus()
    cursors(); purse_coin(); stars(); sound()
    hints()  # last: the hints show the controls drawn above
