#!/usr/bin/env python3
"""Draws the desktop program's drag cursors, toolbar strip and text
recognition clip into a folder, with the shapes and colours of
make-pictures.py. Deterministic; standard library only.

    make-frame-pictures.py <folder>   drag127.cur, drag130.cur, nodrop132.cur, the
                                      toolbar's strip toolbar102.bmp, ocrclip.avi, the
                                      folder tree's icons folder350.ico, folder352.ico,
                                      folder354.ico, the balloons balloon360.bmp
                                      and balloon361.bmp and the speed bar's strip
                                      speedbar302.bmp
"""
import importlib.util
import os
import struct
import sys

_found = importlib.util.spec_from_file_location('pictures', os.path.join(os.path.dirname(__file__), 'make-pictures.py'))
pictures = importlib.util.module_from_spec(_found)
_found.loader.exec_module(pictures)
Canvas, MAGENTA = pictures.Canvas, pictures.MAGENTA
INK, PAPER, PAPER_SHADE, TEAL, RED = pictures.INK, pictures.PAPER, pictures.PAPER_SHADE, pictures.TEAL, pictures.RED

ARROW = [
    "X           ",
    "XX          ",
    "X.X         ",
    "X..X        ",
    "X...X       ",
    "X....X      ",
    "X.....X     ",
    "X......X    ",
    "X.......X   ",
    "X........X  ",
    "X.....XXXXX ",
    "X..X..X     ",
    "X.X X..X    ",
    "XX  X..X    ",
    "X    X..X   ",
    "     X..X   ",
    "      XX    ",
]


def arrow(c):
    for y, row in enumerate(ARROW):
        for x, ch in enumerate(row):
            if ch == 'X':
                c.put(x, y, (0, 0, 0))
            elif ch == '.':
                c.put(x, y, (255, 255, 255))


def sheet(c, x, y, w=12, h=15, tint=PAPER):
    c.rect(x, y, x + w, y + h, tint)
    c.frame(x, y, x + w, y + h, INK)
    for i in range(3):
        c.rect(x + 3, y + 4 + 3 * i, x + w - 3, y + 5 + 3 * i, TEAL)


def drag_cursor(pages):
    """The arrow carrying one page, or a stack of three."""
    c = Canvas(32, 32, MAGENTA)
    if pages > 1:
        sheet(c, 18, 12, tint=PAPER_SHADE)
        sheet(c, 15, 15, tint=PAPER_SHADE)
    sheet(c, 12, 18)
    arrow(c)
    return c


def no_drop():
    """A red ring with a bar: nothing here takes the stack."""
    c = Canvas(32, 32, MAGENTA)
    for y in range(32):
        for x in range(32):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            if 9 <= d <= 13:
                c.put(x, y, RED)
            elif d < 9 and abs((x - 15.5) - (y - 15.5)) < 2.5:
                c.put(x, y, RED)
            elif 13 < d <= 14:
                c.put(x, y, (255, 255, 255))
    return c


def cursor_file(path, c, hotspot):
    """A cursor file: an icon image with its hot spot in the directory entry."""
    size, data = pictures.icon_image(c)
    head = struct.pack('<HHH', 0, 2, 1) + struct.pack('<BBBBHHII', size, size, 0, 0, hotspot[0], hotspot[1], len(data), 22)
    with open(path, 'wb') as f:
        f.write(head + data)


# The toolbar's buttons, in the order of its resource: 24 x 24 each, drawn
# at twice the size and reduced; magenta is transparent.
AMBER, GREEN = pictures.AMBER, pictures.GREEN
GREY = (120, 132, 146)


def page(c, x, y, w=20, h=26, lines=True, tint=PAPER):
    c.rect(x, y, x + w, y + h, tint)
    c.frame(x, y, x + w, y + h, INK, 2)
    if lines:
        for i in range(4):
            c.rect(x + 4, y + 6 + 5 * i, x + w - 4, y + 8 + 5 * i, GREY)


