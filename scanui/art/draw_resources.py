#!/usr/bin/env python3
"""Draws every bitmap and cursor of the scanner windows and writes them with
a resource script that names them by id.

Usage: draw_resources.py <output folder>
Writes <folder>/bmp/<id>.bmp, <folder>/cur/<id>.cur and <folder>/ScanArt.rc.
Standard library only. Nothing depends on time, locale or hash order, so
running it twice gives identical files.

One palette for all: a blue-grey steel body, raised keys with a light rim,
pressed keys sunk with an amber rim, hovered keys lit with a cyan rim,
disabled keys flat grey; amber digits on black.
"""
import math
import os
import sys

from raster import (Canvas, arc_pts, bmp_bytes, cur_bytes, ellipse_pts, inset_poly, mix,
                    orient, round_rect_pts, text_width)

# --- palette -----------------------------------------------------------------
BODY_TOP = (70, 82, 98)
BODY_BOTTOM = (46, 55, 67)
PANEL = (60, 71, 86)          # tool windows
WELL = (30, 36, 45)           # recessed areas
RIM_DARK = (22, 27, 34)
RIM_LIGHT = (150, 164, 182)
FACE = ((106, 120, 140), (78, 90, 107))
FACE_LIT = ((126, 144, 166), (92, 108, 128))
FACE_DOWN = ((40, 47, 58), (58, 68, 82))
FACE_OFF = ((74, 80, 88), (70, 76, 84))
CYAN = (110, 208, 232)
AMBER = (246, 178, 62)
AMBER_LIGHT = (255, 204, 104)
INK = (236, 240, 245)
INK_OFF = (124, 130, 138)
ENGRAVE = (150, 166, 186)
LED = (255, 178, 40)
LED_DIM = (52, 34, 12)
RED = (226, 70, 60)
GREEN = (70, 196, 96)
BLUE = (72, 126, 236)
WHITE = (250, 250, 250)
BLACK = (12, 12, 12)

STATES = ("up", "down", "focus", "off")


def ink(state):
    return {"up": INK, "down": AMBER_LIGHT, "focus": (255, 255, 255), "off": INK_OFF}[state]


def face(c, pts, state):
    """A raised (or sunk, lit, disabled) key in the shape of a convex polygon."""
    pts = orient(pts)
    ys = [p[1] for p in pts]
    top, bottom = min(ys), max(ys)
    colours = {"up": FACE, "focus": FACE_LIT, "down": FACE_DOWN, "off": FACE_OFF}[state]
    rim = {"up": RIM_LIGHT, "focus": CYAN, "down": AMBER, "off": (92, 98, 106)}[state]

    def grad(x, y):
        t = (y - top) / max(1.0, bottom - top)
        return mix(colours[0], colours[1], t)

    c.poly(pts, RIM_DARK)
    c.poly(inset_poly(pts, 1.0), rim)
    c.poly(inset_poly(pts, 2.0), grad)
    if state in ("up", "focus"):
        # a soft shine on the upper half
        inner = inset_poly(pts, 3.0)
        mid = top + (bottom - top) * 0.45
        c.poly(clip_above(inner, mid), (255, 255, 255), 0.07)


def clip_above(pts, y):
    out = []
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        if a[1] <= y:
            out.append(a)
        if (a[1] - y) * (b[1] - y) < 0:
            t = (y - a[1]) / (b[1] - a[1])
            out.append((a[0] + (b[0] - a[0]) * t, y))
    return out


def key(w, h, state, background=PANEL, radius=5, inset=0):
    c = Canvas(w, h, background)
    face(c, round_rect_pts(inset, inset, w - inset, h - inset, radius), state)
    return c


def shift(state):
    return 1 if state == "down" else 0


def centroid(pts):
    return sum(p[0] for p in pts) / len(pts), sum(p[1] for p in pts) / len(pts)


# --- icons: each draws around a centre (x, y) with a size s -------------------

def icon_frame(c, x, y, s, col):
    h = s / 2
    for (x0, y0, x1, y1) in ((-h, -h, h, -h), (h, -h, h, h), (h, h, -h, h), (-h, h, -h, -h)):
        n = 4
        for k in range(n):
            if k % 2 == 0:
                ax = x + x0 + (x1 - x0) * k / n
                ay = y + y0 + (y1 - y0) * k / n
                bx = x + x0 + (x1 - x0) * (k + 1) / n
                by = y + y0 + (y1 - y0) * (k + 1) / n
                c.line(ax, ay, bx, by, 1.6, col)
    for dx in (-h, h):
        for dy in (-h, h):
            c.poly(round_rect_pts(x + dx - 2, y + dy - 2, x + dx + 2, y + dy + 2, 0.5), col)


def icon_magnifier(c, x, y, s, col, sign):
    r = s * 0.32
    cx, cy = x - s * 0.1, y - s * 0.1
    c.ring(cx, cy, r, 2.0, col)
    c.line(cx + r * 0.72, cy + r * 0.72, x + s * 0.45, y + s * 0.45, 3.2, col)
    c.line(cx - r * 0.55, cy, cx + r * 0.55, cy, 1.8, col)
    if sign == "+":
        c.line(cx, cy - r * 0.55, cx, cy + r * 0.55, 1.8, col)


def icon_page(c, x, y, w, h, col, fill=None):
    fold = min(w, h) * 0.3
    pts = [(x - w / 2, y - h / 2), (x + w / 2 - fold, y - h / 2), (x + w / 2, y - h / 2 + fold),
           (x + w / 2, y + h / 2), (x - w / 2, y + h / 2)]
    if fill:
        c.poly(pts, fill)
    c.polyline(pts, 1.4, col, closed=True)
    c.polyline([(x + w / 2 - fold, y - h / 2), (x + w / 2 - fold, y - h / 2 + fold),
                (x + w / 2, y - h / 2 + fold)], 1.2, col)


def icon_paper_size(c, x, y, s, col):
    icon_page(c, x - s * 0.12, y, s * 0.55, s * 0.8, col)
    ax = x + s * 0.36
    c.line(ax, y - s * 0.36, ax, y + s * 0.36, 1.4, col)
    for d in (-1, 1):
        tip = y + d * s * 0.42
        c.poly([(ax, tip), (ax - 3, tip - d * 4), (ax + 3, tip - d * 4)], col)


def icon_lock(c, x, y, s, col):
    c.poly(round_rect_pts(x - s * 0.36, y - s * 0.05, x + s * 0.36, y + s * 0.45, 1.5), col)
    c.polyline(arc_pts(x, y - s * 0.05, s * 0.22, s * 0.3, 180, 360, 12), 2.0, col)
    c.ellipse(x, y + s * 0.18, 1.6, 1.6, RIM_DARK)


def icon_target(c, x, y, s, col):
    c.ring(x, y, s * 0.3, 1.6, col)
    c.line(x - s * 0.48, y, x + s * 0.48, y, 1.4, col)
    c.line(x, y - s * 0.48, x, y + s * 0.48, 1.4, col)
    c.ellipse(x, y, 1.8, 1.8, col)


