#!/usr/bin/env python3
"""Draws the converter's four resource images (app/resources/*.png) with the standard library only.

Run once after changing a drawing; the PNG files are committed. Shapes are filled with 4x4
supersampling and composited back to front.
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_outer, r_inner):
    return lambda x, y: r_inner * r_inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r_outer * r_outer


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def draw(size, layers):
    """layers: list of (shape, (r, g, b, a)); answers rows of RGBA bytes."""
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]
    for shape, (r, g, b, a) in layers:
        for py in range(size):
            for px in range(size):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if shape(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                            hits += 1
                if hits == 0:
                    continue
                alpha = a / 255.0 * hits / (SAMPLES * SAMPLES)
                dr, dg, db, da = pixels[py][px]
                out_a = alpha + da * (1 - alpha)
                mix = lambda src, dst: (src * alpha + dst * da * (1 - alpha)) / out_a
                pixels[py][px] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)
    return [bytes(v for p in row for v in (round(p[0]), round(p[1]), round(p[2]), round(p[3] * 255)))
            for row in pixels]


def write_png(path, rows):
    width, height = len(rows[0]) // 4, len(rows)
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def plugin_icon():
    # A light cube on a teal tile: a model on its way into a 3D package.
    s = 48
    c, top, mid, low = (24, 25), 10, 18.5, 38
    half = 12
    top_face = polygon([(c[0], top), (c[0] + half, top + 6.5), (c[0], mid + 0.5), (c[0] - half, top + 6.5)])
    left_face = polygon([(c[0] - half, top + 6.5), (c[0], mid + 0.5), (c[0], low), (c[0] - half, low - 7)])
    right_face = polygon([(c[0] + half, top + 6.5), (c[0], mid + 0.5), (c[0], low), (c[0] + half, low - 7)])
    return draw(s, [
        (rounded_rect(1, 1, 47, 47, 9), (20, 92, 104, 255)),
        (rounded_rect(3, 3, 45, 45, 7), (31, 128, 140, 255)),
        (top_face, (246, 248, 240, 255)),
        (left_face, (205, 222, 214, 255)),
        (right_face, (160, 190, 184, 255)),
    ])


def tray_with_arrow(pointing_down, colour):
    s = 24
    tray = polygon([(3, 13), (6, 13), (6, 18), (18, 18), (18, 13), (21, 13), (21, 21), (3, 21)])
    if pointing_down:
        arrow = polygon([(10, 2), (14, 2), (14, 8), (18, 8), (12, 15), (6, 8), (10, 8)])
    else:
        arrow = polygon([(12, 1), (18, 8), (14, 8), (14, 15), (10, 15), (10, 8), (6, 8)])
    return draw(s, [(tray, (70, 78, 88, 255)), (arrow, colour)])


def camera():
    s = 24
    return draw(s, [
        (rounded_rect(7, 4, 13, 8, 1), (55, 60, 68, 255)),
        (rounded_rect(2, 6, 22, 20, 3), (55, 60, 68, 255)),
        (circle(12, 13, 5.5), (205, 214, 222, 255)),
        (circle(12, 13, 3.8), (38, 70, 120, 255)),
        (circle(10.8, 11.8, 1.2), (225, 235, 250, 255)),
        (circle(18.5, 9, 1), (240, 180, 60, 255)),
    ])


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "resources")
    images = {
        "TavrinIcon.png": plugin_icon(),
        "Import.png": tray_with_arrow(True, (46, 150, 70, 255)),
        "Export.png": tray_with_arrow(False, (40, 110, 200, 255)),
        "camera.png": camera(),
    }
    for name, rows in images.items():
        write_png(os.path.join(folder, name), rows)
        print("wrote", name, file=sys.stderr)


if __name__ == "__main__":
    main()
