#!/usr/bin/env python3
"""Moves a linked PE image's headers together so that they take 512 bytes of the file, not 1,024.

Usage: compact_pe_headers.py EXE   (rewrites EXE in place)

The linker puts a 64-byte DOS program behind the DOS header and the PE headers at 0x80; with
five section headers they then end 64 bytes past 512, and the file stores them in 1,024 bytes
(its alignment is 512). Without that DOS program (which only prints that the file needs
Windows) the PE headers start at 0x40, right behind the DOS header, and everything fits in one
512-byte unit. So this drops it, sets SizeOfHeaders to 512, moves every section 512 bytes
towards the start (their addresses in memory stay as they are) and computes the checksum again.
An image whose headers would not fit, or that is laid out otherwise (already compact, with a
certificate table), is left alone with a message and exit status 1.
"""

import struct
import sys

DOS_HEADER_SIZE = 64
NEW_HEADER_AT = 60  # e_lfanew
FILE_ALIGNMENT = 512
SIGNATURE_AND_FILE_HEADER = 24
SECTION_HEADER_SIZE = 40
CHECKSUM_AT = 64  # in the optional header
SIZE_OF_HEADERS_AT = 60
FILE_ALIGNMENT_AT = 36
CERTIFICATE_DIRECTORY_AT = 96 + 4 * 8


def checksum(image, field):
    """The PE checksum: the 16-bit words summed with their carries, the checksum field as 0,
    plus the file's length."""
    data = image[:field] + b"\0\0\0\0" + image[field + 4:]
    if len(data) % 2:
        data += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", data):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total & 0xFFFF) + len(image)


def compact(image):
    """The image with its headers in the first 512 bytes; raises ValueError when it cannot."""
    pe, = struct.unpack_from("<I", image, NEW_HEADER_AT)
    if image[:2] != b"MZ" or image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    count, = struct.unpack_from("<H", image, pe + 6)
    optional_size, = struct.unpack_from("<H", image, pe + 20)
    optional = pe + SIGNATURE_AND_FILE_HEADER
    headers_end = optional + optional_size + SECTION_HEADER_SIZE * count
    old_size, = struct.unpack_from("<I", image, optional + SIZE_OF_HEADERS_AT)
    alignment, = struct.unpack_from("<I", image, optional + FILE_ALIGNMENT_AT)
    certificates, = struct.unpack_from("<I", image, optional + CERTIFICATE_DIRECTORY_AT)
    shift = pe - DOS_HEADER_SIZE
    if (alignment != FILE_ALIGNMENT or certificates != 0 or shift <= 0
            or headers_end - shift > FILE_ALIGNMENT or old_size != 2 * FILE_ALIGNMENT):
        raise ValueError("headers not as the linker lays them out, or they would not fit")
    moved = old_size - FILE_ALIGNMENT
    headers = bytearray(image[:DOS_HEADER_SIZE] + image[pe:headers_end])
    headers += bytes(FILE_ALIGNMENT - len(headers))
    struct.pack_into("<I", headers, NEW_HEADER_AT, DOS_HEADER_SIZE)
    optional -= shift
    struct.pack_into("<I", headers, optional + SIZE_OF_HEADERS_AT, FILE_ALIGNMENT)
    table = optional + optional_size
    for i in range(count):
        pointer_at = table + SECTION_HEADER_SIZE * i + 20  # PointerToRawData
        pointer, = struct.unpack_from("<I", headers, pointer_at)
        if pointer:
            struct.pack_into("<I", headers, pointer_at, pointer - moved)
    result = bytearray(headers + image[old_size:])
    struct.pack_into("<I", result, optional + CHECKSUM_AT, checksum(result, optional + CHECKSUM_AT))
    return bytes(result)


def main(arguments):
    if len(arguments) != 1:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    path = arguments[0]
    with open(path, "rb") as file:
        image = file.read()
    try:
        result = compact(image)
    except (ValueError, struct.error) as error:
        print(f"compact_pe_headers: {path}: {error}", file=sys.stderr)
        return 1
    with open(path, "wb") as file:
        file.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
