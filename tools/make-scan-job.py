#!/usr/bin/env python3
"""Writes one scan job file for the package's scanner (device type 5), marked
current and checked: colour at the given resolution over the given frame.
Standard library only.

    make-scan-job.py <file.job> <title> <dpi> <left,top,right,bottom in inches>

A job file: the 24-byte tagged header, a 50-character title, u32 flags, u32
index, the 164-byte ScanSettings record, u16 point counts (master, red,
green, blue), then per channel its points as two u32 (x, y).
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scanui", "presets"))
from make_presets import header, settings  # noqa: E402

JOB_CHECKED, JOB_CURRENT = 2, 8
DEVICE_TYPE = 5
IDENTITY = [(0, 0), (255, 255)]


def job(title, dpi, frame):
    record = bytearray(settings(0, 14, 8, dpi, tuple(round(v * 1000) for v in frame)))
    struct.pack_into("<HH", record, 6, DEVICE_TYPE, 1)  # scanner type, material
    data = header() + title.encode("ascii")[:49].ljust(50, b"\0")
    data += struct.pack("<II", JOB_CHECKED | JOB_CURRENT, 0) + bytes(record)
    data += struct.pack("<4H", *[len(IDENTITY)] * 4)
    for _ in range(4):
        for x, y in IDENTITY:
            data += struct.pack("<II", x, y)
    return data


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    path, title, dpi, frame = sys.argv[1:]
    box = [float(v) for v in frame.split(",")]
    if len(box) != 4 or box[2] <= box[0] or box[3] <= box[1]:
        sys.exit("the frame is left,top,right,bottom in inches")
    with open(path, "wb") as out:
        out.write(job(title, int(dpi), box))


if __name__ == "__main__":
    main()
