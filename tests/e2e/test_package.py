"""The Debian package (scripts/package) installs sfxpack, the stub, the man page, the completion
and the copyright file; unpacked into a temporary root with dpkg -x, its sfxpack finds its own
stub and makes and tests a self-extractor with the installed files only. lintian finds nothing
in it, and apt would install it."""

import re
import shutil
import subprocess

import pytest

from build_folders import ROOT, WINDOWS_BUILD


def test_installed_files_make_and_test_a_self_extractor(tmp_path, request):
    if not shutil.which("dpkg") or not shutil.which("cpack"):
        pytest.skip("dpkg and cpack are needed to build and unpack the package")
    root = request.getfixturevalue("package_root")
    installed = {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file()}
    assert {"usr/bin/sfxpack", "usr/share/fwsfx/FWSFX19.exe", "usr/share/doc/fwsfx/copyright",
            "usr/share/doc/fwsfx/changelog.gz", "usr/share/man/man1/sfxpack.1.gz",
            "usr/share/bash-completion/completions/sfxpack"} <= installed
    source = tmp_path / "src"
    (source / "sub").mkdir(parents=True)
    (source / "sub" / "a.txt").write_bytes(b"installed\n" * 100)
    sfxpack = root / "usr" / "bin" / "sfxpack"
    version = subprocess.run([sfxpack, "--version"], capture_output=True, text=True, check=True).stdout
    assert version.splitlines()[:2] == [
        "sfxpack 1.9.0", f"stub: {root / 'usr/share/fwsfx/FWSFX19.exe'}, version 1.9.0.0028"], version
    out = tmp_path / "setup.exe"
    made = subprocess.run([sfxpack, "create", source, "-o", out, "--caption", "Installed"],
                          capture_output=True, text=True, check=True)
    assert made.stdout == f"packed 1 entry into {out}, 0 left out\n"
    assert out.read_bytes().startswith((root / "usr/share/fwsfx/FWSFX19.exe").read_bytes())
    tested = subprocess.run([sfxpack, "test", out], capture_output=True, text=True)
    assert tested.returncode == 0 and tested.stdout == "ok: 1 entry, 0 bad\n", tested.stdout


def test_lintian_finds_nothing_without_a_written_override(package_deb, package_root):
    if not shutil.which("lintian"):
        pytest.skip("lintian is not installed (scripts/setup installs it)")
    run = subprocess.run(["lintian", "--fail-on", "none", package_deb], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert [line for line in run.stdout.splitlines() if line[:2] in ("E:", "W:")] == [], run.stdout
    overrides = package_root / "usr/share/lintian/overrides/fwsfx"
    lines = overrides.read_text().splitlines() if overrides.exists() else []
    unexplained = [line for i, line in enumerate(lines)
                   if line.strip() and not line.startswith("#") and not (i and lines[i - 1].startswith("#"))]
    assert unexplained == [], "every override needs a comment above it that gives its reason"


def test_apt_would_install_it(package_deb):
    if not shutil.which("apt-get"):
        pytest.skip("apt-get is not there")
    run = subprocess.run(["apt-get", "install", "--simulate", "--no-install-recommends", package_deb],
                         capture_output=True, text=True)
    assert run.returncode == 0 and "Conf fwsfx (1.9.0" in run.stdout, run.stdout + run.stderr


def test_copyright_names_every_library_linked_into_the_stubs():
    """The stubs' link takes archive members from the project's own library and from the mingw-w64
    import libraries that the copyright file names; a run-time part linked besides (a libgcc
    routine, a CRT object) needs its terms written there first."""
    link_map = WINDOWS_BUILD / "FWSFX19.map"
    if not link_map.exists():
        pytest.skip(f"the stub's link map is not built: {link_map} is missing")
    included = link_map.read_text().split("Discarded input sections")[0].splitlines()[1:]
    archives = {re.sub(r"\(.*", "", line).rsplit("/", 1)[-1] for line in included if line and not line[0].isspace()}
    copyright_text = (ROOT / "cmake" / "debian" / "copyright").read_text()
    named = re.search(r"the import libraries of ([^)]*)\)", copyright_text).group(1)
    imports = {f"lib{name}.a" for name in re.split(r",\s*|\s+and\s+", " ".join(named.split())) if name}
    assert archives - {"libfwsfx_core_stub.a"} <= imports, "linked, but not named in cmake/debian/copyright"
