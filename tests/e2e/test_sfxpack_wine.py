"""What sfxpack packs, the stub extracts under Wine: a folder with nested paths, an empty folder,
an empty file, Western non-ASCII names and a read-only file, equal to the source with its
modification times; the same as a spanned set of numbered volumes; and with a password that the
PASSWD prompt takes."""

import os
import random
import subprocess

import pytest

from driver_session import box_text, windows_path
from test_extraction import finish, start, tree_files
from test_sfxpack_create import MODIFIED_NS

ALL_EXTRACTED = "All files have been extracted."
PASSWORD_EDIT = 201
TREE = {
    "readme.txt": b"Read me first.\r\n" * 20,
    "docs/guide.txt": b"guide " * 3000,
    "docs/deep/er/notes.md": b"# Notes\n",
    "empty.dat": b"",
    "Grüße/Übung €.txt": "Grüße".encode() * 100,
    "noise.bin": random.Random(7).randbytes(30000),
    "readonly.txt": b"do not change me\n",
}


def source_tree(folder):
    for name, data in TREE.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        os.utime(path, ns=(MODIFIED_NS, MODIFIED_NS))
    (folder / "empty folder").mkdir()
    (folder / "readonly.txt").chmod(0o444)
    return folder


def pack(sfxpack_exe, stub_exe, tmp_path, *arguments):
    out = tmp_path / "dest"
    exe = tmp_path / "setup.exe"
    subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, source_tree(tmp_path / "src"), "-o", exe,
                    "--destination", windows_path(out), "-q", *arguments], check=True)
    return exe, out


def check_tree(out):
    assert tree_files(out) == TREE
    assert (out / "empty folder").is_dir()
    assert not os.access(out / "readonly.txt", os.W_OK) or os.geteuid() == 0
    assert not (out / "readonly.txt").stat().st_mode & 0o222
    assert (out / "docs" / "guide.txt").stat().st_mtime_ns == MODIFIED_NS


@pytest.mark.parametrize("arguments", [[], ["--volume-size", "4000"]], ids=["one-file", "volumes"])
def test_stub_extracts_what_sfxpack_packed(tmp_path, stub_exe, sfxpack_exe, launch, arguments):
    exe, out = pack(sfxpack_exe, stub_exe, tmp_path, *arguments)
    if arguments:
        assert (tmp_path / "setup002.zip").exists()
    run = launch(exe)
    start(run)
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    check_tree(out)


def test_passwd_prompt_takes_the_password(tmp_path, stub_exe, sfxpack_exe, launch):
    exe, out = pack(sfxpack_exe, stub_exe, tmp_path, "--password", "Sesam 42")
    run = launch(exe)
    start(run)
    dialog = run.wait_window("--caption", "Enter password for Übung €.txt:")
    run.set_text(PASSWORD_EDIT, "Sesam 42", "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    check_tree(out)
