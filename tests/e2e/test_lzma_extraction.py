"""LZMA entries (zip method 14) behind the stub under Wine, in automatic mode: the zips of 7-Zip,
Python's zipfile and sfxpack extract equal to their source, also encrypted with the traditional
cipher, as a spanned set, and mixed with deflated and stored entries; a damaged LZMA entry is
reported and its neighbours are extracted, and an entry whose window cannot be had is reported
as the entry's error while the run goes on."""

import io
import random
import shutil
import struct
import subprocess
import zipfile

import pytest

from driver_session import windows_path
from extraction_run import follow
from sfx_files import pack
from spanned_sets import spanned_files
from test_extraction import tree_files

SETTINGS = ("automatic", "folders")
SELECTED_FAILED = "The selected file(s) couldn't get extracted."


def sample_files():
    """Text in several folders, an empty file and noise that no method shrinks."""
    rng = random.Random(14)
    words = [bytes(rng.choices(b"etaoinshrdlu", k=rng.randint(2, 8))) for _ in range(400)]
    files = {f"text/{i}/doc{i}.txt": b" ".join(rng.choices(words, k=rng.randint(10, 30000))) for i in range(6)}
    files["noise.bin"] = rng.randbytes(70000)
    files["empty.txt"] = b""
    files["deep/er/still/notes.md"] = b"# Notes\r\n" * 500
    return files


def write_tree(folder, files):
    for name, data in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)
    return folder


def python_zip(path, files, methods=lambda name: zipfile.ZIP_LZMA):
    """files zipped by Python's zipfile, each with the method methods(name) gives."""
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in files.items():
            archive.writestr(name, data, methods(name))
    return path


def mixed_method(name):
    """LZMA for text, deflate for the notes, stored for the rest."""
    return {"text": zipfile.ZIP_LZMA, "deep": zipfile.ZIP_DEFLATED}.get(name.split("/")[0], zipfile.ZIP_STORED)


def seven_zip(path, source, *arguments):
    if not shutil.which("7z"):
        pytest.skip("7z is not installed (scripts/setup installs it)")
    subprocess.run(["7z", "a", "-tzip", "-mm=LZMA", "-mx5", *arguments, "-bso0", "-bsp0", path, "."], cwd=source,
                   check=True)
    return path


def sfxpack_lzma(sfxpack, stub, source, output, destination, *arguments):
    subprocess.run([sfxpack, "create", "--stub", stub, source, "-o", output, "--method", "lzma", "-q",
                    "--destination", windows_path(destination),
                    *sum((["--option", o] for o in SETTINGS), []), *arguments], check=True)
    return output


def behind_stub(sfxpack, stub, zip_path, destination):
    return pack(sfxpack, stub, zip_path, zip_path.with_suffix(".exe"), destination=windows_path(destination),
                options=SETTINGS)


def methods_of(path):
    with zipfile.ZipFile(path) as archive:
        return {i.compress_type for i in archive.infolist() if not i.is_dir()}


@pytest.mark.parametrize("writer", ["7z", "python-mixed", "sfxpack", "sfxpack-mixed"])
def test_zips_of_each_writer_extract_equal_to_their_source(writer, tmp_path, stub_exe, sfxpack_exe, launch):
    files = sample_files()
    source = write_tree(tmp_path / "src", files)
    out = tmp_path / "out"
    if writer == "7z":
        exe = behind_stub(sfxpack_exe, stub_exe, seven_zip(tmp_path / "7z.zip", source), out)
    elif writer == "python-mixed":
        archive = python_zip(tmp_path / "py.zip", files, mixed_method)
        assert methods_of(archive) == {zipfile.ZIP_LZMA, zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED}
        exe = behind_stub(sfxpack_exe, stub_exe, archive, out)
    else:
        arguments = []
        if writer == "sfxpack-mixed":  # the deflated entries of a zip beside sfxpack's own
            deflated = python_zip(tmp_path / "deflated.zip", {"zipped/a.txt": b"deflated " * 900},
                                  lambda name: zipfile.ZIP_DEFLATED)
            files["zipped/a.txt"] = b"deflated " * 900
            arguments = ["--zip", deflated]
        exe = sfxpack_lzma(sfxpack_exe, stub_exe, source, tmp_path / "setup.exe", out, *arguments)
        assert methods_of(exe) >= {zipfile.ZIP_LZMA, zipfile.ZIP_STORED}
    outcome = follow(launch(exe))
    assert (outcome.boxes, outcome.exit_code) == ([], 0)
    assert tree_files(out) == files


