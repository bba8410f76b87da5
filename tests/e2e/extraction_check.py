"""One zip extracted twice, by the stub under Wine (automatic mode, overwrite, folder entries
created, a fresh destination) and by Info-ZIP unzip natively, and what the stub wrote read back:
its tree, and per entry the modification time and the read-only attribute it should have."""

import io
import os
import struct
import time
import zipfile
from pathlib import Path

from driver_session import windows_path
from extraction_run import follow
from sfx_files import pack
from unzip_reference import read_tree, renamed, unzip_into, unzip_names
from zip_listing import extra_block, shown_name

NTFS_TAG = 0x000A
FILETIME_UNIX_EPOCH = 11644473600  # seconds from 1601 to 1970
READ_ONLY = 0x01


class Extraction:
    """`stub` the outcome of the stub's run (RunOutcome), `stub_tree` what it wrote; `unzip_code`,
    `unzip_messages` and `unzip_tree` (under the stub's names) of unzip; `infos` zipfile's entries
    and `names` the stub's name for each (None where the stub refuses the name)."""

    def stub_accepts(self):
        return self.stub.exit_code == 0 and not self.stub.boxes

    def unzip_accepts(self):
        """Exit code 0, or 1 (warnings) when it skipped no entry."""
        return self.unzip_code == 0 or self.unzip_code == 1 and "skipping:" not in self.unzip_messages


def stub_names(infos, code_pages):
    """The name under which the stub writes each entry, None for a name it refuses."""
    names = []
    for info in infos:
        name, valid = shown_name(info, *code_pages)
        names.append(name if valid else None)
    return names


def automatic_sfx(folder, zip_path, stub_exe, sfxpack_exe):
    """The zip behind the stub, to be extracted into folder/stub by extract_both."""
    return pack(sfxpack_exe, stub_exe, zip_path, folder / "packed.exe", destination=windows_path(folder / "stub"),
                options=("automatic", "folders"))


def extract_both(folder, zip_path, sfx, launch, code_pages, passwords=(), unzip_password=None, timeout_s=60):
    """Runs the combined file, which extracts the zip into folder/stub, and unzip into
    folder/unzip."""
    return finish_both(launch(sfx), folder, zip_path, code_pages, passwords, unzip_password, timeout_s)


def finish_both(run, folder, zip_path, code_pages, passwords=(), unzip_password=None, timeout_s=60):
    """extract_both with the combined file already launched."""
    result = Extraction()
    destination = folder / "stub"
    result.stub = follow(run, passwords, timeout_s)
    result.stub_tree = read_tree(destination) if destination.exists() else {}
    result.unzip_code, result.unzip_messages = unzip_into(zip_path, folder / "unzip", unzip_password)
    try:
        result.infos = zipfile.ZipFile(io.BytesIO(zip_path.read_bytes())).infolist()
    except (zipfile.BadZipFile, ValueError, NotImplementedError):
        result.infos = []
    result.names = stub_names(result.infos, code_pages)
    result.unzip_tree = renamed(read_tree(folder / "unzip"), unzip_names(zip_path), result.names)
    return result


def written_time(info):
    """The modification time (seconds since 1970) the stub gives the entry's file: the NTFS times
    when the entry has them with a creation time, else the DOS date and time as local time."""
    ntfs = extra_block(info.extra, NTFS_TAG)
    if ntfs and len(ntfs) >= 32:
        times = extra_block(ntfs[4:], 0x0001)
        if times and len(times) >= 24:
            modified, _, created = struct.unpack_from("<QQQ", times)
            if created:
                return modified // 10_000_000 - FILETIME_UNIX_EPOCH
    return int(time.mktime(info.date_time + (0, 0, -1)))


def utc_text(seconds):
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(seconds))


def file_states(extraction, destination):
    """Per written file entry: (name, (time, read-only)) as the stub should have written it and
    as it did, times to the second and shown as UTC."""
    wanted, found = {}, {}
    for info, name in zip(extraction.infos, extraction.names):
        if name is None or name.endswith("\\"):
            continue
        path = Path(destination, *name.split("\\"))
        status = os.stat(path)
        wanted[name] = (utc_text(written_time(info)), bool(info.external_attr & READ_ONLY))
        found[name] = (utc_text(int(status.st_mtime)), not status.st_mode & 0o222)
    return wanted, found