def glyph_scan(c):
    c.polygon([(12, 6), (34, 6), (38, 22), (8, 22)], PAPER)
    c.round_rect(4, 20, 44, 38, 4, INK)
    c.rect(8, 26, 40, 29, pictures.TEAL_LIGHT)


def glyph_open(c):
    c.polygon([(4, 12), (16, 12), (20, 16), (40, 16), (40, 40), (4, 40)], pictures.mix(AMBER, INK, 0.3))
    c.polygon([(10, 22), (46, 22), (40, 40), (4, 40)], AMBER)


def glyph_save(c, text):
    page(c, 6, 4, lines=not text)
    if text:
        c.text(9, 10, 'AB', 1, INK)
        c.text(9, 20, 'CD', 1, INK)
    c.polygon([(30, 26), (44, 26), (37, 40)], TEAL)
    c.rect(34, 16, 40, 27, TEAL)


def glyph_stack(c):
    for k in range(3):
        page(c, 6 + 6 * k, 16 - 6 * k, 22, 26, lines=False, tint=PAPER if k == 2 else PAPER_SHADE)


def glyph_unstack(c):
    page(c, 2, 14, 16, 22, lines=False)
    page(c, 16, 8, 16, 22, lines=False)
    page(c, 30, 2, 16, 22, lines=False)


def glyph_copy(c, text):
    page(c, 4, 4, 20, 24, lines=not text, tint=PAPER_SHADE)
    page(c, 20, 18, 22, 26, lines=not text)
    if text:
        c.text(24, 26, 'A', 2, INK)


def glyph_search(c):
    c.ring(20, 20, 12, 4, INK)
    c.circle(20, 20, 8, pictures.SKY)
    c.line(29, 29, 42, 42, 6, INK)


def glyph_properties(c):
    page(c, 6, 4, 26, 36)
    c.circle(34, 34, 10, TEAL)
    c.text(32, 28, 'I', 2, PAPER)


def glyph_crop(c):
    c.rect(10, 2, 15, 38, INK)
    c.rect(10, 33, 46, 38, INK)
    c.rect(2, 10, 38, 15, GREY)
    c.rect(33, 10, 38, 46, GREY)


def glyph_fax_enhance(c):
    page(c, 4, 6, 24, 32)
    for i in range(3):
        c.circle(34 + 3 * i, 10 + 5 * i, 2, AMBER)
    c.line(26, 40, 44, 22, 4, AMBER)


def glyph_preview(c):
    page(c, 4, 4, 26, 36)
    c.ring(30, 28, 9, 3, INK)
    c.line(36, 34, 44, 42, 5, INK)


def glyph_print(c):
    c.rect(12, 4, 36, 18, PAPER)
    c.frame(12, 4, 36, 18, INK, 2)
    c.round_rect(4, 16, 44, 34, 4, GREY)
    c.rect(12, 28, 36, 44, PAPER)
    c.frame(12, 28, 36, 44, INK, 2)


def glyph_copier(c):
    c.round_rect(4, 14, 44, 40, 4, GREY)
    c.rect(8, 8, 40, 16, INK)
    c.rect(10, 30, 38, 44, PAPER)
    c.frame(10, 30, 38, 44, INK, 2)
    c.rect(32, 18, 40, 22, GREEN)


def glyph_fax(c):
    c.round_rect(4, 18, 44, 40, 4, GREY)
    c.round_rect(6, 10, 16, 38, 4, INK)
    c.rect(22, 4, 40, 22, PAPER)
    c.frame(22, 4, 40, 22, INK, 2)


def glyph_mail(c):
    c.rect(4, 10, 44, 38, PAPER)
    c.frame(4, 10, 44, 38, INK, 2)
    c.line(5, 11, 24, 26, 3, TEAL)
    c.line(43, 11, 24, 26, 3, TEAL)


