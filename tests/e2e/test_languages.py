"""The language choice of the international stub under Wine, with the user's language set
through LANG: the preselected and preloaded language, OK, the default, Cancel; the default stub
asks nothing."""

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
