"""Archives written by other tools (../shared/peer-zips, used in place), each packed behind the
stub and run under Wine: what the file list shows must be what zipfile finds in the archive under
this program's rules, and archives meant to fail must end with message 9 or 5 and exit code 1.

Some of the program's rules are applied to every archive on the way (zip_listing): an end record
must end exactly at the end of the file (so archives with bytes behind them are refused), an
archive of nothing but a 22-byte end record is refused, and so is a name of 0 or more than 500
bytes. Where other rules give another outcome than the archive's source expects, the tables below
say which rule, with the outcome it gives.
"""

import re
import struct

import pytest

from driver_session import windows_path
from listing_run import watch
from peer_corpus import PEERS, manifest_rows, packed_behind_stub
from zip_listing import Listing, end_record_position, expected_listing

ARCHIVE_CORRUPTED = "Archive corrupted, please try to download this file again."
REFUSED = {9, 5}  # either message

# Meant to fail elsewhere, but the directory is sound under this program's rules: the list shows
# what zipfile finds (the fault shows at extraction, if at all).
LISTED_ALTHOUGH_FAILING = {
    "the damage is in entry data or local headers, which only extraction reads": [
        "yauzl__failure__compressed_uncompressed_size_mismatch_for_stored_file_2147483647_5.zip",
        "yauzl__failure__file_data_overflows_file_bounds_63_2147483647_308.zip",
        "yauzl__failure__invalid_code_lengths_set.zip",
        "yauzl__failure__invalid_local_file_header_signature_0x3034b50.zip",
        "yauzl__failure__not_enough_bytes_in_the_stream_expected_2048576_got_only_1000000.zip",
        "yauzl__failure__too_many_bytes_in_the_stream_expected_82496_got_at_least_98304.zip",
        "yauzl__failure__too_many_length_or_distance_symbols.zip",
        "commons-compress__bla-stored-dd-contradicts-actualsize.zip",
        "commons-compress__bla-stored-dd-sizes-differ.zip",
        "dotnet__badzipfiles__compressedSizeOutOfBounds.zip",
        "dotnet__badzipfiles__invalidDeflate.zip",
        "dotnet__badzipfiles__localFileHeaderSignatureWrong.zip",
        "dotnet__badzipfiles__localFileOffsetOutOfBounds.zip",
    ],
    "method and encryption are checked when the entry is extracted": [
        "yauzl__failure__strong_encryption_is_not_supported.zip",
        "yauzl__failure__unsupported_compression_method_1.zip",
        "zip2__raw_deflate64_index_out_of_bounds.zip",
    ],
    "names are refused only for '?' and for UTF-8 that is not UTF-8": [
        "yauzl__failure__absolute_path_C_xt.zip",
        "yauzl__failure__absolute_path_atxt.zip",
        "yauzl__failure__invalid_characters_in_fileName_a_txt.zip",
        "yauzl__failure__invalid_relative_path_xt.zip",
    ],
    "a last volume lists its directory; the other volumes are needed only to extract": [
        "yauzl__failure__multi-disk_zip_files_are_not_supported_found_disk_number_1.zip",
    ],
}

