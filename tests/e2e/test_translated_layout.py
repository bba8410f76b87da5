"""Every dialog in every language of the international stub fits its fixed template: each static
and button text fits its control at the dialog's font, texts with an argument measured with a
typical one. Screenshots of each go to build/screenshots/ (not kept in the repository)."""

import shutil
import subprocess

import pytest

from build_folders import ROOT
from driver_session import ProgramRun, windows_path
from sfx_files import sample_zip

SCREENSHOTS = ROOT / "build" / "screenshots"
LANGS = {"default": "C.UTF-8", "german": "de_DE.UTF-8", "french": "fr_FR.UTF-8", "spanish": "es_ES.UTF-8"}
# A run command whose check box text names a longer program and its switch.
RUN = "><Product Setup 2026 x86.exe|/silent"
DESTINATION = "C:\\fwsfx-e2e\\Product Name 2026"  # the FILEEXIST question names a 40-character path
ENTRY = "Release notes.txt"

BS_TYPEMASK, SS_TYPEMASK = 0x0F, 0x1F
CHECKABLE = {2, 3, 4, 5, 6, 9}  # check boxes and radio buttons
GROUP_BOX = 7
TEXT_STATICS = {0, 1, 2}  # SS_LEFT, SS_CENTER, SS_RIGHT
BOX_ROOM, GROUP_ROOM, BUTTON_ROOM = 16, 16, 6  # pixels a control keeps beside its text
CAPTION_ROOM = 60  # the icon and the close box of a title bar


def cut_off(window):
    """The texts of the window that do not fit their controls: [(id, text, needed, room)]."""
    cut = []
    for c in window["children"]:
        if not c["visible"] or not c["text"]:
            continue
        width, height = c["text_extent"]
        assert width > 0 and height > 0, f"control {c['id']} could not be measured"
        room, room_height = c["client"]
        kind = c["class"].lower()
        if kind == "button":
            button = c["style"] & BS_TYPEMASK
            room -= BOX_ROOM if button in CHECKABLE else GROUP_ROOM if button == GROUP_BOX else BUTTON_ROOM
            if width > room:
                cut.append((c["id"], c["text"], width, room))
        elif kind == "static" and c["style"] & SS_TYPEMASK in TEXT_STATICS:
            if room_height >= 2 * height:  # several lines: the wrapped text must fit the height
                if c["wrapped_height"] > room_height:
                    cut.append((c["id"], c["text"], c["wrapped_height"], room_height))
            elif width > room:
                cut.append((c["id"], c["text"], width, room))
    left, _, right, _ = window["rect"]
    if window["caption_width"] > right - left - CAPTION_ROOM:
        cut.append(("caption", window["caption"], window["caption_width"], right - left - CAPTION_ROOM))
    return cut


def screenshot(session, window, name):
    """The window cut out of a screenshot of its display, as build/screenshots/NAME.png."""
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    full = SCREENSHOTS / f"{name}-screen.bmp"
    session.command("screenshot", windows_path(full))
    left, top, right, bottom = window["rect"]
    if shutil.which("convert"):
        subprocess.run(["convert", str(full), "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                        "+repage", str(SCREENSHOTS / f"{name}.png")], check=True)
        full.unlink()


def checked(session, window, name, problems):
    screenshot(session, window, name)
    problems += [(name, *c) for c in cut_off(window)]


@pytest.fixture
def password_zip(tmp_path):
    if not shutil.which("zip"):
        pytest.skip("zip is not installed (scripts/setup installs it)")
    folder = tmp_path / "plain"
    folder.mkdir()
    (folder / "readme.txt").write_bytes(b"secret text\r\n")
    subprocess.run(["zip", "-q", "-P", "secret", str(tmp_path / "enc.zip"), "readme.txt"], cwd=folder, check=True)
    return (tmp_path / "enc.zip").read_bytes()


@pytest.mark.parametrize("language", LANGS)
def test_every_dialog_fits_its_texts(tmp_path, sessions, intl_stub_exe, sfxpack_exe, password_zip, language):
    from sfx_files import pack
    session = sessions(LANGS[language])
    problems = []

    def launch(zip_bytes, **settings):
        source = tmp_path / f"{len(list(tmp_path.glob('*.zip')))}.zip"
        source.write_bytes(zip_bytes)
        return ProgramRun(session, windows_path(pack(sfxpack_exe, intl_stub_exe, source, source.with_suffix(".exe"),
                                                     **settings)))

    # Extracted once, the entry is asked about the second time.
    twice = sample_zip({ENTRY: b"notes"})
    licence = tmp_path / "licence.txt"
    licence.write_text("Licence agreement of the product\n\n" + "Terms of use. " * 400, encoding="utf-8")
    run = launch(twice, destination=DESTINATION, run=RUN, options=["offer-run"], overwrite="overwrite",
                 licence=licence)
    checked(session, run.wait_window("--control", 901), f"{language}-langs", problems)
    run.click(1)
    licence_dialog = run.wait_window("--class", "#32770", "--control", 201)
    checked(session, licence_dialog, f"{language}-licence", problems)
    run.click(1, "--hwnd", licence_dialog["hwnd"])
    run.wait_gone(licence_dialog)
    main = run.main_dialog()
    checked(session, main, f"{language}-main", problems)
    run.click(302, "--hwnd", main["hwnd"])  # there is no such program to run
    run.click(1, "--hwnd", main["hwnd"])
    run.answer_box("ok")
    run.wait_exit()
    run = launch(twice, destination=DESTINATION, overwrite="ask")
    run.wait_window("--control", 901)
    run.click(1)
    run.click(1, "--hwnd", run.main_dialog()["hwnd"])
    prompt = run.wait_window("--control", 301)
    checked(session, prompt, f"{language}-fileexist", problems)
    run.click(2, "--hwnd", prompt["hwnd"])
    session.command("kill")

    run = launch(password_zip, destination=windows_path(tmp_path / "enc"))
    run.wait_window("--control", 901)
    run.click(1)
    run.click(1, "--hwnd", run.main_dialog()["hwnd"])
    checked(session, run.wait_window("--class", "#32770", "--control", 201, "--timeout", 10000), f"{language}-passwd", problems)
    session.command("kill")
    assert problems == []
