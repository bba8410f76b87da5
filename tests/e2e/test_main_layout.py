"""The main dialog's layout by the header's options (the shrink for a hidden overwrite choice and
run check box), the about box and the folder browser, under Wine."""

import time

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


BROWSER_TITLE = "Please choose the destination directory"
BROWSER_NAME = 14149  # the name box of Wine's folder browser
VK_LEFT, VK_HOME, VK_DOWN = 0x25, 0x24, 0x28


class Browser:
    """The folder browser opened by "..." of the main dialog."""

    def __init__(self, run):
        self.run = run
        run.click(104)
        self.window = run.wait_window("--caption", BROWSER_TITLE)

    def refresh(self):
        self.window = self.run.wait_window("--hwnd", self.window["hwnd"])
        return self.window

    def selected_name(self, until=None, tries=50):
        """The name box's text, after waiting for it to become `until` (or to change from it)."""
        for _ in range(tries):
            name = control(self.refresh(), BROWSER_NAME)["text"]
            if until is None or name == until:
                return name
            time.sleep(0.1)
        return name

    def key(self, vk):
        """A key press in the tree, which has the focus."""
        self.run.press_key(vk, "--hwnd", self.window["hwnd"])

    def press(self, button):
        self.run.click(button, "--hwnd", self.window["hwnd"])


def current_directory(run, dialog):
    """Start with an empty destination writes the current directory into the edit."""
    run.set_text(201, "", "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])
    for _ in range(50):
        text = control(run.main_dialog(), 201)["text"]
        if text:
            return text
        time.sleep(0.1)


def edit_text(run, other_than=None, tries=50):
    for _ in range(tries):
        text = control(run.main_dialog(), 201)["text"]
        if text != other_than:
            return text
        time.sleep(0.1)
    return text


@pytest.fixture
def folders(tmp_path):
    start = tmp_path / "start" / "inner"
    start.mkdir(parents=True)
    return tmp_path, windows_path(start)


def test_browser_starts_at_the_edit_folder_and_ok_takes_it(sfx, launch, folders):
    _, start = folders
    run = launch(sfx(destination=start, options=["hide-list"]))
    dialog = run.main_dialog()
    browser = Browser(run)
    assert browser.window["caption"] == BROWSER_TITLE
    assert browser.selected_name(until="inner") == "inner"
    browser.press(1)
    assert edit_text(run, other_than=None) == start
    assert current_directory(run, dialog) == start


def test_chosen_folder_goes_into_the_edit_and_becomes_current(sfx, launch, folders):
    _, start = folders
    run = launch(sfx(destination=start, options=["hide-list"]))
    dialog = run.main_dialog()
    browser = Browser(run)
    browser.selected_name(until="inner")
    browser.key(VK_LEFT)  # up the tree, to a folder above
    chosen_name = browser.selected_name()
    for _ in range(50):
        if chosen_name != "inner":
            break
        time.sleep(0.1)
        chosen_name = browser.selected_name()
    browser.press(1)
    chosen = edit_text(run, other_than=start)
    assert chosen != start and start.startswith(chosen.rstrip("\\") + "\\")
    assert chosen.endswith("\\" + chosen_name)
    assert current_directory(run, dialog) == chosen


def test_virtual_folder_disables_ok_and_cancel_changes_nothing(sfx, launch, folders, driver):
    _, start = folders
    run = launch(sfx(destination=start, options=["hide-list"]))
    dialog = run.main_dialog()
    before = current_directory(run, dialog)
    run.set_text(201, start, "--hwnd", dialog["hwnd"])
    browser = Browser(run)
    browser.selected_name(until="inner")
    browser.key(VK_HOME)
    name = browser.selected_name(until="Desktop")
    for _ in range(8):  # down the tree to the computer, which has no file-system path
        if name == "My Computer":
            break
        browser.key(VK_DOWN)
        time.sleep(0.2)
        name = browser.selected_name()
    assert name == "My Computer"
    assert not control(browser.refresh(), 1)["enabled"]
    browser.press(2)
    time.sleep(0.3)
    assert edit_text(run) == start
    assert current_directory(run, dialog) == before
