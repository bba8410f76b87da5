"""The files of the spanned sets and the zip that sfxpack splits into volumes or disks."""

import random
import shutil
import subprocess
import zipfile

import pytest


def spanned_files():
    """Incompressible and compressible files of many sizes, so that volume ends cut headers."""
    rng = random.Random(7)
    files = {f"data/r{i:02}.bin": rng.randbytes(rng.randrange(1, 90000)) for i in range(30)}
    files |= {f"text/t{i:02}.txt": b"line %d\r\n" % i * rng.randrange(1, 4000) for i in range(30)}
    files["empty.txt"] = b""
    return files


def files_of(kind):
    """The files that source_zip(tmp_path, kind) holds."""
    return spanned_files() | ({"0pad.bin": bytes(65536 - 48)} if kind == "cut" else {})


def source_zip(tmp_path, kind):
    """The files zipped by Info-ZIP zip ("plain"; written to a pipe, "descriptors", it adds data
    descriptors), or by Python's zipfile behind a stored first file sized so that the second
    entry's local header starts 10 bytes before the end of a 64 KB volume ("cut")."""
    target = tmp_path / "in.zip"
    if kind == "cut":
        pad = "0pad.bin"
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr(zipfile.ZipInfo(pad), bytes(65536 - 10 - 30 - len(pad)), zipfile.ZIP_STORED)
            for name, data in spanned_files().items():
                archive.writestr(name, data)
        return target
    if not shutil.which("zip"):
        pytest.skip("zip is not installed (scripts/setup installs it)")
    source = tmp_path / "src"
    for name, data in spanned_files().items():
        (source / name).parent.mkdir(parents=True, exist_ok=True)
        (source / name).write_bytes(data)
    command = "zip -q -X -r - . > ../in.zip" if kind == "descriptors" else "zip -q -X -r ../in.zip ."
    subprocess.run(command, shell=True, check=True, cwd=source)
    return target
