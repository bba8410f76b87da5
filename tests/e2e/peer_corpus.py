"""The peer corpus (../shared/peer-zips, archives written by other tools, used in place): its
manifest rows as test parameters, and an archive of it packed behind the stub."""

import csv
import subprocess
from pathlib import Path

import pytest

from sfx_files import header, string_block

PEERS = Path(__file__).resolve().parents[3] / "shared" / "peer-zips"  # beside the repository
OPTION_BITS = {"folders": 0x0800, "automatic": 0x0008}
DESTINATION_STRING = 2


def manifest_rows():
    if not (PEERS / "MANIFEST.tsv").exists():
        return [pytest.param(None, marks=pytest.mark.skip(reason=f"no peer archives at {PEERS}"))]
    with open(PEERS / "MANIFEST.tsv", newline="", encoding="utf-8") as manifest:
        rows = list(csv.DictReader(manifest, delimiter="\t"))
    return [pytest.param(row, id=row["file"]) for row in rows]


def packed_behind_stub(data, source, output, stub_exe, sfxpack_exe, options=("folders",), destination=None):
    """The combined file with the options (names as sfxpack takes them) and the destination: made
    by sfxpack (the zip kept as it is), or, for an archive that sfxpack refuses as unreadable, by
    appending the header block and the zip as they are."""
    settings = [arg for name in options for arg in ("--option", name)]
    if destination is not None:
        settings += ["--destination", destination]
    made = subprocess.run([str(sfxpack_exe), "create", "--stub", str(stub_exe), "--zip", str(source), "-o",
                           str(output), *settings], capture_output=True)
    if made.returncode == 1:
        block = string_block({} if destination is None else {DESTINATION_STRING: destination})
        bits = sum(OPTION_BITS[name] for name in options)
        output.write_bytes(stub_exe.read_bytes() + header(12 + len(block), bits) + block + data)
    else:
        assert made.returncode == 0, made.stderr
    return output
