#!/usr/bin/env python3
"""Draws every picture of the desktop program: its bitmap libraries, its
icon and the About box's clip.

Kiv24 gets 24-bit bitmaps, Kiv256 the same pictures in 8 bits over one
fixed 256-colour table (a 6x6x6 colour cube and 40 greys), ordered-dithered,
so that the first picture loaded fixes a palette that suits every other.
Deterministic: the same files on every run. Standard library only.

    make-pictures.py <folder>            BMP files and .rc files for both libraries
    make-pictures.py --icon <file.ico>   the program's icon
    make-pictures.py --clip <file>       the About box's clip (an uncompressed AVI)
    make-pictures.py --program <folder>  the program's own stack frames and marks
    make-pictures.py --samples <folder>  the five sample pages of the Sample Images command
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)  # transparent: drop buttons take the top-left pixel as such

# Palette of the product: calm blue-grey desk, teal accent, warm highlights.
INK = (34, 46, 60)
TEAL = (24, 118, 140)
TEAL_LIGHT = (96, 184, 200)
SKY = (214, 230, 240)
PAPER = (250, 250, 246)
PAPER_SHADE = (206, 212, 218)
AMBER = (244, 176, 52)
RED = (214, 72, 60)
GREEN = (64, 160, 88)
SHADOW = (92, 104, 116)  # opaque: blending with the key colour would tint it


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(colour) for _ in range(w * h)]

    def put(self, x, y, c, alpha=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            p = self.px[y * self.w + x]
            if alpha >= 1.0:
                p[0], p[1], p[2] = c
            else:
                for i in range(3):
                    p[i] = int(p[i] * (1 - alpha) + c[i] * alpha + 0.5)

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def rect(self, x0, y0, x1, y1, c, alpha=1.0):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.put(x, y, c, alpha)

    def gradient(self, x0, y0, x1, y1, top, bottom):
        n = max(1, y1 - y0 - 1)
        for y in range(y0, y1):
            t = (y - y0) / n
            self.rect(x0, y, x1, y + 1, mix(top, bottom, t))

    def round_rect(self, x0, y0, x1, y1, r, c, alpha=1.0):
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + r - x - 0.5, 0, x - (x1 - r) + 0.5)
                dy = max(y0 + r - y - 0.5, 0, y - (y1 - r) + 0.5)
                if dx * dx + dy * dy <= r * r:
                    self.put(x, y, c, alpha)

    def circle(self, cx, cy, r, c, alpha=1.0):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c, alpha)

    def ring(self, cx, cy, r, width, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if r - width <= d <= r:
                    self.put(x, y, c)

    def polygon(self, points, c, alpha=1.0):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(points)):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(xs[i] + 0.5), int(xs[i + 1] + 0.5)):
                    self.put(x, y, c, alpha)

    def line(self, x0, y0, x1, y1, width, c):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c)

    def frame(self, x0, y0, x1, y1, c, width=1):
        self.rect(x0, y0, x1, y0 + width, c)
        self.rect(x0, y1 - width, x1, y1, c)
        self.rect(x0, y0, x0 + width, y1, c)
        self.rect(x1 - width, y0, x1, y1, c)

    def text(self, x, y, s, scale, c, shadow=None):
        if shadow:
            self.text(x + max(1, scale // 2), y + max(1, scale // 2), s, scale, shadow)
        for ch in s.upper():
            glyph = FONT.get(ch, FONT[' '])
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == '#':
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c)
            x += 6 * scale

    def blit(self, other, x0, y0, key=None):
        for y in range(other.h):
            for x in range(other.w):
                c = other.get(x, y)
                if c != key:
                    self.put(x0 + x, y0 + y, c)

    def shrink(self, f, key=None):
        """Each f x f block becomes its average. With a key colour, a block
        that is mostly key stays key and any other averages only its drawn
        pixels: an edge blended with the key would show as a coloured
        fringe wherever the key is taken as see-through."""
        out = Canvas(self.w // f, self.h // f)
        for y in range(out.h):
            for x in range(out.w):
                acc = [0, 0, 0]
                n = 0
                for yy in range(f):
                    for xx in range(f):
                        p = self.px[(y * f + yy) * self.w + x * f + xx]
                        if key is not None and tuple(p) == key:
                            continue
                        acc[0] += p[0]
                        acc[1] += p[1]
                        acc[2] += p[2]
                        n += 1
                if 2 * n < f * f and key is not None:
                    out.px[y * out.w + x] = list(key)
                else:
                    out.px[y * out.w + x] = [(v + n // 2) // n for v in acc]
        return out


def text_width(s, scale):
    return len(s) * 6 * scale - scale


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t + 0.5) for i in range(3))


FONT_ROWS = {
    'A': " ### ,#   #,#   #,#####,#   #,#   #,#   #", 'B': "#### ,#   #,#   #,#### ,#   #,#   #,#### ",
    'C': " ### ,#   #,#    ,#    ,#    ,#   #, ### ", 'D': "#### ,#   #,#   #,#   #,#   #,#   #,#### ",
    'E': "#####,#    ,#    ,#### ,#    ,#    ,#####", 'F': "#####,#    ,#    ,#### ,#    ,#    ,#    ",
    'G': " ### ,#   #,#    ,# ###,#   #,#   #, ####", 'H': "#   #,#   #,#   #,#####,#   #,#   #,#   #",
    'I': " ### ,  #  ,  #  ,  #  ,  #  ,  #  , ### ", 'J': "  ###,   # ,   # ,   # ,#  # ,#  # , ##  ",
    'K': "#   #,#  # ,# #  ,##   ,# #  ,#  # ,#   #", 'L': "#    ,#    ,#    ,#    ,#    ,#    ,#####",
    'M': "#   #,## ##,# # #,# # #,#   #,#   #,#   #", 'N': "#   #,##  #,# # #,#  ##,#   #,#   #,#   #",
    'O': " ### ,#   #,#   #,#   #,#   #,#   #, ### ", 'P': "#### ,#   #,#   #,#### ,#    ,#    ,#    ",
    'Q': " ### ,#   #,#   #,#   #,# # #,#  # , ## #", 'R': "#### ,#   #,#   #,#### ,# #  ,#  # ,#   #",
    'S': " ####,#    ,#    , ### ,    #,    #,#### ", 'T': "#####,  #  ,  #  ,  #  ,  #  ,  #  ,  #  ",
    'U': "#   #,#   #,#   #,#   #,#   #,#   #, ### ", 'V': "#   #,#   #,#   #,#   #,#   #, # # ,  #  ",
    'W': "#   #,#   #,#   #,# # #,# # #,# # #, # # ", 'X': "#   #,#   #, # # ,  #  , # # ,#   #,#   #",
    'Y': "#   #,#   #, # # ,  #  ,  #  ,  #  ,  #  ", 'Z': "#####,    #,   # ,  #  , #   ,#    ,#####",
    '0': " ### ,#   #,#  ##,# # #,##  #,#   #, ### ", '1': "  #  , ##  ,  #  ,  #  ,  #  ,  #  , ### ",
    '2': " ### ,#   #,    #,   # ,  #  , #   ,#####", '3': "#####,   # ,  #  ,   # ,    #,#   #, ### ",
    '4': "   # ,  ## , # # ,#  # ,#####,   # ,   # ", '5': "#####,#    ,#### ,    #,    #,#   #, ### ",
    '6': "  ## , #   ,#    ,#### ,#   #,#   #, ### ", '7': "#####,    #,   # ,  #  , #   , #   , #   ",
    '8': " ### ,#   #,#   #, ### ,#   #,#   #, ### ", '9': " ### ,#   #,#   #, ####,    #,   # , ##  ",
    ' ': "     ,     ,     ,     ,     ,     ,     ", '.': "     ,     ,     ,     ,     , ##  , ##  ",
    '-': "     ,     ,     ,#####,     ,     ,     ", '&': " ##  ,#  # ,# #  , #   ,# # #,#  # , ## #",
}
FONT = {k: v.split(',') for k, v in FONT_ROWS.items()}


# Button pictures -----------------------------------------------------------

def tile(c, state):
    """The rounded tile every command button sits on, in one of four states."""
    w, h = c.w, c.h
    s = w // 72 if w >= 72 else 1
    if state == 'D':
        base, edge, off = mix(TEAL, INK, 0.35), INK, 2 * s
    elif state == 'F':
        base, edge, off = mix(TEAL, TEAL_LIGHT, 0.45), AMBER, 0
    elif state == 'X':
        base, edge, off = (150, 158, 166), (120, 126, 132), 0
    else:
        base, edge, off = TEAL, mix(TEAL, INK, 0.5), 0
    r = 10 * s
    c.round_rect(3 * s + off, 4 * s + off, w - 1 * s + off, h - 0 * s + off, r, SHADOW)
    c.round_rect(1 * s + off, 1 * s + off, w - 3 * s + off, h - 3 * s + off, r, edge)
    c.round_rect(3 * s + off, 3 * s + off, w - 5 * s + off, h - 5 * s + off, r - 2 * s, base)
    # a soft sheen over the upper half
    c.round_rect(5 * s + off, 5 * s + off, w - 7 * s + off, h // 2 + off, r - 4 * s, (255, 255, 255), 0.12)
    return off


def muted(colour, state):
    return mix(colour, (200, 204, 208), 0.7) if state == 'X' else colour


def icon_scan(c, s, o, st):
    # a sheet-fed scanner: body, paper going in, light line
    c.polygon([(24 * s + o, 8 * s + o), (48 * s + o, 8 * s + o), (52 * s + o, 26 * s + o), (20 * s + o, 26 * s + o)], muted(PAPER, st))
    for i in range(3):
        c.rect(26 * s + o, (12 + 4 * i) * s + o, 46 * s + o, (13 + 4 * i) * s + o, muted(PAPER_SHADE, st))
    c.round_rect(12 * s + o, 24 * s + o, 60 * s + o, 44 * s + o, 5 * s, muted(INK, st))
    c.rect(16 * s + o, 30 * s + o, 56 * s + o, 33 * s + o, muted(TEAL_LIGHT if st != 'F' else AMBER, st))
    c.circle(53 * s + o, 39 * s + o, 2 * s, muted(GREEN, st))


def icon_open(c, s, o, st):
    c.polygon([(14 * s + o, 16 * s + o), (28 * s + o, 16 * s + o), (32 * s + o, 20 * s + o), (56 * s + o, 20 * s + o),
               (56 * s + o, 44 * s + o), (14 * s + o, 44 * s + o)], muted(mix(AMBER, INK, 0.25), st))
    c.polygon([(20 * s + o, 26 * s + o), (62 * s + o, 26 * s + o), (56 * s + o, 44 * s + o), (14 * s + o, 44 * s + o)],
              muted(AMBER, st))
    c.polygon([(40 * s + o, 6 * s + o), (48 * s + o, 14 * s + o), (43 * s + o, 14 * s + o), (43 * s + o, 22 * s + o),
               (37 * s + o, 22 * s + o), (37 * s + o, 14 * s + o), (32 * s + o, 14 * s + o)], muted(PAPER, st))


def icon_drawer(c, s, o, st):
    c.round_rect(18 * s + o, 6 * s + o, 54 * s + o, 46 * s + o, 3 * s, muted((120, 132, 146), st))
    for top in (9, 28):
        c.round_rect(21 * s + o, top * s + o, 51 * s + o, (top + 15) * s + o, 2 * s, muted((176, 186, 196), st))
        c.round_rect(31 * s + o, (top + 5) * s + o, 41 * s + o, (top + 8) * s + o, s, muted(INK, st))
    c.rect(24 * s + o, 4 * s + o, 48 * s + o, 10 * s + o, muted(PAPER, st))


def icon_mail(c, s, o, st):
    c.rect(14 * s + o, 12 * s + o, 58 * s + o, 42 * s + o, muted(PAPER, st))
    c.frame(14 * s + o, 12 * s + o, 58 * s + o, 42 * s + o, muted(PAPER_SHADE, st), s)
    c.line(15 * s + o, 13 * s + o, 36 * s + o, 30 * s + o, 2.5 * s, muted(TEAL, st))
    c.line(57 * s + o, 13 * s + o, 36 * s + o, 30 * s + o, 2.5 * s, muted(TEAL, st))
    c.rect(48 * s + o, 15 * s + o, 55 * s + o, 22 * s + o, muted(RED, st))


def icon_print(c, s, o, st):
    c.rect(24 * s + o, 6 * s + o, 48 * s + o, 20 * s + o, muted(PAPER, st))
    c.round_rect(12 * s + o, 18 * s + o, 60 * s + o, 38 * s + o, 4 * s, muted((190, 198, 206), st))
    c.rect(16 * s + o, 22 * s + o, 22 * s + o, 25 * s + o, muted(GREEN, st))
    c.rect(22 * s + o, 32 * s + o, 50 * s + o, 48 * s + o, muted(PAPER, st))
    for i in range(3):
        c.rect(26 * s + o, (36 + 4 * i) * s + o, 46 * s + o, (37 + 4 * i) * s + o, muted(PAPER_SHADE, st))


def icon_fax(c, s, o, st):
    c.round_rect(14 * s + o, 20 * s + o, 58 * s + o, 44 * s + o, 4 * s, muted((190, 198, 206), st))
    c.round_rect(16 * s + o, 12 * s + o, 28 * s + o, 42 * s + o, 4 * s, muted(INK, st))  # handset
    c.rect(34 * s + o, 6 * s + o, 54 * s + o, 24 * s + o, muted(PAPER, st))
    for i in range(3):
        c.rect(37 * s + o, (10 + 4 * i) * s + o, 51 * s + o, (11 + 4 * i) * s + o, muted(PAPER_SHADE, st))
    for row in range(2):
        for col in range(3):
            c.rect((34 + 7 * col) * s + o, (29 + 6 * row) * s + o, (38 + 7 * col) * s + o, (32 + 6 * row) * s + o,
                   muted(INK, st))


def drop_button(icon, state, w=72, h=56):
    c = Canvas(w * 2, h * 2, MAGENTA)
    off = tile(c, state)
    icon(c, 2, off, state)
    small = c.shrink(2, MAGENTA)
    restore_key(small)
    return small


def near_key(p):
    """A colour that is not the key but would show as a magenta tint where
    the key is see-through (tests scan the pictures with the same rule)."""
    return tuple(p) != MAGENTA and min(p[0], p[2]) - p[1] >= 48


def restore_key(c):
    """What still looks like the key after drawing becomes the key."""
    for i, p in enumerate(c.px):
        if near_key(p):
            c.px[i] = list(MAGENTA)


FILM_TOP, FILM_BOTTOM = (46, 52, 60), (26, 30, 36)


# Where the scroll arrows lie on the film: the bar puts them at (18, 36)
# and (53 n + 51, 36) over a film that starts at (12, 30) and, with fewer
# than seven slots, keeps its right end from x = 360.
ARROW_ON_FILM = {'LEFT': (6, 6), 'RIGHT': (410, 6)}


def arrow_button(direction, state, under, w=20, h=50):
    """The film's scroll arrows. They are copied opaque, so each picture
    carries the piece of film it covers: the button seems to sit on it."""
    c = Canvas(w * 2, h * 2)
    fx, fy = ARROW_ON_FILM[direction]
    for y in range(h * 2):
        for x in range(w * 2):
            c.px[y * c.w + x] = list(under.get(fx + x // 2, fy + y // 2))
    base = {'U': TEAL, 'D': mix(TEAL, INK, 0.4), 'F': mix(TEAL, TEAL_LIGHT, 0.5), 'X': (96, 104, 112)}[state]
    off = 2 if state == 'D' else 0
    c.round_rect(2 + off, 4 + off, w * 2 - 2 + off, h * 2 - 4 + off, 10, mix(base, INK, 0.4))
    c.round_rect(4 + off, 6 + off, w * 2 - 4 + off, h * 2 - 6 + off, 8, base)
    cx, cy = w + off, h + off
    pts = [(cx + 7, cy - 14), (cx - 9, cy), (cx + 7, cy + 14)] if direction == 'LEFT' else \
          [(cx - 7, cy - 14), (cx + 9, cy), (cx - 7, cy + 14)]
    c.polygon(pts, PAPER if state != 'X' else (150, 158, 166))
    small = c.shrink(2)
    small.dither_origin = (fx, fy)  # the 256-colour film's pattern goes on under it
    return small


def bin_button(full, state, w=64, h=60):
    c = Canvas(w * 2, h * 2, MAGENTA)
    s = 2
    off = 2 * s if state == 'D' else 0
    body = {'U': (120, 134, 148), 'D': (96, 108, 120), 'F': (150, 170, 186), 'X': (170, 176, 182)}[state]
    if state == 'F':
        c.circle(32 * s, 32 * s, 29 * s, mix(AMBER, PAPER, 0.55))
    if full:
        c.polygon([(20 * s + off, 18 * s + off), (34 * s + off, 6 * s + off), (40 * s + off, 16 * s + off)], PAPER)
        c.polygon([(30 * s + off, 16 * s + off), (46 * s + off, 8 * s + off), (48 * s + off, 18 * s + off)], SKY)
        c.rect(24 * s + off, 10 * s + off, 30 * s + off, 18 * s + off, AMBER)
    c.polygon([(16 * s + off, 18 * s + off), (48 * s + off, 18 * s + off), (44 * s + off, 54 * s + off),
               (20 * s + off, 54 * s + off)], body)
    for x in (25, 32, 39):
        c.rect(x * s + off, 24 * s + off, (x + 2) * s + off, 48 * s + off, mix(body, INK, 0.35))
    c.round_rect(12 * s + off, 14 * s + off, 52 * s + off, 20 * s + off, 2 * s, mix(body, INK, 0.25))
    c.round_rect(27 * s + off, 10 * s + off, 37 * s + off, 15 * s + off, 2 * s, mix(body, INK, 0.25))
    small = c.shrink(2, MAGENTA)
    restore_key(small)
    return small


def copy_button(state, w=96, h=96):
    c = Canvas(w * 2, h * 2, MAGENTA)
    off = 4 if state == 'D' else 0
    face = {'U': GREEN, 'D': mix(GREEN, INK, 0.35), 'F': mix(GREEN, (180, 230, 150), 0.4), 'X': (160, 168, 160)}[state]
    c.circle(w + 4, h + 6, 88, SHADOW)
    c.circle(w + off, h + off, 88, mix(face, INK, 0.45))
    c.circle(w + off, h + off, 80, face)
    c.circle(w + off - 10, h + off - 16, 56, (255, 255, 255), 0.12)
    if state == 'F':
        c.ring(w, h, 92, 6, AMBER)
    sheet = PAPER if state != 'X' else (220, 224, 220)
    c.rect(w - 36 + off, h - 46 + off, w + 16 + off, h + 18 + off, mix(sheet, INK, 0.2))
    c.rect(w - 20 + off, h - 28 + off, w + 32 + off, h + 36 + off, sheet)
    for i in range(4):
        c.rect(w - 12 + off, h - 16 + 12 * i + off, w + 24 + off, h - 12 + 12 * i + off, PAPER_SHADE)
    # A start mark rather than a word: the picture serves every language.
    mark = PAPER if state != 'X' else (220, 224, 220)
    c.polygon([(w - 12 + off, h + 42 + off), (w - 12 + off, h + 70 + off), (w + 14 + off, h + 56 + off)], mark)
    small = c.shrink(2, MAGENTA)
    restore_key(small)
    return small


# Large pictures -----------------------------------------------------------

def background(w=800, h=600):
    """The empty desk: a calm blue-grey surface with a fine linen weave."""
    c = Canvas(w, h)
    top, bottom = (188, 206, 218), (150, 172, 188)
    for y in range(h):
        row = mix(top, bottom, y / (h - 1))
        for x in range(w):
            weave = ((x * 7 + y * 3) % 11 == 0) * 5 - ((x + y * 5) % 13 == 0) * 4
            light = int(10 * (1 - ((x - w * 0.35) ** 2 + (y - h * 0.3) ** 2) ** 0.5 / (w * 0.9)))
            c.px[y * w + x] = [max(0, min(255, v + weave + light)) for v in row]
    # the maker's mark, faint, bottom right
    word = 'TESSORY'
    mark = Canvas(text_width(word, 5) + 10, 45, (0, 0, 0))
    mark.text(5, 5, word, 5, (255, 255, 255))
    x0, y0 = w - mark.w - 20, h - mark.h - 14
    for y in range(mark.h):
        for x in range(mark.w):
            if mark.get(x, y) == (255, 255, 255):
                c.put(x0 + x, y0 + y, (255, 255, 255), 0.22)
    return c


def pages_icon(c, x, y, scale):
    for i, tint in enumerate((PAPER_SHADE, SKY, PAPER)):
        dx, dy = (2 - i) * 6 * scale, (2 - i) * -5 * scale
        c.rect(x + dx + 3 * scale, y + dy + 3 * scale, x + dx + 42 * scale, y + dy + 54 * scale, (0, 0, 0), 0.2)
        c.rect(x + dx, y + dy, x + dx + 40 * scale, y + dy + 52 * scale, tint)
        c.frame(x + dx, y + dy, x + dx + 40 * scale, y + dy + 52 * scale, PAPER_SHADE, 1)
    for i in range(6):
        c.rect(x + 6 * scale, y + (8 + 7 * i) * scale, x + (34 - (i % 3) * 5) * scale, y + (10 + 7 * i) * scale, (120, 132, 146))


def splash(title, subtitle, art, w=420, h=260):
    c = Canvas(w, h)
    c.gradient(0, 0, w, h, (20, 84, 108), (16, 40, 62))
    for y in range(h):
        for x in range(w):
            if (x - y) % 24 < 2:
                c.put(x, y, (255, 255, 255), 0.035)
    c.rect(0, h - 44, w, h, (10, 24, 36), 0.55)
    art(c)
    c.text(170, 70, title, 5, PAPER, shadow=(8, 22, 34))
    c.text(172, 120, subtitle, 2, TEAL_LIGHT)
    c.text(16, h - 28, 'VERSION 1.0 RC2', 2, (170, 190, 204))
    c.frame(0, 0, w, h, (8, 20, 30), 2)
    return c


def art_desktop(c):
    pages_icon(c, 40, 70, 2)


def art_text(c):
    # a dark slot for the clip the program plays at (90, 90), 72 x 56
    c.round_rect(82, 82, 170, 154, 8, (8, 22, 34))
    c.frame(86, 86, 166, 150, TEAL_LIGHT)


def art_colour(c):
    for cx, cy, colour in ((80, 100, (220, 60, 60)), (120, 100, (60, 180, 80)), (100, 134, (60, 110, 220))):
        c.circle(cx, cy, 32, colour, 0.6)


def film(w=440, h=62):
    """The application bar's film: sprocket holes along the top, the slots'
    row below them (the program paints the slots themselves at x = 40 +
    53 i), and the wound-up end of the strip past the seventh slot."""
    c = Canvas(w, h)
    c.gradient(0, 0, w, h, FILM_TOP, FILM_BOTTOM)
    for x in range(6, w - 34, 12):
        c.round_rect(x, 6, x + 6, 13, 2, (200, 206, 212))
    c.rect(0, 17, w, 19, (70, 78, 88))
    # the strip's end: a wound-up roll
    c.round_rect(410, 4, w - 4, h - 4, 6, (70, 78, 88))
    for i in range(3):
        c.rect(415 + 7 * i, 10, 418 + 7 * i, h - 10, (110, 120, 132))
    return c


# Files ---------------------------------------------------------------------

def bmp24(c):
    stride = (c.w * 3 + 3) & ~3
    rows = []
    for y in range(c.h - 1, -1, -1):
        row = bytearray()
        for x in range(c.w):
            r, g, b = c.px[y * c.w + x]
            row += bytes((b, g, r))
        row += b'\0' * (stride - len(row))
        rows.append(bytes(row))
    return bmp_file(c.w, c.h, 24, b'', b''.join(rows))


# The 8-bit table: 216 colour-cube entries, then 40 greys.
CUBE = [0, 51, 102, 153, 204, 255]
PALETTE = [(CUBE[r], CUBE[g], CUBE[b]) for r in range(6) for g in range(6) for b in range(6)]
PALETTE += [(v, v, v) for v in (int(i * 255 / 41 + 0.5) for i in range(1, 41))]
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
GREY_LEVELS = sorted((PALETTE[i][0], i) for i in range(256) if PALETTE[i][0] == PALETTE[i][1] == PALETTE[i][2])


def nearest_grey(v):
    best = min(GREY_LEVELS, key=lambda gi: abs(gi[0] - v))
    return best[1]


def bmp8(c):
    stride = (c.w + 3) & ~3
    ox, oy = getattr(c, 'dither_origin', (0, 0))
    rows = []
    for y in range(c.h - 1, -1, -1):
        row = bytearray()
        for x in range(c.w):
            r, g, b = c.px[y * c.w + x]
            if (r, g, b) == MAGENTA:
                row.append(5 * 36 + 0 * 6 + 5)
            elif abs(r - g) < 6 and abs(g - b) < 6:
                row.append(nearest_grey((r + g + b) // 3))
            else:
                t = (BAYER[(y + oy) % 4][(x + ox) % 4] + 0.5) / 16 - 0.5
                q = [max(0, min(5, int(v / 51 + t + 0.5))) for v in (r, g, b)]
                row.append(q[0] * 36 + q[1] * 6 + q[2])
        row += b'\0' * (stride - len(row))
        rows.append(bytes(row))
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    return bmp_file(c.w, c.h, 8, table, b''.join(rows))


def bmp_file(w, h, bpp, table, bits):
    offset = 14 + 40 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, len(bits), 2835, 2835, 256 if bpp == 8 else 0, 0)
    return header + info + table + bits


def icon_image(c):
    """One 32-bit image of an icon file: colours, then the transparency mask."""
    restore_key(c)
    size = c.w
    xor = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        row_mask = bytearray(mask_stride)
        for x in range(size):
            r, g, b = c.px[y * size + x]
            transparent = (r, g, b) == MAGENTA
            xor += bytes((0, 0, 0, 0)) if transparent else bytes((b, g, r, 255))
            if transparent:
                row_mask[x // 8] |= 0x80 >> (x % 8)
        mask += row_mask
    info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return size, info + bytes(xor) + bytes(mask)


def write_icon(path, images):
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def icon_file(path):
    images = []
    for size in (32, 16):
        c = Canvas(size * 4, size * 4, MAGENTA)
        s = size * 4 / 64
        c.round_rect(int(4 * s), int(4 * s), int(60 * s), int(60 * s), int(12 * s), TEAL)
        pages_icon(c, int(14 * s), int(16 * s), max(1, size // 16))
        images.append(icon_image(c.shrink(4, MAGENTA)))
    write_icon(path, images)


def pictures():
    out = {}
    icons = {'SCAN': icon_scan, 'OPEN': icon_open, 'DRAWER': icon_drawer, 'MAIL': icon_mail, 'PRINT': icon_print,
             'FAX': icon_fax}
    for name, icon in icons.items():
        for state in 'UDFX':
            out[name + state] = drop_button(icon, state)
    out['FILM'] = film()
    for name in ('LEFT', 'RIGHT'):
        for state in 'UDFX':
            out[name + state] = arrow_button(name, state, out['FILM'])
    for state in 'UDF':
        out['GARBAG' + state] = bin_button(False, state)
        out['GARBAGF' + state] = bin_button(True, state)
    for state in 'UDFX':
        out['PRESSLYN' + state] = copy_button(state)
    out['BACK'] = background()
    out['KIVSPLASH'] = splash('TESSORY', 'YOUR PAPER DESKTOP', art_desktop)
    out['OCRSPLASH'] = splash('TESSORY', 'TEXT RECOGNITION', art_text)
    out['TINCORA'] = splash('TESSORY', 'COLOUR ENHANCEMENT', art_colour)
    return out


def clip_frames(w=96, h=72, count=16):
    """Pages flying onto a stack: the About box's little animation."""
    frames = []
    for i in range(count):
        c = Canvas(w, h)
        c.gradient(0, 0, w, h, (20, 84, 108), (16, 40, 62))
        for k in range(3):
            c.rect(30 + 4 * k, 40 - 4 * k, 62 + 4 * k, 64 - 4 * k, mix(PAPER_SHADE, PAPER, k / 2))
        t = i / count
        x = int(-30 + t * 66)
        y = int(4 + (1 - (2 * t - 1) ** 2) * -2 + t * 22)
        c.rect(x, y, x + 30, y + 22, PAPER)
        for r in range(3):
            c.rect(x + 4, y + 5 + 5 * r, x + 24, y + 6 + 5 * r, (120, 132, 146))
        frames.append(c)
    return frames


