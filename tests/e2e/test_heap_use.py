"""Heap use of a whole run, counted by the heap-counting build of the stub on a small archive:
beside the entry records and the fixed buffers the stub keeps well under 1 MB, takes no more
than 96 KB of such buffers at a time (the decoder's window and input), and gives back what each
entry took (scripts/measure-memory measures the large workloads)."""

import io
import random
import zipfile

from driver_session import windows_path
from extraction_run import follow
from heap_report import read_heap_report
from sfx_files import pack
from unzip_reference import read_tree

ENTRIES = 400
LIMIT = 1 << 20
BUFFER = 32768


def archive_bytes():
    rng = random.Random(3)
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for i in range(ENTRIES - 2):
            archive.writestr(f"part{i // 50}/file{i:03}.txt", f"entry {i}\r\n" * (i % 40 + 1))
        archive.writestr("big/random.bin", rng.randbytes(300_000))
        archive.writestr("big/stored.bin", rng.randbytes(100_000), zipfile.ZIP_STORED)
    return buffer.getvalue()


def test_heap_use_of_a_run(tmp_path, heap_counting_stub, sfxpack_exe, launch):
    destination = tmp_path / "out"
    (tmp_path / "archive.zip").write_bytes(archive_bytes())
    sfx = pack(sfxpack_exe, heap_counting_stub, tmp_path / "archive.zip", tmp_path / "counted.exe",
               destination=windows_path(destination), options=["automatic"])
    run = follow(launch(sfx))
    assert (run.boxes, run.exit_code) == ([], 0)
    assert len([p for p, data in read_tree(destination).items() if data is not None]) == ENTRIES
    heap = read_heap_report(sfx)
    assert heap["entries"] == ENTRIES
    # The records' array starts at 64 records and doubles when full; while it grows, the old and
    # the new array are both held: for 400 entries at most 256 + 512 = 768 records, within the
    # bound of 832 records that growing by 64 records at a time had (448 + 384 while the last
    # step copies).
    assert heap["peak-entries"] <= 832 * heap["entry-record"]
    assert heap["peak-buffers"] <= 3 * BUFFER
    assert heap["peak"] - heap["peak-entries"] - heap["peak-buffers"] < LIMIT
    assert heap["peak-rest"] < LIMIT
    # What is left at the end is the few texts of the process, not something of every entry.
    assert heap["in-use"] < ENTRIES * 16
