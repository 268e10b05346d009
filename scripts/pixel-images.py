#!/usr/bin/env python3
"""Turns a text file of 16x16 pixel images into a 16-colour BMP strip (transparent pixels in
magenta, the image list's mask colour) and an icon of one of them (16x16 and 32x32).

    pixel-images.py SOURCE.txt STRIP.bmp ICON.ico ICON-IMAGE-NAME
"""
import struct
import sys

# The 16 colours of the VGA palette, in its order; '.' is transparent (magenta in the strip).
COLOURS = [
    ('k', (0, 0, 0)), ('r', (128, 0, 0)), ('g', (0, 128, 0)), ('y', (128, 128, 0)),
    ('b', (0, 0, 128)), ('m', (128, 0, 128)), ('t', (0, 128, 128)), ('s', (192, 192, 192)),
    ('d', (128, 128, 128)), ('R', (255, 0, 0)), ('G', (0, 255, 0)), ('Y', (255, 255, 0)),
    ('B', (0, 0, 255)), ('.', (255, 0, 255)), ('C', (0, 255, 255)), ('w', (255, 255, 255)),
]
INDEX = {c: i for i, (c, _) in enumerate(COLOURS)}
SIZE = 16


def read_images(path):
    images, name, rows = [], None, []
    for number, line in enumerate(open(path, encoding='ascii'), 1):
        line = line.rstrip('\n')
        if line.startswith('#') or (not line.strip() and name is None):
            continue
        if line.startswith('image '):
            name, rows = line.split(None, 1)[1].strip(), []
            continue
        if name is None:
            sys.exit(f'{path}:{number}: pixels before an "image" line')
        if not line.strip():
            continue
        if len(line) != SIZE or any(c not in INDEX for c in line):
            sys.exit(f'{path}:{number}: image {name}: a row is {SIZE} of the palette characters')
        rows.append(line)
        if len(rows) == SIZE:
            images.append((name, rows))
            name = None
    if name is not None:
        sys.exit(f'{path}: image {name} has {len(rows)} rows, not {SIZE}')
    return images


def palette():
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for _, (r, g, b) in COLOURS)


def pack4(indices):
    """4-bit pixels of one row, padded to a multiple of 4 bytes."""
    data = bytearray()
    for i in range(0, len(indices), 2):
        low = indices[i + 1] if i + 1 < len(indices) else 0
        data.append((indices[i] << 4) | low)
    while len(data) % 4:
        data.append(0)
    return bytes(data)


def pack1(bits):
    data = bytearray()
    for i in range(0, len(bits), 8):
        byte = 0
        for j, bit in enumerate(bits[i:i + 8]):
            byte |= bit << (7 - j)
        data.append(byte)
    while len(data) % 4:
        data.append(0)
    return bytes(data)


def info_header(width, height, bits):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0, 0, 0, 16, 0)


def strip(images):
    width = SIZE * len(images)
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        rows.append(pack4([INDEX[c] for _, image in images for c in image[y]]))
    body = info_header(width, SIZE, 4) + palette() + b''.join(rows)
    return struct.pack('<2sIHHI', b'BM', 14 + len(body), 0, 0, 14 + 40 + 64) + body


def icon_image(rows, scale):
    size = SIZE * scale
    pixels = [[rows[y // scale][x // scale] for x in range(size)] for y in range(size)]
    xor = b''.join(pack4([0 if c == '.' else INDEX[c] for c in pixels[y]]) for y in range(size - 1, -1, -1))
    mask = b''.join(pack1([1 if c == '.' else 0 for c in pixels[y]]) for y in range(size - 1, -1, -1))
    return info_header(size, size * 2, 4) + palette() + xor + mask


def icon(rows):
    images = [icon_image(rows, 1), icon_image(rows, 2)]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for scale, data in zip((1, 2), images):
        out += struct.pack('<BBBBHHII', SIZE * scale, SIZE * scale, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, strip_path, icon_path, icon_name = sys.argv[1:]
    images = read_images(source)
    names = [n for n, _ in images]
    if icon_name not in names:
        sys.exit(f'{source}: no image named {icon_name}')
    open(strip_path, 'wb').write(strip(images))
    open(icon_path, 'wb').write(icon(images[names.index(icon_name)][1]))


main()
