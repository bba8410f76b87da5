"""sfxpack create packs folders and files with its own zip writer: what it writes is read back
by Info-ZIP unzip, 7-Zip, Python's zipfile, bsdtar and sfxpack test without a complaint, and
what it refuses ends with one "sfxpack: " line and leaves no output behind. Needs the host build
only, no Wine."""

import json
import os
import re
import shutil
import struct
import subprocess
import zipfile

import pytest

from aes_zips import encrypted_data, local_entries
from build_folders import ROOT
from test_sfxpack_listing import bare_stub
from zip_passwords import forms_tried_before, zip_with_password

NTFS_EPOCH = 11644473600  # seconds from 1601 to 1970
MODIFIED_NS = 1_600_000_000_123_456_700  # 2020-09-13, exact to the FILETIME unit


# Nested paths, an empty file, Western non-ASCII names, a read-only file, data that does not
# shrink: every name fits code page 1252.
WESTERN_FILES = {
    "readme.txt": b"Read me first.\n" * 20,
    "docs/guide.txt": b"guide " * 3000,
    "docs/deep/er/notes.md": b"# Notes\n",
    "empty.dat": b"",
    "Grüße/Übung €.txt": "Grüße".encode() * 100,
    "random.bin": os.urandom(20000),
    "readonly.txt": b"do not change me\n",
}


def make_tree(folder, files=None):
    """The files (by default WESTERN_FILES and a name outside code page 1252), the empty folder
    "empty folder/inner", readonly.txt read-only. Returns {stored name: bytes} of the files."""
    files = files or {**WESTERN_FILES, "日本/ΩΨ.txt": b"not in code page 1252"}
    for name, data in files.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        os.utime(path, ns=(MODIFIED_NS, MODIFIED_NS))
    (folder / "empty folder" / "inner").mkdir(parents=True)
    (folder / "readonly.txt").chmod(0o444)
    return files


def create(sfxpack, stub, *arguments, check=True, env=None, cwd=None):
    """sfxpack create with the stub and the arguments (env: variables to change, cwd: the folder
    to run in); with check it must succeed."""
    run = subprocess.run([sfxpack, "create", "--stub", stub, *map(str, arguments)],
                         capture_output=True, text=True, env={**os.environ, **(env or {})}, cwd=cwd)
    if check:
        assert run.returncode == 0, run.stderr
    return run


def pack_tree(tmp_path, sfxpack_exe, *arguments):
    """make_tree's tree packed with the arguments: the output, the files and the run."""
    source = tmp_path / "src"
    files = make_tree(source)
    out = tmp_path / "out.exe"
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out, *arguments)
    return out, files, run


@pytest.fixture
def packed(tmp_path, sfxpack_exe):
    return pack_tree(tmp_path, sfxpack_exe)


def needs(tool):
    if not shutil.which(tool):
        pytest.skip(f"{tool} is not installed (scripts/setup installs it)")


# The default level, and the near-optimal ones.
@pytest.mark.parametrize("level", [[], ["--level", "10"], ["--level", "11"], ["--best"]],
                         ids=["default", "10", "11", "best"])
def test_every_reader_takes_it_without_a_warning(sfxpack_exe, tmp_path, level):
    out, files, run = pack_tree(tmp_path, sfxpack_exe, *level)
    needs("unzip"), needs("7z"), needs("bsdtar")
    assert "ΩΨ.txt: a character outside the Western code page" in run.stderr
    assert "Übung" not in run.stderr
    assert "option folders (0x0800) set" in run.stderr
    checks = {
        "unzip": ["unzip", "-tq", out],
        "7z": ["7z", "t", "-bso0", "-bsp0", out],
        "sfxpack": [sfxpack_exe, "test", out],
        "bsdtar": ["bsdtar", "-xf", out, "-C", tmp_path / "bsdtar"],
    }
    (tmp_path / "bsdtar").mkdir()
    for reader, command in checks.items():
        result = subprocess.run(command, capture_output=True, text=True)
        assert result.returncode == 0, (reader, result.stdout, result.stderr)
        assert "warning" not in (result.stdout + result.stderr).lower(), (reader, result.stdout, result.stderr)
    with zipfile.ZipFile(out) as archive:
        assert archive.testzip() is None
        assert {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()} == files
        folders = [i.filename for i in archive.infolist() if i.is_dir()]
    assert folders == ["empty folder/inner/"]
    extracted = tmp_path / "bsdtar"
    assert {str(p.relative_to(extracted)): p.read_bytes() for p in extracted.rglob("*") if p.is_file()} == files


