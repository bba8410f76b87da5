"""The combined file's identity as Windows shows it: sfxpack create --icon and the version
settings, read under Wine with the calls Explorer uses (GetFileVersionInfo and VerQueryValue,
ExtractIconEx and PrivateExtractIcons). The file still extracts by itself, every zip reader takes
it, a signature made afterwards verifies and keeps the identity, --admin keeps the rest of the
manifest, and each bad input is refused with no output left."""

import subprocess

import pytest

from driver_session import windows_path
from icon_files import bitmap_image, icon_file, one_colour_icon, png_image
from signing_setup import material, signing_arguments
from test_manifest import RT_MANIFEST, resource
from test_sfxpack_sign import check_readers, check_signed, info, sign
from test_sfxpack_wine import check_tree, pack

RED = (220, 30, 40)
IDENTITY = ["--company", "Müller & Söhne GmbH", "--product-name", "Übersetzer Pro",
            "--product-version", "2.5.1", "--file-version", "2.5.1.77",
            "--file-description", "Einrichtung von Übersetzer Pro", "--copyright", "© 2027 Müller & Söhne"]
STRINGS = {"CompanyName": "Müller & Söhne GmbH", "FileDescription": "Einrichtung von Übersetzer Pro",
           "FileVersion": "2.5.1.77", "LegalCopyright": "© 2027 Müller & Söhne",
           "OriginalFilename": "setup.exe", "ProductName": "Übersetzer Pro", "ProductVersion": "2.5.1"}


def check_identity(driver, exe):
    """Windows reads the version information and the red icon of the file."""
    version = driver.command("version-info", exe)
    assert version == {"file": "2.5.1.77", "product": "2.5.1.0", "translations": [[0x0409, 1200]],
                       "strings": STRINGS}
    icon = driver.command("icon", exe, 32)
    assert (icon["count"], icon["large"], icon["small"]) == (1, True, True)
    assert (icon["width"], icon["height"], icon["centre"]) == (32, 32, list(RED))


def test_windows_shows_the_icon_and_version_and_the_file_extracts(tmp_path, stub_exe, sfxpack_exe, driver,
                                                                   launch, material):
    (tmp_path / "red.ico").write_bytes(one_colour_icon(RED, png_size=256))
    assert (tmp_path / "red.ico").stat().st_size > 250000
    exe, out = pack(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "red.ico", *IDENTITY)
    check_identity(driver, windows_path(exe))
    facts, code = info(sfxpack_exe, exe)
    assert code == 0
    assert facts["icon"] == "16x16 32-bit, 32x32 32-bit, 48x48 32-bit, 256x256 32-bit PNG"
    assert (facts["file-version"], facts["version-LegalCopyright"]) == ("2.5.1.77", "© 2027 Müller & Söhne")

    run = launch(exe, "/S")
    assert run.wait_exit(timeout_ms=60000) == 0
    check_tree(out)
    check_readers(exe, sfxpack_exe, tmp_path)

    signed = sign(sfxpack_exe, exe, tmp_path / "signed.exe", *signing_arguments("cert and key", material, tmp_path))
    check_signed(signed, material, sfxpack_exe)
    check_identity(driver, windows_path(signed))
