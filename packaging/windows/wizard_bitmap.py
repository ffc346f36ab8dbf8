#!/usr/bin/env python3
"""wizard_bitmap.py OUT.bmp WIDTH HEIGHT ICON.png: the picture beside the
installer's first and last pages, a 24-bit BMP of WIDTH x HEIGHT pixels, white
with the icon (an 8-bit RGBA PNG, as rsvg-convert draws it) centred in its top
part."""
import struct
import sys
import zlib


def read_rgba_png(path):
    """The PNG's width, height and rows of RGBA bytes, unfiltered."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise SystemExit(f"{path}: not an 8-bit RGBA PNG without interlacing")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 4 * width
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            up_left = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def main(out, width, height, icon):
    width, height = int(width), int(height)
    side, _, icon_rows = read_rgba_png(icon)
    left, top = (width - side) // 2, (height // 2 - side) // 2
    row_bytes = (3 * width + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up
        line = bytearray(b"\xff" * (3 * width))
        if top <= y < top + side:
            source = icon_rows[y - top]
            for x in range(side):
                r, g, b, a = source[4 * x:4 * x + 4]
                on_white = [(c * a + 255 * (255 - a)) // 255 for c in (b, g, r)]
                line[3 * (left + x):3 * (left + x) + 3] = bytes(on_white)
        pixels += line + b"\0" * (row_bytes - 3 * width)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(out, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main(*sys.argv[1:])
