"""The main dialog's layout by the header's options (the shrink for a hidden overwrite choice and
run check box), the about box and the folder browser, under Wine."""

import pytest

from driver_session import box_text, control, windows_path

MOVED_UP = (105, 302, 103, 1, 2, 502)
OVERWRITE_GROUP = (701, 702, 703, 602)


def mul_div(units, base, divisor=8):
    """Win32 MulDiv, rounded half away from zero: how AdjustVertical turns units into pixels."""
    pixels = (abs(units) * base + divisor // 2) // divisor
    return pixels if units >= 0 else -pixels


def height(window):
    left, top, right, bottom = window["rect"]
    return bottom - top


def tops(window):
    """Each control's top, relative to the dialog's top (the dialog is centred on the screen)."""
    return {c["id"]: c["rect"][1] - window["rect"][1] for c in window["children"]}


@pytest.fixture(scope="module")
def base_units(driver):
    return driver.command("base-units")["y"]


@pytest.mark.parametrize("options, run, units, gone", [
    (["offer-run"], "x.exe", 0, ()),
    ([], "x.exe", 10, (302,)),
    (["offer-run"], None, 0, (302,)),  # no command: the box goes, the layout stays
    (["hide-overwrite", "offer-run"], "x.exe", 23, OVERWRITE_GROUP),
    (["hide-overwrite"], "x.exe", 38, OVERWRITE_GROUP + (302,)),
])
def test_dialog_shrinks_for_the_controls_it_removes(sfx, launch, base_units, options, run, units, gone):
    full = launch(sfx(options=["offer-run", "hide-list"], run="x.exe")).main_dialog()
    shrunk = launch(sfx(options=options + ["hide-list"], run=run)).main_dialog()
    pixels = mul_div(units, base_units)
    assert height(shrunk) == height(full) - pixels
    present = {c["id"] for c in shrunk["children"]}
    assert not present & set(gone)
    full_tops, shrunk_tops = tops(full), tops(shrunk)
    for i in MOVED_UP:
        if i in present:
            assert shrunk_tops[i] == full_tops[i] - pixels, f"control {i}"
    moved = [i for i in MOVED_UP if i in present]
    by_top = lambda t: sorted(moved, key=lambda i: (t[i], i))
    assert by_top(shrunk_tops) == by_top(full_tops)


def test_run_check_box_names_the_command_and_starts_ticked(sfx, launch, tmp_path):
    out = windows_path(tmp_path)
    dialog = launch(sfx(options=["offer-run"], run="setup.exe|/q", destination=out)).main_dialog()
    box = control(dialog, 302)
    assert box["text"] == "After extraction, run: setup.exe q"
    assert box["checked"]
    assert control(dialog, 201)["text"] == out + "\\"  # the text gave the folder its backslash


def test_about_box(sfx, launch):
    run = launch(sfx())
    run.main_dialog()
    run.click(103)
    box = run.answer_box("ok")
    assert box["caption"] == "About Callo Self-Extractor..."
    assert box_text(box) == (
        "Callo Self-Extractor version 1.9.0.0028\r\n"
        "Calloway SFX unpacks the zip archive it carries.\r\n"
        "It may be used and passed on freely.\r\n"
        "The authors : \r\n- The Calloway SFX developers\r\n"
        "Credits to :\r\n- Everyone who tested it and reported problems\r\n ")
    run.main_dialog()  # still open
