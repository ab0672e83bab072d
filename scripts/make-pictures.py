#!/usr/bin/env python3
"""Draws the pictures the dashboards and the seed users show: the seed users'
photos (db/pictures/avatar_N.png), the product picture of the e-commerce
dashboard and the 150x150 picture of its product list (files/images). Plain
Python (zlib), so it needs nothing installed; run it again after a change and
commit the results."""
import math
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SS = 3  # samples per pixel on each axis, for smooth edges


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255, sampled SS x SS times per pixel."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = pixel(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if acc[3]:
                rows.extend(round(acc[i] / acc[3]) for i in range(3))
            else:
                rows.extend((0, 0, 0))
            rows.append(round(alpha))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b'')
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def avatar(background, shirt):
    size = 128
    c = size / 2
    skin = (241, 200, 160, 255)

    def pixel(x, y):
        if math.hypot(x - c, y - c) > c:
            return (0, 0, 0, 0)
        # head, neck and shoulders
        if math.hypot(x - c, y - 52) < 22:
            return skin
        if abs(x - c) < 9 and 66 < y < 84:
            return skin
        if y > 80 and ((x - c) / 46) ** 2 + ((y - 124) / 44) ** 2 < 1:
            return shirt + (255,)
        return mix(background, (255, 255, 255), (y / size) * 0.35) + (255,)

    return size, size, pixel


def product_list_picture():
    size = 150

    def pixel(x, y):
        base = (226, 230, 234, 255)
        # a sun and two hills: "a picture goes here"
        if math.hypot(x - 104, y - 46) < 14:
            return (250, 204, 92, 255)
        if y > 118 - 40 * math.exp(-((x - 50) / 28) ** 2):
            return (120, 168, 132, 255)
        if y > 122 - 30 * math.exp(-((x - 108) / 30) ** 2):
            return (86, 140, 104, 255)
        return base

    return size, size, pixel


def product_picture():
    width, height = 480, 240

    def pixel(x, y):
        back = mix((24, 142, 199), (20, 47, 139), y / height) + (255,)
        # a running shoe: sole, body and laces
        sole = 96 < x < 392 and 170 < y < 184
        body = ((x - 230) / 150) ** 2 + ((y - 170) / 62) ** 2 < 1 and y < 172 and x > 100
        toe = ((x - 340) / 60) ** 2 + ((y - 160) / 24) ** 2 < 1
        if sole:
            return (250, 250, 250, 255)
        if body or toe:
            if 170 < x < 250 and y < 150 and int(x) % 18 < 6:
                return (255, 255, 255, 255)
            return (227, 141, 55, 255)
        return back

    return width, height, pixel


def main():
    colours = [((36, 140, 73), (20, 47, 139)), ((24, 142, 199), (216, 104, 11)),
               ((227, 141, 55), (64, 128, 128)), ((214, 69, 69), (36, 36, 36)),
               ((104, 194, 163), (128, 64, 160))]
    for number, (background, shirt) in enumerate(colours, start=1):
        write_png(ROOT / 'db' / 'pictures' / f'avatar_{number}.png', *avatar(background, shirt))
    write_png(ROOT / 'files' / 'images' / 'default-150x150.png', *product_list_picture())
    write_png(ROOT / 'files' / 'images' / 'dashboard-product.png', *product_picture())


if __name__ == '__main__':
    main()