def icon_sun(c, x, y, s, col):
    c.ellipse(x, y, s * 0.2, s * 0.2, col)
    for k in range(8):
        a = math.radians(k * 45)
        c.line(x + math.cos(a) * s * 0.3, y + math.sin(a) * s * 0.3,
               x + math.cos(a) * s * 0.46, y + math.sin(a) * s * 0.46, 1.8, col)


def icon_contrast(c, x, y, s, col):
    c.ring(x, y, s * 0.4, 1.6, col)
    c.poly(arc_pts(x, y, s * 0.4, s * 0.4, -90, 90, 16), col)


def icon_list(c, x, y, s, col):
    for k in range(3):
        yy = y - s * 0.3 + k * s * 0.3
        c.poly(round_rect_pts(x - s * 0.48, yy - 2, x - s * 0.48 + 4, yy + 2, 0.5), col)
        c.line(x - s * 0.22, yy, x + s * 0.48, yy, 2.0, col)


def icon_levels(c, x, y, s, col):
    heights = (0.2, 0.45, 0.8, 0.6, 0.95, 0.7, 0.4, 0.25, 0.12)
    bw = s / len(heights)
    base = y + s * 0.2
    for k, hh in enumerate(heights):
        x0 = x - s / 2 + k * bw
        c.rect(int(x0), int(base - hh * s * 0.55), int(x0 + bw - 1), int(base), col)
    c.poly([(x - s / 2, base + 2), (x - s / 2 - 3.5, base + 7), (x - s / 2 + 3.5, base + 7)], BLACK)
    c.polyline([(x - s / 2, base + 2), (x - s / 2 - 3.5, base + 7), (x - s / 2 + 3.5, base + 7)],
               0.9, col, closed=True)
    c.poly([(x + s / 2, base + 2), (x + s / 2 - 3.5, base + 7), (x + s / 2 + 3.5, base + 7)], WHITE)


def icon_gamma(c, x, y, s, col):
    h = s / 2
    c.polyline([(x - h, y - h), (x - h, y + h), (x + h, y + h)], 1.4, col)
    pts = [(x - h + (2 * h) * t, y + h - (2 * h) * (t ** 0.45)) for t in [k / 16 for k in range(17)]]
    c.polyline(pts, 2.0, col)


def icon_wand(c, x, y, s, col):
    c.line(x - s * 0.45, y + s * 0.45, x + s * 0.1, y - s * 0.1, 3.0, col)
    cx, cy = x + s * 0.25, y - s * 0.25
    pts = []
    for k in range(10):
        r = s * (0.26 if k % 2 == 0 else 0.1)
        a = math.radians(-90 + k * 36)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    c.poly(pts, AMBER_LIGHT if col != INK_OFF else col)


def icon_letter_badge(c, x, y, s, col, letter):
    c.ring(x, y, s * 0.42, 1.8, col)
    c.text_centre(letter, x + 0.5, int(y - 3), col)


def icon_colours(c, x, y, s, col, grey=False):
    r = s * 0.26
    for k, colour in enumerate((RED, GREEN, BLUE)):
        a = math.radians(-90 + k * 120)
        cc = colour if not grey else mix(colour, (128, 128, 128), 0.8)
        c.ellipse(x + math.cos(a) * r * 0.8, y + math.sin(a) * r * 0.8, r, r, cc, 0.85)


def icon_gray(c, x, y, s, col, grey=False):
    x0, x1 = x - s / 2, x + s / 2
    for i in range(int(x0), int(x1)):
        v = 20 + 215 * (i - x0) / max(1, x1 - x0 - 1)
        if grey:
            v = 90 + (v - 90) * 0.4
        c.rect(i, int(y - s * 0.25), i + 1, int(y + s * 0.25), (v, v, v))
    c.polyline([(x0, y - s * 0.25), (x1, y - s * 0.25), (x1, y + s * 0.25), (x0, y + s * 0.25)],
               1.0, col, closed=True)


def icon_lineart(c, x, y, s, col, grey=False):
    c.rect(int(x - s / 2), int(y - s * 0.3), int(x + s / 2), int(y + s * 0.3),
           (200, 200, 200) if grey else WHITE)
    c.text_centre("A", x, int(y - 3), (90, 90, 90) if grey else BLACK)


def icon_halftone(c, x, y, s, col, grey=False):
    for j in range(3):
        for i in range(5):
            r = 0.6 + i * 0.45
            c.ellipse(x - s / 2 + 2 + i * (s - 4) / 4, y - 4 + j * 4, r, r, col)


def triangle(c, x, y, size, direction, col):
    d = 1 if direction == "right" else -1
    c.poly([(x + d * size * 0.5, y), (x - d * size * 0.5, y - size * 0.55),
            (x - d * size * 0.5, y + size * 0.55)], col)


def icon_eyedropper(c, x, y, s, col, drop):
    c.line(x - s * 0.3, y + s * 0.3, x + s * 0.18, y - s * 0.18, 3.0, col)
    c.ellipse(x + s * 0.26, y - s * 0.26, s * 0.14, s * 0.14, col)
    c.poly(round_rect_pts(x - s * 0.5, y + s * 0.22, x - s * 0.2, y + s * 0.5, 1.0), drop)
    c.polyline(round_rect_pts(x - s * 0.5, y + s * 0.22, x - s * 0.2, y + s * 0.5, 1.0), 0.8, col,
               closed=True)


def icon_pointer(c, x, y, s, col):
    pts = [(x - s * 0.25, y - s * 0.45), (x - s * 0.25, y + s * 0.3), (x - s * 0.05, y + s * 0.12),
           (x + s * 0.1, y + s * 0.45), (x + s * 0.2, y + s * 0.4), (x + s * 0.05, y + s * 0.07),
           (x + s * 0.3, y + s * 0.07)]
    c.poly(pts, col)


def icon_disk(c, x, y, s, col, arrow):
    h = s * 0.42
    c.polyline([(x - h, y - h), (x + h * 0.6, y - h), (x + h, y - h * 0.6), (x + h, y + h), (x - h, y + h)],
               1.6, col, closed=True)
    c.rect(int(x - h * 0.5), int(y - h), int(x + h * 0.4), int(y - h * 0.35), col)
    c.rect(int(x - h * 0.6), int(y + h * 0.15), int(x + h * 0.6), int(y + h * 0.75), col)
    if arrow:
        c.line(x + h * 1.1, y - h * 1.1, x + h * 1.1, y - h * 0.2, 1.6, AMBER)


def icon_folder(c, x, y, s, col):
    h = s * 0.42
    c.polyline([(x - h, y - h * 0.6), (x - h * 0.3, y - h * 0.6), (x - h * 0.1, y - h * 0.35),
                (x + h, y - h * 0.35), (x + h, y + h * 0.7), (x - h, y + h * 0.7)], 1.6, col, closed=True)
    c.poly([(x - h * 0.75, y - h * 0.05), (x + h * 1.15, y - h * 0.05), (x + h * 0.9, y + h * 0.7),
            (x - h, y + h * 0.7)], col)


