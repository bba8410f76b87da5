"""Small .ico files made for the tests: bitmap images of one colour, PNG images of noise."""

import random
import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def bitmap_image(size, rgb):
    """A 32-bit bitmap image of one opaque colour, as a .ico stores it (height doubled for the
    AND mask behind the colours)."""
    return disc_image(size, rgb, rgb)


def disc_image(size, disc, ground):
    """A 32-bit bitmap image of a disc of one colour on a ground of another."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b""
    for y in range(size):
        for x in range(size):
            inside = (x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2 < (0.34 * size) ** 2
            red, green, blue = disc if inside else ground
            pixels += bytes([blue, green, red, 255])
    return header + pixels + bytes((size + 31) // 32 * 4 * size)


def png_image(size, seed=25):
    """A PNG image of random RGBA pixels, which deflate cannot shrink: about 4 * size² bytes."""
    rnd = random.Random(seed)
    rows = b"".join(b"\0" + rnd.randbytes(4 * size) for _ in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))


def icon_file(images):
    """The .ico of (size, image bytes) pairs."""
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        head += struct.pack("<BBBBHHII", size & 0xFF, size & 0xFF, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return head + body


def one_colour_icon(rgb, sizes=(16, 32, 48), png_size=None):
    """An icon of bitmap images of the colour, with a noisy PNG image of png_size too when asked."""
    images = [(size, bitmap_image(size, rgb)) for size in sizes]
    if png_size:
        images.append((png_size, png_image(png_size)))
    return icon_file(images)
