#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs square PNG images into one Windows icon file (.ico), each image stored as PNG.

Usage: make_ico.py OUTPUT.ico IMAGE.png...

Windows reads PNG-compressed icon images since Vista, at every size; the build renders
MAINICON.svg with rsvg-convert at 16, 24, 32, 48, 64, 128 and 256 pixels and packs them here.
Layout: ICONDIR (reserved 0, type 1, count), one 16-byte ICONDIRENTRY per image (width and
height, 0 meaning 256; no palette; 1 plane; 32 bits per pixel; size and offset of its data),
then the PNG files one after another.
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(data, name):
    # The IHDR chunk comes first: length, "IHDR", then width and height, big-endian.
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"make_ico.py: {name} is not a PNG file")
    return struct.unpack(">II", data[16:24])


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__.splitlines()[2])
    output, names = argv[1], argv[2:]
    images = []
    for name in names:
        with open(name, "rb") as f:
            data = f.read()
        width, height = png_size(data, name)
        if width != height or not 1 <= width <= 256:
            sys.exit(f"make_ico.py: {name} is {width}x{height}; an icon image is square, 1 to 256")
        images.append((width, data))
    images.sort(key=lambda image: image[0])
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, payload = b"", b""
    for width, data in images:
        side = 0 if width == 256 else width
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        payload += data
    with open(output, "wb") as f:
        f.write(header + entries + payload)


if __name__ == "__main__":
    main(sys.argv)
