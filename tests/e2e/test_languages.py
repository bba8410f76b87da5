"""The language choice of the international stub under Wine, with the user's language set
through LANG: the preselected and preloaded language, OK, the default, Cancel; the default stub
asks nothing."""

import shutil
import subprocess

import pytest

from driver_session import ProgramRun, box_text, control, windows_path

LANGUAGES = {  # LANG: (native name in the list, message 29, message 40, message 19)
    "de_DE.UTF-8": ("Deutsch", "Callo Selbstentpacker", "&Entpacken nach:", "Alle Dateien wurden entpackt."),
    "fr_FR.UTF-8": ("Français", "Callo Auto-Extracteur", "&Extraire vers :", "Tous les fichiers ont été extraits."),
    "es_ES.UTF-8": ("Español", "Callo Autoextractor", "&Extraer en:", "Se han extraído todos los archivos."),
}
DEFAULT_TEXTS = ("Default (US)", "Callo Self-Extractor", "&Extract to:", "All files have been extracted.")


def language_dialog(run):
    return run.wait_window("--control", 901)


@pytest.mark.parametrize("lang", LANGUAGES)
def test_user_language_is_preselected_preloaded_and_kept(tmp_path, sessions, intl_sfx, lang):
    name, title, label, finished = LANGUAGES[lang]
    out = tmp_path / "out"
    run = ProgramRun(sessions(lang), windows_path(intl_sfx(destination=windows_path(out))))
    dialog = language_dialog(run)
    assert dialog["caption"] == title  # the dialog already speaks the language
    assert control(dialog, 901)["text"].lower() == name.lower()
    run.click(1)
    main = run.main_dialog()
    assert main["caption"] == title
    assert control(main, 601)["text"] == label
    run.click(1)
    assert box_text(run.answer_box("ok")) == finished
    assert run.wait_exit() == 0


def test_header_strings_stay_as_written(sessions, intl_sfx):
    run = ProgramRun(sessions("de_DE.UTF-8"), windows_path(intl_sfx(caption="Sample setup")))
    language_dialog(run)
    run.click(1)
    main = run.main_dialog()
    assert main["caption"] == "Sample setup"
    assert control(main, 601)["text"] == "&Entpacken nach:"
    # Catalogue texts beyond ASCII come through the UTF-8 code page unchanged.
    assert (control(main, 2)["text"], control(main, 701)["text"]) == ("&Schließen", "Ü&berschreiben")


def test_default_us_gives_the_default_texts(sessions, intl_sfx):
    run = ProgramRun(sessions("de_DE.UTF-8"), windows_path(intl_sfx()))
    dialog = language_dialog(run)
    run.set_text(901, "Default (US)", "--hwnd", dialog["hwnd"])
    run.click(1)
    main = run.main_dialog()
    assert (main["caption"], control(main, 601)["text"]) == DEFAULT_TEXTS[1:3]


def test_cancel_ends_before_the_own_file_is_read(sessions, intl_stub_exe, tmp_path):
    # A damaged header would be reported once the file is read: Cancel comes first.
    damaged = tmp_path / "damaged.exe"
    damaged.write_bytes(intl_stub_exe.read_bytes() + b"\x01" * 64)
    run = ProgramRun(sessions("de_DE.UTF-8"), windows_path(damaged))
    language_dialog(run)
    run.click(2)
    assert run.wait_exit() == 0


def test_default_stub_shows_no_language_dialog(sessions, sfx):
    run = ProgramRun(sessions("de_DE.UTF-8"), windows_path(sfx()))
    main = run.main_dialog()
    assert (main["caption"], control(main, 601)["text"]) == DEFAULT_TEXTS[1:3]


@pytest.mark.parametrize("flags, stub", [([], "FWSFX19.exe"), (["--languages"], "FWSFX19_intl.exe")])
def test_sfxpack_takes_the_installed_stub_of_its_choice(tmp_path, sfxpack_exe, stub_exe, intl_stub_exe,
                                                        zip_file, flags, stub):
    installed = tmp_path / "bin"
    installed.mkdir()
    for path in (sfxpack_exe, stub_exe, intl_stub_exe):
        shutil.copy(path, installed / path.name)
    out = tmp_path / "out.exe"
    subprocess.run([str(installed / "sfxpack"), "create", *flags, str(zip_file), "-o", str(out)],
                   check=True, capture_output=True)
    image = (installed / stub).read_bytes()
    assert out.read_bytes()[:len(image)] == image
    other = subprocess.run([str(installed / "sfxpack"), "create", "--languages", "--stub", str(stub_exe),
                            str(zip_file), "-o", str(tmp_path / "x.exe")], capture_output=True)
    assert other.returncode == 2
