"""Unattended runs under Wine: /S and /VERYSILENT show no window at all, /SILENT shows only the
main dialog, /D= and /O= take the place of the header's destination and overwrite policy, /LOG=
records every message, each file written or left and the exit code, /WAIT passes on the exit
code of the command after extraction, /NORUN leaves it out, and /? lists the switches."""

import zipfile

import pytest

from build_folders import ROOT
from driver_session import ProgramRun, box_text, control, windows_path
from sfx_files import sample_zip
from test_after_extraction import RUN_ONCE, registry_values
from test_hostile_names import INSIDE, REFUSED, WINE_DRIVE_C, hostile_zip
from test_extraction import ALL_EXTRACTED, start, tree_files
from test_spanned import disk_prompt, numbered_set

ROOT_FILES = {f"d{n % 40:02}/f{n:04}.txt": f"entry {n}\r\n".encode() * (n % 7) for n in range(2500)}
RUN_TIMEOUT_S = 300


def run_unseen(run):
    """The program's exit code and every window it showed until it ended, as (caption, class)."""
    exit_code, shown = run.wait_exit_watching(RUN_TIMEOUT_S * 1000)
    return exit_code, [(w["caption"], w["class"]) for w in shown]


def log_lines(path):
    data = path.read_bytes()
    assert data.endswith(b"\r\n") and b"\n" not in data.replace(b"\r\n", b"")
    return data.decode("utf-8").split("\r\n")[:-1]  # the stub runs in the UTF-8 code page


def test_s_shows_nothing_and_extracts_everything_into_a_folder_with_blanks(tmp_path, sfx_of, launch):
    out = tmp_path / "Program Files" / "Sample App"
    log = tmp_path / "log dir" / "setup.log"
    log.parent.mkdir()
    path = sfx_of(sample_zip(ROOT_FILES), destination=windows_path(tmp_path / "header"))
    run = launch(path, "/S", "/LOG=" + windows_path(log), "/D=" + windows_path(out))
    exit_code, shown = run_unseen(run)
    assert (exit_code, shown) == (0, [])
    assert tree_files(out) == ROOT_FILES
    assert not (tmp_path / "header").exists()
    lines = log_lines(log)
    assert lines[-1] == "exit code: 0"
    assert sorted(lines[:-1]) == sorted(f"written: {windows_path(out)}\\{name.replace('/', chr(92))}"
                                        for name in ROOT_FILES)


def test_log_is_utf8_under_any_name(tmp_path, sfx_of, launch):
    out = tmp_path / "出力"
    log = tmp_path / "ログ" / "記録.log"
    log.parent.mkdir()
    files = {"日本語.txt": b"nihongo", "Müller & Söhne.txt": b"umlauts", "😀.txt": b"emoji"}
    run = launch(sfx_of(sample_zip(files), destination=windows_path(tmp_path / "header")), "/S",
                 "/LOG=" + windows_path(log), "/D=" + windows_path(out))
    assert run_unseen(run) == (0, [])
    assert tree_files(out) == files
    assert sorted(log_lines(log)) == sorted([f"written: {windows_path(out)}\\{name}" for name in files] +
                                            ["exit code: 0"])


@pytest.mark.parametrize("style, expected", [("yesno", 1), ("yesno+default2", 0)],
                         ids=["start message answered Yes", "answered No by its default"])
def test_s_answers_the_start_message_language_and_overwrite_prompts(tmp_path, sessions, intl_sfx,
                                                                    style, expected):
    out = tmp_path / "out"
    out.mkdir()
    (out / "hello.txt").write_bytes(b"kept")
    log = tmp_path / "run.log"
    path = intl_sfx(destination=windows_path(out), start_message="Install?", start_style=style,
                    overwrite="ask")
    run = ProgramRun(sessions("de_DE.UTF-8"), windows_path(path), "/VERYSILENT",
                     "/LOG=" + windows_path(log))
    assert run_unseen(run) == (expected, [])
    assert tree_files(out) == {"hello.txt": b"kept"}
    lines = log_lines(log)
    assert lines[0] == "message: Install?"
    if expected == 0:
        assert lines[1:] == ["exit code: 0"]
        return
    target = windows_path(out / "hello.txt")
    assert lines[1:] == [f"message 18: {target} existiert bereits, überschreiben?",
                         f"left: {target}",
                         "message 20: Die gewählten Dateien konnten nicht entpackt werden.",
                         "exit code: 1"]


