"""Combined files for the suite: built with sfxpack, or with their header block written here byte
for byte, where the point is a damaged header that sfxpack would never write."""

import io
import struct
import subprocess
import zipfile
import zlib

SIGNATURE = 0x0C005651
OPTION_COMPRESSED_STRINGS = 0x8000


def header(header_size, options=0, overwrite=0, style=0, signature=SIGNATURE):
    """The 12 bytes of an SfxHeader."""
    return struct.pack("<IHHHH", signature, header_size, options, overwrite, style)


def string_block(strings):
    """A string block from {id: text}: id byte, UTF-8 text, NUL; closed by id 0."""
    return b"".join(bytes([i]) + t.encode("utf-8") + b"\0" for i, t in strings.items()) + b"\0"


def compressed_block(strings, crc_change=0):
    """The compressed form: u16 sizes C and U, u32 CRC-32 (changed by crc_change), raw deflate."""
    plain = string_block(strings)
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = packer.compress(plain) + packer.flush()
    return struct.pack("<HHI", len(packed), len(plain), zlib.crc32(plain) ^ crc_change) + packed


def sample_zip(files=None, method=zipfile.ZIP_DEFLATED, date_time=None):
    """A small zip archive, as Python's zipfile writes it; with date_time every entry has that time."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, data in (files or {"hello.txt": b"Hello from the archive.\r\n"}).items():
            if date_time:
                archive.writestr(zipfile.ZipInfo(name, date_time), data, method)
            else:
                archive.writestr(name, data)
    return buffer.getvalue()


MANY_ENTRIES = 70_000  # more than an end record can count


def many_entries_zip():
    """MANY_ENTRIES stored entries in 70 folders (d00\\f00000.txt holding "0" ... d69\\f69999.txt):
    zipfile writes the zip64 end records, the locator counting from the zip's start."""
    return sample_zip({f"d{i // 1000:02}/f{i:05}.txt": b"%d" % i for i in range(MANY_ENTRIES)}, zipfile.ZIP_STORED)


def pack(sfxpack, stub, zip_path, output, caption=None, destination=None, fallback=None, run=None,
         start_message=None, start_style=None, options=(), overwrite=None, compress_strings=False,
         offsets=None, volume_size=None, disks=False, licence=None):
    """Builds a combined file with `sfxpack create`; a setting left None is not given. With
    volume_size it writes a spanned set (numbered volumes beside output, or with disks one folder
    per disk)."""
    command = [str(sfxpack), "create", "--stub", str(stub), "--zip", str(zip_path), "-o", str(output)]
    texts = {"--caption": caption, "--destination": destination, "--fallback": fallback, "--run": run,
             "--start-message": start_message, "--start-style": start_style, "--overwrite": overwrite,
             "--offsets": offsets, "--volume-size": volume_size, "--licence": licence}
    for flag, value in texts.items():
        if value is not None:
            command += [flag, str(value)]
    for name in options:
        command += ["--option", name]
    if compress_strings:
        command.append("--compress-strings")
    if disks:
        command.append("--disks")
    subprocess.run(command, check=True, capture_output=True)
    return output
