"""sfxpack in builds: with SOURCE_DATE_EPOCH the same tree gives the same bytes whenever, wherever
and in whatever time zone it is packed, and without it the times are the files' own; `info
--json` holds the same facts as the text form for every kind of combined file the other tests
make. Needs the host build only, no Wine."""

import json
import os
import shutil
import subprocess

import pytest

from build_folders import STUB
from icon_files import one_colour_icon
from test_sfxpack_create import MODIFIED_NS, WESTERN_FILES, create, make_tree
from test_sfxpack_listing import ZIPS, bare_stub, python_zip, shown

EPOCH = 1_500_000_000  # 2017-07-14T02:40:00Z, before the tree's times
EPOCH_TEXT = "2017-07-14T02:40:00"
FILE_TEXT = "2020-09-13T12:26:40"  # MODIFIED_NS in UTC, to the second
TOUCHED_NS = MODIFIED_NS + 86_400 * 10**9  # a day later than the tree's own times


def info_json(sfxpack, path):
    run = subprocess.run([sfxpack, "info", "--json", path], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout)


@pytest.mark.parametrize("method", ["deflate", "lzma"])
def test_same_tree_gives_the_same_bytes(tmp_path, sfxpack_exe, method):
    stub = bare_stub(tmp_path / "stub.exe")
    first = tmp_path / "one" / "src"
    make_tree(first, WESTERN_FILES)
    create(sfxpack_exe, stub, "src", "-o", tmp_path / "first.exe", "--jobs", "1", "--method", method,
           env={"SOURCE_DATE_EPOCH": str(EPOCH), "TZ": "UTC"}, cwd=first.parent)
    # Copied later into another folder, touched, with another umask's modes and another time zone.
    second = tmp_path / "elsewhere" / "deeper" / "src"
    shutil.copytree(first, second)
    for path in second.rglob("*"):
        os.utime(path, ns=(TOUCHED_NS, TOUCHED_NS))
    (second / "readme.txt").chmod(0o600)
    (second / "docs").chmod(0o700)
    create(sfxpack_exe, stub, second, "-o", tmp_path / "second.exe", "--jobs", "4", "--method", method,
           env={"SOURCE_DATE_EPOCH": str(EPOCH), "TZ": "Asia/Kolkata"})
    assert (tmp_path / "first.exe").read_bytes() == (tmp_path / "second.exe").read_bytes()
    create(sfxpack_exe, stub, second, "-o", tmp_path / "local.exe", "--method", method, env={"TZ": "Asia/Kolkata"})
    assert (tmp_path / "local.exe").read_bytes() != (tmp_path / "first.exe").read_bytes()


@pytest.mark.parametrize("epoch, zone, dos_time, ntfs_time", [
    (None, "UTC", FILE_TEXT, FILE_TEXT + ".1234567Z"),
    (None, "Asia/Kolkata", "2020-09-13T17:56:40", FILE_TEXT + ".1234567Z"),  # local time
    (EPOCH, "Asia/Kolkata", EPOCH_TEXT, EPOCH_TEXT + ".0000000Z"),            # clamped, UTC
    (2_000_000_000, "Asia/Kolkata", FILE_TEXT, FILE_TEXT + ".1234567Z"),      # only later ones
], ids=["no-epoch", "no-epoch-local", "clamped", "earlier-kept"])
def test_times_with_and_without_source_date_epoch(tmp_path, sfxpack_exe, epoch, zone, dos_time, ntfs_time):
    source = tmp_path / "guide.txt"
    source.write_bytes(b"guide\n")
    os.utime(source, ns=(MODIFIED_NS, MODIFIED_NS))
    env = {"TZ": zone} | ({"SOURCE_DATE_EPOCH": str(epoch)} if epoch else {})
    out = tmp_path / "out.exe"
    create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), source, "-o", out, env=env)
    entry = info_json(sfxpack_exe, out)["entries"][0]
    assert entry["name"] == "guide.txt" and entry["ntfs-modified"] == ntfs_time
    assert entry["dos-time"] == dos_time


@pytest.mark.parametrize("value", ["", "soon", "-5", "1.5", "0x10", " 17"])
def test_bad_source_date_epoch_is_refused(tmp_path, sfxpack_exe, value):
    (tmp_path / "a.txt").write_bytes(b"a")
    run = create(sfxpack_exe, bare_stub(tmp_path / "stub.exe"), tmp_path / "a.txt", "-o", tmp_path / "out.exe",
                 check=False, env={"SOURCE_DATE_EPOCH": value})
    assert run.returncode == 2 and "SOURCE_DATE_EPOCH" in run.stderr, run.stderr
    assert not (tmp_path / "out.exe").exists()


def escaped(text):
    """A string as the text form shows it: control characters escaped, all else as it is."""
    return shown(text.encode()).decode()


