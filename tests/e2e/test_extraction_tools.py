"""Extraction under Wine of archives that other tools wrote from one small tree (Info-ZIP zip,
also with zip64 records and with a password, 7-Zip deflated, stored and with ZipCrypto, bsdtar,
Python's zipfile): the stub in automatic mode writes the tree that Info-ZIP unzip writes from the
same zip, name for name and byte for byte, with each file's time and read-only attribute; an
encrypted archive asks once (test_passwords has the prompt's own cases)."""

import os
import random
import shutil
import subprocess
import time
import zipfile

import pytest

from extraction_check import automatic_sfx, extract_both, file_states

PASSWORD = "Secret pass 1"
# A moment with an odd second: DOS times hold even seconds, NTFS times the second itself.
TREE_TIME = time.mktime((2024, 5, 17, 13, 45, 31, 0, 0, -1))


def tree_files():
    """{path: bytes}: text with long repeats, random bytes (deflate's stored blocks), an empty
    file, deep folders, names with spaces and Latin-1 letters; together well over the decoder's
    32 KB window."""
    rng = random.Random(7)
    lines = "".join(f"line {i:05}: the quick brown fox jumps over the lazy dog\r\n" for i in range(4000))
    return {
        "readme.txt": b"Read me first.\r\n" * 40,
        "data/random.bin": rng.randbytes(150_000),
        "data/lines.txt": lines.encode(),
        "data/empty.txt": b"",
        "deep/a/b/c/leaf.txt": b"leaf\n",
        "caf\u00e9 cr\u00e8me.txt": "Gr\u00fc\u00dfe\r\n".encode("cp1252"),
        "locked.txt": b"read only\r\n",
    }


READ_ONLY_FILE = "locked.txt"
EMPTY_FOLDER = "empty folder"


def make_tree(folder):
    for name, data in tree_files().items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    (folder / EMPTY_FOLDER).mkdir()
    for path in folder.rglob("*"):
        os.utime(path, (TREE_TIME, TREE_TIME))
    (folder / READ_ONLY_FILE).chmod(0o444)


def zipfile_archive(folder, output):
    """Python's zipfile: deflated files, one stored, folder entries, the read-only bit."""
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as archive:
        for path in sorted(folder.rglob("*")):
            name = path.relative_to(folder).as_posix()
            kind = zipfile.ZIP_STORED if name == "readme.txt" else zipfile.ZIP_DEFLATED
            archive.write(path, name, compress_type=kind)
    return output


WRITERS = {
    "zip": (["zip", "-q", "-r", "{out}", "."], None),
    "zip -fz": (["zip", "-q", "-r", "-fz", "{out}", "."], None),
    "zip -P": (["zip", "-q", "-r", "-P", PASSWORD, "{out}", "."], PASSWORD),
    "7z": (["7zz", "a", "-tzip", "-bd", "-bso0", "{out}", "."], None),
    "7z stored": (["7zz", "a", "-tzip", "-mx0", "-bd", "-bso0", "{out}", "."], None),
    "7z ZipCrypto": (["7zz", "a", "-tzip", "-mem=ZipCrypto", "-p" + PASSWORD, "-bd", "-bso0", "{out}", "."], PASSWORD),
    "7z stored ZipCrypto": (["7zz", "a", "-tzip", "-mx0", "-mem=ZipCrypto", "-p" + PASSWORD, "-bd", "-bso0", "{out}",
                             "."], PASSWORD),
    "bsdtar": (["bsdtar", "--format", "zip", "-cf", "{out}", "{roots}"], None),
    "zipfile": (None, None),
}


def tool_archive(writer, folder, output):
    command, _ = WRITERS[writer]
    if command is None:
        return zipfile_archive(folder, output)
    if not shutil.which(command[0]):
        pytest.skip(f"{command[0]} is not installed (scripts/setup installs it)")
    roots = sorted(p.name for p in folder.iterdir())
    line = []
    for part in command:
        line += roots if part == "{roots}" else [part.replace("{out}", str(output))]
    subprocess.run(line, cwd=folder, check=True, capture_output=True)
    return output


@pytest.mark.parametrize("writer", list(WRITERS))
def test_stub_writes_what_unzip_writes(writer, tmp_path, stub_exe, sfxpack_exe, launch, code_pages):
    make_tree(tmp_path / "tree")
    archive = tool_archive(writer, tmp_path / "tree", tmp_path / "archive.zip")
    password = WRITERS[writer][1]
    sfx = automatic_sfx(tmp_path, archive, stub_exe, sfxpack_exe)
    both = extract_both(tmp_path, archive, sfx, launch, code_pages, passwords=[password] if password else [],
                        unzip_password=password)
    assert (both.stub.boxes, both.stub.exit_code) == ([], 0)
    assert both.unzip_code == 0, both.unzip_messages
    # One prompt for the first encrypted entry; the accepted password serves all the others.
    assert len(both.stub.prompts) == (1 if password else 0)
    assert sorted(both.stub_tree) == sorted(both.unzip_tree)
    assert both.stub_tree == both.unzip_tree
    assert READ_ONLY_FILE in both.stub_tree and EMPTY_FOLDER in both.stub_tree
    wanted, found = file_states(both, tmp_path / "stub")
    assert found == wanted
    if writer.split()[0] in ("zip", "7z"):  # the others leave the DOS attributes empty
        assert wanted[READ_ONLY_FILE][1], "the writer did not record the read-only bit"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["archive.zip", "packed.exe", "stub", "tree", "unzip"]

