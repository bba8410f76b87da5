"""Entry names that would lead outside the destination, or to a device or a stream, under Wine:
nothing is written outside the destination, every refused item keeps its selection and the run
ends with the failure report; names that only look odd land inside."""

import pytest

from build_folders import WINE_PREFIX
from driver_session import box_text, windows_path
from listing_run import FILE_LIST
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
