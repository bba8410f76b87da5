"""Archives encrypted with the traditional zip cipher by Info-ZIP's zip -P, and the one-byte check
of their encryption headers as the extractor makes it."""
import shutil
import struct
import subprocess
import zipfile
import zlib

import pytest


# The forms in which the extractor tries a typed password on a Western system, in its order: as
# typed (UTF-8), then in code page 1252, then in code page 437.
WESTERN_FORMS = ["utf-8", "cp1252", "cp437"]


def forms_tried_before(password, encoding):
    """The forms of the password (text) that are tried before the one in encoding."""
    return [password.encode(code) for code in WESTERN_FORMS[:WESTERN_FORMS.index(encoding)]]


def passes_check(archive, offset, password):
    """Whether the password (bytes) passes the one-byte check of the encryption header of the
    entry whose local header is at offset; about one wrong password in 256 does."""
    flags, time, crc = struct.unpack_from("<H2xH2xI", archive, offset + 6)
    name_length, extra_length = struct.unpack_from("<HH", archive, offset + 26)
    start = offset + 30 + name_length + extra_length
    keys = [0x12345678, 0x23456789, 0x34567890]

    def update(byte):
        keys[0] = zlib.crc32(bytes([byte]), keys[0] ^ 0xFFFFFFFF) ^ 0xFFFFFFFF
        keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        keys[2] = zlib.crc32(bytes([keys[1] >> 24]), keys[2] ^ 0xFFFFFFFF) ^ 0xFFFFFFFF

    for byte in password:
        update(byte)
    for cipher in archive[start:start + 12]:
        t = (keys[2] & 0xFFFF) | 2
        plain = cipher ^ (((t * (t ^ 1)) >> 8) & 0xFF)
        update(plain)
    return plain == ((time >> 8) if flags & 8 else (crc >> 24))


def zip_with_password(folder, archive, password, names, refused=()):
    """Writes the named files of folder into archive with zip -P password (bytes). zip draws each
    encryption header at random; it is drawn again until no entry lets one of the refused
    passwords (bytes) through its check, so that a test that relies on those being refused never
    meets the one-in-256 chance."""
    if not shutil.which("zip"):
        pytest.skip("zip is not installed (scripts/setup installs it)")
    for _ in range(100):
        archive.unlink(missing_ok=True)
        subprocess.run([b"zip", b"-q", b"-P", password, bytes(archive), *map(str.encode, names)], cwd=folder,
                       check=True)
        data = archive.read_bytes()
        with zipfile.ZipFile(archive) as written:
            offsets = [entry.header_offset for entry in written.infolist()]
        if not any(passes_check(data, offset, wrong) for offset in offsets for wrong in refused):
            return
    raise AssertionError("zip kept writing headers that a refused password passes")
