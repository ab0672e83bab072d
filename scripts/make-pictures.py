#!/usr/bin/env python3
"""Draws the pictures the dashboards and the seed users show: the seed users'
photos (db/pictures/avatar_N.png), the product picture of the e-commerce
dashboard and the 150x150 picture of its product list (files/images), and the
picture of the session-end page. Plain Python (zlib, and a small baseline JPEG
writer), so it needs nothing installed; run it again after a change and commit
the results."""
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


def sampled(pixel, x, y, background=(255, 255, 255)):
    """The pixel's colour at (x, y), its samples averaged over the background."""
    acc = [0.0, 0.0, 0.0]
    for sy in range(SS):
        for sx in range(SS):
            r, g, b, a = pixel(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
            for i, c in enumerate((r, g, b)):
                acc[i] += (c * a + background[i] * (255 - a)) / 255
    return [v / (SS * SS) for v in acc]


# The tables of the JPEG standard's annex K: quantisation at quality 50, and
# the Huffman codes of the DC and AC coefficients (bit counts, then values).
LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57,
          69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64,
          81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
            99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d], bytes.fromhex(
    '01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25'
    '262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778797a83'
    '8485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3'
    'd4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa'))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    '000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718'
    '191a262728292a35363738393a434445464748494a535455565758595a636465666768696a737475767778797a'
    '82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9ca'
    'd2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa'))
ZIGZAG = sorted(range(64), key=lambda i: (i // 8 + i % 8, (i % 8) if (i // 8 + i % 8) % 2 == 0 else i // 8))


def huffman_codes(table):
    counts, values = table
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def write_jpeg(path, width, height, pixel, quality=85):
    """A baseline JPEG (YCbCr, no subsampling) of pixel(x, y) -> (r, g, b, a) on white."""
    scale = 5000 / quality if quality < 50 else 200 - 2 * quality

    def quantiser(base):
        return [min(255, max(1, (q * scale + 50) // 100)) for q in base]

    tables = [quantiser(LUMA_Q), quantiser(CHROMA_Q)]
    codes = [(huffman_codes(DC_LUMA), huffman_codes(AC_LUMA)),
             (huffman_codes(DC_CHROMA), huffman_codes(AC_CHROMA))]
    cosines = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1)
                for x in range(8)] for u in range(8)]
    planes = [[[0.0] * width for _ in range(height)] for _ in range(3)]
    for y in range(height):
        for x in range(width):
            r, g, b = sampled(pixel, x, y)
            planes[0][y][x] = 0.299 * r + 0.587 * g + 0.114 * b - 128
            planes[1][y][x] = -0.168736 * r - 0.331264 * g + 0.5 * b
            planes[2][y][x] = 0.5 * r - 0.418688 * g - 0.081312 * b

    out = bytearray()
    bits = [0, 0]  # pending value, its bit count

    def put(value, length):
        bits[0] = (bits[0] << length) | (value & ((1 << length) - 1))
        bits[1] += length
        while bits[1] >= 8:
            byte = (bits[0] >> (bits[1] - 8)) & 0xFF
            out.append(byte)
            if byte == 0xFF:
                out.append(0)
            bits[1] -= 8
        bits[0] &= (1 << bits[1]) - 1

    def category(v):
        return 0 if v == 0 else abs(v).bit_length()

    def put_value(v, size):
        put(v if v >= 0 else v + (1 << size) - 1, size)

    previous = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            for c in range(3):
                block = [planes[c][min(by + i // 8, height - 1)][min(bx + i % 8, width - 1)] for i in range(64)]
                coefficients = []
                for v in range(8):
                    for u in range(8):
                        total = sum(cosines[u][x] * cosines[v][y] * block[y * 8 + x]
                                    for y in range(8) for x in range(8))
                        coefficients.append(round(total / 4 / tables[min(c, 1)][v * 8 + u]))
                dc_codes, ac_codes = codes[min(c, 1)]
                diff = coefficients[0] - previous[c]
                previous[c] = coefficients[0]
                size = category(diff)
                put(*dc_codes[size])
                put_value(diff, size)
                run = 0
                for k in ZIGZAG[1:]:
                    v = coefficients[k]
                    if v == 0:
                        run += 1
                        continue
                    while run > 15:
                        put(*ac_codes[0xF0])
                        run -= 16
                    size = category(v)
                    put(*ac_codes[(run << 4) | size])
                    put_value(v, size)
                    run = 0
                if run:
                    put(*ac_codes[0x00])
    if bits[1]:
        put((1 << (8 - bits[1])) - 1, 8 - bits[1])

    def segment(marker, data):
        return bytes([0xFF, marker]) + struct.pack('>H', len(data) + 2) + data

    head = b'\xff\xd8' + segment(0xE0, b'JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00')
    for number, table in enumerate(tables):
        head += segment(0xDB, bytes([number]) + bytes(table[k] for k in ZIGZAG))
    head += segment(0xC0, struct.pack('>BHHB', 8, height, width, 3) +
                    bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    for kind, number, (counts, values) in [(0, 0, DC_LUMA), (1, 0, AC_LUMA), (0, 1, DC_CHROMA), (1, 1, AC_CHROMA)]:
        head += segment(0xC4, bytes([(kind << 4) | number] + counts) + bytes(values))
    head += segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(head + bytes(out) + b'\xff\xd9')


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


def session_end_picture():
    width, height = 320, 240

    def pixel(x, y):
        back = mix((234, 234, 234), (205, 214, 222), y / height) + (255,)
        # an hourglass whose sand has run out
        glass = (24, 142, 199, 255)
        sand = (227, 141, 55, 255)
        if 96 < x < 224 and (56 < y < 66 or 174 < y < 184):
            return (55, 55, 55, 255)
        half = abs(y - 120)
        if 66 <= y <= 174 and abs(x - 160) < 6 + half * 0.95:
            if y > 150 and abs(x - 160) < (y - 150) * 2.2:
                return sand
            inner = abs(x - 160) < 2 + half * 0.95 - 4
            return mix(glass[:3], (255, 255, 255), 0.75) + (255,) if inner else glass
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
    write_jpeg(ROOT / 'files' / 'images' / 'Orventa_TerminateTemplate.jpg', *session_end_picture())


if __name__ == '__main__':
    main()