def icon_curve(c, x, y, s, col, smooth):
    h = s / 2
    if smooth:
        pts = [(x - h + 2 * h * t, y + h * 0.8 - 1.6 * h * (3 * t * t - 2 * t * t * t)) for t in
               [k / 20 for k in range(21)]]
        knots = [pts[0], pts[10], pts[20]]
    else:
        pts = [(x - h, y + h * 0.8), (x - h * 0.3, y + h * 0.4), (x + h * 0.3, y - h * 0.5),
               (x + h, y - h * 0.8)]
        knots = pts
    c.polyline(pts, 1.8, col)
    for kx, ky in knots:
        c.poly(round_rect_pts(kx - 2.2, ky - 2.2, kx + 2.2, ky + 2.2, 0.5), AMBER)


def icon_gamma_value(c, x, y, s, col):
    h = s / 2
    pts = [(x - h + 2 * h * t, y + h * 0.5 - 1.3 * h * (t ** 0.5)) for t in [k / 16 for k in range(17)]]
    c.polyline(pts, 1.8, col)
    c.line(x - h, y + h * 0.8, x + h, y + h * 0.8, 1.2, col)
    c.poly([(x + h * 0.2, y + h * 0.8 - 1), (x + h * 0.2 - 3, y + h * 0.8 + 4),
            (x + h * 0.2 + 3, y + h * 0.8 + 4)], AMBER)


def icon_reset(c, x, y, s, col):
    pts = arc_pts(x, y, s * 0.35, s * 0.35, -60, 230, 20)
    c.polyline(pts, 2.2, col)
    ex, ey = pts[-1]
    c.poly([(ex - 5, ey - 1), (ex + 4, ey - 3), (ex, ey + 5)], col)


def icon_undo(c, x, y, s, col):
    pts = arc_pts(x + s * 0.05, y + s * 0.05, s * 0.32, s * 0.28, 200, 430, 18)
    c.polyline(pts, 2.0, col)
    sx, sy = pts[0]
    c.poly([(sx - 5, sy - 1), (sx + 3, sy - 5), (sx + 2, sy + 4)], col)


def icon_new(c, x, y, s, col):
    icon_page(c, x - 2, y, s * 0.55, s * 0.75, col)
    c.line(x + s * 0.3, y + s * 0.05, x + s * 0.3, y + s * 0.45, 2.0, AMBER)
    c.line(x + s * 0.1, y + s * 0.25, x + s * 0.5, y + s * 0.25, 2.0, AMBER)


def icon_duplicate(c, x, y, s, col):
    icon_page(c, x - s * 0.12, y - s * 0.1, s * 0.5, s * 0.62, col)
    icon_page(c, x + s * 0.12, y + s * 0.12, s * 0.5, s * 0.62, col, fill=FACE_DOWN[0])


def icon_delete(c, x, y, s, col):
    icon_page(c, x - 3, y, s * 0.55, s * 0.75, col)
    c.line(x + s * 0.1, y + s * 0.05, x + s * 0.45, y + s * 0.42, 2.2, RED)
    c.line(x + s * 0.45, y + s * 0.05, x + s * 0.1, y + s * 0.42, 2.2, RED)


def icon_landscape(c, x, y, s, col, colour):
    w, h = s * 0.9, s * 0.62
    x0, y0 = x - w / 2, y - h / 2
    sky = (120, 180, 235) if colour else (170, 170, 170)
    hill = (70, 150, 70) if colour else (95, 95, 95)
    sun = (250, 200, 60) if colour else (225, 225, 225)
    c.rect(int(x0), int(y0), int(x0 + w), int(y0 + h), sky)
    c.ellipse(x0 + w * 0.75, y0 + h * 0.3, h * 0.14, h * 0.14, sun)
    c.poly([(x0, y0 + h), (x0 + w * 0.3, y0 + h * 0.4), (x0 + w * 0.55, y0 + h * 0.8),
            (x0 + w * 0.75, y0 + h * 0.55), (x0 + w, y0 + h)], hill)
    c.polyline([(x0, y0), (x0 + w, y0), (x0 + w, y0 + h), (x0, y0 + h)], 1.2, col, closed=True)


def icon_sliders(c, x, y, s, col):
    for k, pos in enumerate((0.3, 0.7, 0.45)):
        yy = y - s * 0.3 + k * s * 0.3
        c.line(x - s * 0.45, yy, x + s * 0.45, yy, 1.4, col)
        kx = x - s * 0.45 + pos * s * 0.9
        c.poly(round_rect_pts(kx - 2.5, yy - 3.5, kx + 2.5, yy + 3.5, 1), AMBER)


def icon_text_page(c, x, y, s, col):
    icon_page(c, x, y, s * 0.62, s * 0.82, col, fill=WHITE if col != INK_OFF else (150, 150, 150))
    for k in range(4):
        yy = y - s * 0.2 + k * s * 0.14
        c.line(x - s * 0.2, yy, x + s * (0.2 if k < 3 else 0.05), yy, 1.2, (40, 40, 40))


def icon_card(c, x, y, s, col):
    w, h = s * 0.95, s * 0.58
    paper = WHITE if col != INK_OFF else (150, 150, 150)
    c.poly(round_rect_pts(x - w / 2, y - h / 2, x + w / 2, y + h / 2, 2), paper)
    c.polyline(round_rect_pts(x - w / 2, y - h / 2, x + w / 2, y + h / 2, 2), 1.0, col, closed=True)
    c.rect(int(x - w * 0.4), int(y - h * 0.3), int(x - w * 0.1), int(y + h * 0.1), (90, 110, 140))
    for k in range(3):
        yy = y - h * 0.22 + k * h * 0.22
        c.line(x - w * 0.02, yy, x + w * 0.38, yy, 1.1, (40, 40, 40))


def icon_slide(c, x, y, s, col):
    h = s * 0.45
    c.poly(round_rect_pts(x - h, y - h, x + h, y + h, 2), (220, 220, 214) if col != INK_OFF else (140, 140, 140))
    c.rect(int(x - h * 0.6), int(y - h * 0.45), int(x + h * 0.6), int(y + h * 0.45), (120, 180, 235))
    c.poly([(x - h * 0.6, y + h * 0.45), (x - h * 0.1, y - h * 0.1), (x + h * 0.6, y + h * 0.45)],
           (70, 150, 70))