def test_silent_shows_the_main_dialog_only_and_closes_it(tmp_path, sfx_of, launch):
    out = tmp_path / "out"
    # With /WAIT the dialog stays, disabled, while the started notepad runs.
    path = sfx_of(sample_zip(ROOT_FILES), destination=windows_path(out), run="notepad.exe")
    run = launch(path, "/SILENT", "/WAIT")
    dialog = run.main_dialog()
    notepad = run.wait_window("--pid", 0, "--class", "Notepad", timeout_ms=60000)
    assert [w["caption"] for w in run.session.command("dump")["windows"]] == [dialog["caption"]]
    assert tree_files(out) == ROOT_FILES
    run.close_window("--pid", 0, "--hwnd", notepad["hwnd"])
    assert run.wait_exit() == 0


def test_norun_removes_the_run_check_box(tmp_path, sfx_of, launch):
    path = sfx_of(sample_zip(), destination=windows_path(tmp_path / "out"), options=["offer-run"],
                  run="notepad.exe")
    run = launch(path, "/NORUN")
    dialog = run.main_dialog()
    assert all(child["id"] != 302 for child in dialog["children"])
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0


@pytest.mark.parametrize("switch, kept, expected", [
    ("/O=overwrite", False, 0), ("/O=skip", True, 1), (None, True, 1),
], ids=["overwrite", "skip", "header's ask becomes skip"])
def test_existing_files_follow_the_switch(tmp_path, sfx_of, launch, switch, kept, expected):
    out = tmp_path / "out"
    out.mkdir()
    files = {"a.txt": b"new a", "b.txt": b"new b"}
    (out / "a.txt").write_bytes(b"old a")
    path = sfx_of(sample_zip(files), destination=windows_path(out), overwrite="ask")
    run = launch(path, "/S", *([switch] if switch else []))
    assert run_unseen(run) == (expected, [])
    assert tree_files(out) == {"a.txt": b"old a" if kept else b"new a", "b.txt": b"new b"}


def crc_damaged_zip():
    data = bytearray(sample_zip({"good.txt": b"good", "bad.txt": b"damaged data"}, zipfile.ZIP_STORED))
    at = data.index(b"damaged data")
    data[at] ^= 0x20
    return bytes(data)


def encrypted_zip():
    """Three entries encrypted with Info-ZIP's zip -P."""
    return (ROOT / "tests" / "data" / "encrypted.zip").read_bytes()


def invalid_name_zip():
    return sample_zip({"good.txt": b"good", "a?b.txt": b"no such name on Windows"})


@pytest.mark.parametrize("fault", ["crc", "encrypted", "hostile", "invalid name", "missing volume"])
def test_faults_end_with_1_unseen_and_logged(tmp_path, sfx_of, sfxpack_exe, stub_exe, launch, fault):
    case = tmp_path / "case"
    case.mkdir()
    out = case / "out"
    log = tmp_path / "run.log"
    if fault == "missing volume":
        path, volumes = numbered_set(case, sfxpack_exe, stub_exe, "1M")
        volumes[1].unlink()
    else:
        data = {"crc": crc_damaged_zip, "hostile": hostile_zip, "encrypted": encrypted_zip,
                "invalid name": invalid_name_zip}[fault]()
        path = sfx_of(data, destination=windows_path(out), options=["folders"])
    before = sorted(p.name for p in tmp_path.iterdir())
    run = launch(path, "/S", "/LOG=" + windows_path(log))
    assert run_unseen(run) == (1, [])
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(before + ["run.log"])
    lines = log_lines(log)
    assert lines[-1] == "exit code: 1"
    target = windows_path(out)
    if fault == "crc":
        assert f"message 14: CRC32 Error in {target}\\bad.txt" in lines
        assert f"left: {target}\\bad.txt" in lines and f"written: {target}\\good.txt" in lines
    elif fault == "encrypted":
        assert lines[0] == f"message 33: Enter password for {target}\\stored.txt:"
        assert [line for line in lines if line.startswith("left: ")] == [
            f"left: {target}\\{name}" for name in ("stored.txt", "deflated.txt", "latin1.txt")]
        assert not out.exists() or tree_files(out) == {}
    elif fault == "hostile":
        assert [line for line in lines if line.startswith("left: ")] == [
            f"left: {target}\\{name.replace('/', chr(92))}" for name in REFUSED + ["..\\x"]]
        assert tree_files(out) == {inside: b"inside" for inside in INSIDE.values()}
        assert sorted(p.name for p in case.iterdir()) == ["out"]
        assert not (WINE_DRIVE_C / "x").exists()
    elif fault == "invalid name":
        assert lines == ['message 6: Invalid filename. "a?b.txt"', f"written: {target}\\good.txt",
                         "exit code: 1"]
    else:
        assert f"message 10: Cannot open {windows_path(volumes[1])}" in lines


