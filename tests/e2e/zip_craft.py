"""Zip archives written here byte for byte, where the point is a record that the usual writers
do not make: sizes above 4 GiB without the data, long or odd names, large extra fields, Unicode
path blocks, chosen host systems."""

import struct
import zlib

UNIX_30 = 3 << 8 | 30  # version made by: host 3 (Unix), zip 3.0
DOS_20 = 0 << 8 | 20


def extra_block(tag, data):
    return struct.pack("<HH", tag, len(data)) + data


def unicode_path(name, raw_name, crc_change=0):
    """An Info-ZIP Unicode path block naming the entry whose stored name is raw_name."""
    return extra_block(0x7075, b"\x01" + struct.pack("<I", zlib.crc32(raw_name) ^ crc_change) + name.encode())


class Entry:
    """One stored entry. `size` above 4 GiB is recorded in a zip64 block (the data stay empty)."""

    def __init__(self, name, data=b"", size=None, flags=0, made_by=UNIX_30, extra=b"", comment=b""):
        self.name = name if isinstance(name, bytes) else name.encode()
        self.data, self.flags, self.made_by, self.extra, self.comment = data, flags, made_by, extra, comment
        self.size = len(data) if size is None else size


def crafted_zip(entries, comment=b""):
    """The archive with its offsets counted from its first byte."""
    body, directory = b"", b""
    for e in entries:
        crc = zlib.crc32(e.data)
        big = e.size > 0xFFFFFFFE
        needed = 45 if big else 20
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, needed, e.flags, 0, 0, 0x21, crc, len(e.data),
                            len(e.data), len(e.name), 0) + e.name
        extra = (extra_block(0x0001, struct.pack("<Q", e.size)) if big else b"") + e.extra
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e.made_by, needed, e.flags, 0, 0, 0x21, crc,
                                 len(e.data), 0xFFFFFFFF if big else e.size, len(e.name), len(extra),
                                 len(e.comment), 0, 0, 0, len(body)) + e.name + extra + e.comment
        body += local + e.data
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), len(body),
                      len(comment))
    return body + directory + end + comment
