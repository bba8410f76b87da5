"""The file list under Wine: which entries of the central directory the main dialog lists, with
which names and sizes, selected or not, shown or hidden; where the end record is found; and
which names are refused."""

import io
import shutil
import struct
import subprocess
import time
import zipfile

import pytest

from driver_session import box_text
from listing_run import FILE_LIST, watch
from sfx_files import MANY_ENTRIES, many_entries_zip
from zip_craft import DOS_20, Entry, crafted_zip, extra_block, unicode_path
from zip_listing import expected_listing

ARCHIVE_CORRUPTED = "Archive corrupted, please try to download this file again."
FILES_LABEL, SHOW_FILES = 501, 105
TREE = {"readme.txt": b"Read me first.\r\n", "empty.dat": b"", "docs/guide.txt": b"g" * 1234,
        "docs/deep/notes.md": b"# Notes\n"}
TREE_ITEMS = {("readme.txt", "16"), ("empty.dat", ""), ("docs\\guide.txt", "1234"),
              ("docs\\deep\\notes.md", "8")}
TREE_FOLDERS = {("docs\\", ""), ("docs\\deep\\", "")}
TREE_ROOTS = {name.split("/")[0] for name in TREE}


def tree_zip(tmp_path, writer, *flags):
    """The tree zipped by Info-ZIP zip, bsdtar or Python's zipfile (which writes no folders); zip's
    -z takes the archive comment from the standard input."""
    if writer == "zipfile":
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
            for name, data in TREE.items():
                archive.writestr(name, data)
        return buffer.getvalue()
    if not shutil.which(writer):
        pytest.skip(f"{writer} is not installed (scripts/setup installs it)")
    folder = tmp_path / "tree"
    for name, data in TREE.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)
    output = tmp_path / f"{writer}.zip"
    command = {"zip": ["zip", "-q", "-r", *flags, str(output), "."],
               "bsdtar": ["bsdtar", "--format", "zip", *flags, "-cf", str(output), *sorted(TREE_ROOTS)]}[writer]
    subprocess.run(command, cwd=folder, check=True, input=b"A comment from zip -z\n")
    return output.read_bytes()


def listed(launch, path, invalid_name_answer="ok"):
    return watch(launch(path), invalid_name_answer)


@pytest.mark.parametrize("offsets", ["keep", "adjust"])
@pytest.mark.parametrize("writer, flags", [
    ("zip", ()), ("zip", ("-P", "secret")), ("zip", ("-z",)), ("bsdtar", ()), ("zipfile", ())])
@pytest.mark.parametrize("folders", [False, True])
def test_entries_are_listed_in_directory_order(tmp_path, sfx_of, launch, writer, flags, offsets, folders):
    data = tree_zip(tmp_path, writer, *flags)
    outcome = listed(launch, sfx_of(data, offsets=offsets, options=["folders"] if folders else []))
    assert outcome.items == expected_listing(data, folders).items
    shown_folders = TREE_FOLDERS if folders and writer != "zipfile" else set()
    assert set(outcome.items) == TREE_ITEMS | shown_folders


def test_sizes_are_whole_decimal_numbers(sfx_of, launch):
    sizes = [0, 1, 4294967295, 4294967296, 5000000000, 2**63 + 12345]
    data = crafted_zip([Entry(f"f{size}", size=size) for size in sizes])
    assert listed(launch, sfx_of(data)).items == [(f"f{size}", str(size) if size else "") for size in sizes]


@pytest.mark.parametrize("options, selected", [([], False), (["choose-files"], True)])
def test_items_start_selected_only_when_the_user_chooses(sfx_of, launch, options, selected):
    outcome = listed(launch, sfx_of(crafted_zip([Entry("a"), Entry("b"), Entry("c")]), options=options))
    assert outcome.selected == [selected] * 3


def visibility(dialog):
    """Per control of the list area: None when it does not exist, else whether it is visible."""
    present = {child["id"]: child["visible"] for child in dialog["children"]}
    return {i: present.get(i) for i in (FILE_LIST, FILES_LABEL, SHOW_FILES)}


