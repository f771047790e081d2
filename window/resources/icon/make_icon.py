#!/usr/bin/env python3
"""Writes OstrelUpdater.ico, the updater's icon, from its text image.

OstrelUpdater.txt holds 32 lines of 32 characters: a hexadecimal digit (0-9, a-f) names an
entry of the standard 16-colour palette below, '.' a transparent pixel.

The icon holds five images of that one picture:
- 32 x 32 in 16 colours, the text image itself: a BITMAPINFOHEADER with twice the height
  (colour bitmap plus mask), the palette, the 4-bit colour bitmap bottom-up and the 1-bit AND
  mask bottom-up (set bits are transparent);
- 16, 24 and 48 px in 32-bit colour with alpha: the same layout with 32-bit BGRA rows;
- 256 px as a PNG (RGBA), the form Windows expects for that size.
The true-colour images are drawn from the text image enlarged sixteen times with Scale2x,
which follows its diagonal edges instead of repeating pixels; each size is that drawing reduced
by averaging the area every target pixel covers, so edges get partial alpha.

Run it after editing the text image and keep both files; the build only reads the .ico.
"""
import os
import struct
import sys
import zlib

SIZE = 32
TRUE_COLOUR_SIZES = (16, 24, 48, 256)
PNG_FROM = 256  # images this size and larger are stored as PNG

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


def scale2x(pixels):
    """Doubles an image of palette indices with Scale2x: a corner of a pixel takes the colour of
    the two neighbours that meet there when they agree, so a staircase edge becomes a diagonal.
    A corner is cut only where the staircase goes on past the pixel, so that a right angle (the
    pie's corner, the arrow's head) stays square."""
    size = len(pixels)

    def at(x, y):
        return pixels[min(max(y, 0), size - 1)][min(max(x, 0), size - 1)]

    doubled = [[None] * (size * 2) for _ in range(size * 2)]
    for y in range(size):
        for x in range(size):
            p, up, left, right, down = at(x, y), at(x, y - 1), at(x - 1, y), at(x + 1, y), at(x, y + 1)
            rising = p in (at(x + 1, y - 1), at(x - 1, y + 1))   # the edge goes on like "/"
            falling = p in (at(x - 1, y - 1), at(x + 1, y + 1))  # the edge goes on like "\"
            corners = [p, p, p, p]
            if up != down and left != right:
                if left == up and rising:
                    corners[0] = up
                if up == right and falling:
                    corners[1] = right
                if left == down and falling:
                    corners[2] = left
                if down == right and rising:
                    corners[3] = right
            doubled[y * 2][x * 2], doubled[y * 2][x * 2 + 1] = corners[0], corners[1]
            doubled[y * 2 + 1][x * 2], doubled[y * 2 + 1][x * 2 + 1] = corners[2], corners[3]
    return doubled


def reduce(pixels, size):
    """RGBA rows of the image of palette indices reduced to size x size: each target pixel
    averages the source area it covers, colours weighted by their opacity."""
    source = len(pixels)
    ratio = source / size
    # For each target column (and row): the source columns it covers, with the covered part.
    spans = []
    for target in range(size):
        start, end = target * ratio, (target + 1) * ratio
        span = []
        for s in range(int(start), min(source, int(end) + 1)):
            covered = min(end, s + 1) - max(start, s)
            if covered > 1e-9:
                span.append((s, covered))
        spans.append(span)
    rows = []
    for ty in range(size):
        row = []
        for tx in range(size):
            red = green = blue = alpha = 0.0
            for sy, wy in spans[ty]:
                line = pixels[sy]
                for sx, wx in spans[tx]:
                    index = line[sx]
                    if index is None:
                        continue
                    weight = wx * wy
                    r, g, b = PALETTE[index]
                    red += r * weight
                    green += g * weight
                    blue += b * weight
                    alpha += weight
            area = ratio * ratio
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(red / alpha), round(green / alpha), round(blue / alpha),
                            round(255 * alpha / area)))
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
    large = pixels
    for _ in range(4):  # 512 px: even the 256 px image is reduced, so its edges are smooth
        large = scale2x(large)
    images = [(SIZE, 16, 4, sixteen_colour_image(pixels))]
    for size in TRUE_COLOUR_SIZES:
        rgba = reduce(large, size)
        images.append((size, 0, 32, png_image(rgba) if size >= PNG_FROM else true_colour_image(rgba)))
    images.sort(key=lambda image: image[0])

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
