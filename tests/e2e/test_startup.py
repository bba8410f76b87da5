"""Start-up under Wine: refused header blocks, the missing default texts, the start message."""

import pytest

from driver_session import box_text
from sfx_files import OPTION_COMPRESSED_STRINGS, compressed_block, header, sample_zip, string_block

ARCHIVE_CORRUPTED = "Archive corrupted, please try to download this file again."
ZIP_START = b"PK\x03\x04"
BLOCK = string_block({1: "Damaged", 2: "C:\\out"})
PACKED = compressed_block({1: "Packed strings"})
BAD_CRC = compressed_block({1: "Packed strings"}, crc_change=1)

REFUSED = [
    pytest.param(b"", id="bare stub"),
    pytest.param(header(12 + len(BLOCK), signature=0x0C005652) + BLOCK + ZIP_START, id="wrong signature"),
    pytest.param(header(11) + ZIP_START, id="header size below 12"),
    pytest.param(header(12 + len(BLOCK) + 16) + BLOCK, id="string block cut short"),
    pytest.param(header(12 + len(BLOCK)) + BLOCK, id="nothing behind the header block"),
    pytest.param(header(12 + len(BAD_CRC), OPTION_COMPRESSED_STRINGS) + BAD_CRC + ZIP_START,
                 id="compressed strings with a wrong CRC"),
]


@pytest.mark.parametrize("tail", REFUSED)
def test_refused_header_block_ends_with_message_9(stub_with, launch, tail):
    run = launch(stub_with(tail))
    box = run.answer_box("ok")
    assert (box["caption"], box_text(box)) == ("Error...", ARCHIVE_CORRUPTED)
    assert run.wait_exit() == 1


def test_handmade_compressed_strings_are_read(stub_with, launch):
    # The same bytes as the refused rows above with a right CRC and size: shows that those rows
    # fail for the damage they carry.
    run = launch(stub_with(header(12 + len(PACKED), OPTION_COMPRESSED_STRINGS) + PACKED + sample_zip()))
    assert run.main_dialog()["caption"] == "Packed strings"


def test_stub_without_default_texts_reports_missing_resource(stub_without_texts, launch):
    run = launch(stub_without_texts)
    box = run.answer_box("ok")
    assert (box["caption"], box_text(box)) == ("Calloway SFX", "Missing resource!")
    assert run.wait_exit() == 2


@pytest.mark.parametrize("style, answer, goes_on", [
    ("yesno", "no", False),
    ("okcancel", "cancel", False),
    ("yesnocancel", "cancel", False),
    ("yesno", "yes", True),
    ("ok", "ok", True),
])
def test_start_message_answer_decides_whether_the_dialog_opens(sfx, launch, style, answer, goes_on):
    run = launch(sfx(caption="Sample setup", start_message="Unpack the sample?", start_style=style))
    box = run.answer_box(answer)
    assert (box["caption"], box_text(box)) == ("Sample setup", "Unpack the sample?")
    if goes_on:
        assert run.main_dialog()["caption"] == "Sample setup"
    else:
        assert run.wait_exit() == 0