def icon_film(c, x, y, s, col):
    w, h = s * 1.0, s * 0.56
    base = (150, 80, 30) if col != INK_OFF else (110, 100, 90)
    c.rect(int(x - w / 2), int(y - h / 2), int(x + w / 2), int(y + h / 2), base)
    for k in range(6):
        px = x - w / 2 + 2 + k * (w - 4) / 6
        c.rect(int(px), int(y - h / 2 + 1), int(px + 3), int(y - h / 2 + 4), (20, 14, 8))
        c.rect(int(px), int(y + h / 2 - 4), int(px + 3), int(y + h / 2 - 1), (20, 14, 8))
    c.rect(int(x - w * 0.3), int(y - h * 0.22), int(x + w * 0.3), int(y + h * 0.24),
           (60, 110, 160) if col != INK_OFF else (90, 90, 90))


def icon_flip(c, x, y, s, col):
    c.text("F", int(x - s * 0.42), int(y - 7), col, scale=2)
    mirrored = Canvas(10, 14)
    mirrored.text("F", 0, 0, (1, 1, 1), scale=2)
    for j in range(14):
        for i in range(10):
            if mirrored.get(i, j) == (1, 1, 1):
                c.rect(int(x + s * 0.42) - i, int(y - 7) + j, int(x + s * 0.42) - i + 1, int(y - 7) + j + 1,
                       AMBER if col != INK_OFF else col)
    c.line(x, y - s * 0.35, x, y + s * 0.35, 1.0, col)


def icon_invert(c, x, y, s, col):
    r = s * 0.38
    c.ellipse(x, y, r, r, WHITE if col != INK_OFF else (160, 160, 160))
    c.poly(arc_pts(x, y, r, r, 90, 270, 16), BLACK)
    c.ring(x, y, r, 1.2, col)


def icon_ruler_units(c, w, h, col):
    c.rect(2, h - 6, w - 2, h - 3, col)
    for k in range(3, w - 2, 3):
        c.rect(k, h - 9 if k % 6 == 0 else h - 8, k + 1, h - 6, col)
    c.rect(2, 2, 5, h - 3, col)


# --- whole pictures -----------------------------------------------------------

SKIN_W, SKIN_H = 428, 468

REGIONS = {  # id: (x, y, w, h, polygon, label lines, icon)
    "basic": (39, 71, 86, 63, [(28, 10), (7, 54), (75, 56), (76, 10)], ["BASIC"], "basic"),
    "bc": (32, 136, 93, 61, [(12, 8), (82, 8), (84, 54), (6, 54)], ["BRIGHTNESS"], "bc"),
    "job": (32, 200, 93, 61, [(9, 8), (85, 8), (84, 54), (13, 55)], ["JOBS"], "job"),
    "shadow": (32, 262, 93, 61, [(17, 10), (89, 11), (85, 55), (29, 56)], ["LEVELS"], "shadow"),
    "gamma": (315, 71, 97, 63, [(11, 10), (60, 10), (79, 55), (10, 56)], ["GAMMA"], "gamma"),
    "auto": (313, 135, 97, 63, [(14, 12), (13, 56), (87, 56), (83, 11)], ["AUTO"], "auto"),
    "info": (313, 200, 96, 61, [(11, 8), (10, 53), (79, 53), (84, 8)], ["INFO"], "info"),
    "about": (315, 263, 90, 60, [(13, 10), (13, 55), (63, 54), (78, 11)], ["ABOUT"], "about"),
}
REGION_IDS = {"basic": (240, 241, 431, None), "bc": (243, 244, 436, 437), "job": (252, 253, 438, None),
              "shadow": (439, 440, 441, 442), "gamma": (249, 250, 443, 444),
              "auto": (445, 446, 447, 448), "info": (449, 450, 451, 452),
              "about": (455, 453, 454, 456)}

FUN_X, FUN_Y, FUN_W, FUN_H = 134, 378, 161, 74
FUN_AREAS = {
    "preview": [(13, 71), (15, 54), (24, 38), (29, 33), (79, 62), (80, 71)],
    "scan": [(33, 28), (49, 18), (78, 11), (106, 15), (127, 25), (83, 57)],
    "close": [(87, 64), (133, 30), (142, 41), (147, 58), (148, 71), (86, 71)],
}
FUN_LABELS = {"preview": ("PREVIEW", (47, 58)), "scan": ("SCAN", (80, 27)), "close": ("CLOSE", (124, 57))}
FUN_COLOURS = {"preview": ((84, 132, 170), (54, 92, 124)), "scan": ((88, 168, 108), (52, 118, 72)),
               "close": ((176, 92, 84), (124, 58, 52))}


def bevel_box(c, x0, y0, x1, y1, fill, depth=2, sunk=True):
    hi, lo = (RIM_DARK, (120, 134, 152)) if sunk else ((120, 134, 152), RIM_DARK)
    c.rect(x0, y0, x1, y1, hi)
    c.rect(x0 + depth, y1 - depth, x1, y1, lo)
    c.rect(x1 - depth, y0 + depth, x1, y1, lo)
    c.rect(x0 + depth, y0 + depth, x1 - depth, y1 - depth, fill)


def screw(c, x, y):
    c.ellipse(x, y, 4, 4, (36, 42, 52))
    c.ellipse(x - 0.5, y - 0.5, 3, 3, (120, 132, 148))
    c.line(x - 2.2, y + 2.2, x + 2.2, y - 2.2, 1.2, (50, 58, 70))


def draw_skin():
    c = Canvas(SKIN_W, SKIN_H)
    c.shade(lambda x, y: mix(BODY_TOP, BODY_BOTTOM, y / (SKIN_H - 1)))
    # outer bevel
    c.rect(0, 0, SKIN_W, 2, (112, 126, 146))
    c.rect(0, 0, 2, SKIN_H, (112, 126, 146))
    c.rect(0, SKIN_H - 2, SKIN_W, SKIN_H, RIM_DARK)
    c.rect(SKIN_W - 2, 0, SKIN_W, SKIN_H, RIM_DARK)
    # name plate
    c.text("LINTRA", 24, 20, (24, 30, 38), scale=2)
    c.text("LINTRA", 23, 19, ENGRAVE, scale=2)
    c.text("TWAIN SCANNER", 24, 40, ENGRAVE)
    c.text("32-BIT", SKIN_W - 24 - text_width("32-BIT"), 22, ENGRAVE)
    c.text("EPP MODE", SKIN_W - 24 - text_width("EPP MODE"), 34, ENGRAVE)
    # tool tray above the preview, joined to its frame
    c.poly(round_rect_pts(150, 19, 290, 66, 6), RIM_DARK)
    c.poly(round_rect_pts(151, 20, 289, 66, 5), WELL)
    # preview well
    bevel_box(c, 126, 56, 314, 322, WELL, depth=3)
    c.rect(129, 59, 311, 319, (18, 22, 28))
    # button wings
    for x0, x1 in ((24, 128), (308, 422)):
        c.poly(round_rect_pts(x0, 64, x1, 328, 8), (38, 45, 56))
        c.poly(round_rect_pts(x0 + 1, 65, x1 - 1, 327, 7), mix(BODY_TOP, BODY_BOTTOM, 0.55))
    # counter well and its unit
    bevel_box(c, 168, 332, 268, 369, BLACK, depth=2)
    c.text("DPI", 274, 347, ENGRAVE)
    c.text("RESOLUTION", 90, 347, ENGRAVE)
    # the function dial's seat
    cx, cy = FUN_X + 80, FUN_Y + 72
    c.poly(arc_pts(cx, cy, 84, 72, 180, 360, 40), RIM_DARK)
    c.poly(arc_pts(cx, cy, 82, 70, 180, 360, 40), (36, 43, 53))
    c.rect(FUN_X + 2, FUN_Y + 71, FUN_X + FUN_W - 2, FUN_Y + 74, RIM_DARK)
    for x, y in ((12, 12), (SKIN_W - 13, 12), (12, SKIN_H - 13), (SKIN_W - 13, SKIN_H - 13)):
        screw(c, x, y)
    return c