def glyph_rotate(c, right):
    page(c, 14, 14, 22, 28, lines=False)
    c.ring(24, 24, 18, 4, TEAL)
    c.rect(6, 24, 44, 46, MAGENTA)
    c.rect(14, 14, 36, 42, PAPER)
    c.frame(14, 14, 36, 42, INK, 2)
    tip = [(38, 12), (46, 26), (32, 24)] if right else [(10, 12), (2, 26), (16, 24)]
    c.polygon(tip, TEAL)


def glyph_invert(c):
    c.rect(4, 4, 24, 44, PAPER)
    c.rect(24, 4, 44, 44, INK)
    c.frame(4, 4, 44, 44, INK, 2)
    c.circle(24, 24, 10, INK)
    c.rect(24, 12, 36, 36, INK)
    c.rect(12, 14, 24, 34, PAPER)


def glyph_help_web(c):
    c.circle(24, 24, 20, TEAL)
    c.ring(24, 24, 20, 2, INK)
    c.line(4, 24, 44, 24, 2, PAPER)
    c.line(24, 4, 24, 44, 2, PAPER)
    c.ring(24, 24, 10, 2, PAPER)


def glyph_help(c):
    c.circle(24, 24, 20, AMBER)
    # a question mark: a hook, a stem and a dot
    c.ring(24, 17, 8, 4, INK)
    c.rect(12, 17, 24, 26, AMBER)
    c.rect(22, 23, 27, 31, INK)
    c.rect(22, 34, 27, 39, INK)


TOOLBAR = [glyph_scan, glyph_open, lambda c: glyph_save(c, False), lambda c: glyph_save(c, True),
           lambda c: glyph_copy(c, False), lambda c: glyph_copy(c, True), glyph_stack, glyph_unstack,
           glyph_search, glyph_properties, glyph_fax_enhance, glyph_crop, glyph_preview, glyph_print, glyph_copier,
           glyph_fax, glyph_mail, lambda c: glyph_rotate(c, True), lambda c: glyph_rotate(c, False), glyph_invert,
           glyph_help_web, glyph_help]


def toolbar_strip():
    strip = Canvas(24 * len(TOOLBAR), 24, MAGENTA)
    for i, draw in enumerate(TOOLBAR):
        c = Canvas(48, 48, MAGENTA)
        draw(c)
        small = c.shrink(2, MAGENTA)
        pictures.restore_key(small)
        strip.blit(small, 24 * i, 0)
    return strip


def ocr_clip_frames(w=72, h=56, count=16):
    """A lens passing over lines of text that turn from grey to ink."""
    frames = []
    for i in range(count):
        c = Canvas(w, h, (8, 22, 34))
        c.rect(6, 4, w - 6, h - 4, PAPER)
        lens = 8 + (w - 16) * i // (count - 1)
        for row in range(5):
            y = 9 + 8 * row
            c.rect(10, y, w - 10 - (row % 2) * 12, y + 3, INK if lens > w - 10 - (row % 2) * 12 or row < 2 else GREY)
        c.ring(lens, 26, 9, 3, AMBER)
        c.line(lens + 6, 33, lens + 12, 42, 3, AMBER)
        frames.append(c)
    return frames


def folder_icon(kind):
    """16 x 16 tree icons: a closed folder, an open one (the selected
    folder) and the board that holds them all (the root)."""
    c = Canvas(64, 64, MAGENTA)
    if kind == 'root':
        c.round_rect(4, 8, 60, 56, 6, pictures.mix(AMBER, INK, 0.45))
        c.rect(10, 14, 54, 50, pictures.mix(AMBER, PAPER, 0.55))
        c.rect(16, 20, 34, 40, PAPER)
        c.frame(16, 20, 34, 40, INK, 2)
        c.rect(38, 24, 50, 36, PAPER)
        c.frame(38, 24, 50, 36, INK, 2)
        c.circle(25, 21, 3, RED)
        c.circle(44, 25, 3, TEAL)
    else:
        c.polygon([(4, 14), (24, 14), (30, 20), (58, 20), (58, 54), (4, 54)], pictures.mix(AMBER, INK, 0.3))
        if kind == 'open':
            c.rect(12, 10, 50, 40, PAPER)
            c.frame(12, 10, 50, 40, INK, 2)
            c.polygon([(12, 30), (62, 30), (54, 54), (4, 54)], AMBER)
        else:
            c.rect(4, 26, 58, 54, AMBER)
        c.frame(4, 14, 58, 54, INK, 2)
    return c.shrink(4, MAGENTA)