def as_text(key, value):
    """A JSON value as the text form shows the same fact."""
    if isinstance(value, bool):
        return "yes" if value else "no"
    if isinstance(value, int):
        return str(value)
    if value is None:
        return "-"
    if isinstance(value, str):
        return escaped(value)
    if isinstance(value, list):  # the icon's images
        return ", ".join(f"{i['width']}x{i['height']} {i['bits']}-bit" + (" PNG" if i["png"] else "")
                         for i in value) or "none"
    if "ok" in value:
        return "0x%08X (%s)" % (value["value"], "ok" if value["ok"] else "bad")
    shown = str(value["value"]) if key == "overwrite" else "0x%04X" % value["value"]
    return "%s (%s)" % (shown, " ".join(value["names"]) if "names" in value else value["name"])


def text_of(report):
    """The text form's lines that the JSON object stands for."""
    lines = [f"{key}: {as_text(key, value)}" for key, value in report.items() if key not in ("entries", "skipped")]
    lines.append(f"entries: {len(report['entries'])}")
    for number, entry in enumerate(report["entries"], 1):
        lines.append(f"entry-{number}: " + " ".join(f"{k}={as_text(k, v)}" for k, v in entry.items()))
    lines += [f"skipped: {escaped(text)}" for text in report["skipped"]]
    return lines


def own_kinds():
    """(what, maker(tmp_path, sfxpack, stub) -> combined file) for sfxpack's own output."""
    def packed(*arguments):
        def make(tmp_path, sfxpack, stub):
            make_tree(tmp_path / "src")
            create(sfxpack, stub, tmp_path / "src", "-o", tmp_path / "out.exe", *arguments)
            return tmp_path / "out.exe"
        return make

    def identity(tmp_path, sfxpack, stub):
        (tmp_path / "red.ico").write_bytes(one_colour_icon((255, 0, 0), png_size=64))
        make_tree(tmp_path / "src")
        create(sfxpack, STUB, tmp_path / "src", "-o", tmp_path / "out.exe", "--icon", tmp_path / "red.ico",
               "--company", "Müller\tGmbH", "--product-version", "1.2", "--caption", "Setup")
        return tmp_path / "out.exe"

    def zip_behind(offsets):
        def make(tmp_path, sfxpack, stub):
            create(sfxpack, stub, python_zip(tmp_path), "-o", tmp_path / "out.exe", "--offsets", offsets)
            return tmp_path / "out.exe"
        return make
    return [
        ("folder", packed()),
        ("password", packed("--password", "Sesam 42")),
        ("numbered volumes", packed("--volume-size", "4000")),
        ("disks", packed("--volume-size", "4000", "--disks")),
        ("every string, compressed", packed("--caption", "Größe\t€", "--destination", "%temp%\\x", "--run", "a.exe",
                                            "--fallback", "b", "--start-message", "Line 1\r\nLine 2",
                                            "--compress-strings", "--option", "automatic", "--overwrite", "ask",
                                            "--start-style", "yesno+question")),
        ("icon and version of the real stub", identity),
        ("one zip kept", zip_behind("keep")),
        ("one zip adjusted", zip_behind("adjust")),
    ]


def zip_kinds():
    def kept(make_zip):
        def make(tmp_path, sfxpack, stub):
            create(sfxpack, stub, "--zip", make_zip(tmp_path), "-o", tmp_path / "out.exe")
            return tmp_path / "out.exe"
        return make
    return [(what, kept(make_zip)) for what, make_zip in ZIPS]


KINDS = own_kinds() + zip_kinds()


@pytest.mark.parametrize("what, make", KINDS, ids=[k[0] for k in KINDS])
def test_info_json_holds_the_text_forms_facts(tmp_path, sfxpack_exe, what, make):
    out = make(tmp_path, sfxpack_exe, bare_stub(tmp_path / "stub.exe"))
    text = subprocess.run([sfxpack_exe, "info", out], capture_output=True)
    as_json = subprocess.run([sfxpack_exe, "info", "--json", out], capture_output=True)
    assert as_json.returncode == text.returncode and as_json.stderr == text.stderr
    if text.returncode != 0:  # the reader refused it: the error alone, no half object
        assert as_json.stdout == b""
        return
    report = json.loads(as_json.stdout)
    assert report["signature"]["ok"] and report["entries"]
    lines = text.stdout.decode("utf-8", "replace").splitlines()
    assert text_of(report) == lines


def test_info_json_without_a_header_block(tmp_path, sfxpack_exe):
    stub = bare_stub(tmp_path / "stub.exe")
    stub.write_bytes(stub.read_bytes() + bytes(16))
    text = subprocess.run([sfxpack_exe, "info", stub], capture_output=True, text=True)
    run = subprocess.run([sfxpack_exe, "info", "--json", stub], capture_output=True, text=True)
    assert text.stdout.splitlines()[1] == "signature: 0x00000000 (bad)"
    assert run.returncode == 1 and run.stdout == "" and "no header block" in run.stderr
