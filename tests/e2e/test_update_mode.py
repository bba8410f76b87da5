"""The overwrite mode that replaces only older files, under Wine: /O=newer over a tree with
older, newer and missing files, at the 2-second edge, kept files counted as done and logged; and
the same mode picked with its radio button, where nothing asks."""

import os

import pytest

from driver_session import box_text, control, windows_path
from sfx_files import sample_zip
from test_extraction import ALL_EXTRACTED, SELECTED_FAILED, answer_overwrite, tree_files
from test_unattended import log_lines, run_unseen

ENTRY_TIME = (2026, 6, 1, 12, 0, 0)
ARCHIVE = {"older.txt": b"new", "newer.txt": b"new", "missing.txt": b"new", "same.txt": b"new",
           "three-seconds.txt": b"new", "docs/older.txt": b"new"}
# A file's last-write time against the entry's, in seconds, and whether the entry replaces it.
ON_DISK = {"older.txt": (-3600, True), "newer.txt": (3600, False), "same.txt": (1, False),
           "three-seconds.txt": (-3, True), "docs/older.txt": (-2.5, True)}
ONLY_NEWER = 705


@pytest.fixture
def update(tmp_path, sfx_of, launch):
    """(combined file, tree): the archive (asking before it overwrites), and a tree beside it whose
    files are older or newer than the entries by ON_DISK. The entries carry DOS times; the time the stub gives a file for
    one is read from a first extraction, so that the tree follows the stub's own conversion."""
    path = sfx_of(sample_zip(ARCHIVE, date_time=ENTRY_TIME), destination=windows_path(tmp_path / "header"),
                  overwrite="ask")
    reference = tmp_path / "reference"
    assert run_unseen(launch(path, "/S", "/D=" + windows_path(reference)))[0] == 0
    entry_time = os.stat(reference / "older.txt").st_mtime
    tree = tmp_path / "tree"
    for name, (offset, _) in ON_DISK.items():
        (tree / name).parent.mkdir(parents=True, exist_ok=True)
        (tree / name).write_bytes(b"mine")
        os.utime(tree / name, (entry_time + offset, entry_time + offset))
    return path, tree


def expected_tree():
    kept = {name for name, (_, replaced) in ON_DISK.items() if not replaced}
    return {name: b"mine" if name in kept else b"new" for name in ARCHIVE}


def test_o_newer_replaces_older_files_and_keeps_the_rest_as_done(tmp_path, launch, update):
    path, tree = update
    log = tmp_path / "run.log"
    exit_code, shown = run_unseen(launch(path, "/S", "/O=newer", "/LOG=" + windows_path(log),
                                         "/D=" + windows_path(tree)))
    assert (exit_code, shown) == (0, []), "files kept as not newer leave the run complete"
    assert tree_files(tree) == expected_tree()
    folder = windows_path(tree)
    lines = log_lines(log)
    assert sorted(lines[:-1]) == sorted(
        [f"kept: {folder}\\{name} (not newer)" for name, (_, replaced) in ON_DISK.items() if not replaced] +
        [f"written: {folder}\\{name.replace('/', chr(92))}" for name, data in expected_tree().items()
         if data == b"new"])
    assert lines[-1] == "exit code: 0"

    # Skipping keeps the selection of every file that exists, and so leaves the run incomplete.
    assert run_unseen(launch(path, "/S", "/O=skip", "/D=" + windows_path(tree)))[0] == 1


def test_radio_button_picks_the_mode_and_nothing_asks(launch, update):
    path, tree = update
    run = launch(path, "/D=" + windows_path(tree))  # the header's mode asks
    dialog = run.main_dialog()
    assert control(dialog, ONLY_NEWER)["text"] == "Only &newer"
    run.click(ONLY_NEWER, "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED, "no overwrite prompt before it"
    assert run.wait_exit() == 0
    assert tree_files(tree) == expected_tree()


def test_a_folder_in_the_way_fails_and_without_the_choice_the_next_run_asks(tmp_path, sfx_of, launch):
    """A folder where a file goes fails as with Overwrite. Without the overwrite choice an
    incomplete run turns "only newer" into asking, as it does every mode: a file that a failed
    entry left behind carries the entry's time and would be kept as not newer."""
    out = tmp_path / "out"
    (out / "readme.txt").mkdir(parents=True)
    run = launch(sfx_of(sample_zip({"readme.txt": b"new", "other.txt": b"new"}), destination=windows_path(out),
                        overwrite="newer", options=["hide-overwrite"]))
    dialog = run.main_dialog()
    run.click(1, "--hwnd", dialog["hwnd"])
    assert box_text(run.answer_box_and_wait("ok")).startswith("Cannot write to ")
    assert box_text(run.answer_box_and_wait("ok")) == SELECTED_FAILED
    # Start selects every item again: both files exist now, and each is asked about.
    run.click(1, "--hwnd", dialog["hwnd"])
    asked = [answer_overwrite(run, "no") for _ in range(2)]
    assert sorted(question.split("\\")[-1].split(" ")[0] for question in asked) == ["other.txt", "readme.txt"]
    assert box_text(run.answer_box_and_wait("ok")) == SELECTED_FAILED
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0
    assert tree_files(out) == {"other.txt": b"new"}
