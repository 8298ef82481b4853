"""A 16-colour image with the drawing primitives the program's pictures are made of."""

# The standard 16-colour Windows palette, in the order of its indexes.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

# One letter per palette entry for pictures written as text rows.
LETTERS = {
    'k': BLACK, 'm': MAROON, 'g': GREEN, 'o': OLIVE, 'n': NAVY, 'p': PURPLE,
    't': TEAL, 's': SILVER, 'd': GRAY, 'r': RED, 'l': LIME, 'y': YELLOW,
    'b': BLUE, 'f': FUCHSIA, 'c': AQUA, 'w': WHITE,
}

# 4 x 4 ordered-dither thresholds (Bayer), scaled to 0..15.
BAYER4 = [
    [0, 8, 2, 10],
    [12, 4, 14, 6],
    [3, 11, 1, 9],
    [15, 7, 13, 5],
]


class Image:
    def __init__(self, width, height, fill=BLACK):
        self.width = width
        self.height = height
        self.pixels = [[fill] * width for _ in range(height)]

    def get(self, x, y):
        return self.pixels[y][x]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height and colour is not None:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the inclusive rectangle (x0, y0)-(x1, y1)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, light, dark=None):
        """A one-pixel frame: light on the top and left, dark on the bottom and right."""
        dark = light if dark is None else dark
        for x in range(x0, x1 + 1):
            self.set(x, y0, light)
            self.set(x, y1, dark)
        for y in range(y0, y1 + 1):
            self.set(x0, y, light)
            self.set(x1, y, dark)
        self.set(x1, y0, dark)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, points, colour):
        """Fills a polygon by scan lines through the pixel centres; colour may be a function
        of (x, y)."""
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            yc = y + 0.5
            xs = []
            for i, (ax, ay) in enumerate(points):
                bx, by = points[(i + 1) % len(points)]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b))):
                    self.set(x, y, colour(x, y) if callable(colour) else colour)

    def ellipse(self, cx, cy, rx, ry, colour):
        """Fills the ellipse of centre (cx, cy) and radii rx, ry (half-pixel values allowed)."""
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                dx = (x + 0.5 - cx) / rx
                dy = (y + 0.5 - cy) / ry
                if dx * dx + dy * dy <= 1.0:
                    self.set(x, y, colour)

    def dither(self, x, y, a, b, level):
        """Sets (x, y) to colour b with the share level (0..16 of 16) by ordered dither, else a."""
        self.set(x, y, b if BAYER4[y % 4][x % 4] < level else a)

    def sprite(self, x, y, rows, background=None, letters=LETTERS):
        """Draws text rows, one letter per pixel; '.' leaves the pixel, ',' sets background."""
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '.':
                    continue
                self.set(x + i, y + j, background if ch == ',' else letters[ch])

    def replace(self, old, new):
        for row in self.pixels:
            for i, c in enumerate(row):
                if c == old:
                    row[i] = new


def from_rows(rows, background):
    """An image made of text rows, '.' standing for the background colour."""
    width = len(rows[0])
    for row in rows:
        assert len(row) == width, f"row of {len(row)} pixels in a {width}-pixel picture: {row}"
    image = Image(width, len(rows), background)
    image.sprite(0, 0, rows)
    return image
