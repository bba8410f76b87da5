"""sfxpack takes the zips of other tools, with their offsets kept or adjusted, and `sfxpack info`
lists their entries through the extractor's own directory reader as Python's zipfile lists them.
Needs the host build only, no Wine."""

import calendar
import re
import struct
import subprocess
import zipfile

import pytest

from build_folders import ROOT
from sfx_files import many_entries_zip
from zip_craft import DOS_20, Entry, crafted_zip
from zip_listing import shown_name

PEER_ZIPS = ROOT.parent / "shared" / "peer-zips" / "corpus"

# A name the extractor refuses (question mark): listed by zipfile, skipped by the reader.
REFUSED_NAME = "we?rd.txt"
# An NTFS modification time, 100 ns units since 1601, and its text.
NTFS_SECONDS = calendar.timegm((2021, 3, 4, 5, 6, 7)) + 11644473600
NTFS_TIME = NTFS_SECONDS * 10_000_000 + 1234567
NTFS_TEXT = "2021-03-04T05:06:07.1234567Z"


def bare_stub(path):
    """A PE32 image of 1024 bytes whose one section ends at its end."""
    image = bytearray(1024)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 60, 0x40)
    struct.pack_into("<IHH", image, 0x40, 0x4550, 0x14C, 1)
    struct.pack_into("<H", image, 0x40 + 20, 224)
    struct.pack_into("<II", image, 0x40 + 248 + 16, 0x200, 0x200)
    path.write_bytes(bytes(image))
    return path


def source_tree(folder):
    (folder / "sub" / "empty").mkdir(parents=True)
    (folder / "a.txt").write_bytes(b"first file\n")
    (folder / "sub" / "b.txt").write_bytes(b"".join(b"%d," % (i * 7919 % 1000) for i in range(3000)))
    (folder / "Grüße.txt").write_bytes(b"")
    return folder


def tool(command):
    def make(folder):
        subprocess.run(command, shell=True, check=True, cwd=source_tree(folder))
        return folder / "out.zip"
    return make


def python_zip(folder):
    """Deflated, stored, a folder, a UTF-8 name, an NTFS time, a refused name and a comment."""
    path = folder / "out.zip"
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr("deflated.txt", b"squeeze " * 400, zipfile.ZIP_DEFLATED)
        archive.writestr(zipfile.ZipInfo("folder/", (2001, 2, 3, 4, 5, 6)), b"")
        archive.writestr("folder/stored.bin", bytes(range(256)), zipfile.ZIP_STORED)
        archive.writestr("Übung.txt", b"x", zipfile.ZIP_DEFLATED)
        timed = zipfile.ZipInfo("timed.txt", (2021, 3, 4, 6, 6, 8))
        timed.extra = struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 0x0001, 24, NTFS_TIME, NTFS_TIME, NTFS_TIME)
        archive.writestr(timed, b"when")
        archive.writestr(REFUSED_NAME, b"?")
        archive.comment = b"made by Python"
    return path


def legacy_names(folder):
    """Names without the UTF-8 flag: from MS-DOS (OEM code page), and Unix bytes that are not
    UTF-8 (ANSI code page)."""
    path = folder / "out.zip"
    path.write_bytes(crafted_zip([Entry(b"\x81\x9b.txt", b"dos", made_by=DOS_20), Entry(b"caf\x82.txt", b"unix")]))
    return path


def peer_zip(name):
    def make(folder):
        path = PEER_ZIPS / name
        if not path.exists():
            pytest.skip(f"{path} is missing (the peer zips live beside the repository)")
        return path
    return make


# (what, maker); a kept zip64 archive's locator falls short of its record by what lies in front of
# the zip, and the record is found directly in front of the locator.
ZIPS = [
    ("Info-ZIP", tool("zip -q -r -X out.zip a.txt sub Grüße.txt")),
    ("Info-ZIP encrypted", tool("zip -q -X -P secret out.zip a.txt sub/b.txt")),
    ("Info-ZIP to a pipe", tool("zip -q -X - a.txt sub/b.txt > out.zip")),
    ("Info-ZIP zip64", tool("zip -q -X -fz out.zip a.txt sub/b.txt")),
    ("Python zipfile", python_zip),
    ("names of DOS and of Unix in code pages", legacy_names),
    ("bsdtar", tool("bsdtar --format zip -cf out.zip a.txt sub")),
    ("bsdtar stored", tool("bsdtar --format zip --options zip:compression=store -cf out.zip a.txt sub")),
    ("Go, stored and deflated", peer_zip("go__test.zip")),
    ("Windows XP folders", peer_zip("go__winxp.zip")),
    ("WinRAR, UTF-8 and NTFS", peer_zip("go__utf8-winrar.zip")),
    ("data descriptor", peer_zip("go__dd.zip")),
    ("traditional encryption", peer_zip("commons-compress__password-encrypted.zip")),
    ("zip64", peer_zip("go__zip64.zip")),
    ("zip64 behind leading bytes", peer_zip("zip2__zip64_demo.zip")),
    ("a locator's signature in a name", peer_zip("zip2__zip64_magic_in_filename_2.zip")),
]
# Bytes in front of a zip's data that its own offsets do not count.
OWN_PREFIX = {"zip64 behind leading bytes": 14}