def draw_region(skin, name, state):
    x, y, w, h, pts, lines, icon = REGIONS[name]
    c = skin.crop(x, y, w, h)
    face(c, pts, state)
    col = ink(state)
    cx, cy = centroid(pts)
    d = shift(state)
    cx += d
    cy += d - 6
    s = 22
    {"basic": lambda: (icon_page(c, cx - 8, cy, 14, 18, col, fill=WHITE if state != "off" else None),
                       icon_colours(c, cx + 8, cy, 18, col, grey=state == "off")),
     "bc": lambda: (icon_sun(c, cx - 10, cy, 20, col), icon_contrast(c, cx + 11, cy, 18, col)),
     "job": lambda: icon_list(c, cx, cy, s, col),
     "shadow": lambda: icon_levels(c, cx, cy - 7, s + 4, col),
     "gamma": lambda: icon_gamma(c, cx, cy, 20, col),
     "auto": lambda: icon_wand(c, cx, cy, s, col),
     "info": lambda: icon_letter_badge(c, cx, cy, s, col, "I"),
     "about": lambda: icon_letter_badge(c, cx, cy, s, col, "?")}[icon]()
    ty = int(cy + 13)
    for line in lines:
        c.text_centre(line, cx, ty, col, shadow=RIM_DARK if state != "off" else None)
        ty += 9
    return c


def draw_function(skin, lit=None, pressed=None):
    c = skin.crop(FUN_X, FUN_Y, FUN_W, FUN_H)
    for area, pts in FUN_AREAS.items():
        state = "down" if area == pressed else ("focus" if area == lit else "up")
        top, bottom = FUN_COLOURS[area]
        if state == "focus":
            top, bottom = mix(top, WHITE, 0.25), mix(bottom, WHITE, 0.2)
        if state == "down":
            top, bottom = mix(bottom, BLACK, 0.35), mix(top, BLACK, 0.3)
        ys = [p[1] for p in pts]
        t0, t1 = min(ys), max(ys)
        rim = {"up": RIM_LIGHT, "focus": CYAN, "down": AMBER}[state]
        c.poly(pts, RIM_DARK)
        c.poly(inset_poly(pts, 1.0), rim)
        c.poly(inset_poly(pts, 2.0), lambda x, y, a=top, b=bottom: mix(a, b, (y - t0) / max(1, t1 - t0)))
        label, (lx, ly) = FUN_LABELS[area]
        d = 1 if state == "down" else 0
        colour = AMBER_LIGHT if state == "down" else (255, 255, 255)
        c.text_centre(label, lx + d, ly - 3 + d, colour, shadow=RIM_DARK)
    return c


def draw_tool_button(w, h, state, icon, background=WELL):
    c = key(w, h, state, background, radius=4, inset=1)
    col = ink(state)
    x, y = w / 2 + shift(state), h / 2 + shift(state)
    icon(c, x, y, min(w, h) - 12, col)
    return c


def draw_panel():
    c = Canvas(312, 257)
    c.shade(lambda x, y: mix((66, 78, 94), PANEL, min(1.0, y / 60)))
    c.rect(0, 0, 312, 1, (112, 126, 146))
    c.rect(0, 0, 1, 257, (112, 126, 146))
    c.rect(0, 256, 312, 257, RIM_DARK)
    c.rect(311, 0, 312, 257, RIM_DARK)
    return c


def seven_segment(c, x0, y0, w, h, digit, on, off):
    segs = {0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc",
            7: "abc", 8: "abcdefg", 9: "abcdfg", "-": "g"}[digit]
    t = 3.2  # segment thickness
    m = 3.0
    L, R = x0 + m, x0 + w - m
    T, B = y0 + m, y0 + h - m
    M = (T + B) / 2

    def hseg(yc):
        return [(L + t * 0.6, yc), (L + t * 1.2, yc - t / 2), (R - t * 1.2, yc - t / 2), (R - t * 0.6, yc),
                (R - t * 1.2, yc + t / 2), (L + t * 1.2, yc + t / 2)]

    def vseg(xc, ya, yb):
        return [(xc, ya + t * 0.6), (xc + t / 2, ya + t * 1.2), (xc + t / 2, yb - t * 1.2), (xc, yb - t * 0.6),
                (xc - t / 2, yb - t * 1.2), (xc - t / 2, ya + t * 1.2)]

    shapes = {"a": hseg(T + t / 2), "g": hseg(M), "d": hseg(B - t / 2),
              "f": vseg(L + t / 2, T, M), "b": vseg(R - t / 2, T, M),
              "e": vseg(L + t / 2, M, B), "c": vseg(R - t / 2, M, B)}
    for name, pts in shapes.items():
        c.poly(pts, on if name in segs else off)


def draw_digit(d):
    c = Canvas(22, 40, BLACK)
    seven_segment(c, 1, 3, 20, 34, d, LED, LED_DIM)
    return c


STROKE_DIGITS = {
    0: [arc_pts(0.5, 0.5, 0.36, 0.46, 0, 360, 28)],
    1: [[(0.3, 0.22), (0.55, 0.04), (0.55, 0.96)], [(0.3, 0.96), (0.8, 0.96)]],
    2: [arc_pts(0.5, 0.3, 0.32, 0.26, 200, 370, 14) + [(0.18, 0.96), (0.84, 0.96)]],
    3: [arc_pts(0.48, 0.27, 0.3, 0.23, 200, 450, 14), arc_pts(0.48, 0.72, 0.34, 0.25, 270, 520, 14)],
    4: [[(0.66, 0.96), (0.66, 0.04), (0.12, 0.7), (0.9, 0.7)]],
    5: [[(0.8, 0.04), (0.26, 0.04), (0.2, 0.46)] + arc_pts(0.48, 0.67, 0.34, 0.29, 235, 495, 16)],
    6: [arc_pts(0.5, 0.7, 0.33, 0.26, 0, 360, 20), [(0.17, 0.68), (0.3, 0.28), (0.62, 0.04)]],
    7: [[(0.15, 0.04), (0.85, 0.04), (0.42, 0.96)]],
    8: [arc_pts(0.5, 0.26, 0.28, 0.22, 0, 360, 20), arc_pts(0.5, 0.72, 0.34, 0.24, 0, 360, 20)],
    9: [arc_pts(0.5, 0.3, 0.33, 0.26, 0, 360, 20), [(0.83, 0.32), (0.7, 0.72), (0.38, 0.96)]],
}