def avi_file(path, frames, fps=8):
    w, h = frames[0].w, frames[0].h
    stride = (w * 3 + 3) & ~3
    size = stride * h

    def chunk(tag, data):
        return tag + struct.pack('<I', len(data)) + data + (b'\0' if len(data) % 2 else b'')

    def riff_list(kind, tag, body):
        return kind + struct.pack('<I', len(body) + 4) + tag + body

    bih = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, size, 0, 0, 0, 0)
    avih = struct.pack('<IIIIIIIIIIIIII', 1000000 // fps, size * fps, 0, 0x10, len(frames), 0, 1, size, w, h, 0, 0, 0, 0)
    strh = struct.pack('<4s4sIHHIIIIIIIIhhhh', b'vids', b'DIB ', 0, 0, 0, 0, 1, fps, 0, len(frames), size, 0xFFFFFFFF, 0,
                       0, 0, w, h)
    hdrl = riff_list(b'LIST', b'hdrl', chunk(b'avih', avih) + riff_list(b'LIST', b'strl', chunk(b'strh', strh) +
                                                                        chunk(b'strf', bih)))
    movi_body = b''
    index = b''
    for c in frames:
        bits = bmp24(c)[54:]
        index += struct.pack('<4sIII', b'00db', 0x10, 4 + len(movi_body), len(bits))
        movi_body += chunk(b'00db', bits)
    movi = riff_list(b'LIST', b'movi', movi_body)
    body = hdrl + movi + chunk(b'idx1', index)
    with open(path, 'wb') as f:
        f.write(riff_list(b'RIFF', b'AVI ', body))


def stack_frame(pages, selected, w=94, h=130):
    """The desktop's card under a stack's caption and thumbnail."""
    c = Canvas(w * 2, h * 2, (170, 190, 204))
    edge = TEAL if selected else (120, 134, 148)
    layers = 3 if pages > 1 else 1
    for k in range(layers - 1, -1, -1):
        off = 6 * k
        c.rect(6 + off + 4, 6 + off + 4, w * 2 - 10 + off - 6 * (layers - 1) + 4, h * 2 - 10 + off - 6 * (layers - 1) + 4,
               (120, 136, 150))
        c.rect(6 + off, 6 + off, w * 2 - 10 + off - 6 * (layers - 1), h * 2 - 10 + off - 6 * (layers - 1),
               PAPER if k == 0 else PAPER_SHADE)
    x1, y1 = w * 2 - 10 - 6 * (layers - 1), h * 2 - 10 - 6 * (layers - 1)
    c.frame(6, 6, x1, y1, edge, 6 if selected else 2)
    return c.shrink(2)


def mark_icon(path, kind):
    """16 x 16 marks: a lock for pages that may not change, a page of text."""
    size = 32
    c = Canvas(size * 2, size * 2, MAGENTA)
    if kind == 'lock':
        c.ring(32, 24, 14, 5, (90, 96, 104))
        c.round_rect(14, 26, 50, 56, 5, AMBER)
        c.rect(30, 36, 34, 48, INK)
    else:
        c.rect(14, 6, 50, 58, PAPER)
        c.frame(14, 6, 50, 58, (90, 96, 104), 2)
        for i in range(5):
            c.rect(20, 14 + 8 * i, 44 - (i % 2) * 8, 18 + 8 * i, TEAL)
    write_icon(path, [icon_image(c.shrink(2, MAGENTA))])


def roll_handle():
    """7 x 9: the knob the user drags up and down a ruler track to tilt the line."""
    c = Canvas(7, 9, (192, 192, 192))
    c.rect(0, 0, 7, 9, (0, 0, 128))
    c.rect(1, 1, 6, 8, (232, 236, 240))
    for y in (3, 5):
        c.rect(2, y, 5, y + 1, (0, 0, 128))
    c.put(3, 1, (0, 0, 128))
    c.put(3, 7, (0, 0, 128))
    return c


def program_pictures(folder):
    os.makedirs(folder, exist_ok=True)
    for number, pages, selected in ((109, 1, False), (113, 1, True), (117, 3, False), (115, 3, True)):
        with open(os.path.join(folder, 'frame%d.bmp' % number), 'wb') as f:
            f.write(bmp24(stack_frame(pages, selected)))
    mark_icon(os.path.join(folder, 'locked.ico'), 'lock')
    with open(os.path.join(folder, 'roll158.bmp'), 'wb') as f:
        f.write(bmp24(roll_handle()))
    mark_icon(os.path.join(folder, 'text.ico'), 'text')


# Sample pages ---------------------------------------------------------------

class Page:
    """A grey page, one byte a pixel (0 black, 255 white), for large scans."""

    def __init__(self, w, h, level=255):
        self.w, self.h = w, h
        self.px = bytearray([level]) * (w * h)

    def rect(self, x0, y0, x1, y1, level):
        x0, x1 = max(0, x0), min(self.w, x1)
        if x0 >= x1:
            return
        run = bytes([level]) * (x1 - x0)
        for y in range(max(0, y0), min(self.h, y1)):
            self.px[y * self.w + x0:y * self.w + x1] = run

    def text(self, x, y, s, scale, level=0):
        for ch in s.upper():
            for row, bits in enumerate(FONT.get(ch, FONT[' '])):
                for col, bit in enumerate(bits):
                    if bit == '#':
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, level)
            x += 6 * scale

    def rotated(self, degrees):
        import math
        a = math.radians(degrees)
        ca, sa = math.cos(a), math.sin(a)
        out = Page(self.w, self.h)
        cx, cy = self.w / 2, self.h / 2
        for y in range(self.h):
            dy = y - cy
            base = y * self.w
            for x in range(self.w):
                dx = x - cx
                sx = int(ca * dx + sa * dy + cx)
                sy = int(-sa * dx + ca * dy + cy)
                if 0 <= sx < self.w and 0 <= sy < self.h:
                    out.px[base + x] = self.px[sy * self.w + sx]
        return out


