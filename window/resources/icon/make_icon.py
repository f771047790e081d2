#!/usr/bin/env python3
"""Writes OstrelUpdater.ico, the updater's 32 x 32 16-colour icon, from its text image.

OstrelUpdater.txt holds 32 lines of 32 characters: a hexadecimal digit (0-9, a-f) names an
entry of the standard 16-colour palette below, '.' a transparent pixel. The icon holds one
image: a BITMAPINFOHEADER with twice the height (colour bitmap plus mask), the palette, the
4-bit colour bitmap bottom-up and the 1-bit AND mask bottom-up (set bits are transparent).

Run it after editing the text image and keep both files; the build only reads the .ico.
"""
import os
import struct
import sys

SIZE = 32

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


def icon_bytes(pixels):
    colour_rows = []
    mask_rows = []
    for line in reversed(pixels):  # both bitmaps are stored bottom-up
        colour = bytearray()
        for left, right in zip(line[0::2], line[1::2]):
            colour.append(((left or 0) << 4) | (right or 0))
        mask = bytearray(SIZE // 8)
        for x, index in enumerate(line):
            if index is None:
                mask[x // 8] |= 0x80 >> (x % 8)
        colour_rows.append(bytes(colour))  # 16 bytes: already a multiple of four
        mask_rows.append(bytes(mask))      # 4 bytes: already a multiple of four
    colour_bits = b"".join(colour_rows)
    mask_bits = b"".join(mask_rows)

    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(colour_bits) + len(mask_bits), 0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", blue, green, red, 0) for red, green, blue in PALETTE)
    image = header + palette + colour_bits + mask_bits

    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    pixels = read_image(os.path.join(here, "OstrelUpdater.txt"))
    with open(os.path.join(here, "OstrelUpdater.ico"), "wb") as target:
        target.write(icon_bytes(pixels))


if __name__ == "__main__":
    main()
