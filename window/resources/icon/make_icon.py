#!/usr/bin/env python3
"""Writes OstrelUpdater.ico, the updater's icon: a pie gauge three quarters full, in a white ring
with a dark rim, and an arrow pointing down into it.

The icon holds six images:
- 32 x 32 in 16 colours, for 16-colour displays: the text image OstrelUpdater.txt, 32 lines of
  32 characters, each a hexadecimal digit (0-9, a-f) naming an entry of the standard 16-colour
  palette below or '.' for a transparent pixel. It is stored as a BITMAPINFOHEADER with twice
  the height (colour bitmap plus mask), the palette, the 4-bit colour bitmap bottom-up and the
  1-bit AND mask bottom-up (set bits are transparent);
- 16, 24 and 32 px in 32-bit colour with alpha: the same layout with 32-bit BGRA rows, the form
  every part of Windows reads;
- 48 and 256 px as PNG (RGBA), which Windows reads since Vista: the form it expects at 256 px,
  and at 48 px a sixth of the bitmap's size.
The true-colour images are drawn from the picture's geometry (circles, the pie's edges, the
arrow), each pixel the average of 16 x 16 samples, so every edge is smooth at every size. At 16 and 24 px the
rings and the pie's edges lie on whole pixels where they cross the axes, and at 16, 24 and 32 px
so does the arrow, so that it reads as an arrow at those sizes.

Run it after editing the text image or the geometry, and keep both files; the build only reads
the .ico.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
TRUE_COLOUR_SIZES = (16, 24, 32, 48, 256)
PNG_FROM = 48  # images this size and larger are stored as PNG
SAMPLES = 16  # per pixel and axis

NAVY, BLUE, GREY, WHITE = (0, 0, 128), (0, 0, 255), (192, 192, 192), (255, 255, 255)
SHADOW = (0, 0, 0, 0.4)  # black, 40 % opaque

# The arrow on whole pixels at the small sizes: (top, bottom, left, right) of each of its bars, a
# shaft and a head that narrows by a pixel a side per row.
PIXEL_ARROWS = {
    16: [(8, 9, 7, 9), (9, 10, 5, 11), (10, 11, 6, 10), (11, 12, 7, 9)],
    24: [(13, 15, 14, 16), (15, 16, 12, 18), (16, 17, 13, 17), (17, 18, 14, 16)],
    32: [(18, 21, 18, 21), (21, 22, 16, 23), (22, 23, 17, 22), (23, 24, 18, 21), (24, 25, 19, 20)],
}

# The rings and the pie's edges at the small sizes, on whole pixels where they cross the axes.
# Elsewhere the picture's 32 units are scaled.
SMALL_GEOMETRY = {
    16: {"centre": 7.5, "outer": 7.5, "rim": 1, "ring": 1, "inner": 0, "edge_at": 7, "edge": 1, "shadow": 1},
    24: {"centre": 12, "outer": 11, "rim": 1, "ring": 2, "inner": 1, "edge_at": 12, "edge": 1, "shadow": 1},
}

# The standard 16-colour palette (red, green, blue), in the order Windows uses.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def read_image(path):
    with open(path, encoding="ascii") as source:
        rows = [line.rstrip("\r\n") for line in source]
    while rows and rows[-1] == "":
        rows.pop()
    if len(rows) != SIZE:
        sys.exit(f"{path}: {len(rows)} lines, expected {SIZE}")
    pixels = []
    for number, row in enumerate(rows, 1):
        if len(row) != SIZE:
            sys.exit(f"{path}:{number}: {len(row)} characters, expected {SIZE}")
        line = []
        for column, char in enumerate(row, 1):
            if char == ".":
                line.append(None)
            elif char in "0123456789abcdefABCDEF":
                line.append(int(char, 16))
            else:
                sys.exit(f"{path}:{number}:{column}: unexpected character {char!r}")
        pixels.append(line)
    return pixels


def and_mask_rows(transparent, size):
    """The 1-bit AND mask, bottom-up, each row padded to four bytes."""
    stride = (size + 31) // 32 * 4
    rows = []
    for y in reversed(range(size)):
        mask = bytearray(stride)
        for x in range(size):
            if transparent(x, y):
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(mask))
    return b"".join(rows)


def bitmap_header(size, bit_count, data_size):
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, data_size, 0, 0, 0, 0)


def sixteen_colour_image(pixels):
    colour_rows = []
    for line in reversed(pixels):  # both bitmaps are stored bottom-up
        colour = bytearray()
        for left, right in zip(line[0::2], line[1::2]):
            colour.append(((left or 0) << 4) | (right or 0))
        colour_rows.append(bytes(colour))  # 16 bytes: already a multiple of four
    colour_bits = b"".join(colour_rows)
    mask_bits = and_mask_rows(lambda x, y: pixels[y][x] is None, SIZE)
    palette = b"".join(struct.pack("<BBBB", blue, green, red, 0) for red, green, blue in PALETTE)
    return bitmap_header(SIZE, 4, len(colour_bits) + len(mask_bits)) + palette + colour_bits + mask_bits


def geometry(size):
    """The picture's circles and edges at size px, in pixels."""
    unit = size / 32
    g = SMALL_GEOMETRY.get(size) or {"centre": 16 * unit, "outer": 15 * unit, "rim": unit, "ring": 2 * unit,
                                     "inner": unit, "edge_at": 16 * unit, "edge": unit, "shadow": unit}
    white = g["outer"] - g["rim"]
    inner = white - g["ring"]
    return dict(g, unit=unit, white=white, inner=inner, pie=inner - g["inner"])