def method_text(method):
    return {0: "stored", 8: "deflated"}.get(method, str(method))


def reference_listing(path):
    """The entries as zipfile reads them, in the extractor's terms: names as the extractor shows
    them on a Western Windows in the UTF-8 code page, with backslashes, as info shows them; sizes,
    method, encryption, DOS time, volume; and the names it refuses."""
    listed, refused = [], []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            name, valid = shown_name(info, "cp1252", "cp437")
            if not valid:
                refused.append(shown(name.encode()))
                continue
            listed.append((shown(name.encode()), info.file_size, info.compress_size,
                           method_text(info.compress_type), "yes" if info.flag_bits & 1 else "no",
                           "%04d-%02d-%02dT%02d:%02d:%02d" % info.date_time, info.volume))
    return listed, refused


ENTRY_LINE = re.compile(rb"entry-(\d+): size=(\d+) compressed=(\d+) method=(\S+) encrypted=(\S+) "
                        rb"encryption=(?:-|zipcrypto|aes\d+|aes-unknown) dos-time=(\S+) ntfs-modified=(\S+) volume=(\d+) name=(.*)")
ESCAPES = {b"\r": b"\\r", b"\n": b"\\n", b"\t": b"\\t"}


def shown(raw):
    """A text as the text form shows it: control characters escaped, all else as it is."""
    return re.sub(rb"[\x00-\x1F\x7F]", lambda m: ESCAPES.get(m[0], b"\\x%02X" % m[0][0]), raw)


def info_listing(out):
    """The header fields, the entry rows, NTFS times by name and the skipped lines of info."""
    fields, rows, ntfs, skipped = {}, [], {}, []
    for line in out.splitlines():
        entry = ENTRY_LINE.fullmatch(line)
        if entry:
            assert int(entry[1]) == len(rows) + 1
            name = entry[9]
            rows.append((name, int(entry[2]), int(entry[3]), entry[4].decode(), entry[5].decode(),
                         entry[6].decode(), int(entry[8])))
            ntfs[name] = entry[7].decode()
        elif line.startswith(b"skipped: "):
            skipped.append(line[len(b"skipped: "):])
        else:
            key, _, value = line.partition(b": ")
            fields[key.decode()] = value.decode()
    return fields, rows, ntfs, skipped


@pytest.mark.parametrize("offsets", ["keep", "adjust"])
@pytest.mark.parametrize("what,make", ZIPS, ids=[row[0] for row in ZIPS])
def test_info_lists_what_zipfile_lists(tmp_path, sfxpack_exe, what, make, offsets):
    zip_path = make(tmp_path)
    out = tmp_path / "packed.exe"
    create = subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"), "--zip",
                             zip_path, "-o", out, "--offsets", offsets], capture_output=True, text=True)
    assert (create.returncode, create.stderr) == (0, "")
    info = subprocess.run([sfxpack_exe, "info", out], capture_output=True)
    assert (info.returncode, info.stderr) == (0, b"")
    fields, rows, ntfs, skipped = info_listing(info.stdout)
    listed, refused = reference_listing(zip_path)
    assert rows == listed
    assert fields["entries"] == str(len(listed))
    assert skipped == [b'Invalid filename. "' + name + b'"' for name in refused]
    kept_base = int(fields["archive-start"]) + OWN_PREFIX.get(what, 0)
    assert fields["archive-base"] == (str(kept_base) if offsets == "keep" else "0")
    assert fields["folder-entries"].startswith("listed (the file's folders option is off")
    if what == "Python zipfile":
        assert ntfs[b"timed.txt"] == NTFS_TEXT
        assert ntfs[b"deflated.txt"] == "-"


def test_python_zip_of_70000_entries_kept_as_it_is(tmp_path, sfxpack_exe):
    """info and test read the zip64 records of zipfile's archive kept behind the header block."""
    zip_path = tmp_path / "many.zip"
    zip_path.write_bytes(many_entries_zip())
    assert zip_path.read_bytes()[-22 + 10:-22 + 12] == b"\xff\xff", "the end record leaves the count to zip64"
    out = tmp_path / "many.exe"
    create = subprocess.run([sfxpack_exe, "create", "--stub", bare_stub(tmp_path / "stub.exe"), "--zip", zip_path,
                             "-o", out], capture_output=True, text=True)
    assert (create.returncode, create.stderr) == (0, "")
    info = subprocess.run([sfxpack_exe, "info", out], capture_output=True)
    assert (info.returncode, info.stderr) == (0, b"")
    fields, rows, _, _ = info_listing(info.stdout)
    assert fields["entries"] == "70000" and fields["archive-base"] == fields["archive-start"]
    assert rows[-1][0] == b"d69\\f69999.txt"
    test = subprocess.run([sfxpack_exe, "test", out], capture_output=True, text=True)
    assert (test.returncode, test.stdout, test.stderr) == (0, "ok: 70000 entries, 0 bad\n", "")