BALLOON_FILL = (255, 255, 225)


def balloon(tail_right, w=165, h=82):
    """The tip's balloon: a rounded body over the top 60 pixels and a tail
    pointing down at the target (x = 10 from the left, or 133 for the
    balloon that opens to the left); magenta around it is see-through."""
    c = Canvas(w * 2, h * 2, MAGENTA)
    tip_x = 133 if tail_right else 10
    base = (tip_x + 14, tip_x + 34) if not tail_right else (tip_x - 34, tip_x - 14)
    c.round_rect(0, 0, w * 2, 120, 22, INK)
    c.polygon([(base[0] * 2 - 4, 110), (base[1] * 2 + 4, 110), (tip_x * 2, h * 2 - 2)], INK)
    c.round_rect(4, 4, w * 2 - 4, 116, 18, BALLOON_FILL)
    c.polygon([(base[0] * 2 + 2, 108), (base[1] * 2 - 2, 108), (tip_x * 2 + (3 if not tail_right else -3), h * 2 - 12)],
              BALLOON_FILL)
    small = c.shrink(2, MAGENTA)
    pictures.restore_key(small)
    return small


SPEEDBAR = [glyph_print, glyph_copier, glyph_fax, glyph_mail]


def speedbar_strip():
    """32 x 30 buttons: a small scanner at the bottom left with a sheet
    coming out of it, the second step's picture beside it."""
    strip = Canvas(32 * len(SPEEDBAR), 30, MAGENTA)
    for i, draw in enumerate(SPEEDBAR):
        action = Canvas(48, 48, MAGENTA)
        draw(action)
        c = Canvas(64, 60, MAGENTA)
        c.blit(action, 16, 2, MAGENTA)
        c.polygon([(6, 30), (20, 30), (22, 42), (4, 42)], PAPER)
        c.frame(6, 30, 20, 40, INK, 1)
        c.round_rect(0, 40, 26, 56, 3, INK)
        c.rect(4, 45, 22, 48, pictures.TEAL_LIGHT)
        c.line(14, 28, 22, 18, 3, pictures.TEAL)
        small = c.shrink(2, MAGENTA)
        pictures.restore_key(small)
        strip.blit(small, 32 * i, 0)
    return strip


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    cursor_file(os.path.join(folder, 'drag127.cur'), drag_cursor(1), (0, 0))
    cursor_file(os.path.join(folder, 'drag130.cur'), drag_cursor(3), (0, 0))
    cursor_file(os.path.join(folder, 'nodrop132.cur'), no_drop(), (15, 15))
    pictures.avi_file(os.path.join(folder, 'ocrclip.avi'), ocr_clip_frames())
    with open(os.path.join(folder, 'toolbar102.bmp'), 'wb') as f:
        f.write(pictures.bmp24(toolbar_strip()))
    for number, kind in ((350, 'closed'), (352, 'open'), (354, 'root')):
        pictures.write_icon(os.path.join(folder, 'folder%d.ico' % number), [pictures.icon_image(folder_icon(kind))])
    for number, tail_right in ((360, False), (361, True)):
        with open(os.path.join(folder, 'balloon%d.bmp' % number), 'wb') as f:
            f.write(pictures.bmp24(balloon(tail_right)))
    with open(os.path.join(folder, 'speedbar302.bmp'), 'wb') as f:
        f.write(pictures.bmp24(speedbar_strip()))


if __name__ == '__main__':
    main()
