"""The main dialog under Wine: its caption, its texts from the catalogue, the preselected
overwrite choice, and Close."""

import pytest

from driver_session import control

PRODUCT_TITLE = "Callo Self-Extractor"
OVERWRITE_RADIOS = (701, 702, 703)


@pytest.mark.parametrize("caption, options, shown", [
    ("Sample setup", [], "Sample setup"),
    ("Café Ü", [], "Café Ü"),  # stored as UTF-8, shown through the ANSI code page (UTF-8)
    ("日本語 中文 Ελληνικά Русский 😀 Müller", [], "日本語 中文 Ελληνικά Русский 😀 Müller"),
    ("", [], PRODUCT_TITLE),
    ("Setup of %WINDIR%", ["expand-variables"], "Setup of C:\\windows"),
])
def test_caption_is_the_header_caption(sfx, launch, caption, options, shown):
    dialog = launch(sfx(caption=caption, options=options)).main_dialog()
    assert dialog["caption"] == shown


def test_labels_come_from_the_default_texts(sfx, launch):
    dialog = launch(sfx(caption="Sample setup")).main_dialog()
    labels = {i: control(dialog, i)["text"] for i in (601, 1, 2, 602, 701, 702, 703)}
    assert labels == {601: "&Extract to:", 1: "&Start", 2: "C&lose", 602: "Existing files:",
                      701: "&Overwrite", 702: "&Don't overwrite", 703: "&Confirm"}


@pytest.mark.parametrize("mode, checked", [
    ("0", 701),
    ("1", 702),
    ("2", 703),
    ("3", None),  # no radio button 704: none is checked
])
def test_overwrite_mode_preselects_its_radio_button(sfx, launch, mode, checked):
    dialog = launch(sfx(overwrite=mode)).main_dialog()
    assert [i for i in OVERWRITE_RADIOS if control(dialog, i)["checked"]] == ([checked] if checked else [])


@pytest.mark.parametrize("how", ["Close button", "close box"])
def test_close_ends_with_exit_code_0(sfx, launch, how):
    run = launch(sfx(caption="Sample setup"))
    run.main_dialog()
    if how == "Close button":
        run.click(2)
    else:
        run.close_window()
    assert run.wait_exit() == 0
