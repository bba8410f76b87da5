"""Extraction under Wine: Start writes the selected entries under the destination, reports the
result and ends the dialog; the overwrite policy with its FILEEXIST prompt; damaged data; a run
cancelled by Close; automatic mode."""

import os
import struct
import zipfile

import pytest

from driver_session import box_text, control, windows_path
from sfx_files import header, sample_zip, string_block
from zip_craft import Entry, crafted_zip

ALL_EXTRACTED = "All files have been extracted."
SELECTED_FAILED = "The selected file(s) couldn't get extracted."
CONFIRM_OVERWRITE = "Confirm overwrite"
DONT_ASK = 301
RADIO_OF_MODE = {"overwrite": 701, "skip": 702}
TREE = {"readme.txt": b"Read me first.\r\n", "empty.dat": b"", "docs/guide.txt": b"guide " * 3000,
        "docs/deep/notes.md": b"# Notes\n"}


def tree_files(folder):
    """{relative path with slashes: bytes} of every file below the folder."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return found


def start(run):
    """Presses Start in the main dialog; gives the dialog as it was."""
    dialog = run.main_dialog()
    run.click(1, "--hwnd", dialog["hwnd"])
    return dialog


def finish(run, text):
    """Answers the box that reports the run, which must say text."""
    assert box_text(run.answer_box_and_wait("ok")) == text


def close_after_failure(run, dialog):
    """The dialog stays open after an incomplete run; Close ends the program with 0."""
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0


@pytest.mark.parametrize("method", [zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED])
def test_start_extracts_every_entry(tmp_path, sfx_of, launch, method):
    out = tmp_path / "out"
    run = launch(sfx_of(sample_zip(TREE, method), destination=windows_path(out)))
    start(run)
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert tree_files(out) == TREE


def existing_target(tmp_path):
    out = tmp_path / "out"
    out.mkdir()
    (out / "readme.txt").write_bytes(b"old")
    return out


@pytest.mark.parametrize("mode, replaced", [("overwrite", True), ("skip", False)])
def test_overwrite_policy_without_asking(tmp_path, sfx_of, launch, mode, replaced):
    out = existing_target(tmp_path)
    run = launch(sfx_of(sample_zip(TREE), destination=windows_path(out), overwrite=mode))
    dialog = start(run)
    finish(run, ALL_EXTRACTED if replaced else SELECTED_FAILED)
    if not replaced:
        close_after_failure(run, dialog)
    assert run.wait_exit() == 0
    assert tree_files(out) == {**TREE, "readme.txt": TREE["readme.txt"] if replaced else b"old"}


def answer_overwrite(run, how, dont_ask=False):
    """Answers FILEEXIST with yes, no or Esc and waits until it has gone; gives its question."""
    prompt = run.wait_window("--caption", CONFIRM_OVERWRITE)
    if dont_ask:
        run.click(DONT_ASK, "--hwnd", prompt["hwnd"])
    if how == "esc":
        run.press_key(27, "--hwnd", prompt["hwnd"])
    else:
        run.click(1 if how == "yes" else 2, "--hwnd", prompt["hwnd"])
    return control(run.wait_gone(prompt), 201)["text"]


@pytest.mark.parametrize("how, replaced", [("yes", True), ("no", False), ("esc", False)])
def test_ask_shows_the_full_path_and_takes_the_answer(tmp_path, sfx_of, launch, how, replaced):
    out = existing_target(tmp_path)
    run = launch(sfx_of(sample_zip(TREE), destination=windows_path(out), overwrite="ask"))
    dialog = start(run)
    assert answer_overwrite(run, how) == windows_path(out / "readme.txt") + " already exists, overwrite ?"
    finish(run, ALL_EXTRACTED if replaced else SELECTED_FAILED)
    if not replaced:
        close_after_failure(run, dialog)
    assert tree_files(out)["readme.txt"] == (TREE["readme.txt"] if replaced else b"old")


@pytest.mark.parametrize("how, mode", [("yes", "overwrite"), ("no", "skip")])
def test_dont_ask_again_becomes_the_policy(tmp_path, sfx_of, launch, how, mode):
    out = existing_target(tmp_path)
    (out / "empty.dat").write_bytes(b"old too")
    run = launch(sfx_of(sample_zip(TREE), destination=windows_path(out), overwrite="ask"))
    dialog = start(run)
    answer_overwrite(run, how, dont_ask=True)
    # The second existing file is decided without a prompt; while the run's report is shown, the
    # radio buttons show the new mode.
    run.wait_window("--caption", "Finished." if mode == "overwrite" else "Error...")
    shown = run.wait_window("--hwnd", dialog["hwnd"])
    assert [i for i in (701, 702, 703) if control(shown, i)["checked"]] == [RADIO_OF_MODE[mode]]
    report = run.answer_box_and_wait("ok")
    if mode == "overwrite":
        assert box_text(report) == ALL_EXTRACTED
        assert run.wait_exit() == 0
        assert tree_files(out) == TREE
        return
    assert box_text(report) == SELECTED_FAILED
    # A second run keeps the policy: nothing asks, the two files stay.
    run.click(1, "--hwnd", dialog["hwnd"])
    finish(run, SELECTED_FAILED)
    close_after_failure(run, dialog)
    assert tree_files(out) == {**TREE, "readme.txt": b"old", "empty.dat": b"old too"}


def with_byte_changed(data, at, value):
    return data[:at] + bytes([value]) + data[at + 1:]


def two_stored_entries(first=b"first entry data", second=b"second"):
    return crafted_zip([Entry("first.txt", first), Entry("second.txt", second)])


def test_crc_mismatch_is_reported_and_the_run_goes_on(tmp_path, sfx_of, launch):
    out = tmp_path / "out"
    data = two_stored_entries()
    damaged = with_byte_changed(data, data.index(b"entry"), ord("E"))
    run = launch(sfx_of(damaged, destination=windows_path(out)))
    dialog = start(run)
    finish(run, "CRC32 Error in " + windows_path(out / "first.txt"))
    finish(run, SELECTED_FAILED)
    close_after_failure(run, dialog)
    assert tree_files(out) == {"first.txt": b"first Entry data", "second.txt": b"second"}


def directory_offset(data):
    return data.index(b"PK\x01\x02")


@pytest.mark.parametrize("damage, message", [
    # The central header says 5 bytes; the stored data are longer.
    (lambda d: d[:directory_offset(d) + 24] + struct.pack("<I", 5) + d[directory_offset(d) + 28:],
     "Cannot write to {out}\\first.txt"),
    (lambda d: with_byte_changed(d, 3, 9), "Error reading archive {exe}"),
], ids=["stored data longer than the size", "bad local header signature"])
def test_damage_that_ends_the_program(tmp_path, stub_with, launch, damage, message):
    out = tmp_path / "out"
    strings = string_block({2: windows_path(out)})  # the destination
    path = stub_with(header(12 + len(strings)) + strings + damage(two_stored_entries()))
    run = launch(path)
    start(run)
    box = run.answer_box("ok")
    assert box["caption"] == "Error..."
    assert box_text(box) == message.format(out=windows_path(out), exe=windows_path(path))
    assert run.wait_exit() == 1


def test_close_during_a_run_cancels_it(tmp_path, sfx_of, launch):
    out = existing_target(tmp_path)
    # The run is held at a known point, the overwrite prompt for readme.txt. Close is handled
    # meanwhile (the prompt's own loop dispatches it), so the cancel is in before the run goes on:
    # the entry at the prompt and those behind it are not written.
    files = {"first.txt": b"1", "readme.txt": b"new", "later.txt": b"2"}
    run = launch(sfx_of(sample_zip(files), destination=windows_path(out), overwrite="ask",
                        options=["cancellable"]))
    dialog = start(run)
    prompt = run.wait_window("--caption", CONFIRM_OVERWRITE)
    run.close_window("--hwnd", dialog["hwnd"])
    assert box_text(run.answer_box_and_wait("yes")) == "Do you want to cancel extraction?"
    run.click(1, "--hwnd", prompt["hwnd"])
    assert run.wait_exit() == 0, "no failure report for a cancelled run"
    assert tree_files(out) == {"first.txt": b"1", "readme.txt": b"old"}


@pytest.mark.parametrize("overwrite, report", [("overwrite", None), ("skip", SELECTED_FAILED)])
def test_automatic_mode_ends_by_itself(tmp_path, sfx_of, launch, overwrite, report):
    out = existing_target(tmp_path)
    run = launch(sfx_of(sample_zip(TREE), destination=windows_path(out), overwrite=overwrite,
                        options=["automatic"]))
    if report:
        finish(run, report)
    assert run.wait_exit() == 0
    assert len(tree_files(out)) == len(TREE)


def test_without_the_overwrite_choice_a_second_run_asks(tmp_path, sfx_of, launch):
    out = existing_target(tmp_path)
    run = launch(sfx_of(sample_zip(TREE), destination=windows_path(out), overwrite="skip",
                        options=["hide-overwrite"]))
    dialog = start(run)
    finish(run, SELECTED_FAILED)
    run.click(1, "--hwnd", dialog["hwnd"])
    answer_overwrite(run, "yes", dont_ask=True)
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert tree_files(out) == TREE
