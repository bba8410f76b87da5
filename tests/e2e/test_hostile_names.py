"""Entry names that would lead outside the destination, or to a device or a stream, under Wine:
nothing is written outside the destination, every refused item keeps its selection and the run
ends with the failure report; names that only look odd land inside."""

import subprocess

import pytest

from build_folders import WINE_PREFIX
from driver_session import box_text, windows_path
from listing_run import FILE_LIST
from test_extraction import ALL_EXTRACTED, start, tree_files
from test_sfxpack_create import needs
from zip_craft import Entry, crafted_zip, unicode_path

WINE_DRIVE_C = WINE_PREFIX / "drive_c"
REFUSED = ["..\\x", "../x", "..\\", "C:\\x", "C:x", "a\\..\\..\\x", ".. \\x", "...\\x", "x:stream",
           "CON", "nul.txt", "COM1.log"]
INSIDE = {"ok.txt": "ok.txt", "\\x": "x", "\\\\server\\share\\x": "server/share/x"}


def hostile_zip():
    entries = [Entry(name, b"" if name.endswith("\\") else b"escaped") for name in REFUSED]
    entries.append(Entry("hidden.txt", b"escaped", extra=unicode_path("..\\x", b"hidden.txt")))
    entries += [Entry(name, b"inside") for name in INSIDE]
    return crafted_zip(entries)


@pytest.mark.parametrize("options, report", [
    (["folders"], "The selected file(s) couldn't get extracted."),
    (["folders", "hide-list", "no-show-files"], "Some file(s) couldn't get extracted."),
])
def test_nothing_leaves_the_destination(tmp_path, sfx_of, launch, options, report):
    case = tmp_path / "case"
    out = case / "out"
    out.mkdir(parents=True)
    path = sfx_of(hostile_zip(), destination=windows_path(out), options=options)
    before = set(tmp_path.iterdir())
    run = launch(path)
    dialog = run.main_dialog()
    run.click(1, "--hwnd", dialog["hwnd"])
    assert box_text(run.answer_box_and_wait("ok")) == report

    listed = run.list_items(FILE_LIST, "--hwnd", dialog["hwnd"])["items"]
    assert [(item["texts"][0], item["selected"]) for item in listed] == (
        [(name.replace("/", "\\"), True) for name in REFUSED] + [("..\\x", True)]
        + [(name, False) for name in INSIDE])
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0

    assert set(tmp_path.iterdir()) == before
    assert [p.name for p in case.iterdir()] == ["out"]
    written = {str(p.relative_to(out)): p.read_bytes() for p in out.rglob("*") if p.is_file()}
    assert written == {inside: b"inside" for inside in INSIDE.values()}
    assert not (WINE_DRIVE_C / "x").exists()


# "." components and doubled separators, as bsdtar writes names for an archive of ".": each lands
# where its plain form would, the first one too, whose folder chain makes the fresh destination.
DOT_FORMS = [Entry("./a.txt", b"a"), Entry("b/./c.txt", b"c"), Entry("d//e.txt", b"e"), Entry("./"),
             Entry("./sub/"), Entry("f/.//g/./", b"")]


@pytest.mark.parametrize("folders", [False, True], ids=["files only", "with folder entries"])
def test_dot_components_land_in_a_fresh_destination(tmp_path, sfx_of, launch, folders):
    out = tmp_path / "fresh" / "out"
    run = launch(sfx_of(crafted_zip(DOT_FORMS), destination=windows_path(out),
                        options=["folders"] if folders else []))
    start(run)
    assert box_text(run.answer_box_and_wait("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(out) == {"a.txt": b"a", "b/c.txt": b"c", "d/e.txt": b"e"}
    assert sorted(p.relative_to(out).as_posix() for p in out.rglob("*") if p.is_dir()) == (
        ["b", "d", "f", "f/g", "sub"] if folders else ["b", "d"])


def test_a_bsdtar_archive_of_dot_extracts_into_a_fresh_destination(tmp_path, sfx_of, launch):
    needs("bsdtar")
    files = {"readme.txt": b"Read me first.\r\n", "docs/guide.txt": b"guide " * 300}
    source = tmp_path / "src"
    for name, data in files.items():
        (source / name).parent.mkdir(parents=True, exist_ok=True)
        (source / name).write_bytes(data)
    subprocess.run(["bsdtar", "-a", "-cf", "../dot.zip", "."], cwd=source, check=True)
    out = tmp_path / "fresh" / "out"
    run = launch(sfx_of((tmp_path / "dot.zip").read_bytes(), destination=windows_path(out)))
    start(run)
    assert box_text(run.answer_box_and_wait("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(out) == files
