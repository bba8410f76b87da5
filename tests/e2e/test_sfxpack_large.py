"""Files above the 64 MB that sfxpack holds in memory: one above 4 GiB (sparse on disk, made here)
that compresses far below it gets zip64 sizes, and one of mixed data packed at level 12 in pieces
gives the same bytes for any --jobs; unzip, 7-Zip, Python's zipfile and sfxpack test read them
back, and one LZMA-encoded as one stream. The slowest cases of the suite (about a minute), kept
in their own file."""

import random
import shutil
import subprocess
import zipfile

import pytest

from test_sfxpack_listing import bare_stub

SIZE = (4 << 30) + 12345


@pytest.fixture
def readers():
    for tool in ("unzip", "7z"):
        if not shutil.which(tool):
            pytest.skip(f"{tool} is not installed (scripts/setup installs it)")


def read_back(sfxpack_exe, out):
    for command in (["unzip", "-tqq", out], ["7z", "t", "-bso0", "-bsp0", out], [sfxpack_exe, "test", out]):
        run = subprocess.run(command, capture_output=True, text=True)
        assert run.returncode == 0 and "warning" not in run.stdout + run.stderr, (command, run.stdout, run.stderr)


def test_file_above_4_gib_round_trips(tmp_path, sfxpack_exe, readers):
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
    read_back(sfxpack_exe, out)


def large_source(tmp_path):
    """src/ with large.txt, text of words with stretches of noise, 66 MB (nine pieces of
    deflate, the last one short), and small.txt."""
    rng = random.Random(27)
    words = [bytes(rng.choices(b"etaoinshrdlucmfwyp", k=rng.randint(2, 9))) for _ in range(2000)]
    text = b" ".join(rng.choices(words, k=200_000))
    source = tmp_path / "src"
    source.mkdir()
    with open(source / "large.txt", "wb") as f:
        while f.tell() < 66 << 20:
            f.write(text[rng.randrange(len(text)):] + rng.randbytes(rng.randint(0, 40_000)))
    (source / "small.txt").write_bytes(b"beside it\n")
    return source


def test_large_file_at_level_12_in_pieces(tmp_path, sfxpack_exe, readers):
    source = large_source(tmp_path)
    stub = bare_stub(tmp_path / "stub.exe")
    outputs = []
    for jobs in (1, 8):
        out = tmp_path / f"jobs{jobs}.exe"
        subprocess.run([sfxpack_exe, "create", "--stub", stub, source, "-o", out, "-q", "--best", "--jobs", str(jobs)],
                       check=True)
        outputs.append(out.read_bytes())
    assert outputs[0] == outputs[1]
    with zipfile.ZipFile(out) as archive:
        assert archive.testzip() is None
        large = archive.getinfo("large.txt")
        assert large.file_size > 64 << 20 and large.compress_type == zipfile.ZIP_DEFLATED
        assert large.compress_size < large.file_size // 2
    read_back(sfxpack_exe, out)


def test_large_file_as_one_lzma_stream(tmp_path, sfxpack_exe, readers):
    source = large_source(tmp_path)
    out = tmp_path / "out.exe"
    subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"), source, "-o", out, "-q",
                    "--method", "lzma", "-1"], check=True)
    with zipfile.ZipFile(out) as archive:
        large = archive.getinfo("large.txt")
        assert large.compress_type == zipfile.ZIP_LZMA and large.compress_size < large.file_size // 2
        assert archive.read(large) == (source / "large.txt").read_bytes()
    for command in (["7z", "t", "-bso0", "-bsp0", out], [sfxpack_exe, "test", out]):
        run = subprocess.run(command, capture_output=True, text=True)
        assert run.returncode == 0, (command, run.stdout, run.stderr)
