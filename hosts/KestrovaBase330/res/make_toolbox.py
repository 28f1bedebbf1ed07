#!/usr/bin/env python3
"""Writes the base control's toolbox bitmap: what the control paints, a black
ellipse on white, 16x15 pixels at 24 bits per pixel."""
import struct
from pathlib import Path

W, H = 16, 15


def pixel(x, y):
    # On the ellipse inscribed in the picture when the point lies within half a
    # pixel of its outline.
    cx, cy, rx, ry = (W - 1) / 2, (H - 1) / 2, (W - 2) / 2, (H - 2) / 2
    d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
    return (0, 0, 0) if abs(d - 1) < 0.22 else (255, 255, 255)


def main():
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    (Path(__file__).parent / "toolbox.bmp").write_bytes(head + info + data)


if __name__ == "__main__":
    main()
