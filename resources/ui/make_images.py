#!/usr/bin/env python3
"""Writes the small images of the in-house controls: the icon set that stands in for the
standard message icons, the keyboard and show-password button strips (24-bit bitmaps, four
states side by side) and a five-state PNG strip the control tests draw."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp_rows(width, height, pixel):
    """Bottom-up 24-bit rows, padded to four bytes."""
    rows = b""
    for y in range(height - 1, -1, -1):
        row = b"".join(struct.pack("BBB", *reversed(pixel(x, y))) for x in range(width))
        rows += row + b"\0" * ((4 - len(row) % 4) % 4)
    return rows


def write_bmp(name, width, height, pixel):
    rows = bmp_rows(width, height, pixel)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(header + info + rows)


def strip(colours, size):
    w, h = size

    def pixel(x, y):
        i, lx = divmod(x, w)
        if lx == 0 and y == 0:
            return (0, 0, 0)  # the mask colour: transparent in a masked image list
        return colours[i]
    return pixel


def write_ico(name, colour):
    images = []
    for size in (48, 32, 16):
        xor = b""
        for y in range(size - 1, -1, -1):
            for x in range(size):
                edge = x in (0, size - 1) or y in (0, size - 1)
                r, g, b = (255, 255, 255) if edge else colour
                xor += struct.pack("BBBB", b, g, r, 255)
        and_row = (size + 31) // 32 * 4
        mask = b"\0" * (and_row * size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        images.append((size, header + xor + mask))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def write_png(name, width, height, pixel):
    raw = b""
    for y in range(height):
        raw += b"\0" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


if __name__ == "__main__":
    icons = [(90, 90, 200), (200, 40, 40), (40, 120, 220), (40, 160, 90),
             (230, 180, 30), (120, 60, 160), (240, 140, 20), (20, 160, 160)]
    for i, colour in enumerate(icons):
        write_ico("message_%d.ico" % i, colour)
    write_bmp("keyboard.bmp", 80, 16, strip([(48, 112, 192), (64, 160, 240), (32, 64, 128), (160, 160, 160)], (20, 16)))
    write_bmp("keyboard_ambro.bmp", 80, 16, strip([(192, 112, 48), (240, 160, 64), (128, 64, 32), (160, 160, 160)], (20, 16)))
    write_bmp("keyboard_dulvi.bmp", 80, 16, strip([(48, 160, 96), (64, 208, 128), (32, 96, 64), (160, 160, 160)], (20, 16)))
    write_bmp("show_password.bmp", 64, 16, strip([(96, 96, 96), (128, 128, 128), (48, 48, 48), (200, 200, 200)], (16, 16)))
    colours = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255), (255, 0, 255, 255)]
    write_png(os.path.join("..", "..", "tests", "ui", "controls", "strip.png"), 40, 8, lambda x, y: colours[x // 8])