def central_entries(path):
    """{name: (flags, external attributes, NTFS times or None)} from the central directory."""
    data = path.read_bytes()
    end = data.rindex(b"PK\x05\x06")
    count, _, offset = struct.unpack_from("<HII", data, end + 10)
    entries, at = {}, offset
    for _ in range(count):
        flags, nlen, xlen, clen, attributes = struct.unpack_from("<8xH18xHHH4xI", data, at)
        name = data[at + 46:at + 46 + nlen].decode("utf-8" if flags & 0x800 else "cp437")
        extra, times = data[at + 46 + nlen:at + 46 + nlen + xlen], None
        while len(extra) >= 4:
            tag, size = struct.unpack_from("<HH", extra)
            if tag == 0x000A:
                times = struct.unpack_from("<QQQ", extra, 12)
            extra = extra[4 + size:]
        entries[name] = (flags, attributes, times)
        at += 46 + nlen + xlen + clen
    return entries


def test_attributes_times_and_names_as_windows_needs_them(packed):
    out, _, _ = packed
    entries = central_entries(out)
    modified = NTFS_EPOCH * 10_000_000 + MODIFIED_NS // 100
    for name in ("readme.txt", "Grüße/Übung €.txt", "readonly.txt"):
        flags, attributes, (mtime, atime, ctime) = entries[name]
        assert mtime == modified and atime == modified and ctime != 0
        assert attributes & 0x01 == (name == "readonly.txt")
        assert bool(flags & 0x800) == (not name.isascii())
    assert entries["empty folder/inner/"][1] & 0x10
    assert offsets_count_from_the_start(out)


def offsets_count_from_the_start(path):
    with zipfile.ZipFile(path) as archive:
        data = path.read_bytes()
        return all(data[i.header_offset:i.header_offset + 4] == b"PK\x03\x04" for i in archive.infolist())


@pytest.mark.parametrize("level", [["-6"], ["--best"], ["--method", "lzma"]], ids=["6", "best", "lzma"])
def test_same_bytes_whatever_the_number_of_jobs(tmp_path, sfxpack_exe, level):
    source = tmp_path / "src"
    make_tree(source)
    for i in range(300):
        (source / "many" / f"{i:03d}.txt").parent.mkdir(exist_ok=True)
        (source / "many" / f"{i:03d}.txt").write_bytes(b"line %d\n" % i * (i % 37))
    stub = bare_stub(tmp_path / "stub.exe")
    outputs = []
    for jobs in (1, 8):
        out = tmp_path / f"jobs{jobs}.exe"
        create(sfxpack_exe, stub, source, "-o", out, "--jobs", jobs, "-q", *level)
        outputs.append(out.read_bytes())
    assert outputs[0] == outputs[1]


@pytest.mark.parametrize("level", ["-0", "-1", "-9", "--best"])
def test_levels_and_data_that_does_not_shrink(tmp_path, sfxpack_exe, level):
    source = tmp_path / "src"
    source.mkdir()
    (source / "text.txt").write_bytes(b"squeeze me " * 1000)
    (source / "noise.bin").write_bytes(os.urandom(5000))
    out = tmp_path / "out.exe"
    create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out, level)
    with zipfile.ZipFile(out) as archive:
        methods = {i.filename: i.compress_type for i in archive.infolist()}
    assert methods == {"noise.bin": zipfile.ZIP_STORED,
                       "text.txt": zipfile.ZIP_STORED if level == "-0" else zipfile.ZIP_DEFLATED}


@pytest.mark.parametrize("level,message", [("13", "--level: 13 is above 12"),
                                           ("-1", "--level: '-1' is not a number")])
def test_levels_outside_0_to_12_are_refused(tmp_path, sfxpack_exe, level, message):
    (tmp_path / "a.txt").write_bytes(b"a")
    out = tmp_path / "out.exe"
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), tmp_path / "a.txt", "-o", out, "--level", level,
                 check=False)
    assert (run.returncode, run.stderr) == (2, f"sfxpack: {message}\n")
    assert not out.exists()


