#!/usr/bin/env python3
"""ico.py OUT.ico IN.png...: an icon file holding the PNG pictures as they are
(Windows reads PNG entries in icons since Vista)."""
import struct
import sys


def main(out, pngs):
    images = [open(png, "rb").read() for png in pngs]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for image in images:
        width, height = struct.unpack(">II", image[16:24])  # the PNG's IHDR
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                               len(image), offset + len(data))
        data += image
    with open(out, "wb") as f:
        f.write(header + entries + data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
