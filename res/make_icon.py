#!/usr/bin/env python3
"""Makes quillo.ico from quillo-icon.xpm: the 32x32 image and a 16x16 one
reduced from it, each as a 32-bit BGRA bitmap with its AND mask.

    python3 res/make_icon.py    (rewrites res/quillo.ico)
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def read_xpm(path):
    """Pixels of a one-character-per-pixel XPM as rows of (r, g, b, a)."""
    with open(path) as f:
        strings = [line.split('"')[1] for line in f if line.lstrip().startswith('"')]
    width, height, colours, _ = (int(v) for v in strings[0].split())
    palette = {}
    for entry in strings[1:1 + colours]:
        key, value = entry[0], entry.split()[-1]
        palette[key] = (0, 0, 0, 0) if value == "None" else (
            int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
    rows = strings[1 + colours:1 + colours + height]
    assert len(rows) == height and all(len(r) == width for r in rows)
    return [[palette[c] for c in row] for row in rows]


def halve(pixels):
    """Each 2x2 block becomes one pixel: the mean colour of its opaque pixels,
    opaque when at least two of the four are."""
    out = []
    for y in range(0, len(pixels), 2):
        row = []
        for x in range(0, len(pixels[0]), 2):
            block = [pixels[y + dy][x + dx] for dy in (0, 1) for dx in (0, 1)]
            solid = [p for p in block if p[3]]
            if len(solid) < 2:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(sum(p[i] for p in solid) // len(solid) for i in range(3)) + (255,))
        out.append(row)
    return out


def icon_image(pixels):
    """One icon directory entry's image: BITMAPINFOHEADER (height doubled for
    the mask), bottom-up BGRA rows, then the 1-bit AND mask (1 = transparent)."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if not a:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colour + mask


def main():
    large = read_xpm(os.path.join(HERE, "quillo-icon.xpm"))
    images = [icon_image(large), icon_image(halve(large))]
    sizes = [len(large), len(large) // 2]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b"".join(images)
    with open(os.path.join(HERE, "quillo.ico"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