# Archives whose outcome zipfile cannot tell (it reads them otherwise, or not at all): the outcome
# under this program's rules, and the rule.
OWN_RULES = {
    "go__test-badbase.zip": (Listing(fatal=9), "the end record counts 2 entries, the directory holds 1"),
    "go__test-baddirsz.zip": (Listing(fatal=9), "the directory is found from the end record's size, which is wrong"),
    "libzip__incons-cdsize-large.zip": (Listing(fatal=9), "the directory is found from the end record's size, "
                                        "which is too large"),
    "libzip__incons-gap-before-eocd.zip": (Listing(fatal=9), "the directory must end where the end record begins"),
    "libzip__incons-central-magic-bad.zip": (Listing(fatal=9), "a central header needs its signature"),
    "libzip__incons-central-magic-bad2.zip": (Listing(fatal=9), "a central header needs its signature"),
    "zip2__invalid_cde_number_of_files_allocation_greater_offset.zip": (
        Listing(fatal=9), "the end record's directory size and offset lead to no central header"),
    "libzip__incons-file-count-high.zip": (Listing(fatal=9), "the end record counts 32 entries, 1 is there"),
    "libzip__incons-file-count-low.zip": (Listing([("file1", "8"), ("file2", "8")]),
                                          "the end record's count (2) rules, not the directory's size (3)"),
    "libzip__incons-file-count-overflow.zip": (Listing([("-", "2")]),
                                               "only the low 32 bits of the zip64 entry count are used"),
    "libzip__incons-central-file-comment-shorter.zip": (Listing([("a", "1")]),
                                                        "entries are read by count, not to the directory's size"),
    "libzip__zip-in-archive-comment.zip": (Listing([("test", "5")]),
                                           "the lowest end record wins, not one in the comment"),
    "libzip__zip64-in-archive-comment.zip": (Listing([("testfile.txt", "")]),
                                             "the lowest end record wins, not one in the comment"),
    "libzip__incons-eocd64.zip": (Listing([]), "the end record needs no zip64 values and counts 0 entries; "
                                  "the zip64 end record (found in front of the locator) replaces none of them"),
    "libzip__incons-eocd64-gap.zip": (Listing(fatal=9), "the end record needs no zip64 values; its locator "
                                      "leads nowhere, the record in front of it does not end at it, and the "
                                      "directory is not in front of the end record"),
    "zip2__zip64_magic_in_filename_3.zip": (Listing(refused=["", ""]),
                                            "names that begin with a NUL byte are empty, hence invalid"),
    "yauzl__failure__extra_field_length_exceeds_extra_field_buffer_size.zip": (
        Listing([("a.txt", "5"), ("b.txt", "5")]), "extra blocks of other tags are not checked"),
    "libzip__incons-ef-central-size-wrong.zip": (Listing([("testfile.txt", "4")]),
                                                 "extra blocks of other tags are not checked"),
    "zip2__extended_timestamp_bad.zip": (Listing([("mimetype", "39"), ("test.txt", "")]),
                                         "extra blocks of other tags are not checked"),
}


# Last volumes of a split set (sfxpack refuses them, so they are appended as they are): the
# locator's offset counts within the volume, the zip64 end record is found directly in front of
# it, and the directory is listed. zipfile reads that directory once the disk numbers are 0.
LAST_VOLUMES = ["commons-compress__COMPRESS-477__split_zip_created_by_zip__split_zip_created_by_zip_zip64.zip"]


def as_one_disk(data):
    """The zip64 archive with the disk numbers of its end records set to those of a single disk."""
    end = end_record_position(data)
    one = bytearray(data)
    struct.pack_into("<HH", one, end + 4, 0, 0)  # this disk, the directory's disk
    struct.pack_into("<I", one, end - 20 + 4, 0)  # the locator: the zip64 end record's disk
    struct.pack_into("<I", one, end - 20 + 16, 1)  # and the number of disks
    struct.pack_into("<II", one, end - 20 - 56 + 16, 0, 0)  # the zip64 end record's two disks
    return bytes(one)


def zipfile_count(row):
    """The entry count that zipfile gave when the manifest was made, or None."""
    found = re.match(r"OK: (\d+) entries", row["python3 zipfile (3.11)"])
    return int(found.group(1)) if found else None


def expectation(row, data, code_pages):
    name = row["file"]
    if name in OWN_RULES:
        return OWN_RULES[name][0]
    if name in LAST_VOLUMES:
        return expected_listing(as_one_disk(data), True, *code_pages)
    listed_anyway = any(name in names for names in LISTED_ALTHOUGH_FAILING.values())
    if row["expected_outcome_code"] == "fail" and not listed_anyway:
        return Listing(fatal=REFUSED)
    try:
        expected = expected_listing(data, True, *code_pages)
    except Exception as error:  # OtherReading, or zipfile's own refusal
        pytest.fail(f"zipfile cannot tell the outcome ({error}); say the rule in OWN_RULES")
    if expected.fatal is None and zipfile_count(row) is not None:
        assert len(expected.items) + len(expected.refused) == zipfile_count(row), "zipfile reads it otherwise now"
    return expected


@pytest.mark.parametrize("row", manifest_rows())
def test_peer_archive(row, tmp_path, stub_exe, sfxpack_exe, launch, code_pages):
    source = PEERS / "corpus" / row["file"]
    data = source.read_bytes()
    expected = expectation(row, data, code_pages)
    path = packed_behind_stub(data, source, tmp_path / "peer.exe", stub_exe, sfxpack_exe)
    outcome = watch(launch(path))
    if expected.fatal is None:
        assert (outcome.fatal, outcome.items, outcome.refused) == (None, expected.items, expected.refused)
        return
    texts = {9: ARCHIVE_CORRUPTED, 5: "Error reading archive " + windows_path(path)}
    allowed = expected.fatal if isinstance(expected.fatal, set) else {expected.fatal}
    assert outcome.fatal in {("Error...", texts[message]) for message in allowed}
    assert outcome.exit_code == 1
