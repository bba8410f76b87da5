"""What sfxpack packs, the stub extracts under Wine: a folder with nested paths, an empty folder,
an empty file, Western non-ASCII names and a read-only file, equal to the source with its
modification times; the same as a spanned set of numbered volumes; and with a password that the
PASSWD prompt takes."""

import subprocess

import pytest

from driver_session import windows_path
from test_extraction import finish, start, tree_files
from test_sfxpack_create import MODIFIED_NS, WESTERN_FILES, make_tree

ALL_EXTRACTED = "All files have been extracted."
PASSWORD_EDIT = 201


def pack(sfxpack_exe, stub_exe, tmp_path, *arguments):
    out, exe, source = tmp_path / "dest", tmp_path / "setup.exe", tmp_path / "src"
    make_tree(source, WESTERN_FILES)
    subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, source, "-o", exe,
                    "--destination", windows_path(out), "-q", *arguments], check=True)
    return exe, out


def check_tree(out):
    assert tree_files(out) == WESTERN_FILES
    assert (out / "empty folder" / "inner").is_dir()
    assert not (out / "readonly.txt").stat().st_mode & 0o222
    assert (out / "docs" / "guide.txt").stat().st_mtime_ns == MODIFIED_NS


@pytest.mark.parametrize("arguments", [[], ["--volume-size", "4000"], ["--best"]], ids=["one-file", "volumes", "best"])
def test_stub_extracts_what_sfxpack_packed(tmp_path, stub_exe, sfxpack_exe, launch, arguments):
    exe, out = pack(sfxpack_exe, stub_exe, tmp_path, *arguments)
    if "--volume-size" in arguments:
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
