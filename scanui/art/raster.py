"""A small RGB raster with anti-aliased polygon filling, a 5 x 7 pixel font
and BMP/CUR writers. Standard library only; every result depends on the
arguments alone, so the pictures come out byte for byte the same on every
run."""
import math
import struct

SUB = 4  # sub-rows per pixel row for polygon coverage


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0)):
        self.w = width
        self.h = height
        self.px = [list(colour) for _ in range(width * height)]

    def copy(self):
        c = Canvas(self.w, self.h)
        c.px = [list(p) for p in self.px]
        return c

    def crop(self, x, y, w, h):
        c = Canvas(w, h)
        for j in range(h):
            for i in range(w):
                c.px[j * w + i] = list(self.px[(y + j) * self.w + x + i])
        return c

    def paste(self, other, x, y):
        for j in range(other.h):
            for i in range(other.w):
                if 0 <= x + i < self.w and 0 <= y + j < self.h:
                    self.px[(y + j) * self.w + x + i] = list(other.px[j * other.w + i])

    def get(self, x, y):
        return tuple(self.px[y * self.w + x])

    def blend(self, x, y, colour, a):
        if a <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        p = self.px[y * self.w + x]
        if a >= 1:
            p[0], p[1], p[2] = colour
        else:
            for k in range(3):
                p[k] = p[k] + (colour[k] - p[k]) * a

    def rect(self, x0, y0, x1, y1, colour):
        """Fills [x0, x1) x [y0, y1) exactly, no smoothing."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = list(colour)

    def shade(self, fn, x0=0, y0=0, x1=None, y1=None):
        """Sets each pixel of the box to fn(x, y)."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = list(fn(x, y))

    def poly(self, pts, colour, alpha=1.0):
        """Fills a polygon (non-zero winding) with smoothed edges. colour is
        an RGB triple or a function of (x, y) giving one."""
        self.polys([pts], colour, alpha)

    def polys(self, contours, colour, alpha=1.0):
        ys = [p[1] for c in contours for p in c]
        if not ys:
            return
        top = max(0, int(math.floor(min(ys))))
        bottom = min(self.h, int(math.ceil(max(ys))) + 1)
        edges = []
        for c in contours:
            n = len(c)
            for i in range(n):
                (xa, ya), (xb, yb) = c[i], c[(i + 1) % n]
                if ya != yb:
                    edges.append((xa, ya, xb, yb, 1 if yb > ya else -1))
        fn = colour if callable(colour) else None
        for row in range(top, bottom):
            cover = {}
            for s in range(SUB):
                sy = row + (s + 0.5) / SUB
                xs = []
                for xa, ya, xb, yb, d in edges:
                    lo, hi = (ya, yb) if ya < yb else (yb, ya)
                    if lo <= sy < hi:
                        xs.append((xa + (sy - ya) * (xb - xa) / (yb - ya), d))
                xs.sort()
                wind = 0
                for k in range(len(xs) - 1):
                    wind += xs[k][1]
                    if wind != 0:
                        self._span(cover, xs[k][0], xs[k + 1][0])
            for x, a in cover.items():
                if 0 <= x < self.w:
                    c = fn(x, row) if fn else colour
                    self.blend(x, row, c, min(1.0, a / SUB) * alpha)

    @staticmethod
    def _span(cover, xa, xb):
        if xb <= xa:
            return
        ia, ib = int(math.floor(xa)), int(math.floor(xb))
        if ia == ib:
            cover[ia] = cover.get(ia, 0) + (xb - xa)
            return
        cover[ia] = cover.get(ia, 0) + (ia + 1 - xa)
        for x in range(ia + 1, ib):
            cover[x] = cover.get(x, 0) + 1
        if xb > ib:
            cover[ib] = cover.get(ib, 0) + (xb - ib)

    def line(self, x0, y0, x1, y1, width, colour, alpha=1.0):
        self.poly(stroke_quad(x0, y0, x1, y1, width), colour, alpha)

    def polyline(self, pts, width, colour, alpha=1.0, closed=False):
        """A stroke with round joints."""
        contours = []
        n = len(pts)
        for i in range(n if closed else n - 1):
            (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
            contours.append(stroke_quad(xa, ya, xb, yb, width))
        for x, y in pts:
            contours.append(ellipse_pts(x, y, width / 2, width / 2, 12))
        # Each contour's winding is made positive so that overlaps stay filled.
        self.polys([orient(c) for c in contours], colour, alpha)

    def ellipse(self, cx, cy, rx, ry, colour, alpha=1.0):
        self.poly(ellipse_pts(cx, cy, rx, ry), colour, alpha)

    def ring(self, cx, cy, r, width, colour, alpha=1.0):
        outer = ellipse_pts(cx, cy, r + width / 2, r + width / 2)
        inner = list(reversed(ellipse_pts(cx, cy, r - width / 2, r - width / 2)))
        self.polys([outer, inner], colour, alpha)

    def text(self, s, x, y, colour, scale=1, spacing=1):
        """The 5 x 7 font, top-left at (x, y), pixel-exact."""
        for ch in s:
            g = FONT.get(ch, FONT["?"])
            for j, row in enumerate(g):
                for i, bit in enumerate(row):
                    if bit == "#":
                        self.rect(x + i * scale, y + j * scale, x + (i + 1) * scale,
                                  y + (j + 1) * scale, colour)
            x += (len(g[0]) + spacing) * scale

    def text_centre(self, s, cx, y, colour, scale=1, spacing=1, shadow=None):
        w = text_width(s, scale, spacing)
        x = int(round(cx - w / 2))
        if shadow:
            self.text(s, x + 1, y + 1, shadow, scale, spacing)
        self.text(s, x, y, colour, scale, spacing)


def orient(c):
    area = 0
    for i in range(len(c)):
        (xa, ya), (xb, yb) = c[i], c[(i + 1) % len(c)]
        area += xa * yb - xb * ya
    return c if area >= 0 else list(reversed(c))


def stroke_quad(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    d = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / d * width / 2, dx / d * width / 2
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def ellipse_pts(cx, cy, rx, ry, n=None):
    n = n or max(16, int(2 * math.pi * max(rx, ry) / 2))
    return [(cx + rx * math.cos(2 * math.pi * k / n), cy + ry * math.sin(2 * math.pi * k / n))
            for k in range(n)]


def arc_pts(cx, cy, rx, ry, a0, a1, n=24):
    """Points along an arc, angles in degrees, y downwards."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * k / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * k / n))) for k in range(n + 1)]


def round_rect_pts(x0, y0, x1, y1, r):
    pts = []
    for cx, cy, a in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90),
                      (x0 + r, y0 + r, 180)):
        pts += arc_pts(cx, cy, r, r, a, a + 90, 6)
    return pts


def inset_poly(pts, d):
    """Moves every edge of a convex polygon inwards by d."""
    pts = orient(pts)
    n = len(pts)
    lines = []
    for i in range(n):
        (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
        L = math.hypot(xb - xa, yb - ya) or 1.0
        nx, ny = -(yb - ya) / L, (xb - xa) / L  # inward for a positive orientation
        lines.append((xa + nx * d, ya + ny * d, xb - xa, yb - ya))
    out = []
    for i in range(n):
        x1, y1, dx1, dy1 = lines[i - 1]
        x2, y2, dx2, dy2 = lines[i]
        den = dx1 * dy2 - dy1 * dx2
        if abs(den) < 1e-9:
            out.append((x2, y2))
            continue
        t = ((x2 - x1) * dy2 - (y2 - y1) * dx2) / den
        out.append((x1 + dx1 * t, y1 + dy1 * t))
    return out


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def text_width(s, scale=1, spacing=1):
    return sum((len(FONT.get(ch, FONT["?"])[0]) + spacing) * scale for ch in s) - spacing * scale


# --- files ------------------------------------------------------------------

def bmp_bytes(c):
    stride = (c.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(c.h - 1, -1, -1):
        row = bytearray()
        for x in range(c.w):
            r, g, b = (max(0, min(255, int(round(v)))) for v in c.px[y * c.w + x])
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, c.w, c.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def cur_bytes(rows, hotspot):
    """A 32 x 32 monochrome cursor from 32 strings: '.' transparent,
    'X' black, 'o' white."""
    xor = bytearray()
    andm = bytearray()
    for y in range(31, -1, -1):
        xb = ab = 0
        xr = bytearray()
        ar = bytearray()
        for x in range(32):
            ch = rows[y][x]
            xb = (xb << 1) | (1 if ch == "o" else 0)
            ab = (ab << 1) | (1 if ch == "." else 0)
            if x % 8 == 7:
                xr.append(xb)
                ar.append(ab)
                xb = ab = 0
        xor += xr
        andm += ar
    info = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + bytes(xor) + bytes(andm)
    head = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return head + entry + image


# --- the 5 x 7 font -----------------------------------------------------------

_GLYPHS = """
A .###. #...# #...# ##### #...# #...# #...#
B ####. #...# #...# ####. #...# #...# ####.
C .###. #...# #.... #.... #.... #...# .###.
D ####. #...# #...# #...# #...# #...# ####.
E ##### #.... #.... ####. #.... #.... #####
F ##### #.... #.... ####. #.... #.... #....
G .###. #...# #.... #.### #...# #...# .####
H #...# #...# #...# ##### #...# #...# #...#
I .###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.
J ..### ...#. ...#. ...#. ...#. #..#. .##..
K #...# #..#. #.#.. ##... #.#.. #..#. #...#
L #.... #.... #.... #.... #.... #.... #####
M #...# ##.## #.#.# #.#.# #...# #...# #...#
N #...# #...# ##..# #.#.# #..## #...# #...#
O .###. #...# #...# #...# #...# #...# .###.
P ####. #...# #...# ####. #.... #.... #....
Q .###. #...# #...# #...# #.#.# #..#. .##.#
R ####. #...# #...# ####. #.#.. #..#. #...#
S .#### #.... #.... .###. ....# ....# ####.
T ##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..
U #...# #...# #...# #...# #...# #...# .###.
V #...# #...# #...# #...# #...# .#.#. ..#..
W #...# #...# #...# #.#.# #.#.# #.#.# .#.#.
X #...# #...# .#.#. ..#.. .#.#. #...# #...#
Y #...# #...# .#.#. ..#.. ..#.. ..#.. ..#..
Z ##### ....# ...#. ..#.. .#... #.... #####
0 .###. #...# #..## #.#.# ##..# #...# .###.
1 ..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.
2 .###. #...# ....# ...#. ..#.. .#... #####
3 ####. ....# ....# .###. ....# ....# ####.
4 ...#. ..##. .#.#. #..#. ##### ...#. ...#.
5 ##### #.... ####. ....# ....# #...# .###.
6 ..##. .#... #.... ####. #...# #...# .###.
7 ##### ....# ...#. ..#.. .#... .#... .#...
8 .###. #...# #...# .###. #...# #...# .###.
9 .###. #...# #...# .#### ....# ...#. .##..
+ ..... ..#.. ..#.. ##### ..#.. ..#.. .....
- ..... ..... ..... ##### ..... ..... .....
/ ....# ....# ...#. ..#.. .#... #.... #....
. ..... ..... ..... ..... ..... .##.. .##..
: ..... .##.. .##.. ..... .##.. .##.. .....
% ##..# ##..# ...#. ..#.. .#... #..## #..##
? .###. #...# ....# ...#. ..#.. ..... ..#..
& .##.. #..#. #.#.. .#... #.#.# #..#. .##.#
"""
FONT = {}
for _line in _GLYPHS.strip().splitlines():
    _parts = _line.split()
    FONT[_parts[0]] = _parts[1:]
FONT[" "] = ["..."] * 7
