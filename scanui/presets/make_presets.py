#!/usr/bin/env python3
"""Writes the Auto panel's preset files (photo.set, gphoto.set, text.set,
bscard.set) into the folder given. Standard library only; the same bytes on
every run.

A preset file: the 24-byte tagged header ("Tarv", type 10, 16, 242), a
50-character title, u16 flags, u16 index, the 164-byte ScanSettings record,
u16 point counts (master, red, green, blue), then per channel max(count, 2)
points of two i16 (x, y). Little-endian throughout.
"""
import os
import struct
import sys

IDENTITY = [(0, 0), (255, 255)]
# A gentle S-curve: deeper shadows and brighter highlights for photographs.
PHOTO_CURVE = [(0, 0), (64, 54), (128, 128), (192, 204), (255, 255)]


def header():
    return b"Tarv\0" + bytes(3) + struct.pack("<HHH", 10, 16, 242) + bytes(10)


def settings(image_type, pixel_type, bits, resolution, frame, threshold=128, contrast=0):
    """The ScanSettings record in its stored layout; no curve keys."""
    five = lambda v: [v] * 5
    record = struct.pack("<9H", image_type, pixel_type, bits, 0, 0, 0, resolution, 2000, 2000)
    record += struct.pack("<5H", *frame, 0)
    record += struct.pack("<5h", *five(0))                  # brightness
    record += struct.pack("<5h", *([contrast] * 4 + [0]))   # contrast
    record += struct.pack("<5h", *five(0))                  # reserved
    record += struct.pack("<5h", *five(0))                  # shadow
    record += struct.pack("<5f", *five(1.0))                # reserved
    record += struct.pack("<5f", *five(1.0))                # gamma
    record += struct.pack("<5h", *five(255))                # highlight
    record += struct.pack("<5h", *five(0))                  # output shadow
    record += struct.pack("<5h", *five(255))                # output highlight
    record += struct.pack("<hHHH", threshold, 0, 0, 0)      # threshold, flip, reserved, invert
    record += struct.pack("<4I", 0, 0, 0, 0)                # curves: none in a file
    record += struct.pack("<h", 0)                          # smooth curves
    assert len(record) == 164
    return record


def preset(title, index, record, curves):
    data = header() + title.encode("ascii").ljust(50, b"\0") + struct.pack("<HH", 0, index) + record
    data += struct.pack("<4H", *(len(c) for c in curves))
    for c in curves:
        for x, y in c:
            data += struct.pack("<hh", x, y)
    return data


PRESETS = {
    # Colour and gray photographs: 300 dpi, 4x3 inches landscape (the panel
    # sets the preview's 4x3 paper preset anyway), the S-curve on the master.
    "photo.set": preset("Color Photo", 0, settings(0, 14, 8, 300, (0, 0, 4000, 3000)),
                        [PHOTO_CURVE, IDENTITY, IDENTITY, IDENTITY]),
    "gphoto.set": preset("Gray Photo", 1, settings(2, 1, 8, 300, (0, 0, 4000, 3000)),
                         [PHOTO_CURVE, IDENTITY, IDENTITY, IDENTITY]),
    # Text: line art at 300 dpi over the whole page (the panel sets the
    # maximum paper preset), a little contrast for faint print.
    "text.set": preset("Text Document", 3, settings(4, 1, 1, 300, (0, 0, 8500, 11000), contrast=10),
                       [IDENTITY] * 4),
    # Business card: line art at 400 dpi over a 3.5 x 2 inch card at the
    # corner, which the panel keeps.
    "bscard.set": preset("Business Card", 4, settings(4, 1, 1, 400, (0, 0, 3500, 2000), threshold=140),
                         [IDENTITY] * 4),
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in PRESETS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