def test_s_asks_for_a_disk_once_and_ends_when_it_is_still_missing(tmp_path, driver, disk_set):
    disk_set(disk_set.count)
    log = tmp_path / "run.log"
    run = ProgramRun(driver, "M:\\setup.exe", "/S", "/LOG=" + windows_path(log))
    assert run_unseen(run) == (1, [])
    assert log_lines(log) == [f"message 23: {disk_prompt(1)}"] * 2 + ["exit code: 1"]


@pytest.mark.parametrize("switches, expected", [
    (["/S", "/WAIT"], 7), (["/WAIT"], 7), (["/S", "/WAIT", "/NORUN"], 0), (["/S"], 0),
], ids=["silent", "with the dialog", "not run", "not waited for"])
def test_wait_ends_with_the_command_s_exit_code(tmp_path, sfx_of, launch, switches, expected):
    out = tmp_path / "out"
    path = sfx_of(sample_zip(), destination=windows_path(out), run="cmd.exe|/c exit 7",
                  options=["automatic", "no-success"])
    run = launch(path, *switches)
    assert run_unseen(run)[0] == expected
    assert tree_files(out) == {"hello.txt": b"Hello from the archive.\r\n"}


def test_destination_switch_shows_in_the_dialog_and_registers_nothing(tmp_path, sfx_of, launch,
                                                                      driver):
    before = registry_values(driver, RUN_ONCE, tmp_path)
    out = tmp_path / "chosen"
    path = sfx_of(sample_zip(), destination="<VOLATILE>", run="cmd.exe|/c exit 0")
    run = launch(path, "/D=" + windows_path(out))
    dialog = start(run)
    assert control(dialog, 201)["text"] == windows_path(out)
    assert box_text(run.answer_box("ok")) == ALL_EXTRACTED
    assert run.wait_exit() == 0
    assert tree_files(out) == {"hello.txt": b"Hello from the archive.\r\n"}
    assert registry_values(driver, RUN_ONCE, tmp_path) == before


LICENCE_WORD = {"en_US.UTF-8": "licence", "de_DE.UTF-8": "Lizenz", "fr_FR.UTF-8": "licence",
                "es_ES.UTF-8": "licencia"}


@pytest.mark.parametrize("lang, first_line", [
    ("en_US.UTF-8", "Switches:"), ("de_DE.UTF-8", "Schalter:"), ("fr_FR.UTF-8", "Options :"),
    ("es_ES.UTF-8", "Opciones:"),
])
def test_question_mark_lists_the_switches_in_the_user_s_language(sessions, intl_sfx, lang, first_line):
    run = ProgramRun(sessions(lang), windows_path(intl_sfx()), "/?")
    text = box_text(run.answer_box("ok"))
    assert text.splitlines()[0] == first_line
    assert all(switch in text for switch in ("/S", "/VERYSILENT", "/SILENT", "/D=", "/O=overwrite",
                                             "/O=skip", "/O=newer", "/LOG=", "/NORUN", "/WAIT", "/?"))
    assert LICENCE_WORD[lang] in text, "silent runs accept the licence"
    assert run.wait_exit() == 0