def draw_counter_strip():
    w, cell = 23, 29
    c = Canvas(w, cell * 12)
    for k in range(12):
        y0 = k * cell

        def drum(x, y, y0=y0):
            t = (y - y0) / (cell - 1)
            v = 1 - 1.6 * (t - 0.5) ** 2  # brighter in the middle: a turning drum
            return mix((8, 10, 14), (44, 50, 60), v)

        c.shade(drum, 0, y0, w, y0 + cell)
        c.rect(0, y0, w, y0 + 1, (4, 4, 6))
        c.rect(w - 1, y0, w, y0 + cell, (4, 4, 6))
        gx, gy, gw, gh = 5.5, y0 + 4.5, 12, 20
        if k <= 10:
            for stroke in STROKE_DIGITS[k % 10]:
                c.polyline([(gx + px * gw, gy + py * gh) for px, py in stroke], 2.3, (244, 244, 236))
        else:
            c.ring(gx + 2.5, gy + 4, 2.6, 1.6, (244, 244, 236))
            c.ring(gx + gw - 2.5, gy + gh - 4, 2.6, 1.6, (244, 244, 236))
            c.line(gx + gw - 1, gy + 1, gx + 1, gy + gh - 1, 1.8, (244, 244, 236))
    return c


def draw_calibration(step):
    c = Canvas(220, 220)
    c.shade(lambda x, y: mix((236, 240, 246), (196, 204, 216), y / 219))
    # the scanner, seen from the front, with its feeder slot
    c.poly(round_rect_pts(20, 120, 200, 196, 10), (52, 62, 76))
    c.poly(round_rect_pts(24, 124, 196, 160, 7), (84, 98, 118))
    c.rect(46, 126, 174, 132, (14, 16, 20))
    c.ellipse(176, 178, 5, 5, (90, 220, 120) if step == 2 else (60, 90, 70))
    c.text_centre("CALIBRATION SHEET FOUND" if step == 2 else "INSERT THE CALIBRATION SHEET", 110, 204,
                  (40, 48, 60))
    sheet_y = {0: 14, 1: 50, 2: 96}[step]
    x0, x1 = 56, 164
    y1 = min(sheet_y + 110, 129)
    c.rect(x0, sheet_y, x1, y1, (252, 252, 252))
    c.rect(x0 + 10, sheet_y + 12, x1 - 10, min(y1, sheet_y + 40), (20, 20, 20))
    for k in range(6):
        v = 40 + k * 40
        c.rect(x0 + 10 + k * 15, min(y1, sheet_y + 48), x0 + 24 + k * 15, min(y1, sheet_y + 64), (v, v, v))
    c.polyline([(x0, y1), (x0, sheet_y), (x1, sheet_y), (x1, y1)], 1.2, (120, 130, 140))
    if step < 2:
        ax = 186
        c.line(ax, 40, ax, 104, 4, AMBER)
        c.poly([(ax, 116), (ax - 9, 100), (ax + 9, 100)], AMBER)
    else:
        c.polyline([(92, 150), (104, 158), (128, 140)], 4, (90, 220, 120))
    return c


# --- the whole set ------------------------------------------------------------

