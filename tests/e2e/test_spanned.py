"""Spanned sets under Wine: the stub carries the directory, the entries lie in numbered volume
files beside it (on a fixed drive: opened without a prompt) or on labelled removable disks (a
drive whose folder the test swaps when the stub asks for the next disk)."""

import struct

import pytest

from driver_session import MESSAGE_BOX_TEXT, ProgramRun, box_text, windows_path
from sfx_files import pack
from spanned_sets import files_of, source_zip
from test_extraction import ALL_EXTRACTED, start, tree_files


def cut_headers(stub, volumes):
    """How many local headers a volume end cuts, from the stub's central directory."""
    data = stub.read_bytes()
    end = data.rindex(b"PK\x05\x06")
    count, at = struct.unpack_from("<10xH4xI", data, end)
    sizes = [v.stat().st_size for v in volumes]
    cut = 0
    for _ in range(count):
        name_length, extra_length, comment_length, disk = struct.unpack_from("<HHHH", data, at + 28)
        local = struct.unpack_from("<I", data, at + 42)[0]
        cut += local + 30 > sizes[disk]
        at += 46 + name_length + extra_length + comment_length
    return cut


def numbered_set(tmp_path, sfxpack_exe, stub_exe, volume_size, kind="plain"):
    out = tmp_path / "set" / "setup.exe"
    out.parent.mkdir()
    pack(sfxpack_exe, stub_exe, source_zip(tmp_path, kind), out, volume_size=volume_size,
         destination=windows_path(tmp_path / "out"))
    return out, sorted(out.parent.glob("setup[0-9][0-9][0-9].zip"))


def count_directory_from(stub, offset):
    """Rewrites the end record's directory offset, as a writer that counts it from another origin
    (its last disk, say) leaves it; None keeps sfxpack's, the directory's position in the stub."""
    if offset is None:
        return
    data = bytearray(stub.read_bytes())
    struct.pack_into("<I", data, data.rindex(b"PK\x05\x06") + 16, offset)
    stub.write_bytes(data)


@pytest.mark.parametrize("volume_size, kind, offset", [
    ("64k", "cut", None), ("64k", "descriptors", None), ("1M", "plain", None), ("64k", "cut", 0),
], ids=["64 KB, a local header cut", "64 KB with data descriptors", "1 MB", "directory offset 0"])
def test_numbered_volumes_extract_without_a_prompt(tmp_path, sfxpack_exe, stub_exe, launch,
                                                   volume_size, kind, offset):
    out, volumes = numbered_set(tmp_path, sfxpack_exe, stub_exe, volume_size, kind)
    assert len(volumes) > 1
    if kind == "cut":
        assert cut_headers(out, volumes) > 0
    count_directory_from(out, offset)
    run = launch(out)
    start(run)
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(tmp_path / "out") == files_of(kind)


def test_a_missing_volume_ends_with_its_name(tmp_path, sfxpack_exe, stub_exe, launch):
    out, volumes = numbered_set(tmp_path, sfxpack_exe, stub_exe, "1M")
    volumes[1].unlink()
    run = launch(out)
    start(run)
    assert box_text(run.answer_box("ok")) == "Cannot open " + windows_path(volumes[1])
    assert run.wait_exit() == 1


def disk_prompt(volume):
    return f"Please insert disk volume {volume:03d} in drive M:\\"


def next_box_text(run):
    """The text of the next message box, left unanswered."""
    return box_text(run.wait_window("--control", MESSAGE_BOX_TEXT))


def start_from_disks(driver, insert):
    """Runs the stub from the last disk and presses Start with the first disk in the drive, which
    is not asked for then."""
    insert(insert.count)
    run = ProgramRun(driver, "M:\\setup.exe")
    dialog = run.main_dialog()
    insert(1)
    run.click(1, "--hwnd", dialog["hwnd"])
    return run


def insert_the_rest(run, insert, tmp_path):
    """Answers the prompt for each disk after the first with that disk; then every file must be
    extracted."""
    for volume in range(2, insert.count + 1):
        assert next_box_text(run) == disk_prompt(volume)
        insert(volume)
        run.answer_box_and_wait("ok")
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(tmp_path / "out") == files_of("cut")


def test_disks_are_asked_for_and_a_wrong_label_asks_again(tmp_path, driver, disk_set):
    run = start_from_disks(driver, disk_set)
    assert next_box_text(run) == disk_prompt(2)
    disk_set(3)
    run.answer_box_and_wait("ok")
    insert_the_rest(run, disk_set, tmp_path)  # asks for 2 again: the wrong disk is refused


def test_cancel_at_the_disk_prompt_ends_with_1(tmp_path, driver, disk_set):
    disk_set(disk_set.count)
    run = ProgramRun(driver, "M:\\setup.exe")
    start(run)
    assert box_text(run.answer_box("cancel")) == disk_prompt(1)
    assert run.wait_exit() == 1


def test_disks_with_directory_offset_0(tmp_path, driver, disk_set):
    """The set of disks with the directory's offset in the stub is the one above."""
    count_directory_from(tmp_path / f"setup-disk{disk_set.count:03d}" / "setup.exe", 0)
    insert_the_rest(start_from_disks(driver, disk_set), disk_set, tmp_path)
