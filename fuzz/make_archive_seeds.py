#!/usr/bin/env python3
"""Writes the seed corpora of the header, directory and extraction fuzzers.

Usage: make_archive_seeds.py HEADER_DIR DIRECTORY_DIR EXTRACT_DIR

Header seeds: an answer byte, then header blocks with plain and deflated string blocks, a start
message, variables to expand, launch-check options, and a local or a central header behind.
Directory seeds: the options and answers bytes, then zips from Python's zipfile (files, folders,
comments, UTF-8 and invalid names) and, zip64 with offsets that count from the file's start; when
Info-ZIP zip is at hand also from zip -fz (zip64 with offsets from the zip's start) and from zip
reading a pipe.
Extraction seeds: the options byte, then zips with stored and deflated entries, folders, names
that climb out of the destination or name devices and streams, and, when Info-ZIP zip is at
hand, entries encrypted with the password that the fuzzer's prompt answers.
"""

import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

SFX_SIGNATURE = 0x0C005651
OPTION_AUTOMATIC, OPTION_EXPAND, OPTION_MAY_LEAVE, OPTION_COMPRESSED = 0x0008, 0x0020, 0x0100, 0x8000
ANSWER_OK, ANSWER_CANCEL = 0, 1  # indexes into the header fuzzer's answer table
DIRECTORY_PREFIX = 64  # bytes the directory fuzzer puts in front of the zip data


def string_block(entries):
    return b"".join(bytes([i]) + text.encode() + b"\0" for i, text in entries) + b"\0"


def deflated(block):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = packer.compress(block) + packer.flush()
    return struct.pack("<HHI", len(stream), len(block), zlib.crc32(block)) + stream


def header_seed(answer, entries, options=0, style=0, after=b"PK\3\4" + bytes(26)):
    block = string_block(entries)
    if options & OPTION_COMPRESSED:
        block = deflated(block)
    head = struct.pack("<IHHHH", SFX_SIGNATURE, 12 + len(block), options, 2, style)
    return bytes([answer]) + head + block + after


def header_seeds():
    strings = [(1, "My caption"), (2, "C:\\Target"), (3, "setup.exe /q"), (4, "C:\\Fallback")]
    return {
        "empty": header_seed(ANSWER_OK, []),
        "plain": header_seed(ANSWER_OK, strings),
        "deflated": header_seed(ANSWER_OK, strings, OPTION_COMPRESSED),
        "start-message-cancel": header_seed(ANSWER_CANCEL, [(5, "Install now?")], style=0x24),
        "expand": header_seed(ANSWER_OK, [(1, "%HOME%"), (2, "><sub"), (5, "%PATH% and %NONE%")],
                              OPTION_EXPAND | OPTION_COMPRESSED),
        "volatile": header_seed(ANSWER_OK, [(2, "<volatile>")]),
        "registry": header_seed(ANSWER_OK, [(2, "HKLM\\Software\\Key\\Value|sub"), (4, "><fb")]),
        "launch-checks": header_seed(ANSWER_OK, strings, OPTION_AUTOMATIC | OPTION_MAY_LEAVE),
        "central-behind": header_seed(ANSWER_OK, strings, after=b"PK\1\2" + bytes(42)),
    }


def zip_bytes(build):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        build(z)
    return out.getvalue()


def with_comments(z):
    z.comment = b"archive comment"
    info = zipfile.ZipInfo("commented.txt")
    info.comment = b"entry comment"
    z.writestr(info, "text " * 20)


def invalid_names(z):
    z.writestr("what?.txt", "question mark")
    z.writestr("fine.txt", "fine")
    z.writestr("also?bad", "question mark")


def files_and_folders(z):
    z.writestr("top.txt", "alpha")
    z.writestr("dir/", "")
    z.writestr("dir/sub/b.txt", "bravo" * 50)


