"""Archives written by other tools (../shared/peer-zips), each packed behind the stub, extracted
under Wine in automatic mode and natively by Info-ZIP unzip: where both accept the archive, the
stub writes the tree that unzip writes, name for name (the stub's names are those of its file
list, in the UTF-8 code page) and byte for byte, and nothing beside its destination. Where only one of them
accepts it, the archive is in the table below with the reason; where both refuse it, there is
nothing to compare (the listing suite checks the stub's message).

The stub accepts an archive when its run ends with exit code 0 and no message box but those of
names it refuses (which it leaves out, and the comparison with them); unzip accepts it with exit
code 0 or 1 (warnings only).
"""

import pytest

from driver_session import ProgramRun, windows_path
from extraction_check import finish_both
from peer_corpus import PEERS, manifest_rows, packed_behind_stub

INVALID_NAME = "Invalid filename."
BATCH = 8  # stubs running at once; each is followed in turn while the others go on

# Entries of gigabytes of real data: the run would take minutes and the disk space of both trees.
TOO_LARGE = {
    "libzip__bigzero.zip": "one entry of 4 GiB of zeros",
    "dotnet__StrangeZipFiles__fileLengthGreaterIntLessUInt.zip": "one entry of 3.6 GB",
}

# Archives that exactly one of the two accepts: who refuses, and why.
ONE_REFUSES = {
    "stub": {
        "the end record must end exactly at the end of the file (message 9); unzip reads past bytes "
        "behind it or a comment length that does not fit": [
            "go__comment-truncated.zip", "go__readme.zip", "go__test-prefix.zip", "go__test-trailing-junk.zip",
            "yauzl__failure__Invalid_comment_length_Expected_1_Found_0_Are_there_extra_bytes_at_the_end_of_the_file"
            "_Or_is_the_end_of_central_dir_signature_PK_in_the_com.zip",
            "libzip__incons-archive-comment-longer.zip", "libzip__incons-archive-comment-shorter.zip",
            "libzip__junk-at-end.zip", "libzip__testextrabytes.zip", "commons-compress__archive_with_trailer.zip",
            "dotnet__refzipfiles__appended.zip", "zip2__comment_garbage.zip", "zip2__misaligned_comment.zip",
        ],
        "an archive of nothing but an end record is refused (message 9); unzip finds it empty": [
            "yauzl__empty.zip", "libzip__testempty.zip", "dotnet__refzipfiles__empty.zip",
            "dotnet__refzipfiles__large.zip",
        ],
        "the directory must end where the end record begins (message 9)": ["libzip__incons-eocd64-gap.zip"],
        "a stored entry whose recorded size reaches beyond the file: its data cannot be read (message 9)": [
            "yauzl__failure__compressed_uncompressed_size_mismatch_for_stored_file_2147483647_5.zip",
            "yauzl__failure__file_data_overflows_file_bounds_63_2147483647_308.zip",
        ],
        "data longer than the recorded size end the program (message 11, the file as written stays); "
        "unzip writes what the data give": [
            "yauzl__failure__too_many_bytes_in_the_stream_expected_82496_got_at_least_98304.zip",
            "yauzl__wrong-entry-sizes.zip", "libzip__incons-central-compsize-larger-toolarge.zip",
            "libzip__incons-central-compsize-larger.zip", "libzip__incons-stored-size.zip",
            "dotnet__badzipfiles__tttt.zip",
        ],
        "methods other than stored, deflated and LZMA are refused entry by entry (message 8)": [
            "yauzl__failure__unsupported_compression_method_1.zip", "libzip__testbzip2.zip",
            "dotnet__compat__deflate64.zip", "zip2__legacy__implode.zip", "zip2__legacy__shrink.zip",
        ],
        "a zip64 block must hold every value that its record marks as needing it (message 5)": [
            "yauzl__failure__zip64_extended_information_extra_field_does_not_include_compressed_size.zip",
            "yauzl__failure__zip64_extended_information_extra_field_does_not_include_relative_header_offset.zip",
            "yauzl__failure__zip64_extended_information_extra_field_does_not_include_uncompressed_size.zip",
        ],
        "an end record with a disk number other than 0 makes a volume set, whose numbered volume "
        "files are not there (message 'Cannot open ...001.zip')": [
            "yauzl__failure__multi-disk_zip_files_are_not_supported_found_disk_number_1.zip",
            "libzip__multidisk.zip",
        ],
        "method, size and CRC-32 come from the central directory, which disagrees with the data "
        "(message 14, the file as written stays); unzip goes by the local header": [
            "libzip__incons-central-compression-method.zip", "libzip__incons-central-compsize-smaller.zip",
            "libzip__incons-central-crc.zip",
        ],
        "data shorter than the recorded size are a damaged entry (message 14, the file as written "
        "stays); unzip writes what the data give": [
            "yauzl__failure__not_enough_bytes_in_the_stream_expected_2048576_got_only_1000000.zip",
            "libzip__incons-central-size-larger.zip", "libzip__incons-zip64-checkcons-overflow.zip",
        ],
        "a name with a drive or a '..' component would lead out of the destination and is not "
        "written; unzip writes it with that part removed": [
            "yauzl__failure__absolute_path_C_xt.zip", "yauzl__failure__invalid_relative_path_xt.zip",
            "dotnet__badzipfiles__nameRooted.zip",
        ],
        "a name with characters that Windows does not allow in file names cannot be created (message 11)": [
            "dotnet__compat__WindowsInvalid_FromUnix.zip", "dotnet__compat__WindowsInvalid_FromWindows.zip",
            "zip2__zip64_magic_in_filename_1.zip", "zip2__zip64_magic_in_filename_2.zip",
            "zip2__zip64_magic_in_filename_4.zip",
        ],
    },
    "unzip": {
        "unzip compares the local header with the central one; the stub goes by the central directory": [
            "libzip__incons-local-compression-method.zip", "libzip__incons-local-compsize-larger.zip",
            "libzip__incons-local-compsize-smaller.zip", "libzip__incons-local-crc.zip",
            "libzip__incons-ef-local-dupe-zip64-v1.zip",
            "dotnet__StrangeZipFiles__filenameTimeAndSizesDifferentInLH.zip",
        ],
        "unzip refuses an end record or directory that the stub reads by its own rules (the count of "
        "the end record, the low 32 bits of a zip64 count, entries read by count)": [
            "libzip__incons-central-file-comment-longer.zip", "libzip__incons-eocd64.zip",
            "libzip__incons-file-count-low.zip", "libzip__incons-file-count-overflow.zip",
        ],
        "unzip takes entries that share their data for a zip bomb": ["commons-compress__COMPRESS-227.zip"],
        "unzip 6.0 does not read LZMA entries (method 14); the stub extracts them, with and without "
        "the end marker": [
            "libzip__lzma-no-eos.zip", "libzip__testfile-lzma.zip", "dotnet__badzipfiles__LZMA.zip",
        ],
        "unzip 6.0 reads no AES entries (method 99: 'need PK compat. v5.1'); the stub decrypts them "
        "(test_aes_entries compares them with 7-Zip's reading)": [
            "yeka__hello-aes.zip", "yeka__macbeth-act1.zip", "yeka__world-aes.zip", "libzip__encrypt-aes128.zip",
            "libzip__encrypt-aes192.zip",
            "libzip__encrypt-aes256.zip", "dotnet__PasswordProtectedZipArchives__PasswordProtected_MixedEncryptions.zip",
            "zip2__aes_archive.zip",
        ],
        "unzip cannot convert an empty or unconvertible name; the stub refuses that name and writes the rest": [
            "yauzl__unicode-path-extra-field.zip", "zip2__raw_deflate64_index_out_of_bounds.zip",
            "zip2__zip64_magic_in_filename_3.zip",
        ],
    },
}
REFUSED_BY = {name: side for side, reasons in ONE_REFUSES.items() for names in reasons.values() for name in names}

