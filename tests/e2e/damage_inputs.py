"""The real archives that damaged copies are made of: a small tree zipped by Info-ZIP zip (also
with -P), 7z, bsdtar and Python's zipfile, the committed encrypted fixture, and the small archives
of the peer corpus (../shared/peer-zips, read in place); and spanned sets that sfxpack makes of
some of them."""

import io
import os
import shutil
import struct
import subprocess
import zipfile
from pathlib import Path

from zip_damage import Layout

ROOT = Path(__file__).resolve().parents[2]
PEERS = ROOT.parent / "shared" / "peer-zips" / "corpus"
PEER_SIZE_LIMIT = 64 * 1024  # larger peers make slow cases and add no kind of record
TREE = {"readme.txt": b"Read me first.\r\n", "empty.dat": b"",
        "docs/guide.txt": b"".join(b"line %d of the guide, " % i + b"x" * (i % 37) + b"\r\n" for i in range(600)),
        "docs/deep/notes.md": b"# Notes\n" * 40, "bin/table.bin": bytes(range(256)) * 8}
MTIME = 1700000000  # the tree's fixed time, so that every run makes the same archives
WRITERS = {
    "zip": ["zip", "-q", "-r", "{out}", "."],
    "zip -P": ["zip", "-q", "-r", "-P", "secret", "{out}", "."],
    "zip stored": ["zip", "-q", "-r", "-0", "{out}", "."],
    "zip zip64": ["zip", "-q", "-r", "-fz", "{out}", "."],
    "7z": ["7z", "a", "-tzip", "-bd", "-bso0", "{out}", "."],
    "bsdtar": ["bsdtar", "--format", "zip", "-cf", "{out}", "readme.txt", "empty.dat", "docs", "bin"],
}


def write_tree(folder):
    for name, data in TREE.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    for path in [folder, *folder.rglob("*")]:
        os.utime(path, (MTIME, MTIME))


def zipfile_archive(method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, data in TREE.items():
            archive.writestr(zipfile.ZipInfo(name, (2023, 11, 14, 22, 13, 20)), data, method)
    return buffer.getvalue()


def tool_archives(work):
    """[(name, bytes)] of the tree as each installed writer zips it, made in the folder work."""
    tree = work / "tree"
    if tree.exists():
        shutil.rmtree(tree)
    write_tree(tree)
    made = [("zipfile", zipfile_archive(zipfile.ZIP_DEFLATED)), ("zipfile stored", zipfile_archive(zipfile.ZIP_STORED))]
    for name, command in WRITERS.items():
        if not shutil.which(command[0]):
            continue
        output = work / (name.replace(" ", "_").replace("-", "") + ".zip")
        output.unlink(missing_ok=True)
        subprocess.run([str(output) if part == "{out}" else part for part in command], cwd=tree, check=True,
                       stdin=subprocess.DEVNULL)
        made.append((name, output.read_bytes()))
    made.append(("encrypted fixture", (ROOT / "tests" / "data" / "encrypted.zip").read_bytes()))
    return made


def peer_archives():
    """[(name, bytes)] of the peer corpus's archives up to the size limit; none without it."""
    if not PEERS.is_dir():
        return []
    return [(path.name, path.read_bytes()) for path in sorted(PEERS.iterdir())
            if path.is_file() and 0 < path.stat().st_size <= PEER_SIZE_LIMIT]


def entry_contents(data):
    """The set of what the entries of an archive hold, as Python's zipfile reads them (password
    "secret" for the encrypted ones), or None when it cannot read them all."""
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            archive.setpassword(b"secret")
            return {archive.read(info) for info in archive.infolist()}
    except Exception:  # noqa: BLE001 - whatever zipfile stumbles on, the archive is not a reference
        return None


SPANNED_FROM = ("zip stored", "zipfile stored", "zip")  # archives of several volumes of this size
VOLUME_SIZE = "8k"


def spanned_sets(work, writers_group, sfxpack, stub):
    """[(set name, directory part, [(volume file name, bytes)], archive name)] of the sets that
    sfxpack writes of some writers' archives: the directory part is what follows the header block
    in the combined file, the volumes are named after a combined file "sfx.exe"."""
    made = []
    stub_size = len(stub.read_bytes())
    for name, data, _ in writers_group:
        if name not in SPANNED_FROM:
            continue
        folder = work / "spanned" / name.replace(" ", "_")
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True)
        (folder / "in.zip").write_bytes(data)
        subprocess.run([str(sfxpack), "create", "--stub", str(stub), "--zip", str(folder / "in.zip"), "-o",
                        str(folder / "sfx.exe"), "--volume-size", VOLUME_SIZE], check=True, capture_output=True)
        combined = (folder / "sfx.exe").read_bytes()
        header_size = struct.unpack_from("<H", combined, stub_size + 4)[0]
        volumes = [(p.name, p.read_bytes()) for p in sorted(folder.glob("sfx[0-9]*.zip"))]
        made.append((f"{name} in {len(volumes)} volumes", combined[stub_size + header_size:], volumes, name))
    return made


def real_archives(work, peers=True):
    """The input archives in two groups, those of the writers and those of the peer corpus (left
    out without peers or without the corpus), each [(name, bytes, Layout)] in a fixed order."""
    work.mkdir(parents=True, exist_ok=True)
    groups = [tool_archives(work)] + ([peer_archives()] if peers else [])
    return [[(name, data, Layout(data)) for name, data in group] for group in groups if group]


def reference_contents(groups, spanned=()):
    """{archive or set name: entry_contents} of the writers' archives and the spanned sets made
    of them, whose undamaged contents are known for certain (the peer corpus holds archives
    broken on purpose, so it gives none)."""
    contents = {name: entry_contents(data) for name, data, _ in groups[0]}
    return {**contents, **{name: contents[source] for name, _, _, source in spanned}}
