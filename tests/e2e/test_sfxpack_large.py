"""A file above 4 GiB (sparse on disk, made here) that compresses far below it: sfxpack packs it
with zip64 sizes and unzip, 7-Zip and sfxpack test read it back. The slowest case of the suite
(about a minute), kept in its own file."""

import shutil
import subprocess
import zipfile

import pytest

from test_sfxpack_listing import bare_stub

SIZE = (4 << 30) + 12345


def test_file_above_4_gib_round_trips(tmp_path, sfxpack_exe):
    for tool in ("unzip", "7z"):
        if not shutil.which(tool):
            pytest.skip(f"{tool} is not installed (scripts/setup installs it)")
    source = tmp_path / "src"
    source.mkdir()
    with open(source / "huge.bin", "wb") as f:
        f.truncate(SIZE)
    (source / "small.txt").write_bytes(b"beside it\n")
    out = tmp_path / "out.exe"
    subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"), source, "-o", out, "-q"],
                   check=True)
    with zipfile.ZipFile(out) as archive:
        huge = archive.getinfo("huge.bin")
        assert huge.file_size == SIZE and huge.compress_size < 1 << 30
        assert huge.extract_version == 45 and archive.getinfo("small.txt").extract_version < 45, "zip64 only where needed"
    for command in (["unzip", "-tqq", out], ["7z", "t", "-bso0", "-bsp0", out], [sfxpack_exe, "test", out]):
        run = subprocess.run(command, capture_output=True, text=True)
        assert run.returncode == 0 and "warning" not in run.stdout + run.stderr, (command, run.stdout, run.stderr)