# Archives that both accept and read otherwise, so that the trees differ.
READ_OTHERWISE = {
    "the lowest end record wins: the stub extracts the archive in front of the one in the comment": [
        "libzip__zip-in-archive-comment.zip", "libzip__zip64-in-archive-comment.zip",
    ],
    "the stub refuses names with characters that Windows does not allow (invalid-name box); unzip "
    "writes them": ["dotnet__compat__InvalidWindowsFileNameChars.zip"],
}
OTHERWISE = {name for names in READ_OTHERWISE.values() for name in names}

ROWS = manifest_rows()


def stub_accepts(both):
    return both.stub.exit_code == 0 and all(text.startswith(INVALID_NAME) for text in both.stub.texts())


class PeerRuns:
    """The runs of the corpus, made BATCH archives at a time in manifest order when a test first
    asks for one of them."""

    def __init__(self, driver, stub_exe, sfxpack_exe, code_pages, folders):
        self.driver, self.stub_exe, self.sfxpack_exe, self.code_pages = driver, stub_exe, sfxpack_exe, code_pages
        self.folders = folders
        self.names = [p.values[0]["file"] for p in ROWS if p.values[0] and p.values[0]["file"] not in TOO_LARGE]
        self.rows = {p.values[0]["file"]: p.values[0] for p in ROWS if p.values[0]}
        self.done = {}

    def of(self, name):
        if name not in self.done:
            at = self.names.index(name)
            self.run_batch(self.names[at:at + BATCH])
        return self.done.pop(name)

    def run_batch(self, names):
        started = []
        for name in names:
            folder = self.folders.mktemp("peer")
            source = PEERS / "corpus" / name
            sfx = packed_behind_stub(source.read_bytes(), source, folder / "packed.exe", self.stub_exe,
                                     self.sfxpack_exe, options=("automatic", "folders"),
                                     destination=windows_path(folder / "stub"))
            started.append((name, folder, ProgramRun(self.driver, windows_path(sfx))))
        for name, folder, run in started:
            password = self.rows[name]["password"] or None
            self.done[name] = (folder, finish_both(run, folder, PEERS / "corpus" / name, self.code_pages,
                                                   passwords=[password] if password else [], unzip_password=password))


@pytest.fixture(scope="module")
def peer_runs(driver, stub_exe, sfxpack_exe, code_pages, tmp_path_factory):
    yield PeerRuns(driver, stub_exe, sfxpack_exe, code_pages, tmp_path_factory)
    driver.command("kill")


@pytest.mark.parametrize("row", ROWS)
def test_peer_archive_extracts_as_unzip_does(row, peer_runs):
    name = row["file"]
    if name in TOO_LARGE:
        pytest.skip(TOO_LARGE[name])
    folder, both = peer_runs.of(name)
    assert {p.name for p in folder.iterdir()} <= {"packed.exe", "stub", "unzip"}
    accepted = {"stub": stub_accepts(both), "unzip": both.unzip_accepts()}
    refusing = [side for side, ok in accepted.items() if not ok]
    seen = f"stub {both.stub.exit_code} {both.stub.texts()}; unzip {both.unzip_code} {both.unzip_messages[:300]}"
    assert REFUSED_BY.get(name) == (refusing[0] if len(refusing) == 1 else None), seen
    if not refusing:
        assert (both.stub_tree == both.unzip_tree) == (name not in OTHERWISE), seen