def test_twenty_thousand_small_files(tmp_path, sfxpack_exe):
    needs("unzip"), needs("7z")
    source = tmp_path / "src"
    for i in range(20000):
        folder = source / f"d{i // 1000:02d}"
        if i % 1000 == 0:
            folder.mkdir(parents=True)
        (folder / f"f{i:05d}.txt").write_bytes(b"%d\n" % i)
    out = tmp_path / "out.exe"
    create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out)
    for command in (["unzip", "-tqq", out], ["7z", "t", "-bso0", "-bsp0", out], [sfxpack_exe, "test", out]):
        assert subprocess.run(command, capture_output=True).returncode == 0, command
    with zipfile.ZipFile(out) as archive:
        assert len(archive.infolist()) == 20000 and archive.testzip() is None


def test_zipcrypto_password_is_read_by_other_tools_and_never_shown(tmp_path, sfxpack_exe):
    needs("unzip"), needs("7z")
    source = tmp_path / "src"
    files = make_tree(source)
    password_file = tmp_path / "password.txt"
    password_file.write_text("Tr0ub4dor&3\n")
    out = tmp_path / "out.exe"
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out, "--password-file", password_file,
                 "--encryption", "zipcrypto")
    assert "encryption is weak" in run.stderr and "Tr0ub4dor" not in run.stdout + run.stderr
    extracted = tmp_path / "unzip"
    subprocess.run(["unzip", "-q", "-P", "Tr0ub4dor&3", out, "-d", extracted], check=True)
    assert (extracted / "docs/guide.txt").read_bytes() == files["docs/guide.txt"]
    assert subprocess.run(["7z", "t", "-pTr0ub4dor&3", "-bso0", "-bsp0", out]).returncode == 0
    good = subprocess.run([sfxpack_exe, "test", out, "--password-file", password_file], capture_output=True, text=True)
    assert good.returncode == 0, good.stdout
    without = subprocess.run([sfxpack_exe, "test", out], capture_output=True, text=True)
    assert without.returncode == 1 and "encrypted, and no password given" in without.stdout
    wrong = subprocess.run([sfxpack_exe, "test", out, "--password", "guess"], capture_output=True, text=True)
    assert wrong.returncode == 1 and "the password does not fit" in wrong.stdout


def test_aes_output_is_read_by_other_tools_listed_and_tested(tmp_path, sfxpack_exe):
    # AES-256 by default with a password: 7-Zip and bsdtar read it (deflate inside), info names
    # the cipher, and test checks the verifier and the authentication code of each entry.
    needs("7z"), needs("bsdtar")
    source = tmp_path / "src"
    files = make_tree(source)
    out = tmp_path / "out.exe"
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out, "--password", "Tr0ub4dor&3")
    assert "weak" not in run.stderr and "Tr0ub4dor" not in run.stdout + run.stderr
    assert subprocess.run(["7z", "t", "-pTr0ub4dor&3", "-bso0", "-bsp0", out]).returncode == 0
    listed = subprocess.run(["7z", "l", "-slt", out], capture_output=True, text=True, check=True).stdout
    assert "Method = AES-256 Deflate" in listed
    read = subprocess.run(["bsdtar", "--passphrase", "Tr0ub4dor&3", "-xOf", out, "docs/guide.txt"], capture_output=True)
    assert read.returncode == 0 and read.stdout == files["docs/guide.txt"]
    info = json.loads(subprocess.run([sfxpack_exe, "info", "--json", out], capture_output=True, check=True).stdout)
    kinds = {(e["encrypted"], e["encryption"], e["method"]) for e in info["entries"] if e["size"] > 0}
    assert kinds <= {(True, "aes256", "deflated"), (True, "aes256", "stored")}
    salts = set()
    for _, name, extra, start, _ in local_entries(out.read_bytes()):
        salts.add(out.read_bytes()[start:start + 16])
    assert len(salts) == len(local_entries(out.read_bytes())), "a fresh salt for every entry"
    good = subprocess.run([sfxpack_exe, "test", out, "--password", "Tr0ub4dor&3"], capture_output=True, text=True)
    assert good.returncode == 0, good.stdout
    data = bytearray(out.read_bytes())
    at, length = encrypted_data(data, "docs/guide.txt")
    data[at + length // 2] ^= 0x40
    out.write_bytes(data)
    bad = subprocess.run([sfxpack_exe, "test", out, "--password", "Tr0ub4dor&3"], capture_output=True, text=True)
    assert bad.returncode == 1
    # (the name shown as the stub's path, its backslash however test escapes it)
    assert re.search(r"bad: docs\\+guide\.txt: The data of docs\\+guide\.txt is damaged, or the password is wrong",
                     bad.stdout), bad.stdout
    assert bad.stdout.count("bad: ") == 1


def test_encryption_needs_a_password_and_a_known_cipher(tmp_path, sfxpack_exe):
    source = tmp_path / "src"
    make_tree(source)
    stub = bare_stub(tmp_path / "stub.exe")
    for arguments, message in ((["--encryption", "aes128"], "--encryption needs --password"),
                               (["--password", "x", "--encryption", "aes512"], "--encryption takes aes256, aes128")):
        run = create(sfxpack_exe, stub, source, "-o", tmp_path / "out.exe", *arguments, check=False)
        assert run.returncode == 2 and message in run.stderr


@pytest.mark.parametrize("encoding", ["utf-8", "cp1252", "cp437"])
def test_test_tries_a_typed_password_in_each_code_page_as_the_stub(tmp_path, sfxpack_exe, encoding):
    # The stub on a Western system: as typed (UTF-8), in code page 1252, in code page 437. The
    # forms tried before the archive's own must fail their check, as they do but for one in 256.
    (tmp_path / "a.txt").write_bytes(b"umlaut")
    zip_with_password(tmp_path, tmp_path / "in.zip", "Müller".encode(encoding), ["a.txt"],
                      refused=forms_tried_before("Müller", encoding))
    out = tmp_path / "out.exe"
    create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), tmp_path / "in.zip", "-o", out)
    run = subprocess.run([sfxpack_exe, "test", out, "--password", "Müller"], capture_output=True, text=True)
    assert run.returncode == 0, run.stdout


