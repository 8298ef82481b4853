"""Writes a magnified sheet of pictures for looking at them: preview.py OUT.ppm NAME..."""

import sys

from pixelart import PALETTE


def sheet(images, scale, background=(0, 128, 128), gap=4):
    width = sum(im.width * scale + gap for im in images) + gap
    height = max(im.height for im in images) * scale + 2 * gap
    canvas = [[background] * width for _ in range(height)]
    x0 = gap
    for im in images:
        for y in range(im.height * scale):
            for x in range(im.width * scale):
                canvas[gap + y][x0 + x] = PALETTE[im.pixels[y // scale][x // scale]]
        x0 += im.width * scale + gap
    return canvas


def write_ppm(path, canvas):
    with open(path, 'wb') as f:
        f.write(b'P6 %d %d 255\n' % (len(canvas[0]), len(canvas)))
        for row in canvas:
            f.write(bytes(v for px in row for v in px))
