"""Writers of 4-bit BMP and icon files from 16-colour images."""

import struct

from pixelart import PALETTE


def _palette_bytes():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)


def _row_bytes_4bit(row):
    data = bytearray()
    for i in range(0, len(row), 2):
        hi = row[i]
        lo = row[i + 1] if i + 1 < len(row) else 0
        data.append((hi << 4) | lo)
    while len(data) % 4:
        data.append(0)
    return bytes(data)


def _pixel_bytes_4bit(image):
    # Bottom-up rows, as a device-independent bitmap stores them.
    return b''.join(_row_bytes_4bit(image.pixels[y]) for y in range(image.height - 1, -1, -1))


def _info_header(width, height, image_size):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, image_size, 0, 0, 16, 0)


def bmp_bytes(image):
    pixels = _pixel_bytes_4bit(image)
    offset = 14 + 40 + 64
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return header + _info_header(image.width, image.height, len(pixels)) + _palette_bytes() + pixels


def _mask_bytes(image, transparent):
    data = bytearray()
    for y in range(image.height - 1, -1, -1):
        row = bytearray((image.width + 7) // 8)
        for x in range(image.width):
            if image.pixels[y][x] == transparent:
                row[x // 8] |= 0x80 >> (x % 8)
        while len(row) % 4:
            row.append(0)
        data += row
    return bytes(data)


def ico_bytes(images, transparent):
    """An icon file holding the images; pixels of colour transparent show the background."""
    blobs = []
    for image in images:
        masked = [[0 if c == transparent else c for c in row] for row in image.pixels]
        shown = type(image)(image.width, image.height)
        shown.pixels = masked
        xor = _pixel_bytes_4bit(shown)
        andmask = _mask_bytes(image, transparent)
        blobs.append(_info_header(image.width, image.height * 2, len(xor) + len(andmask)) +
                     _palette_bytes() + xor + andmask)
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for image, blob in zip(images, blobs):
        out += struct.pack('<BBBBHHII', image.width, image.height, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    return out + b''.join(blobs)