def info_zip_seeds():
    """Archives from Info-ZIP zip: zip64 (-fz), its offsets counted from the zip's start, and one
    streamed from a pipe."""
    if shutil.which("zip") is None:
        return {}
    seeds = {}
    with tempfile.TemporaryDirectory() as work:
        os.makedirs(os.path.join(work, "folder"))
        for name, text in (("a.txt", "alpha\n"), ("folder/b.txt", "bravo\n" * 40)):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        forced = os.path.join(work, "forced.zip")
        subprocess.run(["zip", "-q", "-fz", "-r", forced, "a.txt", "folder"], cwd=work, check=True)
        with open(forced, "rb") as f:
            seeds["zip64"] = f.read()
        piped = subprocess.run(["zip", "-q", "-", "-"], input=b"piped data\n" * 30,
                               stdout=subprocess.PIPE, check=True)
        seeds["streamed"] = piped.stdout
    return seeds


def zip64_behind_prefix():
    """A zip64 archive whose offsets, zip64 locator included, count from the start of the file
    with the fuzzer's prefix: zipfile appends to the prefix and writes the directory with its
    zip64 thresholds lowered, so that every central header and the end record defer their values
    to zip64 blocks."""
    out = io.BytesIO(bytes(DIRECTORY_PREFIX))
    z = zipfile.ZipFile(out, "a", zipfile.ZIP_DEFLATED)
    files_and_folders(z)
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 0, 0  # read when the directory is written
    try:
        z.close()
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits
    return out.getvalue()[DIRECTORY_PREFIX:]


def directory_seeds():
    zips = {
        "files": zip_bytes(lambda z: (z.writestr("a.txt", "alpha"), z.writestr("dir/b.txt", "bravo"))),
        "folders": zip_bytes(files_and_folders),
        "comments": zip_bytes(with_comments),
        "utf8-names": zip_bytes(lambda z: z.writestr("grüße/naïve.txt", "utf-8")),
        "invalid-names": zip_bytes(invalid_names),
        "zip64-behind-prefix": zip64_behind_prefix(),
            }
    zips.update(info_zip_seeds())
    seeds = {}
    for name, data in zips.items():
        seeds[name] = bytes([0, 0]) + data
        seeds[name + "-folders-cancel"] = bytes([1, 0xFF]) + data
    return seeds


def escaping_names(z):
    for name in ("../up.txt", "dir/../../up2.txt", "/absolute.txt", "C:/drive.txt", "a/con.txt",
                 "b/file.txt:stream", "c/.../dots.txt", "d/./ok.txt"):
        z.writestr(name, "climb " + name)


def encrypted_seeds():
    """Entries encrypted by Info-ZIP zip with the password "fuzz", stored and deflated."""
    if shutil.which("zip") is None:
        return {}
    with tempfile.TemporaryDirectory() as work:
        for name, text in (("plain.txt", "encrypted and stored\n"), ("packed.txt", "encrypted, deflated\n" * 40)):
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        out = os.path.join(work, "encrypted.zip")
        subprocess.run(["zip", "-q", "-X", "-0", "-P", "fuzz", out, "plain.txt"], cwd=work, check=True)
        subprocess.run(["zip", "-q", "-X", "-9", "-P", "fuzz", out, "packed.txt"], cwd=work, check=True)
        with open(out, "rb") as f:
            return {"encrypted": f.read()}


def extract_seeds():
    zips = {
        "stored-and-deflated": zip_bytes(lambda z: (
            z.writestr("a.txt", "alpha"),
            z.writestr("dir/b.txt", "bravo " * 400, zipfile.ZIP_DEFLATED),
            z.writestr("empty.dat", ""))),
        "folders": zip_bytes(files_and_folders),
        "escaping-names": zip_bytes(escaping_names),
    }
    zips.update(encrypted_seeds())
    seeds = {}
    for name, data in zips.items():
        seeds[name] = bytes([2]) + data
        seeds[name + "-folders"] = bytes([3]) + data
    return seeds


def write_all(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    write_all(sys.argv[1], header_seeds())
    write_all(sys.argv[2], directory_seeds())
    write_all(sys.argv[3], extract_seeds())


if __name__ == "__main__":
    main()
