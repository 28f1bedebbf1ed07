#!/usr/bin/env python3
"""Writes the pictures of the control module's resources: the module icon (a
white "K" on a blue square, 32x32 and 16x16), the toolbox bitmaps of the two
controls (16x15) and the background of the report dialog (white behind its
heading, a blue rule, then the pale blue of its other texts; 16 colours)."""
import struct
from pathlib import Path

HERE = Path(__file__).parent

# Strokes of the letters on a 16-unit grid: (x0, y0, x1, y1) thick lines.
K = [(4, 3, 4, 13), (5, 8, 11, 3), (6, 7, 12, 13)]
P = [(4, 3, 4, 13), (4, 3, 10, 3), (10, 3, 11, 5), (11, 5, 11, 6), (11, 6, 10, 8), (10, 8, 4, 8)]


def on_stroke(strokes, fx, fy, width=1.2):
    for x0, y0, x1, y1 in strokes:
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0 if length2 == 0 else max(0.0, min(1.0, ((fx - x0) * dx + (fy - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        if (fx - px) ** 2 + (fy - py) ** 2 <= width * width:
            return True
    return False


def glyph_pixel(strokes, size, x, y):
    """BGRA of a letter in a rounded blue square."""
    fx, fy = (x + 0.5) * 16 / size, (y + 0.5) * 16 / size
    if on_stroke(strokes, fx, fy):
        return (255, 255, 255, 255)
    corner = 2.5
    cx = min(max(fx, corner), 16 - corner)
    cy = min(max(fy, corner), 16 - corner)
    if (fx - cx) ** 2 + (fy - cy) ** 2 > corner * corner:
        return (0, 0, 0, 0)
    shade = int(150 + 70 * fy / 16)
    return (shade, 90, 30, 255)


def icon_frame(size):
    head = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b""
    for y in reversed(range(size)):
        for x in range(size):
            colour += bytes(glyph_pixel(K, size, x, y))
    stride = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        row = bytearray(stride)
        for x in range(size):
            if glyph_pixel(K, size, x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    return head + colour + mask


def ico(sizes):
    frames = [(s, icon_frame(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(frames))
    offset = 6 + 16 * len(frames)
    data = b""
    for size, body in frames:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(body), offset + len(data))
        data += body
    return out + data


def bmp24(width, height, pixel, background=(192, 192, 192)):
    stride = (width * 3 + 3) // 4 * 4
    pixels = b""
    for y in reversed(range(height)):
        row = b""
        for x in range(width):
            b, g, r, a = pixel(x, y)
            row += bytes((b, g, r)) if a else bytes(background[::-1])
        pixels += row.ljust(stride, b"\0")
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def bmp4(width, height, index, palette):
    stride = ((width * 4 + 31) // 32) * 4
    pixels = b""
    for y in reversed(range(height)):
        row = bytearray(stride)
        for x in range(width):
            v = index(x, y) & 15
            row[x // 2] |= v << 4 if x % 2 == 0 else v
        pixels += bytes(row)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(pixels), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(colours)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + colours + pixels


def wash():
    # 273 x 186 dialog units of "MS Shell Dlg" 8 at 96 DPI: 410 x 302 pixels.
    width, height = 410, 302
    # White behind the heading, a rule shading from deep to light blue, the pale
    # field the other texts are drawn on.
    palette = [(229, 241, 251), (255, 255, 255)] + [(30 + 14 * i, 80 + 11 * i, 150 + 7 * i) for i in range(14)]

    def index(x, y):
        if y < 44:
            return 1
        if y < 47:
            return 2 + min(13, (x * 14) // width)
        return 0

    return bmp4(width, height, index, palette)


(HERE / "kestrovax.ico").write_bytes(ico([32, 16]))
(HERE / "toolbox_x.bmp").write_bytes(bmp24(16, 15, lambda x, y: glyph_pixel(K, 16, x, y)))
(HERE / "toolbox_p.bmp").write_bytes(bmp24(16, 15, lambda x, y: glyph_pixel(P, 16, x, y)))
(HERE / "report_back.bmp").write_bytes(wash())
