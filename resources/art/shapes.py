"""Larger picture parts shared by the disk picture, the wizard picture and the icon."""

from pixelart import (BLACK, GRAY, MAROON, NAVY, RED, SILVER, WHITE, YELLOW)


def bevel_panel(img, x0, y0, x1, y1, face=SILVER, outline=BLACK):
    """A raised panel: outline, white top-left highlight, gray bottom-right shade."""
    img.rect(x0, y0, x1, y1, face)
    img.frame(x0, y0, x1, y1, outline)
    img.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, WHITE, GRAY)


def sunken_panel(img, x0, y0, x1, y1, face):
    """A recessed area: gray top-left, white bottom-right, black inner line."""
    img.rect(x0, y0, x1, y1, face)
    img.frame(x0, y0, x1, y1, GRAY, WHITE)
    img.frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, BLACK, SILVER)


def diskette(img, x, y, size, label_band=RED, body=BLACK, edge=GRAY):
    """A 3.5-inch diskette seen from the front, size x size pixels, top-left at (x, y)."""
    s = size
    x1, y1 = x + s - 1, y + s - 1
    cut = max(1, s // 8)
    behind = {(x1 - k, y + j): img.get(x1 - k, y + j)
              for j in range(cut) for k in range(cut - j)}
    img.rect(x, y, x1, y1, body)
    # A soft bevel: lighter top and left edges inside the black outline.
    img.rect(x + 1, y + 1, x1 - 1, y + 1, edge)
    img.rect(x + 1, y + 1, x + 1, y1 - 1, edge)
    img.frame(x, y, x1, y1, BLACK)
    # The cut top-right corner.
    for (px, py), colour in behind.items():
        img.set(px, py, colour)
    img.line(x1 - cut, y, x1, y + cut, BLACK)

    # Metal shutter in the upper middle, with the window onto the disk.
    sx0, sx1 = x + s * 5 // 16, x + s * 12 // 16
    sy1 = y + s * 7 // 16
    img.rect(sx0, y, sx1, sy1, SILVER)
    img.frame(sx0, y, sx1, sy1, BLACK)
    for j in range(y + 1, sy1):
        img.set(sx0 + 1, j, WHITE)
        img.set(sx1 - 1, j, GRAY)
    for i in range(sx0 + 1, sx1):
        img.set(i, sy1 - 1, GRAY)
    wx0 = sx0 + (sx1 - sx0) * 5 // 8
    wx1 = wx0 + max(1, s // 10)
    img.rect(wx0, y + s // 12 + 1, wx1, sy1 - s // 12 - 1, BLACK)
    img.rect(wx0, y + s // 12 + 1, wx0, sy1 - s // 12 - 1, GRAY)

    # Label on the lower half, ruled, with a coloured band.
    lx0, lx1 = x + s * 3 // 16, x1 - s * 3 // 16
    ly0 = y + s * 9 // 16
    img.rect(lx0, ly0, lx1, y1, WHITE)
    img.frame(lx0, ly0, lx1, y1 + 1, BLACK)
    band = max(1, s // 14)
    img.rect(lx0 + 1, ly0 + 1, lx1 - 1, ly0 + band, label_band)
    step = max(2, s // 10)
    for j in range(ly0 + band + step, y1 - 1, step):
        for i in range(lx0 + 2, lx1 - 1):
            img.set(i, j, SILVER)
    # Write-protect hole in the lower right corner of the body.
    h = max(1, s // 16)
    hx, hy = x1 - 2 - h, y1 - 2 - h
    img.rect(hx, hy, hx + h, hy + h, edge)


def box3d(img, x, y, w, h, d, front, side, top, outline=BLACK):
    """A closed box: front face w x h at (x, y + d), side and top faces receding d pixels."""
    fx0, fy0, fx1, fy1 = x, y + d, x + w - 1, y + d + h - 1
    img.polygon([(fx0, fy0), (fx0 + d, fy0 - d), (fx1 + d + 1, fy0 - d), (fx1 + 1, fy0)], top)
    img.polygon([(fx1 + 1, fy0), (fx1 + d + 1, fy0 - d), (fx1 + d + 1, fy1 - d + 1),
                 (fx1 + 1, fy1 + 1)], side)
    img.rect(fx0, fy0, fx1, fy1, front)
    img.line(fx0, fy0, fx0 + d, fy0 - d, outline)
    img.line(fx0 + d, fy0 - d, fx1 + d, fy0 - d, outline)
    img.line(fx1, fy0, fx1 + d, fy0 - d, outline)
    img.line(fx1 + d, fy0 - d, fx1 + d, fy1 - d, outline)
    img.line(fx1, fy1, fx1 + d, fy1 - d, outline)
    img.frame(fx0, fy0, fx1, fy1, outline)
    return fx0, fy0, fx1, fy1


__all__ = ["bevel_panel", "sunken_panel", "diskette", "box3d", "MAROON", "NAVY", "YELLOW"]
