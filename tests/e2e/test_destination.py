"""The destination folder as the main dialog shows it in its edit, resolved under Wine from the
header's destination string: registry values, the fallback, the temporary-folder marker "><",
"<VOLATILE>", and environment variables with option expand-variables."""

import re

import pytest

from driver_session import control

KEY = "Software\\FwsfxE2E"
DESTINATION_EDIT = 201


@pytest.fixture
def registry(driver):
    """Writes registry values with Wine's reg in the suite's prefix: registry(root, key, name, data),
    name None for the key's default value. The keys are deleted after the test."""
    written = []

    def add(root, key, name, data):
        value = ["/ve"] if name is None else ["/v", name]
        assert driver.run("reg.exe", "add", f"{root}\\{key}", *value, "/d", data, "/f") == 0
        written.append(f"{root}\\{key}")
    yield add
    for key in written:
        driver.run("reg.exe", "delete", key, "/f")


@pytest.fixture
def temp(driver):
    """The temporary folder of the prefix, with a trailing backslash."""
    return driver.expand("%TEMP%").rstrip("\\") + "\\"


def shown_destination(launch, path, cwd=None):
    return control(launch(path, cwd=cwd).main_dialog(), DESTINATION_EDIT)["text"]


@pytest.mark.parametrize("destination, values, fallback, expected", [
    ("HKCU\\" + KEY + "\\Target", [("HKCU", "Target", "C:\\From Registry")], None, "C:\\From Registry\\"),
    ("hklm\\" + KEY + "\\Target", [("HKLM", "Target", "C:\\Machine")], None, "C:\\Machine\\"),
    ("HKCU\\" + KEY + "\\Target", [("HKCU", "Target", "C:\\First;C:\\Second")], None, "C:\\First\\"),
    ("HKCU\\" + KEY + "\\Target|App", [("HKCU", "Target", "C:\\Base")], None, "C:\\Base\\App"),
    ("HKCU\\" + KEY + "\\", [("HKCU", None, "C:\\Default")], None, "C:\\Default\\"),
    ("HKCU\\" + KEY + "\\Missing", [], "C:\\Fallback", "C:\\Fallback"),
    ("HKXX\\" + KEY + "\\Target", [("HKCU", "Target", "C:\\Ignored")], "C:\\Fallback", "C:\\Fallback"),
    ("HKCU\\" + KEY + "\\Missing", [], None, "{temp}"),
], ids=["value", "hklm in small letters", "first of several paths", "suffix", "default value",
        "missing value gives the fallback", "unknown root gives the fallback",
        "no fallback gives the temporary folder"])
def test_registry_destination(sfx, launch, registry, temp, destination, values, fallback, expected):
    for root, name, data in values:
        registry(root, KEY, name, data)
    path = sfx(destination=destination, fallback=fallback)
    assert shown_destination(launch, path) == expected.format(temp=temp)


@pytest.mark.parametrize("destination, options, expected", [
    ("", [], "C:\\windows"),
    ("Sub\\Folder", [], "C:\\windows\\Sub\\Folder"),
    ("><Sample", [], "{temp}Sample"),
    ("C:\\%WINDIR%", [], "C:\\%WINDIR%"),
    ("%WINDIR%\\Sample", ["expand-variables"], "C:\\windows\\Sample"),
], ids=["empty gives the current folder", "relative to the current folder", "temporary-folder marker",
        "variables stay without the option", "variables expanded with the option"])
def test_destination_forms(sfx, launch, temp, destination, options, expected):
    path = sfx(destination=destination, options=options)
    assert shown_destination(launch, path, cwd="C:\\windows") == expected.format(temp=temp)


def test_ticks_holds_the_tick_count(sfx, launch):
    path = sfx(destination="C:\\Run%TICKS%", options=["expand-variables"])
    assert re.fullmatch(r"C:\\Run[1-9][0-9]*", shown_destination(launch, path))


def test_volatile_folder_takes_the_first_free_name(sfx, launch, driver, temp):
    first = temp + "sfx0000"
    driver.run("cmd.exe", "/c", "rmdir", first)
    path = sfx(destination="<Volatile>")
    try:
        assert shown_destination(launch, path) == first + "\\"
        assert driver.run("cmd.exe", "/c", "mkdir", first) == 0
        assert shown_destination(launch, path) == temp + "sfx00001\\"
    finally:
        driver.run("cmd.exe", "/c", "rmdir", first)
