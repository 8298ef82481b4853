"""DISKIMAGE: the diskette of the insert-disk dialog, 48 x 48, pure blue where the dialog shows."""

from pixelart import BLUE, GRAY, Image
from shapes import diskette

BACKGROUND = BLUE


def image():
    img = Image(48, 48, BACKGROUND)
    # A soft shadow below and right of the diskette, dithered over the background.
    for y in range(8, 46):
        for x in range(8, 46):
            if x >= 44 or y >= 44:
                if (x + y) % 2 == 0:
                    img.set(x, y, GRAY)
    diskette(img, 4, 4, 40)
    return img
