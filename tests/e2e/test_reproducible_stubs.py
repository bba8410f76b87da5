"""The stubs carry nothing of the moment they were linked, so that the same sources give the same
bytes in any folder: the PE TimeDateStamp is 0 and the CheckSum is the one their bytes give (the
build computes it again after moving the headers). Needs the Windows build only, no Wine."""

import struct
import sys

import pytest

from build_folders import ROOT, WINDOWS_BUILD
from conftest import build_output

sys.path.insert(0, str(ROOT / "cmake"))
from compact_pe_headers import CHECKSUM_AT, checksum  # noqa: E402 (the build's own computation)

STUBS = ["FWSFX19", "FWSFX19_intl", "FWSFX19_nocatalogue", "FWSFX19_heapcount"]
TIME_DATE_STAMP_AT = 8  # in the PE header, behind "PE\0\0" and the machine and section count
OPTIONAL_HEADER_AT = 24


def has_own_checksum(image):
    """Whether the PE CheckSum of the image is the one its bytes give."""
    pe, = struct.unpack_from("<I", image, 60)
    field = pe + OPTIONAL_HEADER_AT + CHECKSUM_AT
    return struct.unpack_from("<I", image, field) == (checksum(image, field),)


@pytest.mark.parametrize("name", STUBS)
def test_stub_has_no_time_stamp_and_its_own_checksum(name):
    image = build_output(WINDOWS_BUILD / f"{name}.exe", f"the stub {name}").read_bytes()
    pe, = struct.unpack_from("<I", image, 60)
    assert image[pe:pe + 4] == b"PE\0\0"
    assert struct.unpack_from("<I", image, pe + TIME_DATE_STAMP_AT) == (0,)
    assert has_own_checksum(image)
