"""What Info-ZIP unzip extracts natively from a zip, as the tree the stub must write: unzip's
files and folders under the names the stub gives the same entries (those of its file list, in
the UTF-8 code page), so that two trees can be compared name for name and byte for byte."""

import os
import subprocess
from pathlib import Path

NO_PASSWORD = "none known"  # given to unzip when none is known, so that it never asks on the terminal


def read_tree(folder):
    """{relative path with "/": bytes for a file, None for a folder} below the folder. A symbolic
    link (unzip restores Unix links) counts as a file holding its target, the entry's data, which
    is what the stub writes for it."""
    tree = {}
    for parent, folders, files in os.walk(folder):
        base = Path(parent).relative_to(folder)
        for name in folders + files:
            path = Path(parent) / name
            if path.is_symlink():
                tree[(base / name).as_posix()] = os.fsencode(os.readlink(path))
            else:
                tree[(base / name).as_posix()] = None if name in folders else path.read_bytes()
    return tree


def unzip_names(zip_path):
    """The entry names as unzip writes them, in directory order (zipinfo's one-name listing;
    nothing for an archive that zipinfo cannot list or finds empty)."""
    listed = subprocess.run(["unzip", "-Z1", str(zip_path)], capture_output=True)
    names = [os.fsdecode(line) for line in listed.stdout.split(b"\n") if line]
    return [] if listed.returncode > 1 or names == ["Empty zipfile."] else names


PROGRESS = ("Archive:", "inflating:", "extracting:", "creating:", "linking:", "finishing")


def unzip_into(zip_path, folder, password=None):
    """unzip -o into the folder; gives unzip's exit code and its messages but the progress lines
    (-q would hide what it skipped as well)."""
    folder.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["unzip", "-o", "-P", password or NO_PASSWORD, str(zip_path), "-d", str(folder)],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
    lines = (done.stdout + done.stderr).decode("utf-8", "replace").splitlines()
    return done.returncode, "\n".join(line for line in lines if not line.strip().startswith(PROGRESS)).strip()


def renamed(tree, names, stub_names):
    """The tree with each entry's path (and the folders on its way) under the stub's name for it;
    `names` and `stub_names` pair up by entry. Paths of entries the stub leaves out (None) go."""
    rename, dropped = {}, set()
    for name, stub_name in zip(names, stub_names):
        name = name.rstrip("/")
        if stub_name is None:
            dropped.add(name)
            continue
        ours = stub_name.replace("\\", "/").rstrip("/")
        theirs_parts, our_parts = name.split("/"), ours.split("/")
        if len(theirs_parts) != len(our_parts):
            rename[name] = ours
            continue
        for k in range(1, len(our_parts) + 1):
            rename.setdefault("/".join(theirs_parts[:k]), "/".join(our_parts[:k]))
    result = {rename.get(path, path): data for path, data in tree.items() if path not in dropped}
    for path in list(result):  # the folders on the way of a name that a backslash divides
        parts = path.split("/")
        for k in range(1, len(parts)):
            result.setdefault("/".join(parts[:k]), None)
    return result
