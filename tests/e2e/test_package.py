"""The Debian package (scripts/package) installs sfxpack, the stub and the man page; unpacked into
a temporary root with dpkg -x, its sfxpack finds its own stub and makes and tests a
self-extractor with the installed files only."""

import shutil
import subprocess

import pytest


def test_installed_files_make_and_test_a_self_extractor(tmp_path, request):
    if not shutil.which("dpkg") or not shutil.which("cpack"):
        pytest.skip("dpkg and cpack are needed to build and unpack the package")
    root = request.getfixturevalue("package_root")
    installed = {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file()}
    assert {"usr/bin/sfxpack", "usr/share/fwsfx/FWSFX19.exe", "usr/share/fwsfx/licence-note.txt",
            "usr/share/man/man1/sfxpack.1"} <= installed
    source = tmp_path / "src"
    (source / "sub").mkdir(parents=True)
    (source / "sub" / "a.txt").write_bytes(b"installed\n" * 100)
    sfxpack = root / "usr" / "bin" / "sfxpack"
    out = tmp_path / "setup.exe"
    made = subprocess.run([sfxpack, "create", source, "-o", out, "--caption", "Installed"],
                          capture_output=True, text=True, check=True)
    assert made.stdout == f"packed 1 entry into {out}, 0 left out\n"
    assert out.read_bytes().startswith((root / "usr/share/fwsfx/FWSFX19.exe").read_bytes())
    tested = subprocess.run([sfxpack, "test", out], capture_output=True, text=True)
    assert tested.returncode == 0 and tested.stdout == "ok: 1 entry, 0 bad\n", tested.stdout
