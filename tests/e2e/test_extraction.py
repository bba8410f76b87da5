"""Extraction under Wine: Start writes the selected entries under the destination, reports the
result and ends the dialog; the overwrite policy with its FILEEXIST prompt; damaged data."""

import os
import zipfile

import pytest

from driver_session import box_text, windows_path
from sfx_files import sample_zip
from zip_craft import Entry, crafted_zip

ALL_EXTRACTED = "All files have been extracted."
SELECTED_FAILED = "The selected file(s) couldn't get extracted."
TREE = {"readme.txt": b"Read me first.\r\n", "empty.dat": b"", "docs/guide.txt": b"guide " * 3000,
        "docs/deep/notes.md": b"# Notes\n"}


def tree_files(folder):
    """{relative path with slashes: bytes} of every file below the folder."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            found[os.path.relpath(path, folder).replace(os.sep, "/")] = open(path, "rb").read()
    return found


def start(run):
    run.main_dialog()
    run.click(1)


@pytest.mark.parametrize("method", [zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED])
def test_start_extracts_every_entry(tmp_path, sfx_of, launch, method):
    out = tmp_path / "out"
    run = launch(sfx_of(sample_zip(TREE, method), destination=windows_path(out)))
    start(run)
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(out) == TREE
