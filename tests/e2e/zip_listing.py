"""What the stub's file list should show for a zip archive, worked out independently of the stub:
Python's zipfile reads the central directory, and the stub's own rules are applied on top (which
end record counts, where a name comes from, which names are refused, how names and sizes are
written)."""

import io
import struct
import zipfile
import zlib

END_RECORD = b"PK\x05\x06"
LONGEST_TAIL = 22 + 0xFFFF
LONGEST_NAME = 500
EXTRA_READ_LIMIT = 2048
UNICODE_PATH_TAG = 0x7075
WIDE_LIMIT = 520  # UTF-16 units from which a converted name comes out empty


def end_record_position(data):
    """Where the stub takes the end record to be: the lowest signature in the tail whose comment
    reaches exactly to the end; None when there is none (the stub then reports message 9)."""
    start = max(0, len(data) - LONGEST_TAIL)
    if len(data) - start < 23:
        return None
    for i in range(start, len(data) - 21):
        if data[i:i + 4] == END_RECORD and i + 22 + struct.unpack_from("<H", data, i + 20)[0] == len(data):
            return i
    return None


def extra_block(extra, tag):
    """The data of the first block with the tag, walked the way the stub walks an extra field."""
    at, remaining = 0, len(extra)
    while remaining > 6:
        block_tag, size = struct.unpack_from("<HH", extra, at)
        remaining -= 4
        if block_tag == tag:
            return extra[at + 4:at + 4 + size] if size <= remaining else None
        remaining -= size
        at += size + 4
    return None


def text_of(data, code_page):
    """Bytes as text in a Windows code page; a byte that the code page leaves undefined stands for
    the character of the same number, as Windows converts it."""
    def character(byte):
        try:
            return bytes([byte]).decode(code_page)
        except UnicodeDecodeError:
            return chr(byte)
    return "".join(character(b) for b in data)


def is_non_ascii_utf8(data):
    """Whether the bytes are UTF-8 with at least one byte above 0x7F, as Unix and macOS writers
    store names without saying so."""
    try:
        data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return any(b > 0x7F for b in data)


def raw_name(info):
    """The name bytes as stored (zipfile gives them decoded)."""
    return info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")


def shown_name(info, ansi, oem):
    """The name as the list shows it and whether the stub accepts it. The stub runs in the UTF-8
    code page, so every character has its form; ansi and oem are the legacy code pages of the
    system's locale, in which names without a code page of their own are read."""
    raw = raw_name(info)
    extra = info.extra[:EXTRA_READ_LIMIT]
    unicode_path = extra_block(extra, UNICODE_PATH_TAG) if extra and info.create_version >= 20 else None
    if unicode_path and len(unicode_path) > 5 and unicode_path[0] == 1 and \
            struct.unpack_from("<I", unicode_path, 1)[0] == zlib.crc32(raw):
        source, code_page = unicode_path[5:], "utf-8"
    elif info.flag_bits & 0x800 or (info.create_system in (3, 19) and is_non_ascii_utf8(raw)):
        source, code_page = raw, "utf-8"
    elif info.create_system in (0, 6) or (info.create_system == 11 and info.create_version == 50):
        source, code_page = raw, oem
    else:
        source, code_page = raw, ansi
    if code_page == "utf-8":
        text = source.decode(code_page, errors="replace")
        exact = text.encode("utf-8") == source
    else:
        text, exact = text_of(source, code_page), True
    if source[:1] == b"\0" or len(text.encode("utf-16-le")) // 2 >= WIDE_LIMIT:
        return "", False
    name = text.split("\0")[0]
    return name.replace("/", "\\"), exact and bool(name) and "?" not in name


def size_text(size):
    return str(size) if size else ""


class Listing:
    """The stub's view of one archive: `items` [(name, size text)] in directory order, `refused`
    the names that get the invalid-name box (answered with OK), or `fatal` the message the stub
    ends with (9 or 5) instead of showing the list."""

    def __init__(self, items=(), refused=(), fatal=None):
        self.items, self.refused, self.fatal = list(items), list(refused), fatal


class OtherReading(Exception):
    """zipfile reads the archive differently from the stub (another end record, another number of
    entries), so that its reading tells nothing about the stub's."""


def expected_listing(data, folders, ansi="cp1252", oem="cp437"):
    """The listing of the zip bytes; zipfile's own errors pass to the caller."""
    position = end_record_position(data)
    if position is None:
        return Listing(fatal=9)
    archive = zipfile.ZipFile(io.BytesIO(data))
    end = zipfile._EndRecData(io.BytesIO(data))  # what zipfile took for the end record
    if end[zipfile._ECD_LOCATION] != position:
        raise OtherReading(f"zipfile takes the end record at {end[zipfile._ECD_LOCATION]}, the stub at {position}")
    if end[zipfile._ECD_ENTRIES_TOTAL] != len(archive.infolist()):
        raise OtherReading(f"the end record counts {end[zipfile._ECD_ENTRIES_TOTAL]} entries, "
                           f"zipfile reads {len(archive.infolist())}")
    listing = Listing()
    for info in archive.infolist():
        if not 0 < len(raw_name(info)) <= LONGEST_NAME:
            return Listing(fatal=9)
        name, valid = shown_name(info, ansi, oem)
        if not valid:
            listing.refused.append(name)
        elif folders or not name.endswith("\\"):
            listing.items.append((name, size_text(info.file_size)))
    return listing
