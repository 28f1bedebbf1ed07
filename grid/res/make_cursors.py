#!/usr/bin/env python3
"""Draws the grid's cursors and writes them as cursor files beside this script:
8800 column boundary (a two-way horizontal arrow through a split bar, 32x32 and 16x16,
hot spot at the centre), 7003 boundary of a zero-width column (the bar with an arrow
to the right only), 7004 row boundary (a two-way vertical arrow through a split bar),
7005 boundary of a zero-height row (the arrow downwards only), 8803 head-cell move
(an arrow pointer with a small plus sign, hot spot at the tip). Each frame is a
32-bit device-independent bitmap with its AND mask: black strokes outlined in white
on a see-through ground."""
import struct
from pathlib import Path

HERE = Path(__file__).parent


def blank(size):
    return [[" "] * size for _ in range(size)]


def put(img, x, y, c="X"):
    if 0 <= y < len(img) and 0 <= x < len(img):
        img[y][x] = c


def outline(img):
    size = len(img)
    out = [row[:] for row in img]
    for y in range(size):
        for x in range(size):
            if img[y][x] != "X":
                continue
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if 0 <= x + dx < size and 0 <= y + dy < size and img[y + dy][x + dx] == " ":
                        out[y + dy][x + dx] = "."
    return out


def horizontal(size, left=True, right=True):
    img = blank(size)
    c = size // 2
    bar = max(1, size // 16)
    arm = size // 2 - 2
    head = max(2, size // 8)
    for y in range(c - size // 4, c + size // 4 + 1):  # the split bar: two strokes
        put(img, c - bar, y)
        put(img, c + bar, y)
    for x in range(c - arm if left else c, c + arm + 1 if right else c + 1):
        put(img, x, c)
    for k in range(head + 1):
        for d in range(-k, k + 1):
            if left:
                put(img, c - arm + k, c + d)
            if right:
                put(img, c + arm - k, c + d)
    return outline(img)


def vertical(size, up=True, down=True):
    img = horizontal(size, up, down)
    return [[img[x][y] for x in range(size)] for y in range(size)]


def pointer_plus(size):
    img = blank(size)
    for y in range(size * 5 // 8):  # the arrow: a right triangle from the tip
        for x in range(y // 2 + 1):
            put(img, x, y)
    for y in range(size * 5 // 8, size * 3 // 4):  # its tail
        for x in range(size // 8, size // 8 + 2):
            put(img, x + (y - size * 5 // 8) // 2, y)
    c = size * 3 // 4
    for d in range(-3, 4):  # the plus sign
        put(img, c + d, c)
        put(img, c, c + d)
    return outline(img)


def frame(img):
    size = len(img)
    head = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b""
    for y in reversed(range(size)):
        for x in range(size):
            p = img[y][x]
            colour += bytes((0, 0, 0, 255)) if p == "X" else bytes((255, 255, 255, 255)) if p == "." else bytes(4)
    stride = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if img[y][x] == " ":
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    return head + colour + mask


def cursor(frames):
    out = struct.pack("<HHH", 0, 2, len(frames))
    offset = 6 + 16 * len(frames)
    data = b""
    for img, hot in frames:
        body = frame(img)
        size = len(img)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, hot[0], hot[1], len(body), offset + len(data))
        data += body
    return out + data


(HERE / "colsize.cur").write_bytes(cursor([(horizontal(32), (16, 16)), (horizontal(16), (8, 8))]))
(HERE / "colsize_zero.cur").write_bytes(cursor([(horizontal(32, left=False), (16, 16))]))
(HERE / "rowsize.cur").write_bytes(cursor([(vertical(32), (16, 16))]))
(HERE / "rowsize_zero.cur").write_bytes(cursor([(vertical(32, up=False), (16, 16))]))
(HERE / "cellmove.cur").write_bytes(cursor([(pointer_plus(32), (0, 0))]))
