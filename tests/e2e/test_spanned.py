"""Spanned sets under Wine: the stub carries the directory, the entries lie in numbered volume
files beside it (on a fixed drive: opened without a prompt) or on labelled removable disks (a
drive whose folder the test swaps when the stub asks for the next disk)."""

import random
import shutil
import struct
import subprocess
import zipfile

import pytest

from driver_session import MESSAGE_BOX_TEXT, ProgramRun, box_text, windows_path
from sfx_files import pack
from test_extraction import tree_files

ALL_EXTRACTED = "All files have been extracted."


def spanned_files():
    """Incompressible and compressible files of many sizes, so that volume ends cut headers."""
    rng = random.Random(7)
    files = {f"data/r{i:02}.bin": rng.randbytes(rng.randrange(1, 90000)) for i in range(30)}
    files |= {f"text/t{i:02}.txt": b"line %d\r\n" % i * rng.randrange(1, 4000) for i in range(30)}
    files["empty.txt"] = b""
    return files


def source_zip(tmp_path, kind):
    """The files zipped by Info-ZIP zip ("plain"; written to a pipe, "descriptors", it adds data
    descriptors), or by Python's zipfile behind a stored first file sized so that the second
    entry's local header starts 10 bytes before the end of a 64 KB volume ("cut")."""
    target = tmp_path / "in.zip"
    if kind == "cut":
        pad = "0pad.bin"
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr(zipfile.ZipInfo(pad), bytes(65536 - 10 - 30 - len(pad)), zipfile.ZIP_STORED)
            for name, data in spanned_files().items():
                archive.writestr(name, data)
        return target
    if not shutil.which("zip"):
        pytest.skip("zip is not installed (scripts/setup installs it)")
    source = tmp_path / "src"
    for name, data in spanned_files().items():
        (source / name).parent.mkdir(parents=True, exist_ok=True)
        (source / name).write_bytes(data)
    command = "zip -q -X -r - . > ../in.zip" if kind == "descriptors" else "zip -q -X -r ../in.zip ."
    subprocess.run(command, shell=True, check=True, cwd=source)
    return target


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


@pytest.mark.parametrize("volume_size, kind", [
    ("64k", "cut"), ("64k", "descriptors"), ("1M", "plain"),
], ids=["64 KB, a local header cut", "64 KB with data descriptors", "1 MB"])
def test_numbered_volumes_extract_without_a_prompt(tmp_path, sfxpack_exe, stub_exe, launch,
                                                   volume_size, kind):
    out, volumes = numbered_set(tmp_path, sfxpack_exe, stub_exe, volume_size, kind)
    assert len(volumes) > 1
    if kind == "cut":
        assert cut_headers(out, volumes) > 0
    run = launch(out)
    run.click(1, "--hwnd", run.main_dialog()["hwnd"])
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    expected = spanned_files() | ({"0pad.bin": bytes(65536 - 48)} if kind == "cut" else {})
    assert tree_files(tmp_path / "out") == expected


def count_directory_from(stub, offset):
    """Rewrites the end record's directory offset, as a writer that counts it from another origin
    (its last disk, say) leaves it; None keeps sfxpack's, the directory's position in the stub."""
    if offset is None:
        return
    data = bytearray(stub.read_bytes())
    struct.pack_into("<I", data, data.rindex(b"PK\x05\x06") + 16, offset)
    stub.write_bytes(data)


@pytest.mark.parametrize("offset", [None, 0], ids=["directory offset in the stub", "directory offset 0"])
def test_numbered_volumes_whatever_the_directory_offset(tmp_path, sfxpack_exe, stub_exe, launch, offset):
    out, volumes = numbered_set(tmp_path, sfxpack_exe, stub_exe, "64k", "cut")
    count_directory_from(out, offset)
    run = launch(out)
    run.click(1, "--hwnd", run.main_dialog()["hwnd"])
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(tmp_path / "out") == spanned_files() | {"0pad.bin": bytes(65536 - 48)}


def test_a_missing_volume_ends_with_its_name(tmp_path, sfxpack_exe, stub_exe, launch):
    out, volumes = numbered_set(tmp_path, sfxpack_exe, stub_exe, "1M")
    volumes[1].unlink()
    run = launch(out)
    run.click(1, "--hwnd", run.main_dialog()["hwnd"])
    assert box_text(run.answer_box("ok")) == "Cannot open " + windows_path(volumes[1])
    assert run.wait_exit() == 1


@pytest.fixture
def disk_set(tmp_path, sfxpack_exe, stub_exe, driver):
    """A set of labelled disks (folders setup-diskNNN, the stub on the last) and insert(n), which
    puts disk n into the removable drive M:; the drive is removed afterwards."""
    pack(sfxpack_exe, stub_exe, source_zip(tmp_path, "cut"), tmp_path / "setup.exe",
         volume_size="256k", disks=True, destination=windows_path(tmp_path / "out"))
    disks = sorted(tmp_path.glob("setup-disk[0-9][0-9][0-9]"))
    for number, disk in enumerate(disks, 1):
        (disk / ".windows-label").write_text(f"PKBACK# {number:03d}")

    def insert(number):
        answer = driver.command("removable-drive", "m", str(disks[number - 1]))
        assert "ok" in answer, answer
    insert.count = len(disks)
    yield insert
    driver.command("removable-drive", "m")


def disk_prompt(volume):
    return f"Please insert disk volume {volume:03d} in drive M:\\"


def next_box_text(run):
    """The text of the next message box, left unanswered."""
    return box_text(run.wait_window("--control", MESSAGE_BOX_TEXT))


def test_disks_are_asked_for_and_a_wrong_label_asks_again(tmp_path, driver, disk_set):
    insert = disk_set
    insert(insert.count)
    run = ProgramRun(driver, "M:\\setup.exe")
    dialog = run.main_dialog()
    insert(1)  # the first disk is in the drive at Start: no prompt for it
    run.click(1, "--hwnd", dialog["hwnd"])
    assert next_box_text(run) == disk_prompt(2)
    insert(3)
    run.answer_box_and_wait("ok")
    for volume in range(2, insert.count + 1):
        assert next_box_text(run) == disk_prompt(volume)  # for 2 again: the wrong disk is refused
        insert(volume)
        run.answer_box_and_wait("ok")
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(tmp_path / "out") == spanned_files() | {"0pad.bin": bytes(65536 - 48)}


def test_cancel_at_the_disk_prompt_ends_with_1(tmp_path, driver, disk_set):
    disk_set(disk_set.count)
    run = ProgramRun(driver, "M:\\setup.exe")
    run.click(1, "--hwnd", run.main_dialog()["hwnd"])
    assert box_text(run.answer_box("cancel")) == disk_prompt(1)
    assert run.wait_exit() == 1


def test_disks_with_directory_offset_0(tmp_path, driver, disk_set):
    """The set of disks with the directory's offset in the stub is the one above."""
    insert = disk_set
    count_directory_from(tmp_path / f"setup-disk{insert.count:03d}" / "setup.exe", 0)
    insert(insert.count)
    run = ProgramRun(driver, "M:\\setup.exe")
    dialog = run.main_dialog()
    insert(1)
    run.click(1, "--hwnd", dialog["hwnd"])
    for volume in range(2, insert.count + 1):
        assert next_box_text(run) == disk_prompt(volume)
        insert(volume)
        run.answer_box_and_wait("ok")
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(tmp_path / "out") == spanned_files() | {"0pad.bin": bytes(65536 - 48)}
