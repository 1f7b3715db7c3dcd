#!/usr/bin/env python3
"""Draws the scanner windows' pictures twice into fresh folders and checks
that both runs and the build's own copy are the same, byte for byte.

Usage: check_repeatable.py <the build's art folder>"""
import filecmp
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def pictures(folder):
    found = []
    for kind in ("bmp", "cur"):
        found += [os.path.join(kind, n) for n in sorted(os.listdir(os.path.join(folder, kind)))]
    return found


def main():
    built = sys.argv[1]
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        for out in (first, second):
            subprocess.run([sys.executable, os.path.join(HERE, "draw_resources.py"), out], check=True)
        names = pictures(built)
        if pictures(first) != names or pictures(second) != names:
            sys.exit("the runs drew different sets of files")
        for name in names:
            for out in (first, second):
                if not filecmp.cmp(os.path.join(built, name), os.path.join(out, name), shallow=False):
                    sys.exit("%s differs between runs" % name)
    print("%d pictures drawn the same twice" % len(names))


if __name__ == "__main__":
    main()
