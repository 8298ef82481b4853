#!/usr/bin/python3
"""Draws the program's pictures and writes them as 16-colour BMP files and the icon file.

Usage: draw_bitmaps.py [OUTPUT_DIR]   (default: the bitmaps folder beside this one)
Needs only the Python standard library.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import app_icon  # noqa: E402
import disk_image  # noqa: E402
import nfc_images  # noqa: E402
import wizard_image  # noqa: E402
from bmpfile import bmp_bytes, ico_bytes  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(here), 'bitmaps')
    os.makedirs(out, exist_ok=True)
    pictures = dict(nfc_images.images())
    pictures['WIZARDIMAGE'] = wizard_image.image()
    pictures['DISKIMAGE'] = disk_image.image()
    for name, image in sorted(pictures.items()):
        with open(os.path.join(out, name + '.bmp'), 'wb') as f:
            f.write(bmp_bytes(image))
    with open(os.path.join(out, 'MAINICON.ico'), 'wb') as f:
        f.write(ico_bytes(app_icon.images(), app_icon.TRANSPARENT))


if __name__ == '__main__':
    main()
