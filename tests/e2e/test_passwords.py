"""Encrypted entries under Wine, from Info-ZIP zip -P archives: the PASSWD prompt, its three
tries, Cancel, and a password that serves the later entries."""

import shutil
import subprocess

import pytest

from driver_session import box_text, control, windows_path

SELECTED_FAILED = "The selected file(s) couldn't get extracted."
PASSWORD_EDIT = 201
FILES = {"a.txt": b"first file\r\n", "b.txt": b"second file\r\n" * 50}


@pytest.fixture
def encrypted_sfx(tmp_path, sfx_of):
    if not shutil.which("zip"):
        pytest.skip("zip is not installed (scripts/setup installs it)")
    folder = tmp_path / "plain"
    folder.mkdir()
    for name, data in FILES.items():
        (folder / name).write_bytes(data)
    subprocess.run(["zip", "-q", "-P", "secret", str(tmp_path / "enc.zip"), *FILES], cwd=folder, check=True)
    out = tmp_path / "out"
    return sfx_of((tmp_path / "enc.zip").read_bytes(), destination=windows_path(out)), out


def prompt(run):
    """The PASSWD dialog, which names the file in its caption."""
    return run.wait_window("--caption", "Enter password for a.txt:")


def answer(run, password):
    dialog = prompt(run)
    run.set_text(PASSWORD_EDIT, password, "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])


def written(out):
    return sorted(p.name for p in out.iterdir()) if out.exists() else []


def start(run):
    dialog = run.main_dialog()
    run.click(1, "--hwnd", dialog["hwnd"])
    return dialog


def test_prompt_starts_empty_and_ok_follows_the_text(encrypted_sfx, launch):
    path, out = encrypted_sfx
    run = launch(path)
    main = start(run)
    dialog = prompt(run)
    assert control(dialog, PASSWORD_EDIT)["text"] == ""
    assert not control(dialog, 1)["enabled"]
    run.set_text(PASSWORD_EDIT, "x", "--hwnd", dialog["hwnd"])
    assert control(run.wait_window("--hwnd", dialog["hwnd"]), 1)["enabled"]
    run.set_text(PASSWORD_EDIT, "", "--hwnd", dialog["hwnd"])
    assert not control(run.wait_window("--hwnd", dialog["hwnd"]), 1)["enabled"]
    run.click(2, "--hwnd", dialog["hwnd"])
    assert box_text(run.answer_box_and_wait("ok")) == SELECTED_FAILED
    assert written(out) == [], "a refused password writes nothing"
    run.click(2, "--hwnd", main["hwnd"])
    assert run.wait_exit() == 0


def test_three_wrong_passwords_stop_the_run(encrypted_sfx, launch):
    path, out = encrypted_sfx
    run = launch(path)
    start(run)
    for guess in ("one", "two", "three"):
        answer(run, guess)
    assert box_text(run.answer_box_and_wait("ok")) == SELECTED_FAILED
    assert written(out) == []


def test_right_password_at_the_second_prompt_serves_every_entry(encrypted_sfx, launch):
    path, out = encrypted_sfx
    run = launch(path)
    start(run)
    answer(run, "wrong")
    answer(run, "secret")
    assert box_text(run.answer_box_and_wait("ok")) == "All files have been extracted."
    assert run.wait_exit() == 0
    assert {p.name: p.read_bytes() for p in out.iterdir()} == FILES