def make_bitmaps():
    bm = {}
    skin = draw_skin()
    bm[340] = skin
    panel = draw_panel()
    bm[430] = panel
    pick = {"up": "up", "down": "down", "focus": "focus", "off": "off"}

    # tool row of the main dialog (on the tray)
    tool = lambda fn: {s: draw_tool_button(32, 31, s, fn) for s in STATES}
    frame = tool(icon_frame)
    zin = tool(lambda c, x, y, s, col: icon_magnifier(c, x, y, s, col, "+"))
    zout = tool(lambda c, x, y, s, col: icon_magnifier(c, x, y, s, col, "-"))
    paper = tool(icon_paper_size)
    bm.update({201: frame["up"], 202: frame["down"], 204: zin["up"], 205: zin["down"],
               207: zout["up"], 208: zout["down"], 216: paper["up"], 217: paper["down"]})
    small = lambda fn: {s: draw_tool_button(28, 27, s, fn, background=(18, 22, 28)) for s in STATES}
    lock = small(icon_lock)
    calib = small(icon_target)
    bm.update({470: lock["up"], 471: lock["down"], 478: calib["up"], 479: calib["down"]})

    # region buttons and the function button, cut from the skin
    for name, ids in REGION_IDS.items():
        for i, state in zip(ids, ("up", "down", "focus", "off")):
            if i:
                bm[i] = draw_region(skin, name, state)
    bm[233] = draw_function(skin)
    bm[234] = draw_function(skin, pressed="scan")
    bm[231] = draw_function(skin, pressed="preview")
    bm[237] = draw_function(skin, pressed="close")
    bm[432] = draw_function(skin, lit="scan")
    bm[433] = draw_function(skin, lit="preview")
    bm[434] = draw_function(skin, lit="close")

    # panel keys
    def panel_key(w, h, state, draw, label=None, radius=5):
        c = key(w, h, state, PANEL, radius=radius)
        col = ink(state)
        d = shift(state)
        cy = h / 2 + d - (5 if label else 0)
        draw(c, w / 2 + d, cy, min(w, h - (10 if label else 0)) - 14, col, state)
        if label:
            c.text_centre(label, w / 2 + d, int(h - 14 + d), col, shadow=RIM_DARK if state != "off" else None)
        return c

    def four(ids, w, h, draw, label=None, order=("up", "down", "off"), radius=5):
        for i, state in zip(ids, order):
            bm[i] = panel_key(w, h, state, draw, label, radius)

    # image types (up, down, disabled)
    type_icon = lambda fn: (lambda c, x, y, s, col, st: fn(c, x, y - 1, 26, col, grey=st == "off"))
    for ids, fn, label in (((260, 261, 262), icon_colours, "COLOR"), ((263, 264, 265), icon_gray, "GRAY"),
                           ((266, 267, 268), icon_lineart, "LINE"), ((269, 270, 271), icon_halftone, "HALF")):
        for i, state in zip(ids, ("up", "down", "off")):
            c = key(57, 29, state, PANEL, radius=4)
            col = ink(state)
            d = shift(state)
            fn(c, 11 + d, 14.5 + d, 13 if fn is not icon_halftone else 12, col, grey=state == "off")
            c.text(label, 20 + d, 11 + d, col)
            bm[i] = c

    # step keys: one arrow for the small step, two for the large one
    def arrows(n, direction):
        def draw(c, x, y, s, col, st):
            if n == 1:
                triangle(c, x, y, 10, direction, col)
            else:
                triangle(c, x - 4, y, 9, direction, col)
                triangle(c, x + 4, y, 9, direction, col)
        return draw

    for ids, n, direction in (((272, 273), 1, "right"), ((275, 276), 1, "left"), ((278, 279), 2, "right"),
                              ((281, 282), 2, "left")):
        for i, state in zip(ids, ("up", "down")):
            bm[i] = panel_key(30, 31, state, arrows(n, direction))

    # channels: up, down, disabled
    for ids, colour, letter in (((290, 291, 292), RED, "R"), ((293, 294, 295), GREEN, "G"),
                                ((296, 297, 298), BLUE, "B"), ((299, 300, 301), (200, 204, 210), "M")):
        for i, state in zip(ids, ("up", "down", "off")):
            c = key(22, 28, state, PANEL, radius=3)
            d = shift(state)
            sw = colour if state != "off" else (104, 108, 114)
            c.poly(round_rect_pts(5 + d, 5 + d, 17 + d, 13 + d, 1.5), sw)
            c.text_centre(letter, 11 + d, 16 + d, ink(state))
            bm[i] = c

    # level tools and gamma keys, 39 x 37
    dropper = lambda drop: (lambda c, x, y, s, col, st: icon_eyedropper(c, x, y, 22, col, drop))
    four((320, 321, 322), 39, 37, dropper(BLACK))
    four((323, 324, 325), 39, 37, dropper(WHITE))
    four((361, 362, 363), 39, 37, lambda c, x, y, s, col, st: icon_pointer(c, x, y, 22, col))
    four((364, 365, 366), 39, 37, lambda c, x, y, s, col, st: icon_disk(c, x, y, 20, col, False))
    four((367, 368, 369), 39, 37, lambda c, x, y, s, col, st: icon_folder(c, x, y, 20, col))
    four((370, 371, 372), 39, 37, lambda c, x, y, s, col, st: icon_curve(c, x, y, 22, col, False))
    four((373, 374, 375), 39, 37, lambda c, x, y, s, col, st: icon_curve(c, x, y, 22, col, True))
    four((380, 381, 382), 39, 37, lambda c, x, y, s, col, st: icon_gamma_value(c, x, y, 22, col))
    four((383, 384, 385), 63, 55, lambda c, x, y, s, col, st: icon_reset(c, x, y, 26, col), "RESET")
    four((386, 387, 388), 39, 37, lambda c, x, y, s, col, st: icon_new(c, x, y, 24, col))
    four((389, 390, 391), 39, 37, lambda c, x, y, s, col, st: icon_duplicate(c, x, y, 24, col))
    four((392, 393, 394), 39, 37, lambda c, x, y, s, col, st: icon_delete(c, x, y, 24, col))
    four((395, 396, 397), 39, 37, lambda c, x, y, s, col, st: icon_undo(c, x, y, 22, col))

    # presets (up, down)
    for ids, draw, label in (
            ((420, 421), lambda c, x, y, s, col, st: icon_landscape(c, x, y, 30, col, True), "PHOTO"),
            ((422, 423), lambda c, x, y, s, col, st: icon_landscape(c, x, y, 30, col, False), "GRAY"),
            ((424, 425), lambda c, x, y, s, col, st: icon_sliders(c, x, y, 26, col), "USER"),
            ((426, 427), lambda c, x, y, s, col, st: icon_text_page(c, x, y, 30, col), "TEXT"),
            ((428, 429), lambda c, x, y, s, col, st: icon_card(c, x, y, 32, col), "CARD")):
        four(ids, 64, 56, draw, label, order=("up", "down"))

    # material and page keys
    four((314, 315), 63, 55, lambda c, x, y, s, col, st: icon_text_page(c, x, y, 28, col), "REFLECT",
         order=("up", "down"))
    four((310, 311), 63, 55, lambda c, x, y, s, col, st: icon_slide(c, x, y, 26, col), "SLIDE",
         order=("up", "down"))
    four((476, 477), 63, 55, lambda c, x, y, s, col, st: icon_film(c, x, y, 30, col), "NEGATIVE",
         order=("up", "down"))
    four((483, 484), 64, 56, lambda c, x, y, s, col, st: icon_flip(c, x, y, 30, col), "FLIP",
         order=("up", "down"))
    four((485, 486), 64, 56, lambda c, x, y, s, col, st: icon_invert(c, x, y, 28, col), "INVERT",
         order=("up", "down"))

    # level markers, track and gradients
    def marker(colour, outline):
        c = Canvas(9, 11, PANEL)
        c.poly([(4.5, 0.5), (8.5, 10.5), (0.5, 10.5)], outline)
        c.poly([(4.5, 2.6), (7.0, 9.3), (2.0, 9.3)], colour)
        return c

    bm[327] = marker(AMBER, RIM_DARK)
    bm[487] = marker((110, 116, 124), (70, 76, 84))
    track = Canvas(211, 5, PANEL)
    track.rect(0, 1, 211, 4, RIM_DARK)
    track.rect(1, 2, 210, 3, (24, 28, 34))
    track.rect(0, 4, 211, 5, (96, 110, 128))
    bm[326] = track
    bm[328] = Canvas(211, 10)
    bm[328].shade(lambda x, y: (x * 255 / 210,) * 3)
    bm[329] = Canvas(11, 146)
    bm[329].shade(lambda x, y: ((145 - y) * 255 / 145,) * 3)

    # the preview's corner button (ruler units) and paper-length grip
    for i, state in ((330, "up"), (331, "down")):
        c = Canvas(15, 15, FACE[1] if state == "up" else FACE_DOWN[0])
        c.rect(0, 0, 15, 1, RIM_LIGHT if state == "up" else RIM_DARK)
        c.rect(0, 0, 1, 15, RIM_LIGHT if state == "up" else RIM_DARK)
        c.rect(0, 14, 15, 15, RIM_DARK if state == "up" else RIM_LIGHT)
        c.rect(14, 0, 15, 15, RIM_DARK if state == "up" else RIM_LIGHT)
        icon_ruler_units(c, 15, 15, INK if state == "up" else AMBER_LIGHT)
        bm[i] = c
    for i, state in ((332, "up"), (333, "down")):
        c = Canvas(15, 5, AMBER if state == "up" else AMBER_LIGHT)
        c.rect(0, 0, 15, 1, RIM_DARK)
        c.rect(0, 4, 15, 5, RIM_DARK)
        for k in (4, 7, 10):
            c.rect(k, 1, k + 1, 4, (120, 80, 20))
        bm[i] = c

    # digits of the digit boxes, and the minus
    for d in range(10):
        bm[350 + d] = draw_digit(d)
    minus = Canvas(22, 40, BLACK)
    seven_segment(minus, 1, 3, 20, 34, "-", LED, BLACK)
    bm[360] = minus

    bm[435] = draw_counter_strip()
    for k in range(3):
        bm[480 + k] = draw_calibration(k)
    return bm


