#!/usr/bin/env python3
"""Writes the scanner's colour test chart: a letter-width page at 100 dpi
(850 x 1100) with colour patches R G B C M Y K W, a smooth and a stepped
grey ramp, inch ticks along the top and left edges, the word TOP, a large
"F" made of bars and an arrow pointing up, so that a scan shows at a
glance whether it came out upright, unmirrored, in the right colours and
at the right scale.

Usage: make-chart.py [output.png]   (default platform/kestio/sample/chart.png)
Python standard library only.
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT, DPI = 850, 1100, 100

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
PATCHES = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255),
           (255, 0, 255), (255, 255, 0), BLACK, WHITE]
ARROW = (0, 60, 170)

# 5 x 7 letters for the word on the chart.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [bytearray(bytes(WHITE) * width) for _ in range(height)]

    def rect(self, x0, y0, x1, y1, colour):
        """Fills [x0, x1) x [y0, y1)."""
        x0, x1 = max(0, x0), min(self.width, x1)
        for y in range(max(0, y0), min(self.height, y1)):
            self.rows[y][x0 * 3:x1 * 3] = bytes(colour) * (x1 - x0)

    def frame(self, x0, y0, x1, y1, colour, thickness=2):
        self.rect(x0, y0, x1, y0 + thickness, colour)
        self.rect(x0, y1 - thickness, x1, y1, colour)
        self.rect(x0, y0, x0 + thickness, y1, colour)
        self.rect(x1 - thickness, y0, x1, y1, colour)

    def text(self, x, y, word, scale, colour):
        for glyph in word:
            for row, bits in enumerate(GLYPHS[glyph]):
                for column, bit in enumerate(bits):
                    if bit == "#":
                        self.rect(x + column * scale, y + row * scale,
                                  x + (column + 1) * scale, y + (row + 1) * scale, colour)
            x += 6 * scale

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        raw = b"".join(b"\x00" + bytes(row) for row in self.rows)
        per_metre = round(DPI / 0.0254)
        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                + chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1))
                + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def draw():
    c = Canvas(WIDTH, HEIGHT)
    # Inch ticks (long) and half-inch ticks (short) along the top and left.
    for at in range(0, max(WIDTH, HEIGHT), DPI // 2):
        length = 24 if at % DPI == 0 else 12
        c.rect(at, 0, at + 2, length, BLACK)
        c.rect(0, at, length, at + 2, BLACK)
    c.text(WIDTH // 2 - 85, 40, "TOP", 10, BLACK)

    # Colour patches, white one framed so it shows.
    for i, colour in enumerate(PATCHES):
        x = 25 + i * 100
        c.rect(x, 150, x + 90, 270, colour)
        if colour == WHITE:
            c.frame(x, 150, x + 90, 270, BLACK)

    # Smooth grey ramp, then sixteen steps, dark on the left.
    for x in range(800):
        v = round(255 * x / 799)
        c.rect(25 + x, 310, 26 + x, 390, (v, v, v))
    for i in range(16):
        v = round(255 * i / 15)
        c.rect(25 + i * 50, 400, 75 + i * 50, 460, (v, v, v))
    c.frame(23, 308, 827, 462, BLACK)

    # A large F of bars: reads wrongly when mirrored or upside down.
    c.rect(100, 540, 170, 1020, BLACK)
    c.rect(100, 540, 420, 610, BLACK)
    c.rect(100, 740, 340, 810, BLACK)

    # An arrow pointing up.
    apex_x, apex_y, base_y, half = 650, 540, 700, 130
    for y in range(apex_y, base_y):
        w = (y - apex_y) * half // (base_y - apex_y)
        c.rect(apex_x - w, y, apex_x + w + 1, y + 1, ARROW)
    c.rect(apex_x - 40, base_y, apex_x + 41, 1020, ARROW)
    return c


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        root, "platform", "kestio", "sample", "chart.png")
    with open(out, "wb") as f:
        f.write(draw().png())
    print(out)


if __name__ == "__main__":
    main()
