"""The two extraction workloads of scripts/measure-extraction and scripts/measure-memory, made
from this machine's files and kept in build/bench-data/extraction (out of git):

- large: one file of about 200 MB, 1 MB pieces of text (Python sources, documentation) and of
  binaries (shared libraries) in turn;
- large-text: one file of about 200 MB, 1 MB pieces of the text sources only (Python sources,
  headers, documentation), which compress better and decode faster than the binaries;
- tree: a few thousand files of about 170 MB in all, Python's library and C headers first, then
  shared libraries until the size is reached;

each zipped with Info-ZIP `zip -6` (their files are kept beside, in NAME-files, for the LZMA
workloads, which sfxpack packs from them); many: 20,000 small files, and manyN: N small files (the
scale runs take 10,000, 50,000 and 100,000), zipped by Python's zipfile; huge: one entry of
3 GiB, stored by Python's zipfile (the zip stays below 4 GiB). Also the listing of each zip for
the Wine floor program.
"""

import os
import shutil
import subprocess
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
DATA = ROOT / "build" / "bench-data" / "extraction"
MB = 1 << 20
LARGE_SIZE = 200 * MB
TREE_SIZE = 170 * MB
TREE_SMALL_FILES = 2500  # files from the text sources before the libraries fill up the size
PIECE = MB
TEXT_SOURCES = ["/usr/lib/python3.11", "/usr/include", "/usr/share/doc"]
BINARY_SOURCES = ["/usr/lib/x86_64-linux-gnu"]
LONGEST_PATH = 120  # relative paths, so that the destination's full paths stay short
WINDOWS_UNSAFE = set('<>:"|?*\\')


def files_below(folders, largest):
    """Regular files (no links) below the folders in a stable order, with plain names that Windows
    takes, at most `largest` bytes each."""
    for folder in folders:
        for parent, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                path = Path(parent, name)
                relative = path.relative_to("/usr")
                text = relative.as_posix()
                if path.is_symlink() or not path.is_file() or len(text) > LONGEST_PATH:
                    continue
                if not text.isascii() or WINDOWS_UNSAFE & set(text) or any(p.endswith((" ", ".")) for p in relative.parts):
                    continue
                if path.stat().st_size <= largest:
                    yield path, relative


def pieces(paths):
    """1 MB pieces of the files' bytes, round and round."""
    while True:
        for path in paths:
            data = path.read_bytes()
            for at in range(0, len(data), PIECE):
                yield data[at:at + PIECE]


def fill(out, sources, size):
    """Writes size bytes to out: a piece of each source in turn, the last one cut."""
    written = 0
    while written < size:
        for source in sources:
            piece = next(source)[:size - written]
            out.write(piece)
            written += len(piece)


def make_large(folder):
    texts = pieces([p for p, _ in files_below(TEXT_SOURCES, 64 * MB)])
    binaries = pieces([p for p, _ in files_below(BINARY_SOURCES, 64 * MB)])
    folder.mkdir(parents=True)
    with open(folder / "large.bin", "wb") as out:
        fill(out, (texts, binaries), LARGE_SIZE)


def make_large_text(folder):
    texts = pieces([p for p, _ in files_below(TEXT_SOURCES, 64 * MB)])
    folder.mkdir(parents=True)
    with open(folder / "large-text.txt", "wb") as out:
        fill(out, (texts,), LARGE_SIZE)


def make_tree(folder):
    total = count = 0
    chosen = []
    for path, relative in files_below(TEXT_SOURCES, 4 * MB):
        if count == TREE_SMALL_FILES:
            break
        chosen.append((path, relative))
        total += path.stat().st_size
        count += 1
    for path, relative in files_below(BINARY_SOURCES, 8 * MB):
        if total >= TREE_SIZE:
            break
        chosen.append((path, relative))
        total += path.stat().st_size
    for path, relative in chosen:
        (folder / relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(path, folder / relative)


MANY_ENTRIES = 20000
HUGE_SIZE = 3 << 30


def make_many(archive, count=MANY_ENTRIES):
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            z.writestr(f"folder{i // 100:03}/file{i:05}.txt", f"entry {i}\r\n" * (i % 50 + 1))


def make_huge(archive):
    texts = pieces([p for p, _ in files_below(TEXT_SOURCES, 64 * MB)])
    info = zipfile.ZipInfo("huge.bin", (2024, 1, 1, 0, 0, 0))
    info.file_size = HUGE_SIZE
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as z, z.open(info, "w") as out:
        fill(out, (texts,), HUGE_SIZE)


def workload(name):
    """The zip of the workload ("large", "large-text", "tree", "many", "manyN" or "huge"), made on
    first use."""
    archive = DATA / f"{name}.zip"
    if archive.exists():
        return archive
    DATA.mkdir(parents=True, exist_ok=True)
    part = archive.with_suffix(".part")
    if name == "huge":
        make_huge(part)
        return part.rename(archive)
    if name.startswith("many"):
        make_many(part, int(name[4:] or MANY_ENTRIES))
        return part.rename(archive)
    subprocess.run(["zip", "-q", "-r", "-6", str(archive.with_suffix(".part")), "."], cwd=workload_files(name),
                   check=True)
    archive.with_suffix(".part").rename(archive)
    return archive


def workload_files(name):
    """The folder of the files of "large", "large-text" or "tree", made on first use."""
    source = DATA / f"{name}-files"
    marker = source.with_suffix(".complete")
    if not marker.exists():
        shutil.rmtree(source, ignore_errors=True)
        {"large": make_large, "large-text": make_large_text, "tree": make_tree}[name](source)
        marker.write_text("")
    return source


def dos_stamp(info):
    """The entry's DOS date and time as one number, the date in the high 16 bits."""
    year, month, day, hour, minute, second = info.date_time
    return (year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 | second // 2


def floor_listing(archive, output):
    """The listing of the zip's files for the Wine floor program: size, DOS stamp, path."""
    with zipfile.ZipFile(archive) as z, open(output, "w", encoding="ascii", newline="\n") as out:
        for info in z.infolist():
            if not info.is_dir():
                out.write(f"{info.file_size}\t{dos_stamp(info):08x}\t{info.filename.replace('/', chr(92))}\n")
    return output


def summary(archive):
    with zipfile.ZipFile(archive) as z:
        files = [i for i in z.infolist() if not i.is_dir()]
        size = sum(i.file_size for i in files)
    return f"{len(files)} files, {size / MB:.0f} MB, zip {archive.stat().st_size / MB:.0f} MB"
