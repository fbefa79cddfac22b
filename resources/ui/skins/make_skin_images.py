#!/usr/bin/env python3
"""Writes the images of the three skins: for each skin a window frame, a strip of caption
buttons, a strip of push-button states, a strip of check-box states and the scroll-bar parts,
as PNG files with an alpha channel. Run it after changing a colour; the files are kept in the
tree so that a build needs no Python image step."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# name: (caption colour, face colour, frame edge colour, accent colour)
SKINS = {
    "ServerManagerMORV": ((0, 61, 122), (243, 245, 248), (0, 41, 82), (0, 120, 212)),
    "Q7SetupAmbro": ((34, 110, 74), (244, 247, 244), (20, 76, 50), (232, 150, 38)),
    "ServerManagerTYPE1": ((45, 52, 64), (240, 240, 240), (28, 32, 40), (84, 140, 200)),
}


def png(width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *pixel(x, y)) for x in range(width))
                   for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def frame(caption, face, edge, _accent):
    """A 48 x 48 frame: one-pixel edge, 24-pixel caption, 4-pixel border, cut into nine parts."""
    def pixel(x, y):
        if x in (0, 47) or y in (0, 47):
            return edge + (255,)
        if y < 24:
            return mix(caption, (255, 255, 255), 0.12 * (24 - y) / 24) + (255,)
        if x < 4 or x > 43 or y > 43:
            return caption + (255,)
        return face + (255,)
    return png(48, 48, pixel)


def caption_buttons(caption, _face, _edge, _accent):
    """Close, maximise, restore and minimise, 19 x 19 each, side by side."""
    def pixel(x, y):
        i, lx = divmod(x, 19)
        inside = 4 <= lx <= 14 and 4 <= y <= 14
        if i == 0 and inside and (lx - 4 == y - 4 or lx - 4 == 14 - y):
            return (255, 255, 255, 255)
        if i in (1, 2) and inside and (lx in (4, 14) or y in (4, 14)):
            return (255, 255, 255, 255)
        if i == 3 and 4 <= lx <= 14 and y == 13:
            return (255, 255, 255, 255)
        corner = (lx, y) in ((0, 0), (18, 0), (0, 18), (18, 18))
        return caption + (0 if corner else 255,)
    return png(19 * 4, 19, pixel)


def push_button(_caption, face, edge, accent):
    """Normal, hot, pressed, disabled and default states, 24 x 24 each."""
    states = [face, mix(face, accent, 0.15), mix(face, accent, 0.35), mix(face, (200, 200, 200), 0.5), face]
    borders = [mix(edge, face, 0.5), accent, accent, (190, 190, 190), accent]

    def pixel(x, y):
        i, lx = divmod(x, 24)
        border = lx in (0, 23) or y in (0, 23)
        if i == 4 and (lx in (1, 22) or y in (1, 22)):
            return accent + (255,)
        return (borders[i] if border else states[i]) + (255,)
    return png(24 * 5, 24, pixel)


def check_box(_caption, face, edge, accent):
    """Unchecked and checked, each normal, hot, pressed and disabled: eight 13 x 13 boxes."""
    def pixel(x, y):
        i, lx = divmod(x, 13)
        checked, state = divmod(i, 4)
        colour = (190, 190, 190) if state == 3 else accent if state else mix(edge, face, 0.4)
        if lx in (0, 12) or y in (0, 12):
            return colour + (255,)
        if checked and 3 <= lx <= 9 and 3 <= y <= 9:
            return colour + (255,)
        return face + (255,)
    return png(13 * 8, 13, pixel)


def scroll_bar(_caption, face, edge, accent):
    """Arrow buttons, thumb and track, 17 x 17 each."""
    def pixel(x, y):
        i, lx = divmod(x, 17)
        if i == 3:
            return mix(face, edge, 0.08) + (255,)
        if i == 2:
            return (accent if 3 <= lx <= 13 else mix(face, edge, 0.08)) + (255,)
        arrow = abs(lx - 8) <= (y - 5 if i == 0 else 11 - y) and 5 <= y <= 11
        return (edge if arrow else face) + (255,)
    return png(17 * 4, 17, pixel)


PARTS = {
    "Frame": frame,
    "CaptionButtons": caption_buttons,
    "PushButton": push_button,
    "CheckBox": check_box,
    "ScrollBar": scroll_bar,
}

if __name__ == "__main__":
    for skin, colours in SKINS.items():
        for part, draw in PARTS.items():
            with open(os.path.join(HERE, "%s_%s.png" % (skin, part)), "wb") as f:
                f.write(draw(*colours))
