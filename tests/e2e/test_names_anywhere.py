"""Names in any script under Wine, whose Western locale (legacy code pages 1252 and 437, or 850
under de_DE) cannot hold most of them: the stub runs in the UTF-8 code page, so that archives
from Python's zipfile (UTF-8 flag), Info-ZIP zip (raw UTF-8 from a Unix host) and bsdtar extract
under exactly their names, and names from MS-DOS are read in the locale's OEM code page."""

import os
import shutil
import subprocess
import zipfile

import pytest

from driver_session import ProgramRun, windows_path
from extraction_check import automatic_sfx
from extraction_run import follow
from sfx_files import sample_zip
from test_extraction import ALL_EXTRACTED, finish
from unzip_reference import read_tree
from zip_craft import DOS_20, Entry, crafted_zip

# Two folders and a file: 100 Japanese characters, 300 bytes in UTF-8.
LONG_PATH = "\u3042" * 30 + "/" + "\u3044" * 30 + "/" + "\u3046" * 36 + ".txt"
FILES = {
    "日本語.txt": "日本語".encode(),
    "中文/简体.txt": b"chinese",
    "Ελληνικά.txt": b"greek",
    "Русский.txt": b"cyrillic",
    "😀 smile.txt": b"emoji",
    "Müller & Söhne.txt": b"umlauts",
    LONG_PATH: b"long path",
}


def folders_of(paths):
    return {"/".join(path.split("/")[:n]) for path in paths for n in range(1, path.count("/") + 1)}


def write_tree(folder):
    for name, data in FILES.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)


def archive_of(writer, folder, output):
    if writer == "zipfile":
        with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as archive:
            for name in FILES:
                archive.write(folder / name, name)
        return output
    command = {"zip": ["zip", "-q", "-r", str(output), "."],
               "bsdtar": ["bsdtar", "--format", "zip", "-cf", str(output), *sorted(os.listdir(folder))]}[writer]
    if not shutil.which(command[0]):
        pytest.skip(f"{command[0]} is not installed (scripts/setup installs it)")
    subprocess.run(command, cwd=folder, check=True, capture_output=True, env={**os.environ, "LANG": "C.UTF-8"})
    return output


@pytest.mark.parametrize("writer", ["zipfile", "zip", "bsdtar"])
def test_every_script_extracts_under_its_name(writer, tmp_path, stub_exe, sfxpack_exe, launch):
    write_tree(tmp_path / "tree")
    archive = archive_of(writer, tmp_path / "tree", tmp_path / "archive.zip")
    if writer == "zip":  # what makes this writer the case of its own: no flag, host Unix
        infos = zipfile.ZipFile(archive).infolist()
        assert all(i.create_system == 3 and not i.flag_bits & 0x800 for i in infos)
    outcome = follow(launch(automatic_sfx(tmp_path, archive, stub_exe, sfxpack_exe)))
    assert (outcome.boxes, outcome.exit_code) == ([], 0)
    assert read_tree(tmp_path / "stub") == {**FILES, **dict.fromkeys(folders_of(FILES))}


@pytest.mark.parametrize("lang, shown", [("C.UTF-8", "ü¢.txt"), ("de_DE.UTF-8", "üø.txt")],
                         ids=["code page 437", "code page 850"])
def test_dos_names_are_read_in_the_locales_oem_code_page(tmp_path, sessions, sfx_of, lang, shown):
    out = tmp_path / "out"
    path = sfx_of(crafted_zip([Entry(b"\x81\x9b.txt", b"dos", made_by=DOS_20)]), destination=windows_path(out),
                  options=("automatic",))
    outcome = follow(ProgramRun(sessions(lang), windows_path(path)))
    assert (outcome.boxes, outcome.exit_code) == ([], 0)
    assert read_tree(out) == {shown: b"dos"}


def test_typed_destination_of_any_script(tmp_path, sfx_of, launch):
    # 100 characters, 250 bytes of UTF-8; the long path of FILES would make the whole too long.
    out = tmp_path / ("\u65e5" * 50) / ("\u0416\u03a9" * 25)
    files = {name: data for name, data in FILES.items() if name != LONG_PATH}
    run = launch(sfx_of(sample_zip(files), destination=windows_path(tmp_path / "header")))
    dialog = run.main_dialog()
    run.set_text(201, windows_path(out), "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert read_tree(out) == {**files, **dict.fromkeys(folders_of(files))}
