"""The application icon: a computer with a diskette in front, 32 x 32 and 16 x 16."""

from pixelart import (BLACK, BLUE, FUCHSIA, GRAY, LIME, NAVY, SILVER, WHITE, Image)
from shapes import bevel_panel, diskette

TRANSPARENT = FUCHSIA


MONITOR16 = [
    "kkkkkkkkkkkkk...",
    "kwwwwwwwwwwsk...",
    "kwkkkkkkkkwdk...",
    "kwkbbbbbbkwdk...",
    "kwkbssssbkwdk...",
    "kwkbnnnnbkwdk...",
    "kwkbbbbbbkwdk...",
    "kwkkkkkkkkwdk...",
    "kwssssssssddk...",
    "kdddddddddddk...",
    "kkkkkkkkkkkkk...",
    "...kwsssssdk....",
    ".kkkkkkkkkkkkk..",
    ".kwwwwwwwwwwdk..",
    ".kkkkkkkkkkkkk..",
    "................",
]

DISKETTE9 = [
    "kkkkkkkk.",
    "kdkssskkk",
    "kdkskskdk",
    "kdkssskdk",
    "kdddddddk",
    "kdrrrrrdk",
    "kdwwwwwdk",
    "kdwdddwdk",
    "kkkkkkkkk",
]


def large():
    img = Image(32, 32, TRANSPARENT)
    bevel_panel(img, 1, 1, 26, 21)
    img.frame(4, 4, 23, 17, GRAY, WHITE)
    img.frame(5, 5, 22, 16, BLACK)
    img.rect(6, 6, 21, 15, BLUE)
    # A small dialog with a title bar and a progress bar on the screen.
    img.rect(9, 8, 19, 14, SILVER)
    img.frame(9, 8, 19, 14, WHITE, BLACK)
    img.rect(10, 9, 18, 10, NAVY)
    img.rect(11, 12, 15, 12, NAVY)
    img.line(7, 8, 8, 7, WHITE)
    img.set(22, 19, LIME)
    bevel_panel(img, 8, 21, 19, 23)
    bevel_panel(img, 4, 23, 23, 25)
    diskette(img, 15, 15, 16)
    return img


def small():
    img = Image(16, 16, TRANSPARENT)
    img.sprite(0, 0, MONITOR16)
    img.sprite(7, 7, DISKETTE9)
    return img


def images():
    return [large(), small()]
