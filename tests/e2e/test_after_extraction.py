"""The action after a complete extraction under Wine: a program started from the extracted files
with its parameters and working directory, an .inf installed through the system's rundll32, the
failure text, and the RunOnce value that removes a kept temporary folder."""

import time

import pytest

from build_folders import WINDOWS_BUILD
from conftest import build_output
from driver_session import box_text, windows_path
from sfx_files import sample_zip

RUN_ONCE = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"
INF_MARKER = "HKCU\\Software\\FWSFX e2e inf"
SETUP_INF = ("[Version]\r\nSignature=\"$CHICAGO$\"\r\n\r\n[DefaultInstall]\r\nAddReg=Marker\r\n\r\n"
             "[Marker]\r\nHKCU,\"Software\\FWSFX e2e inf\",Installed,,\"yes\"\r\n").encode()


@pytest.fixture(scope="module")
def recorder():
    """The program that writes its command line and working directory to recorded.txt."""
    return build_output(WINDOWS_BUILD / "tests" / "e2e" / "driver" / "recorder.exe", "the recording program").read_bytes()


def wait_for(path, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if path.exists() and path.stat().st_size > 0:
            return path.read_text(encoding="utf-8").splitlines()
        time.sleep(0.1)
    return None


def extract(run, edit=None):
    """Start (with the destination typed first when edit is given), then the success message."""
    dialog = run.main_dialog()
    if edit is not None:
        run.set_text(201, edit, "--hwnd", dialog["hwnd"])
    run.click(1)
    assert box_text(run.answer_box("ok")) == "All files have been extracted."


def registry_values(driver, key, tmp_path):
    """{name: data} of the key's values, as Wine's reg lists them (key and tmp_path without blanks)."""
    listing = tmp_path / "reg.txt"
    driver.run("cmd.exe", "/c", "reg", "query", key, ">", windows_path(listing))
    values = {}
    for line in listing.read_text(errors="replace").splitlines():
        fields = line.strip().split("    ")
        if len(fields) == 3 and fields[1].startswith("REG_"):
            values[fields[0]] = fields[2]
    return values


@pytest.mark.parametrize("options, untick, runs", [
    ([], False, True),
    (["offer-run"], False, True),
    (["offer-run"], True, False),
])
def test_run_command_starts_the_extracted_program(tmp_path, sfx_of, launch, recorder, options, untick, runs):
    out = tmp_path / "out"
    command = "><\\tools\\recorder.exe|-d >< two"
    run = launch(sfx_of(sample_zip({"tools/recorder.exe": recorder}), destination=windows_path(out),
                        run=command, options=options))
    if untick:
        run.main_dialog()
        run.click(302)
    extract(run)
    assert run.wait_exit() == 0
    record = wait_for(out / "tools" / "recorded.txt", 10 if runs else 2)
    if not runs:
        assert record is None
        return
    command_line, folder = record
    destination = windows_path(out) + "\\"
    assert command_line.endswith(" -d " + destination + " two")
    program = command_line[:-len(" -d " + destination + " two")].strip('"')
    assert program.lower().endswith("\\tools\\recorder.exe") and "\\\\" not in program
    assert folder.rstrip("\\") == windows_path(out)


def test_inf_is_installed_by_the_system_rundll32(tmp_path, sfx_of, launch, driver, recorder):
    out = tmp_path / "out"
    driver.run("reg.exe", "delete", INF_MARKER, "/f")
    # A rundll32.exe among the extracted files, in the current directory of the start, must not run.
    files = {"driver/setup.inf": SETUP_INF, "driver/rundll32.exe": recorder}
    run = launch(sfx_of(sample_zip(files), destination=windows_path(out), run="><driver\\setup.inf"))
    extract(run)
    assert run.wait_exit() == 0
    for _ in range(100):
        if driver.run("reg.exe", "query", INF_MARKER, "/v", "Installed") == 0:
            break
        time.sleep(0.1)
    assert driver.run("reg.exe", "query", INF_MARKER, "/v", "Installed") == 0
    assert not (out / "driver" / "recorded.txt").exists()
    driver.run("reg.exe", "delete", INF_MARKER, "/f")


def test_four_character_file_part_is_reported_as_not_run(tmp_path, sfx_of, launch):
    run = launch(sfx_of(sample_zip(), destination=windows_path(tmp_path / "out"), run="a.sh|/q"))
    extract(run)
    box = run.session.command("answer-box", "ok", "--caption", "Error...")["box"]
    assert box_text(box) == "Couldn't run a.sh q"
    assert run.wait_exit() == 0


@pytest.mark.parametrize("kept", [True, False])
def test_kept_temporary_folder_is_registered_for_removal(tmp_path, sfx_of, launch, driver, recorder, kept):
    before = registry_values(driver, RUN_ONCE, tmp_path)
    out = tmp_path / "out"
    run = launch(sfx_of(sample_zip({"recorder.exe": recorder}), destination="<VOLATILE>", run="><recorder.exe"))
    extract(run, edit=None if kept else windows_path(out))
    assert run.wait_exit() == 0
    after = registry_values(driver, RUN_ONCE, tmp_path)
    added = {name: data for name, data in after.items() if name not in before}
    if not kept:
        assert wait_for(out / "recorded.txt") is not None
        assert added == {}
        return
    temp = driver.expand("%TEMP%")
    names = [n for n in added if n.startswith("sfx")]
    assert len(names) == 1, added
    name = names[0]
    assert added[name] == f'cmd.exe /c @rd /s /q "%temp%\\{name}">nul 2>nul'
    driver.run("reg.exe", "delete", RUN_ONCE, "/v", name, "/f")
    driver.run("cmd.exe", "/c", "rd", "/s", "/q", f"{temp}\\{name}")
