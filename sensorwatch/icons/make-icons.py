#!/usr/bin/env python3
"""Draws the watcher's three tray icons (32x32 and 16x16, 32-bit) as .ico files.

A small flatbed scanner with a lamp slot; the state shows as a badge:
green dot (Running), grey bar (Stopped), red cross (Link Error).
Run by hand after changing a drawing; the .ico files are kept in the tree.
"""
import struct
import sys

TRANSPARENT = (0, 0, 0, 0)


def draw(size, state):
    s = size / 32.0
    px = [[TRANSPARENT] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour

    def disc(cx, cy, r, colour):
        for y in range(size):
            for x in range(size):
                if (x + 0.5 - cx * s) ** 2 + (y + 0.5 - cy * s) ** 2 <= (r * s) ** 2:
                    px[y][x] = colour

    # scanner body, lid and lamp slot
    rect(2, 12, 28, 24, (60, 60, 70, 255))
    rect(3, 13, 27, 23, (190, 195, 205, 255))
    rect(2, 9, 28, 12, (90, 90, 105, 255))
    lamp = (250, 240, 120, 255) if state == 'running' else (120, 120, 120, 255)
    rect(5, 17, 25, 19, lamp)
    # state badge in the lower right corner
    if state == 'running':
        disc(24, 24, 7, (255, 255, 255, 255))
        disc(24, 24, 5.5, (20, 170, 40, 255))
    elif state == 'stopped':
        disc(24, 24, 7, (255, 255, 255, 255))
        disc(24, 24, 5.5, (110, 110, 110, 255))
        rect(20, 23, 28, 25.5, (255, 255, 255, 255))
    else:
        disc(24, 24, 7, (255, 255, 255, 255))
        disc(24, 24, 5.5, (210, 30, 30, 255))
        for i in range(-3, 4):
            for d in (-0.6, 0, 0.6):
                rect(24 + i + d, 24 + i, 24 + i + d + 1.2, 24 + i + 1, (255, 255, 255, 255))
                rect(24 - i + d, 24 + i, 24 - i + d + 1.2, 24 + i + 1, (255, 255, 255, 255))
    return px


def image(size, state):
    px = draw(size, state)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + xor + bytes(mask)


def icon(state):
    images = [image(32, state), image(16, state)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else '.'
    for state in ('running', 'stopped', 'linkerror'):
        with open(f'{folder}/{state}.ico', 'wb') as f:
            f.write(icon(state))
