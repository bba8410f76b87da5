"""The licence under Wine: shown in its own dialog before the start message and the main dialog,
accepted to go on, declined to end with nothing written, accepted by silent runs (and logged),
in the user's language, and its text as written in any script."""

import pytest

from driver_session import ProgramRun, box_text, windows_path
from sfx_files import sample_zip
from test_extraction import ALL_EXTRACTED, tree_files
from test_unattended import log_lines, run_unseen

LICENCE = 201  # the edit that holds the text
GREEK_JAPANESE = ("Άδεια χρήσης — ελληνικά\n利用許諾契約書：日本語の条文\n" * 200) + "Τέλος. 終わり。"
FILES = {"readme.txt": b"Read me.\r\n", "docs/guide.txt": b"guide " * 1000}


def licence_file(tmp_path, text):
    path = tmp_path / "licence.txt"
    path.write_bytes(text.encode("utf-8"))
    return path


def as_shown(text):
    """The text as the dialog holds it: every line end CR LF."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n")


def licence_dialog(run):
    """The LICENCE dialog: the window with the licence's edit and no destination browser."""
    window = run.wait_window("--class", "#32770", "--control", LICENCE)
    assert 104 not in {c["id"] for c in window["children"]}, "the main dialog came first"
    return window


def test_accept_leads_to_the_start_message_then_the_main_dialog(tmp_path, sfx_of, launch):
    out = tmp_path / "out"
    run = launch(sfx_of(sample_zip(FILES), destination=windows_path(out), start_message="Install now?",
                        licence=licence_file(tmp_path, "Terms of use\nLine two\n")))
    dialog = licence_dialog(run)
    texts = {c["id"]: c["text"] for c in dialog["children"]}
    assert (dialog["caption"], texts[1], texts[2]) == ("Licence agreement", "I &accept", "&Decline")
    assert texts[LICENCE] == "Terms of use\r\nLine two\r\n"
    run.click(1, "--hwnd", dialog["hwnd"])
    run.wait_gone(dialog)
    assert box_text(run.answer_box_and_wait("ok")) == "Install now?"
    run.click(1, "--hwnd", run.main_dialog()["hwnd"])
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(out) == FILES


@pytest.mark.parametrize("answer", ["decline", "esc", "close box"])
def test_decline_ends_with_nothing_written_and_no_start_message(tmp_path, sfx_of, launch, answer):
    out = tmp_path / "out"
    run = launch(sfx_of(sample_zip(FILES), destination=windows_path(out), start_message="Install now?",
                        licence=licence_file(tmp_path, "Terms")))
    dialog = licence_dialog(run)
    if answer == "decline":
        run.click(2, "--hwnd", dialog["hwnd"])
    elif answer == "esc":
        run.press_key(27, "--hwnd", dialog["hwnd"])
    else:
        run.close_window("--hwnd", dialog["hwnd"])
    exit_code, shown = run.wait_exit_watching()
    assert exit_code == 0, "as Close in the main dialog"
    # The licence dialog may still be seen as it goes (then its caption can read as "").
    assert [w for w in shown if w["caption"] not in ("", "Licence agreement")] == [], "no start message, no main dialog"
    assert not out.exists()


@pytest.mark.parametrize("switch", ["/S", "/SILENT"])
def test_silent_runs_accept_the_licence_and_log_it(tmp_path, sfx_of, launch, switch):
    out = tmp_path / "out"
    log = tmp_path / "run.log"
    run = launch(sfx_of(sample_zip(FILES), destination=windows_path(out),
                        licence=licence_file(tmp_path, "Terms")), switch, "/LOG=" + windows_path(log))
    exit_code, shown = run_unseen(run)
    assert exit_code == 0
    assert "Licence agreement" not in [caption for caption, _ in shown]
    assert tree_files(out) == FILES
    lines = log_lines(log)
    assert lines[0] == "licence: accepted silently"
    assert lines[-1] == "exit code: 0"


def test_international_stub_shows_the_licence_in_german(tmp_path, sessions, intl_stub_exe, sfxpack_exe):
    from sfx_files import pack
    source = tmp_path / "in.zip"
    source.write_bytes(sample_zip(FILES))
    path = pack(sfxpack_exe, intl_stub_exe, source, tmp_path / "intl.exe", destination=windows_path(tmp_path / "out"),
                licence=licence_file(tmp_path, "Lizenz"))
    run = ProgramRun(sessions("de_DE.UTF-8"), windows_path(path))
    run.click(1, "--hwnd", run.wait_window("--control", 901)["hwnd"])  # German, preselected
    dialog = licence_dialog(run)
    texts = {c["id"]: c["text"] for c in dialog["children"]}
    assert (dialog["caption"], texts[1], texts[2]) == ("Lizenzvereinbarung", "Ich &stimme zu", "&Ablehnen")
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0


def test_greek_and_japanese_licence_shows_as_written(tmp_path, sfx_of, launch):
    text = "\ufeff" + GREEK_JAPANESE  # a byte-order mark, which is dropped
    run = launch(sfx_of(sample_zip(FILES), licence=licence_file(tmp_path, text)))
    dialog = licence_dialog(run)
    assert {c["id"]: c["text"] for c in dialog["children"]}[LICENCE] == as_shown(GREEK_JAPANESE)
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0


def test_sfxpack_info_shows_the_licence_and_the_depfile_names_it(tmp_path, stub_exe, sfxpack_exe):
    import json
    import subprocess
    source = tmp_path / "in.zip"
    source.write_bytes(sample_zip(FILES))
    licence = licence_file(tmp_path, "\ufeffFirst line\nsecond line\n")
    out, depfile = tmp_path / "setup.exe", tmp_path / "setup.d"
    subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, "--zip", source, "--licence", licence, "-o", out,
                    "--depfile", depfile], check=True, capture_output=True)
    assert str(licence) in depfile.read_text().split()
    text = subprocess.run([sfxpack_exe, "info", out], check=True, capture_output=True, text=True).stdout
    fields = dict(line.split(": ", 1) for line in text.splitlines() if ": " in line)
    assert (fields["licence"], fields["licence-bytes"], fields["licence-text"]) == ("yes", "25", "First line")
    assert "licence" in fields["options"]
    facts = json.loads(subprocess.run([sfxpack_exe, "info", "--json", out], check=True, capture_output=True,
                                      text=True).stdout)
    assert (facts["licence"], facts["licence-text"]) == (True, "First line\r\nsecond line\r\n")
    assert fields["entries"] == "2", "the zip found behind the licence record"