@pytest.mark.parametrize("options, shown", [
    ([], {FILE_LIST: True, FILES_LABEL: True, SHOW_FILES: None}),
    (["no-show-files"], {FILE_LIST: True, FILES_LABEL: True, SHOW_FILES: None}),
    (["hide-list"], {FILE_LIST: False, FILES_LABEL: False, SHOW_FILES: True}),
    (["hide-list", "no-show-files"], {FILE_LIST: False, FILES_LABEL: False, SHOW_FILES: None}),
])
def test_list_is_shown_unless_hidden(sfx_of, launch, options, shown):
    outcome = listed(launch, sfx_of(crafted_zip([Entry("a"), Entry("b")]), options=options))
    assert visibility(outcome.dialog) == shown
    assert [name for name, _ in outcome.items] == ["a", "b"]  # filled also while hidden


def test_show_files_shows_the_list_once(sfx_of, launch):
    run = launch(sfx_of(crafted_zip([Entry("a")]), options=["hide-list"]))
    before = run.main_dialog()
    run.click(SHOW_FILES)
    height = lambda window: window["rect"][3] - window["rect"][1]
    for _ in range(200):  # the new size may reach the window a little later
        after = run.main_dialog()
        if visibility(after)[SHOW_FILES] is None and height(after) > height(before):
            break
        time.sleep(0.01)
    assert visibility(after) == {FILE_LIST: True, FILES_LABEL: True, SHOW_FILES: None}
    assert height(after) > height(before)


def comment_with_false_end_record(length):
    """A comment holding an end record signature whose own comment length would end it at the end
    of the file; the record points at nothing."""
    false_record = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 7, 7, 100, 5, length - 10 - 22)
    return b"x" * 10 + false_record + b"y" * (length - 10 - 22)


def with_comment(data, comment):
    """The zip with its end record's comment replaced."""
    return data[:-2] + struct.pack("<H", len(comment)) + comment


TWO_FILES = crafted_zip([Entry("one.txt", b"1"), Entry("two.txt", b"22")])


@pytest.mark.parametrize("data", [
    pytest.param(with_comment(TWO_FILES, b"c" * 65535), id="comment of 65535 bytes"),
    pytest.param(with_comment(TWO_FILES, comment_with_false_end_record(100)), id="end record inside the comment"),
    pytest.param(with_comment(TWO_FILES, comment_with_false_end_record(65535)), id="both at once"),
])
def test_genuine_end_record_is_found(sfx_of, launch, data):
    assert listed(launch, sfx_of(data)).items == [("one.txt", "1"), ("two.txt", "2")]


def test_bytes_after_the_archive_are_refused(tmp_path, sfx_of, launch):
    path = sfx_of(TWO_FILES)
    path.write_bytes(path.read_bytes() + b"\0")
    outcome = listed(launch, path)
    assert (outcome.fatal, outcome.exit_code) == (("Error...", ARCHIVE_CORRUPTED), 1)


def piped_zip(tmp_path):
    """Info-ZIP reading the tree's guide from a pipe and writing into a file: one entry "-", zip64
    end records without all-ones markers in the end record."""
    if not shutil.which("zip"):
        pytest.skip("zip is not installed (scripts/setup installs it)")
    output = tmp_path / "piped.zip"
    with open(output, "wb") as out:
        subprocess.run(["zip", "-q", "-", "-"], input=TREE["docs/guide.txt"], stdout=out, check=True)
    return output.read_bytes()


# Kept, the locator counts from the zip's start and falls short of its record by the stub and the
# header block; the record is found directly in front of the locator.
@pytest.mark.parametrize("offsets", ["adjust", "keep"])
@pytest.mark.parametrize("make, items", [
    pytest.param(lambda tmp_path: tree_zip(tmp_path, "zip", "-fz"), TREE_ITEMS | TREE_FOLDERS, id="zip -fz"),
    pytest.param(piped_zip, {("-", "1234")}, id="zip from a pipe"),
])
def test_zip64_end_records_of_info_zip(tmp_path, sfx_of, launch, make, items, offsets):
    data = make(tmp_path)
    assert b"PK\x06\x06" in data[-200:] and b"PK\x06\x07" in data[-100:]
    outcome = listed(launch, sfx_of(data, offsets=offsets, options=["folders"]))
    assert set(outcome.items) == items  # Info-ZIP gives folders an all-ones size with a zip64 block


def test_python_zip_of_70000_entries_kept_as_it_is(sfx_of, launch):
    """The count from the zip64 end record; the list is counted, not read (reading 70,000 items
    through the driver takes longer than the stub takes to list them)."""
    run = launch(sfx_of(many_entries_zip()))
    dialog = run.wait_window("--class", "#32770", "--control", 201, timeout_ms=60000)
    assert run.list_items(FILE_LIST, "--hwnd", dialog["hwnd"], count_only=True)["count"] == MANY_ENTRIES
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0


