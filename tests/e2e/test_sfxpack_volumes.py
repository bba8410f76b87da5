"""sfxpack writes spanned sets: the stub carries the header block and the central directory, the
entries lie in volume files (numbered beside the stub, or NAME.zip in one folder per labelled
disk). Each set is read back here the way the extractor reads it: an entry starts on the volume
its disk number names, at its offset in that volume's file, and runs on into the next volumes.
Needs the host build only, no Wine."""

import struct
import subprocess
import zipfile
import zlib

import pytest

from test_sfxpack_listing import bare_stub

CENTRAL, END, LOCAL, DESCRIPTOR = 0x02014B50, 0x06054B50, 0x04034B50, 0x08074B50


def files():
    return {
        "a.txt": b"first file\n",
        "sub/b.txt": b"".join(b"%d," % (i * 7919 % 1000) for i in range(3000)),
        "sub/r.bin": bytes((i * 2654435761 >> 13) & 0xFF for i in range(5000)),
        "empty.txt": b"",
    }


def info_zip(folder, piped=False):
    source = folder / "src"
    for name, data in files().items():
        (source / name).parent.mkdir(parents=True, exist_ok=True)
        (source / name).write_bytes(data)
    names = " ".join(files())
    # Written to a pipe, zip sets flag bit 3 and puts data descriptors behind the data.
    command = f"zip -q -X - {names} > ../in.zip" if piped else f"zip -q -X ../in.zip {names}"
    subprocess.run(command, shell=True, check=True, cwd=source)
    return folder / "in.zip"


def python_zip(folder):
    with zipfile.ZipFile(folder / "in.zip", "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in files().items():
            archive.writestr(name, data)
    return folder / "in.zip"


def read_set(stub, volumes):
    """The entries of the set as {name: data}, checked as the extractor checks them, and the
    local headers that a volume end cuts."""
    data = stub.read_bytes()
    end = data.rindex(struct.pack("<I", END))
    this_disk, _, _, count, size, offset = struct.unpack_from("<HHHHII", data, end + 4)
    assert this_disk == len(volumes) and count == len(files())
    assert struct.unpack_from("<I", data, offset)[0] == CENTRAL  # directly behind the header
    contents = [volume.read_bytes() for volume in volumes]
    starts = [sum(len(c) for c in contents[:i]) for i in range(len(contents))]
    joined = b"".join(contents)
    entries, cut = {}, 0
    at = offset
    for _ in range(count):
        (flags, method, crc, csize, usize, nlen, xlen, clen, disk, local) = struct.unpack_from(
            "<4xHH4xIIIHHHH6xI", data, at + 4)
        name = data[at + 46:at + 46 + nlen].decode()
        assert local < len(contents[disk]), f"{name} starts behind the end of its volume"
        cut += local + 30 > len(contents[disk])
        position = starts[disk] + local
        signature, lflags, lnlen, lxlen = struct.unpack_from("<I2xH18xHH", joined, position)
        assert signature == LOCAL and lflags == flags
        assert joined[position + 30:position + 30 + lnlen].decode() == name
        begin = position + 30 + lnlen + lxlen
        raw = joined[begin:begin + csize]
        body = zlib.decompress(raw, -15) if method == 8 else raw
        assert len(body) == usize and zlib.crc32(body) == crc, name
        if flags & 8:  # the extractor counts 16 bytes: signature, CRC and two 32-bit sizes
            assert struct.unpack_from("<IIII", joined, begin + csize) == (DESCRIPTOR, crc, csize, usize)
        entries[name] = body
        at += 46 + nlen + xlen + clen
    return entries, cut


@pytest.mark.parametrize("make", [info_zip, lambda f: info_zip(f, piped=True), python_zip],
                         ids=["zip", "zip-piped-descriptors", "python-zipfile"])
@pytest.mark.parametrize("volume_size", [64, 211, 1000, 1 << 20])
def test_numbered_volumes_hold_every_entry(tmp_path, sfxpack_exe, make, volume_size):
    out = tmp_path / "setup.exe"
    run = subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"),
                          "--zip", make(tmp_path), "-o", out, "--volume-size", str(volume_size)],
                         capture_output=True, text=True)
    assert run.returncode == 0 and run.stderr == "", run.stderr
    volumes = sorted(tmp_path.glob("setup[0-9][0-9][0-9].zip"))
    assert [v.name for v in volumes] == [f"setup{n:03d}.zip" for n in range(1, len(volumes) + 1)]
    assert all(0 < v.stat().st_size <= volume_size for v in volumes)
    assert all(v.stat().st_size == volume_size for v in volumes[:-1])
    entries, cut = read_set(out, volumes)
    assert entries == files()
    if volume_size == 64:
        assert cut > 0, "no local header was cut by a volume end"
    info = subprocess.run([sfxpack_exe, "info", out], capture_output=True, text=True, check=True)
    listed = {line.split(" name=")[1]: int(line.split(" volume=")[1].split()[0])
              for line in info.stdout.splitlines() if line.startswith("entry-")}
    assert set(listed) == {name.replace("/", "\\") for name in files()}
    assert max(listed.values()) == len(volumes) - 1 or volume_size > 1000
    tested = subprocess.run([sfxpack_exe, "test", out], capture_output=True, text=True)
    assert tested.returncode == 0 and tested.stdout == f"ok: {len(files())} entries, 0 bad\n", tested.stdout


