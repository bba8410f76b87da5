"""Files are closed and get their times in the background while the run goes on: whatever the run
shows next, the files before it are complete. A cancelled run with /LOG names every file it wrote
(each with its size and time) and leaves the rest; a password prompt in the middle of a run comes
when every earlier file has its final time."""

import os
import shutil
import subprocess
import time

import pytest

from driver_session import box_text, windows_path
from extraction_run import PASSWORD_EDIT
from sfx_files import sample_zip
from test_extraction import ALL_EXTRACTED, CONFIRM_OVERWRITE, existing_target, finish, start
from test_unattended import log_lines

STAMP = (2021, 3, 4, 5, 6, 8)  # an even second: DOS times count in two seconds
STAMP_SECONDS = int(time.mktime(STAMP + (0, 0, -1)))  # the stub takes DOS times as local time
BEFORE = {f"f{n:02}.txt": f"file {n}\r\n".encode() * (n * 37 + 1) for n in range(24)}
AFTER = {f"g{n:02}.txt": f"later {n}\r\n".encode() * (n + 1) for n in range(8)}


def complete(out, files):
    """{name: (size, modification time)} of the files as they are below out."""
    return {name: ((out / name).stat().st_size, int((out / name).stat().st_mtime)) for name in files}


def as_written(files):
    return {name: (len(data), STAMP_SECONDS) for name, data in files.items()}


def test_cancelled_run_logs_complete_files_as_written_and_the_rest_as_left(tmp_path, sfx_of, launch):
    out = existing_target(tmp_path)
    log = tmp_path / "run.log"
    files = {**BEFORE, "readme.txt": b"new", **AFTER}
    run = launch(sfx_of(sample_zip(files, date_time=STAMP), destination=windows_path(out), overwrite="ask",
                        options=["cancellable"]), "/LOG=" + windows_path(log))
    dialog = start(run)
    # The run is held at the overwrite prompt of readme.txt; Close is handled meanwhile.
    prompt = run.wait_window("--caption", CONFIRM_OVERWRITE)
    run.close_window("--hwnd", dialog["hwnd"])
    assert box_text(run.answer_box_and_wait("yes")) == "Do you want to cancel extraction?"
    run.click(1, "--hwnd", prompt["hwnd"])
    assert run.wait_exit() == 0

    lines = log_lines(log)
    folder = windows_path(out) + "\\"
    written = [line[len("written: " + folder):] for line in lines if line.startswith("written: ")]
    left = [line[len("left: " + folder):] for line in lines if line.startswith("left: ")]
    assert written == list(BEFORE)
    assert left == ["readme.txt", *AFTER]
    assert complete(out, written) == as_written(BEFORE)
    assert (out / "readme.txt").read_bytes() == b"old"
    assert sorted(p.name for p in out.iterdir()) == sorted([*BEFORE, "readme.txt"])


def test_password_prompt_comes_when_every_earlier_file_has_its_time(tmp_path, sfx_of, launch):
    if not shutil.which("zip"):
        pytest.skip("zip is not installed (scripts/setup installs it)")
    folder = tmp_path / "plain"
    folder.mkdir()
    secret = {"secret.txt": b"behind the password\r\n"}
    for name, data in {**BEFORE, **secret}.items():
        (folder / name).write_bytes(data)
        os.utime(folder / name, (STAMP_SECONDS, STAMP_SECONDS))
    archive = tmp_path / "mixed.zip"
    # -X: no extra fields, so the stub takes the DOS time.
    subprocess.run(["zip", "-q", "-X", str(archive), *BEFORE], cwd=folder, check=True)
    subprocess.run(["zip", "-q", "-X", "-P", "secret", str(archive), *secret], cwd=folder, check=True)
    out = tmp_path / "out"
    run = launch(sfx_of(archive.read_bytes(), destination=windows_path(out)))
    start(run)
    prompt = run.wait_window("--caption", "Enter password for secret.txt:")
    assert complete(out, BEFORE) == as_written(BEFORE)
    run.set_text(PASSWORD_EDIT, "secret", "--hwnd", prompt["hwnd"])
    run.click(1, "--hwnd", prompt["hwnd"])
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert complete(out, secret) == as_written(secret)


def test_full_disk_ends_with_the_failed_file_and_leaves_later_files_unwritten(tmp_path, sfx_of, launch,
                                                                            small_disk):
    # Files are written in the background: the write that runs out of space is reported for its own
    # file; new.txt, made meanwhile, counts as not written; later.txt, which exists, is not replaced
    # (overwritten without asking) before.
    out = small_disk / "out"
    out.mkdir()
    (out / "later.txt").write_bytes(b"old")
    files = {"first.bin": os.urandom(60_000), "large.bin": os.urandom(400_000), "new.txt": b"new",
             "later.txt": b"new"}
    log = tmp_path / "run.log"
    run = launch(sfx_of(sample_zip(files), destination=windows_path(out), overwrite="overwrite"),
                 "/S", "/LOG=" + windows_path(log))
    assert run.wait_exit() == 1
    lines = log_lines(log)
    folder = windows_path(out) + "\\"
    assert "written: " + folder + "first.bin" in lines
    assert any(line.endswith("Cannot write to " + folder + "large.bin") for line in lines), lines
    assert not any(line.startswith("written: ") and not line.endswith("first.bin") for line in lines), lines
    assert (out / "first.bin").read_bytes() == files["first.bin"]
    assert (out / "later.txt").read_bytes() == b"old"
