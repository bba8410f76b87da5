"""Encrypted entries under Wine, from Info-ZIP zip -P archives: the PASSWD prompt, its three
tries, Cancel, and a password that serves the later entries."""

import pytest

from driver_session import box_text, control, windows_path
from test_extraction import ALL_EXTRACTED, finish
from zip_passwords import forms_tried_before, passes_check, zip_with_password

SELECTED_FAILED = "The selected file(s) couldn't get extracted."
PASSWORD_EDIT = 201
FILES = {"a.txt": b"first file\r\n", "b.txt": b"second file\r\n" * 50}


def encrypted_with(tmp_path, sfx_of, password, refused=()):
    """A combined file of FILES encrypted with Info-ZIP's zip -P, which takes the password's bytes
    as they are, and the folder it extracts into; no entry lets one of the refused passwords
    through its check."""
    folder = tmp_path / "plain"
    folder.mkdir()
    for name, data in FILES.items():
        (folder / name).write_bytes(data)
    archive = tmp_path / "enc.zip"
    zip_with_password(folder, archive, password, FILES, refused)
    out = tmp_path / "out"
    return sfx_of(archive.read_bytes(), destination=windows_path(out)), out


@pytest.fixture
def encrypted_sfx(tmp_path, sfx_of):
    return encrypted_with(tmp_path, sfx_of, b"secret")


def wrong_passwords(path, count):
    """Passwords that the first entry of the combined file refuses."""
    data = path.read_bytes()
    archive = data[data.index(b"PK\x03\x04"):]
    guesses = (f"wrong{n}" for n in range(1000))
    return [g for g in guesses if not passes_check(archive, 0, g.encode("ascii"))][:count]


def prompt(run):
    """The PASSWD dialog, which names the file in its caption."""
    return run.wait_window("--caption", "Enter password for a.txt:")


def answer(run, password):
    """Types the password into the prompt and presses OK; returns once the prompt has gone, so that
    the next prompt, of the same caption, is not taken for this one."""
    dialog = prompt(run)
    run.set_text(PASSWORD_EDIT, password, "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])
    run.wait_gone(dialog)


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
    for guess in wrong_passwords(path, 3):
        answer(run, guess)
    assert box_text(run.answer_box_and_wait("ok")) == SELECTED_FAILED
    assert written(out) == []


def test_right_password_at_the_second_prompt_serves_every_entry(encrypted_sfx, launch):
    path, out = encrypted_sfx
    run = launch(path)
    start(run)
    answer(run, wrong_passwords(path, 1)[0])
    answer(run, "secret")
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert {p.name: p.read_bytes() for p in out.iterdir()} == FILES


@pytest.mark.parametrize("encoding", ["utf-8", "cp1252", "cp437"])
def test_password_with_an_umlaut_opens_archives_of_each_code_page(tmp_path, sfx_of, launch, encoding):
    # UTF-8 as today's systems give it, code page 1252 or 437 as Windows gave it to the programs
    # that encrypted archives before.
    # The forms tried before the archive's own must fail their check, as they do but for one in 256.
    path, out = encrypted_with(tmp_path, sfx_of, "Müller".encode(encoding),
                               refused=forms_tried_before("Müller", encoding))
    run = launch(path)
    start(run)
    answer(run, "Müller")
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert {p.name: p.read_bytes() for p in out.iterdir()} == FILES
