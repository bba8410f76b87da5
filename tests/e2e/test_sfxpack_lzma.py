"""sfxpack create --method lzma: LZMA entries (zip method 14, an end marker, version needed 6.3)
that 7-Zip, Python's zipfile, bsdtar and sfxpack test read back, files that do not shrink stored, one note
about the choice; Info-ZIP unzip 6.0 cannot read them, as the help says. Needs the host build
only, no Wine."""

import json
import os
import subprocess
import zipfile

import pytest

from test_sfxpack_create import WESTERN_FILES, create, make_tree, needs
from test_sfxpack_listing import bare_stub

SHRINKING = {"readme.txt", "docs/guide.txt", "Grüße/Übung €.txt"}
NOTE = "sfxpack: note: --method lzma: about 17% smaller than deflate"


def pack(tmp_path, sfxpack_exe, *arguments, files=WESTERN_FILES):
    source = tmp_path / "src"
    make_tree(source, dict(files))
    out = tmp_path / "out.exe"
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out, "--method", "lzma", *arguments)
    return out, run


@pytest.mark.parametrize("level", [[], ["-1"], ["--best"]], ids=["default", "1", "best"])
def test_peer_readers_take_it(tmp_path, sfxpack_exe, level):
    needs("7z"), needs("bsdtar")
    out, run = pack(tmp_path, sfxpack_exe, *level)
    assert run.stderr.count(NOTE) == 1, run.stderr
    with zipfile.ZipFile(out) as archive:
        assert archive.testzip() is None
        files = {i.filename: i for i in archive.infolist() if not i.is_dir()}
        assert {name: archive.read(name) for name in files} == WESTERN_FILES
    for name, info in files.items():
        lzma = info.compress_type == zipfile.ZIP_LZMA
        assert lzma == (name in SHRINKING), name  # noise, nothing and a few bytes are stored
        assert (info.extract_version, info.flag_bits & 2) == ((63, 2) if lzma else (10, 0)), name
    for command in (["7z", "t", "-bso0", "-bsp0", out], [sfxpack_exe, "test", out]):
        run = subprocess.run(command, capture_output=True, text=True)
        assert run.returncode == 0 and "warning" not in (run.stdout + run.stderr).lower(), (command, run.stdout)
    extracted = tmp_path / "bsdtar"
    extracted.mkdir()
    subprocess.run(["bsdtar", "-xf", out, "-C", extracted], check=True)
    assert {str(p.relative_to(extracted)): p.read_bytes() for p in extracted.rglob("*") if p.is_file()} == WESTERN_FILES


def test_info_names_the_method_and_unzip_skips_it(tmp_path, sfxpack_exe):
    out, _ = pack(tmp_path, sfxpack_exe, "-q", files={"a.txt": b"lzma " * 400, "readonly.txt": b"r"})
    text = subprocess.run([sfxpack_exe, "info", out], capture_output=True, text=True, check=True).stdout
    assert "method=lzma" in text
    listed = json.loads(subprocess.run([sfxpack_exe, "info", "--json", out], capture_output=True, text=True,
                                       check=True).stdout)
    assert [e["method"] for e in listed["entries"] if e["name"] == "a.txt"] == ["lzma"]
    needs("unzip")
    unzip = subprocess.run(["unzip", "-t", out], capture_output=True, text=True)
    assert unzip.returncode != 0 and "need PK compat. v6.3" in unzip.stdout


def test_quiet_leaves_out_the_note_and_deflate_has_none(tmp_path, sfxpack_exe):
    source = tmp_path / "src"
    make_tree(source, {"a.txt": b"lzma " * 400, "readonly.txt": b"r"})
    stub = bare_stub(tmp_path / "stub.exe")
    quiet = create(sfxpack_exe, stub, source, "-o", tmp_path / "q.exe", "--method", "lzma", "-q")
    deflate = create(sfxpack_exe, stub, source, "-o", tmp_path / "d.exe")
    assert quiet.stderr == "" and quiet.stdout == ""
    assert "lzma" not in deflate.stderr


def test_password_wraps_lzma_entries(tmp_path, sfxpack_exe):
    # Python's zipfile reads the traditional cipher only.
    out, _ = pack(tmp_path, sfxpack_exe, "-q", "--password", "secret", "--encryption", "zipcrypto")
    with zipfile.ZipFile(out) as archive:
        archive.setpassword(b"secret")
        info = archive.getinfo("docs/guide.txt")
        assert info.compress_type == zipfile.ZIP_LZMA and info.flag_bits & 3 == 3
        assert archive.read(info) == WESTERN_FILES["docs/guide.txt"]