def cursor_grid(paint, hotspot):
    """Builds a cursor: paint(set) marks the white body with set(x, y); the
    body gets a one-pixel black outline."""
    body = [[False] * 32 for _ in range(32)]

    def put(x, y):
        if 0 <= x < 32 and 0 <= y < 32:
            body[y][x] = True

    paint(put)
    rows = []
    for y in range(32):
        row = ""
        for x in range(32):
            if body[y][x]:
                row += "o"
            elif any(0 <= x + dx < 32 and 0 <= y + dy < 32 and body[y + dy][x + dx]
                     for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                row += "X"
            else:
                row += "."
        rows.append(row)
    return rows, hotspot


def hline(put, x0, x1, y):
    for x in range(x0, x1 + 1):
        put(x, y)


def vline(put, x, y0, y1):
    for y in range(y0, y1 + 1):
        put(x, y)


def disc(put, cx, cy, r, ring=False):
    for y in range(-r - 1, r + 2):
        for x in range(-r - 1, r + 2):
            d = math.hypot(x, y)
            if (r - 1.2 <= d <= r + 0.2) if ring else d <= r + 0.2:
                put(cx + x, cy + y)


def fill_polygon(put, pts):
    """Marks the pixels whose centres lie inside the polygon (even-odd)."""
    for y in range(32):
        for x in range(32):
            px, py, inside = x + 0.5, y + 0.5, False
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[i - 1]
                if (ya > py) != (yb > py) and px < xa + (py - ya) * (xb - xa) / (yb - ya):
                    inside = not inside
            if inside:
                put(x, y)


def make_cursors():
    cur = {}

    def cross(put, gap=3):
        hline(put, 2, 15 - gap, 15)
        hline(put, 15 + gap, 28, 15)
        vline(put, 15, 2, 15 - gap)
        vline(put, 15, 15 + gap, 28)

    def frame_corner(put):
        hline(put, 19, 27, 19)
        vline(put, 19, 19, 27)

    cur[330] = cursor_grid(lambda p: (cross(p), frame_corner(p)), (15, 15))

    def new_job(put):
        cross(put)
        frame_corner(put)
        hline(put, 22, 28, 25)
        vline(put, 25, 22, 28)
        hline(put, 22, 28, 24)
        vline(put, 24, 22, 28)

    cur[338] = cursor_grid(new_job, (15, 15))

    def arrow(put):
        fill_polygon(put, [(0.5, 0.5), (0.5, 17.5), (4.5, 13.5), (7.5, 19.5), (10, 18.5), (7.2, 12.5),
                           (12.5, 12.5)])

    def fun_button(put):
        arrow(put)
        for a in range(200, 341, 4):
            x = 22 + 8 * math.cos(math.radians(a))
            y = 26 + 8 * math.sin(math.radians(a))
            put(int(round(x)), int(round(y)))
        for a in (230, 290):
            put(int(round(22 + 6 * math.cos(math.radians(a)))), int(round(26 + 6 * math.sin(math.radians(a)))))
            put(int(round(22 + 7 * math.cos(math.radians(a)))), int(round(26 + 7 * math.sin(math.radians(a)))))
        hline(put, 13, 31, 27)

    cur[331] = cursor_grid(fun_button, (1, 1))

    def magnifier(sign):
        def paint(put):
            disc(put, 12, 12, 9, ring=True)
            disc(put, 12, 12, 8, ring=True)
            for k in range(8):
                for w in range(3):
                    put(18 + k + w - 1, 19 + k)
                    put(19 + k, 18 + k + w - 1)
            hline(put, 8, 16, 12)
            hline(put, 8, 16, 11)
            if sign == "+":
                vline(put, 12, 8, 16)
                vline(put, 11, 8, 16)
        return paint

    cur[332] = cursor_grid(magnifier("+"), (12, 12))
    cur[333] = cursor_grid(magnifier("-"), (12, 12))

    def dropper(filled):
        def paint(put):
            for k in range(14):
                for w in range(3):
                    put(3 + k + w - 1, 28 - k)
            disc(put, 21, 10, 4)
            disc(put, 24, 7, 3)
            # a sample square: hollow for the white point, solid for the black one
            for y in range(0, 8):
                for x in range(22, 30):
                    edge = x in (22, 29) or y in (0, 7)
                    if filled and not edge:
                        continue
                    put(x, y + 22)
        return paint

    cur[334] = cursor_grid(dropper(True), (2, 29))
    cur[335] = cursor_grid(dropper(False), (2, 29))
    # the filled sample of the black point is black inside: mark it
    rows, hs = cur[334]
    rows = [list(r) for r in rows]
    for y in range(23, 29):
        for x in range(23, 29):
            rows[y][x] = "X"
    cur[334] = (["".join(r) for r in rows], hs)

    def updown(put):
        for k in range(6):
            hline(put, 15 - k, 15 + k, 4 + k)
            hline(put, 15 - k, 15 + k, 27 - k)
        for y in range(10, 22):
            hline(put, 14, 16, y)

    cur[339] = cursor_grid(updown, (15, 15))
    return cur


BITMAP_IDS = ([201, 202, 204, 205, 207, 208, 216, 217, 231, 233, 234, 237, 240, 241, 243, 244, 249, 250,
               252, 253] + list(range(260, 274)) + [275, 276, 278, 279, 281, 282] + list(range(290, 302))
              + [310, 311, 314, 315] + list(range(320, 334)) + [340] + list(range(350, 376))
              + list(range(380, 398)) + list(range(420, 457)) + [470, 471] + list(range(476, 488)))
CURSOR_IDS = [330, 331, 332, 333, 334, 335, 338, 339]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(os.path.join(out, "bmp"), exist_ok=True)
    os.makedirs(os.path.join(out, "cur"), exist_ok=True)
    bitmaps = make_bitmaps()
    missing = sorted(set(BITMAP_IDS) - set(bitmaps))
    extra = sorted(set(bitmaps) - set(BITMAP_IDS))
    if missing or extra:
        sys.exit("bitmap set differs: missing %s, extra %s" % (missing, extra))
    cursors = make_cursors()
    lines = ["// Written by draw_resources.py: the scanner windows' bitmaps and cursors.\n"]
    for i in sorted(bitmaps):
        path = os.path.join(out, "bmp", "%d.bmp" % i)
        write_if_changed(path, bmp_bytes(bitmaps[i]))
        lines.append('%d BITMAP "%s"\n' % (i, rc_path(path)))
    for i in sorted(cursors):
        rows, hotspot = cursors[i]
        path = os.path.join(out, "cur", "%d.cur" % i)
        write_if_changed(path, cur_bytes(rows, hotspot))
        lines.append('%d CURSOR "%s"\n' % (i, rc_path(path)))
    write_if_changed(os.path.join(out, "ScanArt.rc"), "".join(lines).encode())


def rc_path(path):
    return os.path.abspath(path).replace("\\", "/")


def write_if_changed(path, data):
    # Unchanged files keep their times, so the library is not relinked.
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
