"""Fixtures of the end-to-end suite: the build outputs, combined files, and the stub run under
Wine and driven through the test driver.

The build folders are those of build_folders.py. A test whose build output is missing is skipped
and says which one.
"""

import subprocess

import pytest

from build_folders import DRIVER, ROOT, SFXPACK, STUB, WINDOWS_BUILD, WINE_RUN
from driver_session import DriverSession, ProgramRun, windows_path
from sfx_files import pack, sample_zip
from spanned_sets import source_zip


def build_output(path, what):
    if not path.exists():
        pytest.skip(f"{what} not built: {path} is missing")
    return path


@pytest.fixture(scope="session")
def stub_exe():
    return build_output(STUB, "the stub")


@pytest.fixture(scope="session")
def stub_without_texts():
    """The stub built without its default texts (resource 128)."""
    return build_output(WINDOWS_BUILD / "FWSFX19_nocatalogue.exe", "the stub without resource 128")


@pytest.fixture(scope="session")
def heap_counting_stub():
    """The stub that counts its heap use and writes the count beside itself at exit."""
    return build_output(WINDOWS_BUILD / "FWSFX19_heapcount.exe", "the heap-counting stub")


@pytest.fixture(scope="session")
def sfxpack_exe():
    return build_output(SFXPACK, "sfxpack")


@pytest.fixture(scope="session")
def sessions(tmp_path_factory):
    """sessions(LANG): a driver session whose programs run with that user language (Wine takes
    it from LANG when the driver starts, and what the driver starts inherits it); one each."""
    driver_exe = build_output(DRIVER, "the test driver")
    started = {}

    def session(lang):
        if lang not in started:
            log = tmp_path_factory.mktemp("driver") / f"driver-{lang}.log"
            started[lang] = DriverSession(WINE_RUN, driver_exe, log, {"LANG": lang})
        return started[lang]
    yield session
    for s in started.values():
        s.command("kill")
        s.close()


@pytest.fixture(scope="session")
def driver(tmp_path_factory):
    """The test driver, serving the whole session in one Wine prefix and display."""
    driver_exe = build_output(DRIVER, "the test driver")
    session = DriverSession(WINE_RUN, driver_exe, tmp_path_factory.mktemp("driver") / "driver.log")
    yield session
    session.close()


@pytest.fixture(scope="session")
def code_pages(driver):
    """The ANSI and OEM code pages of the prefix, as Python codec names."""
    return driver.code_pages()


@pytest.fixture(scope="session")
def zip_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("zip") / "sample.zip"
    path.write_bytes(sample_zip())
    return path


def packer(folder, stub, sfxpack, zip_path, prefix):
    """make(**settings): a new combined file of the stub and the zip in the folder."""
    made = []

    def make(**settings):
        made.append(folder / f"{prefix}{len(made)}.exe")
        return pack(sfxpack, stub, zip_path, made[-1], **settings)
    return make


@pytest.fixture
def sfx(tmp_path, stub_exe, sfxpack_exe, zip_file):
    """Builds a combined file with sfxpack: sfx(caption=..., destination=..., options=[...], ...)."""
    return packer(tmp_path, stub_exe, sfxpack_exe, zip_file, "packed")


@pytest.fixture
def sfx_of(tmp_path, stub_exe, sfxpack_exe):
    """Builds a combined file with sfxpack around the given zip bytes: sfx_of(data, options=[...],
    offsets="adjust", ...)."""
    made = []

    def make(data, **settings):
        made.append(tmp_path / f"archive{len(made)}")
        made[-1].with_suffix(".zip").write_bytes(data)
        return pack(sfxpack_exe, stub_exe, made[-1].with_suffix(".zip"), made[-1].with_suffix(".exe"), **settings)
    return make


@pytest.fixture
def stub_with(tmp_path, stub_exe):
    """Builds a combined file from the stub and the given bytes behind it."""
    def make(tail):
        path = tmp_path / "stub_with_tail.exe"
        path.write_bytes(stub_exe.read_bytes() + tail)
        return path
    return make


@pytest.fixture
def launch(driver):
    """Starts a program under Wine: launch(path, cwd=WINDOWS_FOLDER). A program still running at the
    end of the test is ended."""
    def start(path, *arguments, cwd=None):
        return ProgramRun(driver, windows_path(path), *arguments, cwd=cwd)
    yield start
    driver.command("kill")


@pytest.fixture(scope="session")
def intl_stub_exe():
    """The international stub: the default texts and every further language."""
    return build_output(WINDOWS_BUILD / "FWSFX19_intl.exe", "the international stub")


@pytest.fixture
def intl_sfx(tmp_path, intl_stub_exe, sfxpack_exe, zip_file):
    """sfx() around the international stub."""
    return packer(tmp_path, intl_stub_exe, sfxpack_exe, zip_file, "intl")


@pytest.fixture
def disk_set(tmp_path, sfxpack_exe, stub_exe, driver):
    """A set of labelled disks (folders setup-diskNNN, the stub on the last) and insert(n), which
    puts disk n into the removable drive M:; the drive is removed afterwards."""
    pack(sfxpack_exe, stub_exe, source_zip(tmp_path, "cut"), tmp_path / "setup.exe",
         volume_size="256k", disks=True, destination=windows_path(tmp_path / "out"))
    disks = sorted(tmp_path.glob("setup-disk[0-9][0-9][0-9]"))
    for number, disk in enumerate(disks, 1):
        (disk / ".windows-label").write_text(f"PKBACK# {number:03d}")

    def insert(number):
        answer = driver.command("removable-drive", "m", str(disks[number - 1]))
        assert "ok" in answer, answer
    insert.count = len(disks)
    yield insert
    driver.command("removable-drive", "m")


@pytest.fixture(scope="session")
def package_deb(tmp_path_factory):
    """The Debian package that scripts/package makes; gives its path. Its users check first that
    the tools it takes (dpkg, cpack) are there."""
    folder = tmp_path_factory.mktemp("package")
    made = subprocess.run([ROOT / "scripts" / "package", folder], capture_output=True, text=True)
    assert made.returncode == 0, made.stderr
    return made.stdout.split()[-1]


@pytest.fixture(scope="session")
def package_root(package_deb, tmp_path_factory):
    """The package unpacked with dpkg -x into a temporary root; gives the root."""
    root = tmp_path_factory.mktemp("package-root")
    subprocess.run(["dpkg", "-x", package_deb, root], check=True)
    return root


@pytest.fixture
def small_disk(tmp_path):
    """A folder on a file system of 256 KB (a tmpfs), for writes that run out of space."""
    mount = tmp_path / "small"
    mount.mkdir()
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mount], capture_output=True).returncode:
        pytest.skip("cannot mount a small tmpfs here (needs root and a kernel that allows it)")
    yield mount
    subprocess.run(["umount", mount])