LONG_EXTRA = extra_block(0xCAFE, b"\0" * 2044) + unicode_path("not this one", b"big extra") + b"\0" * 900

NAME_CASES = [
    pytest.param(Entry("n" * 500), "n" * 500, id="500 bytes"),
    pytest.param(Entry("dir/sub/leaf.txt"), "dir\\sub\\leaf.txt", id="slashes"),
    pytest.param(Entry("big extra", b"x", extra=LONG_EXTRA, comment=b"c" * 40), "big extra",
                 id="3000-byte extra field, Unicode path past 2048 bytes"),
    pytest.param(Entry("plain.txt", extra=unicode_path("café.txt", b"plain.txt")), "café.txt",
                 id="Unicode path"),
    pytest.param(Entry("plain.txt", extra=unicode_path("café.txt", b"plain.txt", crc_change=1)), "plain.txt",
                 id="Unicode path with another name's CRC"),
    pytest.param(Entry("caf\u00e9".encode(), flags=0x0800), "café", id="UTF-8 flag"),
    pytest.param(Entry(b"caf\x82", made_by=DOS_20), "café", id="OEM code page for DOS"),
    pytest.param(Entry(b"caf\x82"), "caf\u201a", id="legacy ANSI code page for Unix bytes that are not UTF-8"),
    pytest.param(Entry("M\u00fcller & S\u00f6hne.txt".encode()), "M\u00fcller & S\u00f6hne.txt",
                 id="UTF-8 bytes from Unix without the flag"),
    pytest.param(Entry("\u65e5\u672c.txt".encode(), made_by=19 << 8 | 30), "\u65e5\u672c.txt",
                 id="UTF-8 bytes from macOS without the flag"),
    pytest.param(Entry("M\u00fcller".encode(), made_by=10 << 8 | 20), "M\u00c3\u00bcller",
                 id="UTF-8 bytes from another host: legacy ANSI"),
    pytest.param(Entry("\u65e5\u672c/\u4e2d\u6587 \u0395\u03bb\u03bb \u0420\u0443\u0441 \U0001f600 \u00fc".encode(),
                       flags=0x0800),
                 "\u65e5\u672c\\\u4e2d\u6587 \u0395\u03bb\u03bb \u0420\u0443\u0441 \U0001f600 \u00fc",
                 id="every script with the UTF-8 flag"),
    pytest.param(Entry(b"caf\x82", made_by=11 << 8 | 50), "café", id="OEM code page for NTFS 5.0"),
    pytest.param(Entry(b"caf\x82", made_by=11 << 8 | 20), "caf\u201a", id="ANSI code page for NTFS 2.0"),
]


@pytest.mark.parametrize("entry, shown", NAME_CASES)
def test_names_as_listed(sfx_of, launch, entry, shown):
    data = crafted_zip([Entry("first"), entry, Entry("last", b"L")])
    outcome = listed(launch, sfx_of(data))
    assert (outcome.refused, [name for name, _ in outcome.items]) == ([], ["first", shown, "last"])


def test_name_of_501_bytes_is_refused(sfx_of, launch):
    outcome = listed(launch, sfx_of(crafted_zip([Entry("first"), Entry("n" * 501)])))
    assert (outcome.fatal, outcome.exit_code) == (("Error...", ARCHIVE_CORRUPTED), 1)


@pytest.mark.parametrize("answer, listed_names", [("ok", ["first", "last"]), ("cancel", ["first"])])
def test_invalid_name_asks_whether_to_go_on(sfx_of, launch, answer, listed_names):
    # Flagged as UTF-8 but not UTF-8: shown with the replacement character.
    data = crafted_zip([Entry("first"), Entry(b"dir/\xff.txt", flags=0x0800), Entry("last")])
    outcome = listed(launch, sfx_of(data), answer)
    [box] = outcome.boxes
    assert (box["caption"], box_text(box)) == ("Error...", 'Invalid filename. "dir\\\ufffd.txt"')
    assert sorted(c["text"] for c in box["children"] if c["class"] == "Button") == ["Cancel", "OK"]
    assert [name for name, _ in outcome.items] == listed_names


def test_question_mark_makes_a_name_invalid(sfx_of, launch):
    outcome = listed(launch, sfx_of(crafted_zip([Entry("why?"), Entry("ok")])))
    assert (outcome.refused, outcome.items) == (["why?"], [("ok", "")])