def test_disks_get_one_folder_each_and_their_labels(tmp_path, sfxpack_exe):
    out = tmp_path / "setup.exe"
    run = subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"),
                          "--zip", info_zip(tmp_path), "-o", out, "--volume-size", "2k", "--disks"],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    folders = sorted(tmp_path.glob("setup-disk*"))
    assert [f.name for f in folders] == [f"setup-disk{n:03d}" for n in range(1, len(folders) + 1)]
    assert len(folders) > 1 and not out.exists()
    assert [sorted(p.name for p in f.iterdir()) for f in folders] == \
        [["setup.zip"]] * (len(folders) - 1) + [["setup.exe", "setup.zip"]]
    assert run.stdout.splitlines()[0] == f'disk 1: label "PKBACK# 001": {folders[0]}/setup.zip'
    entries, _ = read_set(folders[-1] / "setup.exe", [f / "setup.zip" for f in folders])
    assert entries == files()
    tested = subprocess.run([sfxpack_exe, "test", folders[-1] / "setup.exe"], capture_output=True, text=True)
    assert tested.returncode == 0 and tested.stdout == f"ok: {len(files())} entries, 0 bad\n", tested.stdout


@pytest.mark.parametrize("arguments, code, message", [
    (["--volume-size", "63"], 2, "--volume-size 63 is outside 64 bytes"),
    (["--volume-size", "4G"], 2, "--volume-size 4G is outside"),
    (["--disks"], 2, "--disks needs --volume-size"),
    (["--volume-size", "1k", "--offsets", "adjust"], 2, "--offsets does not apply"),
])
def test_refused_volume_settings(tmp_path, sfxpack_exe, arguments, code, message):
    out = tmp_path / "setup.exe"
    run = subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"),
                          "--zip", python_zip(tmp_path), "-o", out, *arguments],
                         capture_output=True, text=True)
    assert run.returncode == code and run.stderr.startswith("sfxpack: ") and message in run.stderr
    assert not out.exists() and not list(tmp_path.glob("setup0*.zip"))


def test_too_many_volumes_leave_nothing_behind(tmp_path, sfxpack_exe):
    source = tmp_path / "big.bin"
    source.write_bytes(bytes((i * 2654435761 >> 11) & 0xFF for i in range(70000 * 64)))
    with zipfile.ZipFile(tmp_path / "in.zip", "w") as archive:
        archive.write(source, "big.bin")
    run = subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"), "--zip",
                          tmp_path / "in.zip", "-o", tmp_path / "setup.exe", "--volume-size", "64"],
                         capture_output=True, text=True)
    assert run.returncode == 1 and "more than 65534 volumes" in run.stderr, run.stderr
    assert sorted(p.name for p in tmp_path.iterdir()) == ["big.bin", "in.zip", "stub.exe"]
