"""AES zips as other tools and sfxpack write them, and what the tests need to know of them: the
first entry's salt and verifier (to choose wrong passwords that its verifier refuses), and where
an entry's encrypted data lie."""

import hashlib
import shutil
import struct
import subprocess

import pytest

AES_TAG = 0x9901


def needs(tool):
    if not shutil.which(tool):
        pytest.skip(f"{tool} is not installed (scripts/setup installs it)")


def seven_zip_aes(folder, files, archive, password, strength, method="Deflate"):
    """A zip of the files written by 7-Zip with -mem=AES256 or AES128, deflated (or with method
    LZMA) inside."""
    needs("7z")
    for name, data in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)
    subprocess.run(["7z", "a", "-tzip", "-bso0", "-bsp0", f"-mm={method}", f"-mem={strength}", f"-p{password}", archive,
                    *files],
                   cwd=folder, check=True)
    return archive


def local_entries(data):
    """(offset of the local header, name, extra, start of the data, compressed size) of each local
    record of a zip without data descriptors, in file order."""
    entries, at = [], data.index(b"PK\x03\x04")
    while data[at:at + 4] == b"PK\x03\x04":
        size, name_length, extra_length = struct.unpack_from("<I4xHH", data, at + 18)
        name = data[at + 30:at + 30 + name_length]
        extra = data[at + 30 + name_length:at + 30 + name_length + extra_length]
        start = at + 30 + name_length + extra_length
        entries.append((at, name, extra, start, size))
        at = start + size
    return entries


def aes_strength(extra):
    at = 0
    while at + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, at)
        if tag == AES_TAG:
            return extra[at + 8]
        at += 4 + size
    raise AssertionError("no AES field")


def wrong_aes_passwords(data, count):
    """Passwords whose verifier the first entry refuses (one wrong password in 65,536 passes it)."""
    _, _, extra, start, _ = local_entries(data)[0]
    strength = aes_strength(extra)
    key, salt = 8 + 8 * strength, 4 + 4 * strength
    verifier = data[start + salt:start + salt + 2]
    guesses = (f"wrong{n}" for n in range(1000))
    return [g for g in guesses
            if hashlib.pbkdf2_hmac("sha1", g.encode(), data[start:start + salt], 1000, 2 * key + 2)[-2:] != verifier
            ][:count]


def encrypted_data(data, name):
    """The offset and length of the entry's encrypted data (behind salt and verifier, before the
    code)."""
    for _, entry_name, extra, start, size in local_entries(data):
        if entry_name == name.encode():
            salt = 4 + 4 * aes_strength(extra)
            return start + salt + 2, size - salt - 2 - 10
    raise AssertionError(f"no entry {name}")
