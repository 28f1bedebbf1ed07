#!/usr/bin/env python3
"""Writes the pictures of the desktop program's resources: the About box logo (a
white "K" in a blue disc on the teal the box draws transparent, 48x48) and the
start image (a blue band fading to white with a thin rule, 400x180). Both are
16-colour bitmaps."""
import struct
from pathlib import Path

HERE = Path(__file__).parent

TEAL = (128, 128, 0)  # BGR of the transparent colour 0x808000


def write_bmp4(path, width, height, palette, pixel):
    """pixel(x, y) gives a palette index; rows are stored bottom-up."""
    row_bytes = ((width + 1) // 2 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(width):
            index = pixel(x, y)
            if x % 2 == 0:
                row[x // 2] |= index << 4
            else:
                row[x // 2] |= index
        data += row
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (b, g, r) in palette)
    pal += b"\0" * (64 - len(pal))
    offset = 14 + 40 + 64
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    path.write_bytes(head + info + pal + data)


def near_segment(fx, fy, x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((fx - x0) * dx + (fy - y0) * dy) / (dx * dx + dy * dy)))
    px, py = x0 + t * dx, y0 + t * dy
    return (fx - px) ** 2 + (fy - py) ** 2 <= width * width


def logo(x, y):
    fx, fy = x + 0.5, y + 0.5
    if (fx - 24) ** 2 + (fy - 24) ** 2 > 22 * 22:
        return 0
    for seg in ((17, 12, 17, 36), (18, 25, 31, 12), (21, 23, 32, 36)):
        if near_segment(fx, fy, *seg, 2.2):
            return 2
    return 1


def startup(x, y):
    if 150 <= y < 152 and 20 <= x < 380:
        return 1
    if y < 120:
        return 1 + min(7, y * 8 // 120)
    return 9


def main():
    write_bmp4(HERE / "logo.bmp", 48, 48, [TEAL, (160, 80, 30), (255, 255, 255)], logo)
    shades = [(160, 80, 30)] + [(160 + i * 12, 80 + i * 22, 30 + i * 30) for i in range(1, 8)]
    write_bmp4(HERE / "startup.bmp", 400, 180, [TEAL] + shades + [(255, 255, 255)], startup)


if __name__ == "__main__":
    main()
