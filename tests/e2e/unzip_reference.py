"""What Info-ZIP unzip extracts natively from a zip, as the tree the stub must write: unzip's
files and folders under the names the stub gives the same entries (the ANSI conversion of the
file list), so that two trees can be compared name for name and byte for byte."""

import os
import subprocess
from pathlib import Path

NO_PASSWORD = "none known"  # given to unzip when none is known, so that it never asks on the terminal


def read_tree(folder):
    """{relative path with "/": bytes for a file, None for a folder} below the folder."""
    tree = {}
    for parent, folders, files in os.walk(folder):
        base = Path(parent).relative_to(folder)
        for name in folders:
            tree[(base / name).as_posix()] = None
        for name in files:
            tree[(base / name).as_posix()] = (Path(parent) / name).read_bytes()
    return tree


def unzip_names(zip_path):
    """The entry names as unzip writes them, in directory order (zipinfo's one-name listing)."""
    listed = subprocess.run(["unzip", "-Z1", str(zip_path)], capture_output=True)
    return [os.fsdecode(line) for line in listed.stdout.split(b"\n") if line]


def unzip_into(zip_path, folder, password=None):
    """unzip -o -qq into the folder; gives unzip's exit code and its messages."""
    folder.mkdir(parents=True, exist_ok=True)
    done = subprocess.run(["unzip", "-o", "-qq", "-P", password or NO_PASSWORD, str(zip_path), "-d", str(folder)],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
    return done.returncode, (done.stdout + done.stderr).decode("utf-8", "replace").strip()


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
    return {rename.get(path, path): data for path, data in tree.items() if path not in dropped}