def test_non_ascii_password_is_warned_about_and_counted_in_characters(tmp_path, sfxpack_exe):
    source = tmp_path / "src"
    make_tree(source)
    stub = bare_stub(tmp_path / "stub.exe")
    run = create(sfxpack_exe, stub, source, "-o", tmp_path / "out.exe", "--password", "ü" * 80)  # 160 bytes
    assert "stored as UTF-8, which the extractor takes as typed on Windows 10 1903 and later" in run.stderr
    run = create(sfxpack_exe, stub, source, "-o", tmp_path / "out.exe", "--password", "ü" * 81, check=False)
    assert run.returncode != 0 and "longer than 80 characters" in run.stderr


@pytest.mark.parametrize("method", ["deflate", "lzma"])
def test_test_finds_every_damaged_entry(tmp_path, sfxpack_exe, method):
    source = tmp_path / "src"
    make_tree(source)
    out = tmp_path / "out.exe"
    create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out, "-q", "--method", method)
    data = bytearray(out.read_bytes())
    with zipfile.ZipFile(out) as archive:
        entries = len(archive.infolist())
        infos = [i for i in archive.infolist() if i.compress_size > 0]
    damaged = infos[::2]
    for info in damaged:
        nlen, xlen = struct.unpack_from("<HH", data, info.header_offset + 26)
        data[info.header_offset + 30 + nlen + xlen + info.compress_size // 2] ^= 0x55
    out.write_bytes(bytes(data))
    run = subprocess.run([sfxpack_exe, "test", out, "--jobs", "3"], capture_output=True, text=True)
    assert run.returncode == 1
    bad = [line for line in run.stdout.splitlines() if line.startswith("bad: ")]
    # Names as info shows them: one backslash between folders.
    assert sorted(line.split(": ")[1] for line in bad) == sorted(i.filename.replace("/", "\\") for i in damaged)
    assert any("\\" in line for line in bad)
    assert run.stdout.splitlines()[-1] == f"failed: {entries} entries, {len(damaged)} bad"


PEER_CORPUS = ROOT.parent / "shared" / "peer-zips"
UNWRITABLE = set('?:<>|"*\\')


def stub_extracts(row):
    """Whether the extractor writes every entry of the peer archive: the other tools' tests and
    readers agree it is good, its end record ends the file (the extractor looks for it there
    only), and it holds only stored and deflated entries, unencrypted, with names Windows can
    create below the destination."""
    if row["expected_outcome_code"] != "ok" or not row["unzip -t"].startswith("OK(rc=0)") or row["password"]:
        return False
    data = (PEER_CORPUS / "corpus" / row["file"]).read_bytes()
    end = data.rfind(b"PK\x05\x06")
    if end < 0 or end + 22 + struct.unpack_from("<H", data, end + 20)[0] != len(data):
        return False
    try:
        with zipfile.ZipFile(PEER_CORPUS / "corpus" / row["file"]) as archive:
            infos = archive.infolist()
    except (zipfile.BadZipFile, OSError, NotImplementedError):
        return False
    def plain(name):
        parts = name.rstrip("/").split("/")
        return not (set(name) & UNWRITABLE) and all(ord(c) >= 32 for c in name) and \
            all(p.strip(". ") for p in parts)
    return bool(infos) and all(i.compress_type in (0, 8) and not i.flag_bits & 1 and plain(i.filename)
                               for i in infos)


def peer_rows():
    manifest = PEER_CORPUS / "MANIFEST.tsv"
    if not manifest.exists():
        return []
    import csv
    with manifest.open(newline="") as f:
        return [row for row in csv.DictReader(f, delimiter="\t") if stub_extracts(row)]


@pytest.mark.skipif(not (PEER_CORPUS / "MANIFEST.tsv").exists(), reason="peer corpus ../shared/peer-zips missing")
def test_test_passes_every_peer_archive_the_extractor_extracts(tmp_path, sfxpack_exe):
    rows = peer_rows()
    assert len(rows) > 100
    stub = bare_stub(tmp_path / "stub.exe")
    failures = []
    for row in rows:
        out = tmp_path / "peer.exe"
        made = create(sfxpack_exe, stub, "--zip", PEER_CORPUS / "corpus" / row["file"], "-o", out,
                      "--offsets", "adjust", "-q", check=False)
        run = subprocess.run([sfxpack_exe, "test", out], capture_output=True, text=True)
        if made.returncode != 0 or run.returncode != 0:
            failures.append((row["file"], made.stderr, run.stdout[-300:], run.stderr))
    assert failures == [], [f[0] for f in failures]


def test_bad_input_ends_with_one_line_and_no_output(tmp_path, sfxpack_exe):
    source = tmp_path / "src"
    source.mkdir()
    (source / "a.txt").write_bytes(b"a")
    stub = bare_stub(tmp_path / "stub.exe")
    not_ours = tmp_path / "notours.exe"
    not_ours.write_bytes(b"MZ" + bytes(100))
    inside = source / "out.exe"
    (tmp_path / "nothing").mkdir()
    bad_names = tmp_path / "names"
    rows = [
        ([tmp_path / "missing", "-o", tmp_path / "out.exe"], "cannot read source"),
        ([tmp_path / "nothing", "-o", tmp_path / "out.exe"], "nothing to pack"),
        ([source, "-o", inside], "would lie inside the source folder"),
        ([source / "a.txt", "-o", source / "a.txt"], "would overwrite the source"),
        (["--stub", not_ours, source, "-o", tmp_path / "out.exe"], "not a PE file"),
        ([source, "-o", tmp_path / "no" / "out.exe"], "its folder does not exist"),
        ([source, "-o", tmp_path / "out.exe", "--password", "x" * 81], "longer than 80 characters"),
    ]
    for name in ("CON.txt", "aux", "Lpt3 .log", "x?y", "a:b", "..."):
        folder = bad_names / name.replace("?", "q").replace(":", "c").replace(".", "d")
        folder.mkdir(parents=True)
        (folder / name).write_bytes(b"x")
        rows.append(([folder, "-o", tmp_path / "out.exe"], "cannot be extracted on Windows"))
    for arguments, message in rows:
        run = create(sfxpack_exe, stub, *arguments, check=False)
        assert run.returncode in (1, 2) and run.stderr.startswith("sfxpack: "), (arguments, run.stderr)
        assert message in run.stderr and len(run.stderr.splitlines()) == 1, (arguments, run.stderr)
        leftovers = [p for p in [tmp_path, source] for p in p.iterdir() if p.name.startswith(".sfxpack")]
        assert not (tmp_path / "out.exe").exists() and not inside.exists() and leftovers == [], arguments
    assert (source / "a.txt").read_bytes() == b"a"


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads every file, so none is unreadable")
def test_unreadable_file_is_named(tmp_path, sfxpack_exe):
    source = tmp_path / "src"
    source.mkdir()
    (source / "secret.txt").write_bytes(b"x")
    (source / "secret.txt").chmod(0)
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", tmp_path / "out.exe", check=False)
    assert run.returncode == 1 and "secret.txt" in run.stderr and not (tmp_path / "out.exe").exists()


def test_full_disk_leaves_nothing_behind(tmp_path, sfxpack_exe, small_disk):
    source = tmp_path / "src"
    source.mkdir()
    (source / "noise.bin").write_bytes(os.urandom(400_000))
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", small_disk / "out.exe", check=False)
    assert run.returncode == 1 and run.stderr.startswith("sfxpack: ") and "No space left" in run.stderr, run.stderr
    assert list(small_disk.iterdir()) == []