@pytest.mark.parametrize("arguments, passwords", [
    # The traditional cipher around each stream, and AES-256 (the default with a password).
    (["--password", "Sesam 42", "--encryption", "zipcrypto"], ["Sesam 42"]),
    (["--password", "Sesam 42"], ["Sesam 42"]),
    (["--volume-size", "64k"], []),  # a spanned set: streams run on into the next volume
], ids=["zipcrypto", "aes256", "spanned"])
def test_sfxpack_lzma_encrypted_or_spanned(arguments, passwords, tmp_path, stub_exe, sfxpack_exe, launch):
    files = spanned_files()
    out = tmp_path / "out"
    exe = sfxpack_lzma(sfxpack_exe, stub_exe, write_tree(tmp_path / "src", files), tmp_path / "setup.exe", out,
                       *arguments)
    assert (tmp_path / "setup003.zip").exists() == ("--volume-size" in arguments)
    outcome = follow(launch(exe), passwords=passwords)
    assert (outcome.boxes, outcome.exit_code, len(outcome.prompts)) == ([], 0, len(passwords))
    assert tree_files(out) == files


# Four LZMA entries; the second one gets the change.
NEIGHBOURS = {f"{name}.txt": b"%s line %d\r\n" % (name.encode(), i) * 400 + bytes(range(256)) * 8
              for i, name in enumerate(["first", "second", "third", "fourth"])}


def entry_data_offset(data, info):
    name_length, extra_length = struct.unpack_from("<HH", data, info.header_offset + 26)
    return info.header_offset + 30 + name_length + extra_length


def with_changed_second_entry(archive, change):
    """The zip with change(data, info) applied to it for the entry second.txt."""
    data = bytearray(archive.read_bytes())
    change(data, zipfile.ZipFile(io.BytesIO(bytes(data))).getinfo("second.txt"))
    archive.write_bytes(bytes(data))
    return archive


def stream_bytes_flipped(data, info):
    at = entry_data_offset(data, info) + 9 + info.compress_size // 2
    for i in range(at, at + 8):
        data[i] ^= 0x5A


def window_beyond_reach(data, info):
    """A dictionary of 4 GiB - 1 and a recorded size near 4 GiB: a window that a 32-bit process
    cannot allocate."""
    struct.pack_into("<I", data, entry_data_offset(data, info) + 5, 0xFFFFFFFF)
    huge = 0xFFFFFF00
    struct.pack_into("<I", data, info.header_offset + 22, huge)
    central = data.index(b"PK\x01\x02")
    while not data[central + 46:].startswith(b"second.txt"):
        central = data.index(b"PK\x01\x02", central + 4)
    struct.pack_into("<I", data, central + 24, huge)


@pytest.mark.parametrize("change, message", [
    (stream_bytes_flipped, "CRC32 Error in {}"),
    (window_beyond_reach, "Not enough memory to extract {}"),
], ids=["damaged", "window-beyond-reach"])
def test_bad_lzma_entry_among_good_ones(change, message, tmp_path, stub_exe, sfxpack_exe, launch):
    out = tmp_path / "out"
    archive = with_changed_second_entry(python_zip(tmp_path / "four.zip", NEIGHBOURS), change)
    outcome = follow(launch(behind_stub(sfxpack_exe, stub_exe, archive, out)))
    assert outcome.texts() == [message.format(windows_path(out / "second.txt")), SELECTED_FAILED]
    extracted = tree_files(out)
    assert {name: extracted.get(name) for name in NEIGHBOURS if name != "second.txt"} == \
        {name: data for name, data in NEIGHBOURS.items() if name != "second.txt"}
