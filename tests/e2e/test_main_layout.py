"""The main dialog's layout by the header's options (the shrink for a hidden overwrite choice and
run check box), the about box and the folder browser, under Wine."""

import time
import uuid

import pytest

from driver_session import box_text, control, windows_path

MOVED_UP = (105, 302, 103, 1, 2, 502)
OVERWRITE_GROUP = (701, 702, 703, 705, 602)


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
    (["hide-overwrite", "offer-run"], "x.exe", 34, OVERWRITE_GROUP),  # the group's two rows
    (["hide-overwrite"], "x.exe", 49, OVERWRITE_GROUP + (302,)),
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


BROWSER_TITLE = "Please choose the destination directory"
BROWSER_NAME = 14149  # the name box of Wine's folder browser


def open_browser(run, start_name):
    """Opens the browser with "..." and waits until it has selected the start folder. Wine's
    browser now and then stops short of the folder it is asked to select (it shows one above it);
    such a browser is cancelled and opened again, at most three times."""
    for _ in range(3):
        run.click(104)
        browser = run.wait_window("--caption", BROWSER_TITLE)
        for _ in range(30):
            if control(browser, BROWSER_NAME)["text"] == start_name:
                return browser
            time.sleep(0.1)
            browser = run.wait_window("--hwnd", browser["hwnd"])
        run.click(2, "--hwnd", browser["hwnd"])
        run.wait_gone(browser)  # the next one has the same caption
    raise AssertionError(f"the browser did not select {start_name}")


def current_directory(run, dialog):
    """Start with an empty destination writes the current directory into the edit."""
    run.set_text(201, "", "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])
    for _ in range(50):
        text = control(run.main_dialog(), 201)["text"]
        if text:
            return text
        time.sleep(0.1)


def edit_text_after(run, text, tries=50):
    """The destination edit's text once it differs from the text."""
    for _ in range(tries):
        now = control(run.main_dialog(), 201)["text"]
        if now != text:
            return now
        time.sleep(0.1)
    return now


@pytest.fixture
def start_folder(driver):
    """A start folder for the browser inside the prefix, where no other program adds or removes
    folders while the browser reads the tree (as test runs do under /tmp)."""
    top = "C:\\fwsfx-browse-" + uuid.uuid4().hex[:8]
    start = top + "\\inner"
    assert driver.run("cmd.exe", "/c", "mkdir", start) == 0
    yield start
    driver.run("cmd.exe", "/c", "rd", "/s", "/q", top)


def test_browser_starts_at_the_edit_folder_and_ok_takes_the_chosen_one(start_folder, sfx, launch):
    # The edit names the folder in another spelling: what comes back is the folder's own path.
    typed = start_folder.upper() + "\\"
    run = launch(sfx(destination=typed, options=["hide-list"]))
    dialog = run.main_dialog()
    browser = open_browser(run, "inner")
    assert browser["caption"] == BROWSER_TITLE
    run.click(1, "--hwnd", browser["hwnd"])
    assert edit_text_after(run, typed) == start_folder
    assert current_directory(run, dialog) == start_folder


def test_cancelled_browser_changes_nothing(start_folder, sfx, launch):
    run = launch(sfx(destination=start_folder, options=["hide-list"]))
    dialog = run.main_dialog()
    before = current_directory(run, dialog)
    run.set_text(201, start_folder, "--hwnd", dialog["hwnd"])
    browser = open_browser(run, "inner")
    run.click(2, "--hwnd", browser["hwnd"])
    run.wait_gone(browser)
    assert control(run.main_dialog(), 201)["text"] == start_folder
    assert current_directory(run, dialog) == before
