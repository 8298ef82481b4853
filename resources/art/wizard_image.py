"""WIZARDIMAGE: the wizard's side picture, 90 x 160: a computer, a software box and a diskette
in front of an evening-blue sky."""

from pixelart import (AQUA, BLACK, BLUE, GRAY, GREEN, LIME, MAROON, NAVY, OLIVE, RED, SILVER,
                      TEAL, WHITE, YELLOW, Image)
from shapes import bevel_panel, box3d, diskette

WIDTH, HEIGHT = 90, 160
FLOOR = 126


def sky(img):
    """Navy at the top, blue in the middle, pale towards the horizon, by ordered dither."""
    bands = [(0, 56, NAVY, BLUE), (56, 100, BLUE, AQUA), (100, FLOOR, AQUA, WHITE)]
    for top, bottom, a, b in bands:
        for y in range(top, bottom):
            level = (y - top) * 17 // (bottom - top)
            for x in range(WIDTH):
                img.dither(x, y, a, b, level if b != WHITE else level // 2)


def floor(img):
    """A wooden desk top, lit at its back edge and darker towards the front."""
    for y in range(FLOOR, HEIGHT):
        level = 4 + (y - FLOOR) * 12 // (HEIGHT - FLOOR)
        for x in range(WIDTH):
            img.dither(x, y, OLIVE, MAROON, level)
    for x in range(WIDTH):
        img.set(x, FLOOR, YELLOW)
        img.set(x, FLOOR + 1, OLIVE)


def screen(img, x0, y0, x1, y1):
    """The monitor's picture: a setup screen with its blue gradient and a small dialog."""
    for y in range(y0, y1 + 1):
        level = (y - y0) * 17 // (y1 - y0 + 1)
        for x in range(x0, x1 + 1):
            img.dither(x, y, BLUE, NAVY, level)
    # Title text of the background window.
    for x in range(x0 + 3, x0 + 18):
        if x % 4 != 2:
            img.set(x, y0 + 3, WHITE)
    # The dialog with a title bar and a progress bar.
    dx0, dy0, dx1, dy1 = x0 + 8, y0 + 8, x1 - 6, y1 - 5
    img.rect(dx0, dy0, dx1, dy1, SILVER)
    img.frame(dx0, dy0, dx1, dy1, WHITE, BLACK)
    img.rect(dx0 + 1, dy0 + 1, dx1 - 1, dy0 + 3, NAVY)
    img.set(dx1 - 2, dy0 + 2, SILVER)
    for x in range(dx0 + 3, dx0 + 14):
        if x % 3 != 0:
            img.set(x, dy0 + 6, BLACK)
    py = dy1 - 5
    img.frame(dx0 + 3, py, dx1 - 3, py + 3, GRAY, WHITE)
    img.rect(dx0 + 4, py + 1, dx0 + 4 + (dx1 - dx0 - 8) * 3 // 5, py + 2, NAVY)


def monitor(img):
    x0, y0, x1, y1 = 6, 34, 65, 86
    bevel_panel(img, x0, y0, x1, y1)
    # Bezel around the tube, then the glass.
    img.frame(x0 + 4, y0 + 4, x1 - 4, y1 - 10, GRAY, WHITE)
    img.frame(x0 + 5, y0 + 5, x1 - 5, y1 - 11, BLACK)
    screen(img, x0 + 6, y0 + 6, x1 - 6, y1 - 12)
    # A glint on the glass.
    img.line(x0 + 8, y0 + 9, x0 + 11, y0 + 7, WHITE)
    # Controls on the chin.
    img.rect(x1 - 9, y1 - 6, x1 - 7, y1 - 4, GRAY)
    img.set(x1 - 13, y1 - 5, LIME)
    for x in range(x0 + 5, x0 + 14, 2):
        img.set(x, y1 - 5, GRAY)
    # The neck and the foot.
    bevel_panel(img, 28, y1, 43, y1 + 3)
    bevel_panel(img, 20, y1 + 3, 51, y1 + 6)


def system_unit(img):
    x0, y0, x1, y1 = 2, 96, 69, 116
    # The top face recedes a little.
    img.polygon([(x0, y0), (x0 + 3, y0 - 3), (x1 + 4, y0 - 3), (x1 + 1, y0)], WHITE)
    img.line(x0, y0, x0 + 3, y0 - 3, BLACK)
    img.line(x0 + 3, y0 - 3, x1 + 3, y0 - 3, BLACK)
    img.polygon([(x1 + 1, y0), (x1 + 4, y0 - 3), (x1 + 4, y1 - 2), (x1 + 1, y1 + 1)], GRAY)
    img.line(x1, y0, x1 + 3, y0 - 3, BLACK)
    img.line(x1 + 3, y0 - 3, x1 + 3, y1 - 3, BLACK)
    img.line(x1, y1, x1 + 3, y1 - 3, BLACK)
    bevel_panel(img, x0, y0, x1, y1)
    # Put the monitor's foot back on top of the case.
    bevel_panel(img, 20, 89, 51, 92)
    # Two drive bays: a diskette drive and a CD drive.
    for (bx, by, slot) in ((38, y0 + 4, 'floppy'), (38, y0 + 11, 'cd')):
        img.frame(bx, by, bx + 26, by + 5, GRAY, WHITE)
        img.rect(bx + 1, by + 1, bx + 25, by + 4, SILVER)
        if slot == 'floppy':
            img.rect(bx + 4, by + 2, bx + 18, by + 2, BLACK)
            img.rect(bx + 21, by + 3, bx + 23, by + 3, GRAY)
        else:
            img.rect(bx + 3, by + 2, bx + 23, by + 2, GRAY)
            img.set(bx + 21, by + 3, GREEN)
    # Power switch and lights.
    img.rect(x0 + 4, y1 - 6, x0 + 8, y1 - 4, GRAY)
    img.set(x0 + 11, y1 - 5, LIME)
    img.set(x0 + 14, y1 - 5, YELLOW)
    # Badge.
    img.rect(x0 + 4, y0 + 4, x0 + 12, y0 + 6, NAVY)
    img.set(x0 + 6, y0 + 5, AQUA)


def software_box(img):
    lit_top = lambda x, y: YELLOW if (x + y) % 2 else RED
    fx0, fy0, fx1, fy1 = box3d(img, 52, 76, 28, 62, 6, RED, MAROON, lit_top)
    # Front: a highlight edge, a band with the product name, a swoosh.
    img.rect(fx0 + 1, fy0 + 1, fx0 + 1, fy1 - 1, WHITE)
    img.rect(fx0 + 2, fy0 + 7, fx1 - 1, fy0 + 15, WHITE)
    for x in range(fx0 + 5, fx1 - 3):
        if x % 4 != 0:
            img.set(x, fy0 + 10, NAVY)
            img.set(x, fy0 + 12, NAVY)
    for i in range(fx1 - fx0 - 5):
        x = fx0 + 3 + i
        y = fy1 - 12 - (i * i) // 28
        img.set(x, y, YELLOW)
        img.set(x, y + 1, YELLOW)
        img.set(x, y + 2, OLIVE)
    # A diskette printed on the front.
    diskette(img, fx0 + 7, fy0 + 22, 14, label_band=NAVY)


def image():
    img = Image(WIDTH, HEIGHT, NAVY)
    sky(img)
    floor(img)
    monitor(img)
    system_unit(img)
    software_box(img)
    # A diskette lying on the desk in front.
    diskette(img, 10, 122, 30)
    # Stars in the dark part of the sky.
    for (x, y) in ((8, 6), (30, 14), (52, 4), (76, 11), (18, 24), (64, 22), (84, 30), (40, 27)):
        img.set(x, y, WHITE)
    for (x, y) in ((8, 6), (52, 4), (76, 11)):
        for (dx, dy) in ((-1, 0), (1, 0), (0, -1), (0, 1)):
            img.set(x + dx, y + dy, SILVER)
    return img