def pcx_header(w, h, bits, planes, bytes_per_line, dpi, grey=False, mono=False):
    colour_map = bytearray(48)
    if mono:
        colour_map[3:6] = b'\xff\xff\xff'
    return struct.pack('<BBBBHHHHHH48sBBHHHH54s', 10, 5, 1, bits, 0, 0, w - 1, h - 1, dpi, dpi, bytes(colour_map), 0,
                       planes, bytes_per_line, 2 if grey else 1, 0, 0, bytes(54))


def pcx_runs(line):
    out = bytearray()
    i = 0
    while i < len(line):
        v = line[i]
        n = 1
        while i + n < len(line) and n < 63 and line[i + n] == v:
            n += 1
        if n > 1 or v >= 0xC0:
            out.append(0xC0 | n)
        out.append(v)
        i += n
    return out


def pcx_bilevel(page, dpi):
    per_line = ((page.w + 7) // 8 + 1) & ~1
    out = bytearray(pcx_header(page.w, page.h, 1, 1, per_line, dpi, mono=True))
    for y in range(page.h):
        row = page.px[y * page.w:(y + 1) * page.w]
        line = bytearray(per_line)
        for x in range(page.w):
            if row[x] >= 128:
                line[x >> 3] |= 0x80 >> (x & 7)
        out += pcx_runs(line)
    return bytes(out)


def pcx_grey(page, dpi):
    per_line = (page.w + 1) & ~1
    out = bytearray(pcx_header(page.w, page.h, 8, 1, per_line, dpi, grey=True))
    for y in range(page.h):
        out += pcx_runs(page.px[y * page.w:(y + 1) * page.w] + bytes(per_line - page.w))
    out.append(0x0C)
    for v in range(256):
        out += bytes((v, v, v))
    return bytes(out)


def pcx_colour(c, dpi):
    per_line = (c.w + 1) & ~1
    out = bytearray(pcx_header(c.w, c.h, 8, 3, per_line, dpi))
    for y in range(c.h):
        for channel in range(3):
            line = bytearray(per_line)
            for x in range(c.w):
                line[x] = c.px[y * c.w + x][channel]
            out += pcx_runs(line)
    return bytes(out)


LETTER_LINES = [
    'DEAR CUSTOMER,', '',
    'THANK YOU FOR CHOOSING OUR SCANNER.', 'THIS PAGE SHOWS HOW PRINTED TEXT', 'BECOMES TEXT YOU CAN EDIT.', '',
    'PUT YOUR PAGES IN THE FEEDER,', 'PRESS THE SCAN KEY AND THEY LAND', 'ON YOUR DESKTOP AS A NEW STACK.', '',
    'DRAG A STACK ONTO THE PRINTER,', 'THE FAX OR THE MAIL BUTTON TO', 'SEND IT ON ITS WAY.', '',
    'KIND REGARDS,', 'THE TESSORY TEAM',
]


def text_page(w, h, scale, lines, margin):
    page = Page(w, h)
    line_height = 11 * scale
    y = margin
    for line in lines:
        page.text(margin, y, line, scale)
        y += line_height
    return page


def lcg(seed):
    while True:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        yield seed


def sample_pages(folder):
    os.makedirs(folder, exist_ok=True)
    # A clear 300-dpi text page.
    ocr = text_page(1200, 1500, 5, ['OCR EXAMPLE', ''] + LETTER_LINES, 90)
    with open(os.path.join(folder, 'ocrex.pcx'), 'wb') as f:
        f.write(pcx_bilevel(ocr, 300))
    # A fax: the same kind of page, 200 dpi, turned by 1.5 degrees, with specks.
    fax = text_page(800, 1000, 3, ['FAX MESSAGE', 'TO: SALES', 'FROM: TESSORY', ''] + LETTER_LINES[:10], 60).rotated(1.5)
    rand = lcg(1999)
    for _ in range(600):
        x, y = next(rand) % fax.w, next(rand) % fax.h
        size = 1 + next(rand) % 3
        fax.rect(x, y, x + size, y + size, 0)
    with open(os.path.join(folder, 'fax.pcx'), 'wb') as f:
        f.write(pcx_bilevel(fax, 200))
    # A letter on grey paper, scanned in 8-bit grey at 150 dpi.
    letter = Page(620, 800, 236)
    letter.rect(40, 40, 200, 70, 90)
    letter.text(44, 44, 'TESSORY', 4, 250)
    y = 120
    for line in LETTER_LINES:
        letter.text(50, y, line, 2, 40)
        y += 24
    with open(os.path.join(folder, 'letter.pcx'), 'wb') as f:
        f.write(pcx_grey(letter, 150))
    # A business card in colour, 150 dpi.
    card = Canvas(525, 300, PAPER)
    card.gradient(0, 0, 525, 70, TEAL, mix(TEAL, INK, 0.4))
    card.text(24, 22, 'TESSORY', 4, PAPER)
    card.text(24, 110, 'ALEX MORGAN', 3, INK)
    card.text(24, 150, 'PAPER DESKTOP ENGINEER', 2, (90, 100, 112))
    card.text(24, 210, 'TEL 555 0100', 2, INK)
    card.text(24, 240, 'ALEX.MORGAN.EXAMPLE', 2, INK)
    pages_icon(card, 400, 120, 2)
    with open(os.path.join(folder, 'bcard.pcx'), 'wb') as f:
        f.write(pcx_colour(card, 150))
    # A colour photograph: hills under an evening sky.
    photo = Canvas(480, 320)
    photo.gradient(0, 0, 480, 200, (90, 140, 210), (250, 190, 140))
    photo.circle(360, 150, 34, (255, 228, 150))
    photo.polygon([(0, 210), (120, 150), (260, 200), (380, 160), (480, 190), (480, 320), (0, 320)], (70, 120, 80))
    photo.polygon([(0, 260), (160, 210), (320, 250), (480, 230), (480, 320), (0, 320)], (50, 96, 60))
    with open(os.path.join(folder, 'vesk.bmp'), 'wb') as f:
        f.write(bmp24(photo))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--samples':
        sample_pages(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--program':
        program_pictures(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--icon':
        icon_file(sys.argv[2])
        return
    if len(sys.argv) == 3 and sys.argv[1] == '--clip':
        avi_file(sys.argv[2], clip_frames())
        return
    folder = sys.argv[1]
    names = sorted(pictures().items())
    for depth, writer in (('24', bmp24), ('256', bmp8)):
        os.makedirs(os.path.join(folder, depth), exist_ok=True)
        lines = ['// Written by make-pictures.py: every picture by name.\n']
        for name, c in names:
            path = os.path.join(folder, depth, name + '.bmp')
            with open(path, 'wb') as f:
                f.write(writer(c))
            lines.append('%s BITMAP "%s"\n' % (name, path.replace('\\', '/')))
        with open(os.path.join(folder, depth, 'Kiv%s.rc' % depth), 'w') as f:
            f.writelines(lines)


if __name__ == '__main__':
    main()
