#!/usr/bin/env python3
"""Draws the texture images of the sample models (samples/textures/*.png) with the standard library only.

Run once after changing a drawing; the PNG files are committed. Each image is a small tile that the
sample models repeat through their texture coordinates.
"""
import os
import random
import struct
import sys
import zlib


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b); answers the bytes of an 8-bit RGB PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(c))) for c in pixel(x, y)))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b'')


def brick(x, y):
    # Rows of 16 pixels; every other row shifted by half a brick of 32 pixels.
    row = y // 16
    shifted = (x + (16 if row % 2 else 0)) % 32
    if y % 16 == 15 or shifted == 31:
        return (205, 200, 190)
    shade = NOISE[(row * 7 + (x + (16 if row % 2 else 0)) // 32) % len(NOISE)]
    return (168 + shade, 74 + shade // 2, 52 + shade // 3)


def roof_tiles(x, y):
    row = y // 8
    edge = y % 8 == 7 or (x + (8 if row % 2 else 0)) % 16 == 15
    base = (120, 48, 40) if not edge else (70, 30, 26)
    fade = (y % 8) * 3
    return (base[0] + fade, base[1] + fade // 2, base[2] + fade // 2)


def wood(x, y):
    grain = (x * 3 + (y // 5) % 3) % 11
    return (140 + grain * 4, 96 + grain * 3, 56 + grain)


random.seed(7)
NOISE = [random.randint(-14, 14) for _ in range(64)]

IMAGES = {
    'brick.png': (64, 64, brick),
    'roof_tiles.png': (32, 32, roof_tiles),
    'wood.png': (32, 32, wood),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'samples', 'textures')
    os.makedirs(folder, exist_ok=True)
    for name, (width, height, pixel) in IMAGES.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(png(width, height, pixel))
    return 0


if __name__ == '__main__':
    sys.exit(main())
