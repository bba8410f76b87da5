"""The CMake package installed with sfxpack: unpacked from the Debian package into a temporary
root, a project that cross-builds "hello" with mingw-w64 finds it (with package search kept in
the target's root, as cross toolchain files often do) and packs hello and a folder with
fwsfx_add_self_extractor, leaving out what its settings file excludes. The result passes sfxpack
test and extracts under Wine; a touched program, a new file in the packed folder or a changed
setting makes it again, a build with nothing changed does nothing."""

import shutil
import subprocess

import pytest

from build_folders import ROOT
from driver_session import windows_path

PROJECT = ROOT / "tests" / "e2e" / "cmake_hello"
NOTHING_TO_DO = "ninja: no work to do."


@pytest.fixture(scope="module")
def installed_root(request):
    """The Debian package unpacked into a temporary root; gives its usr/ folder."""
    for tool in ("dpkg", "cpack", "ninja", "i686-w64-mingw32-gcc-posix"):
        if not shutil.which(tool):
            pytest.skip(f"{tool} is needed to build the package or the project")
    return request.getfixturevalue("package_root") / "usr"


def build(folder):
    run = subprocess.run(["cmake", "--build", folder], capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    return run.stdout


def test_project_packs_its_program_and_rebuilds_on_change(tmp_path, installed_root, launch):
    assert (installed_root / "share" / "cmake" / "FWSFX" / "FWSFXConfigVersion.cmake").is_file()
    source, binary, destination = tmp_path / "hello", tmp_path / "build", tmp_path / "dest"
    shutil.copytree(PROJECT, source)
    configured = subprocess.run(
        ["cmake", "-S", source, "-B", binary, "-G", "Ninja",
         f"-DCMAKE_TOOLCHAIN_FILE={ROOT / 'cmake' / 'mingw-w64-i686.cmake'}",
         "-DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY", f"-DCMAKE_PREFIX_PATH={installed_root}",
         f"-DHELLO_DESTINATION={windows_path(destination)}"], capture_output=True, text=True)
    assert configured.returncode == 0, configured.stdout + configured.stderr
    first = build(binary)
    setup = binary / "hello-setup.exe"
    assert "packed 2 entries into" in first and "1 left out" in first and setup.is_file()

    sfxpack = installed_root / "bin" / "sfxpack"
    tested = subprocess.run([sfxpack, "test", setup], capture_output=True, text=True)
    assert tested.stdout == "ok: 2 entries, 0 bad\n", tested.stdout
    run = launch(setup)
    assert run.wait_exit() == 0
    assert (destination / "hello.exe").read_bytes() == (binary / "hello.exe").read_bytes()
    assert (destination / "readme.txt").read_text() == "Read me first.\n"
    assert not (destination / "draft.bak").exists()

    assert NOTHING_TO_DO in build(binary)
    (source / "hello.c").touch()
    rebuilt = build(binary)
    assert "hello.c" in rebuilt and "packed 2 entries" in rebuilt
    assert NOTHING_TO_DO in build(binary)
    (source / "docs" / "licence.txt").write_text("Free.\n")
    assert "packed 3 entries" in build(binary)
    assert NOTHING_TO_DO in build(binary)
    (source / "setup.cfg").write_text("exclude = *.txt\n")
    assert "packed 2 entries into" in build(binary)  # hello.exe and draft.bak
    assert NOTHING_TO_DO in build(binary)