def in_arrow(size, g, x, y):
    bars = PIXEL_ARROWS.get(size)
    if bars:
        return any(top <= y < bottom and left <= x < right for top, bottom, left, right in bars)
    u = g["unit"]
    if 18 * u <= x < 21 * u and 18 * u <= y < 21 * u:
        return True
    # The head: 7 units wide at its top, narrowing by a unit a side per unit down.
    return 21 * u <= y and abs(x - 19.5 * u) < 3.5 * u - (y - 21 * u)


def sample(size, g, x, y):
    """The colour and opacity of the picture at the point (x, y)."""
    c = g["centre"]
    r = math.hypot(x - c, y - c)
    if r < g["pie"]:
        if in_arrow(size, g, x, y):
            return WHITE, 1.0
        at, end = g["edge_at"], g["edge_at"] + g["edge"]
        if (at <= x < end and y < end) or (at <= y < end and x < end):
            return NAVY, 1.0
        return (GREY if x < at and y < at else BLUE), 1.0
    if r < g["inner"]:
        return NAVY, 1.0
    if r < g["white"]:
        return WHITE, 1.0
    if r < g["outer"]:
        return NAVY, 1.0
    if math.hypot(x - c - g["shadow"], y - c - g["shadow"]) < g["outer"]:
        return SHADOW[:3], SHADOW[3]
    return (0, 0, 0), 0.0


def draw(size):
    """RGBA rows of the picture at size px: each pixel the average of SAMPLES x SAMPLES points,
    colours weighted by their opacity."""
    g = geometry(size)
    offsets = [(i + 0.5) / SAMPLES for i in range(SAMPLES)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            red = green = blue = alpha = 0.0
            for dy in offsets:
                for dx in offsets:
                    (r, gr, b), a = sample(size, g, px + dx, py + dy)
                    red += r * a
                    green += gr * a
                    blue += b * a
                    alpha += a
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(red / alpha), round(green / alpha), round(blue / alpha),
                            round(255 * alpha / SAMPLES ** 2)))
        rows.append(row)
    return rows


def true_colour_image(rgba):
    size = len(rgba)
    colour_bits = b"".join(bytes(channel for r, g, b, a in line for channel in (b, g, r, a))
                           for line in reversed(rgba))
    mask_bits = and_mask_rows(lambda x, y: rgba[y][x][3] == 0, size)
    return bitmap_header(size, 32, len(colour_bits) + len(mask_bits)) + colour_bits + mask_bits


def png_image(rgba):
    size = len(rgba)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(channel for pixel in line for channel in pixel) for line in rgba)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8 bits per channel, RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def icon_bytes(pixels):
    images = [(SIZE, 16, 4, sixteen_colour_image(pixels))]
    for size in TRUE_COLOUR_SIZES:
        rgba = draw(size)
        images.append((size, 0, 32, png_image(rgba) if size >= PNG_FROM else true_colour_image(rgba)))
    # By size; at one size the 16-colour image first.
    images.sort(key=lambda image: (image[0], image[2]))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, colours, bit_count, image in images:
        # A width or height of 256 is written as 0.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bit_count, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(image for _, _, _, image in images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pixels = read_image(os.path.join(here, "OstrelUpdater.txt"))
    with open(os.path.join(here, "OstrelUpdater.ico"), "wb") as target:
        target.write(icon_bytes(pixels))


if __name__ == "__main__":
    main()
