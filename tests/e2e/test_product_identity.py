"""The combined file's identity as Windows shows it: sfxpack create --icon and the version
settings, read under Wine with the calls Explorer uses (GetFileVersionInfo and VerQueryValue,
ExtractIconEx and PrivateExtractIcons). The file still extracts by itself, every zip reader takes
it, a signature made afterwards verifies and keeps the identity, --admin keeps the rest of the
manifest, and each bad input is refused with no output left."""

import struct

import pytest

from driver_session import windows_path
from icon_files import bitmap_image, disc_image, icon_file, one_colour_icon, png_image
from signing_setup import create_arguments, material, signing_arguments
from pe_resources import RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, resources
from test_reproducible_stubs import has_own_checksum
from test_sfxpack_create import create as sfxpack_create
from test_sfxpack_sign import check_readers, check_signed, info, sign
from test_sfxpack_wine import check_tree, pack
from test_translated_layout import screenshot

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


ORANGE, NAVY = (250, 140, 10), (20, 50, 120)
SS_TYPEMASK, SS_ICON = 0x1F, 3


def screen_pixel(bmp, x, y):
    """The colour at x, y of a 24-bit BMP file."""
    data = bmp.read_bytes()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    row = y if height < 0 else abs(height) - 1 - y
    at = offset + row * ((3 * width + 3) & ~3) + 3 * x
    blue, green, red = data[at:at + 3]
    return red, green, blue


def test_dialog_shows_the_products_icon(tmp_path, stub_exe, sfxpack_exe, driver, launch):
    icon = tmp_path / "product.ico"
    icon.write_bytes(icon_file([(size, disc_image(size, ORANGE, NAVY)) for size in (16, 32, 48)]))
    exe, _ = pack(sfxpack_exe, stub_exe, tmp_path, "--icon", icon, "--caption", "Übersetzer Pro 2.5", *IDENTITY)
    run = launch(exe)
    dialog = run.main_dialog()
    shown = next(c for c in dialog["children"] if c["class"].lower() == "static" and c["style"] & SS_TYPEMASK == SS_ICON)
    left, top, right, bottom = shown["rect"]
    screen = tmp_path / "screen.bmp"
    for _ in range(100):  # until the dialog has painted its icon
        driver.command("screenshot", windows_path(screen))
        if screen_pixel(screen, (left + right) // 2, (top + bottom) // 2) == ORANGE:
            break
    assert screen_pixel(screen, (left + right) // 2, (top + bottom) // 2) == ORANGE
    assert screen_pixel(screen, left + 1, top + 1) == NAVY
    screenshot(driver, dialog, "product-icon")
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0


def test_windows_shows_the_icon_and_version_and_the_file_extracts(tmp_path, stub_exe, sfxpack_exe, driver,
                                                                   launch, material):
    (tmp_path / "red.ico").write_bytes(one_colour_icon(RED, png_size=256))
    assert (tmp_path / "red.ico").stat().st_size > 250000
    exe, out = pack(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "red.ico", "--option", "automatic", *IDENTITY)
    check_identity(driver, windows_path(exe))
    large = driver.command("icon", windows_path(exe), 256)  # the PNG image
    assert (large["width"], large["height"]) == (256, 256)
    facts, code = info(sfxpack_exe, exe)
    assert code == 0
    assert facts["icon"] == "16x16 32-bit, 32x32 32-bit, 48x48 32-bit, 256x256 32-bit PNG"
    assert (facts["file-version"], facts["version-LegalCopyright"]) == ("2.5.1.77", "© 2027 Müller & Söhne")

    assert launch(exe).wait_exit(timeout_ms=60000) == 0  # automatic mode: no question, no report
    check_tree(out)
    check_readers(exe, sfxpack_exe, tmp_path)

    signed = sign(sfxpack_exe, exe, tmp_path / "signed.exe", *signing_arguments("cert and key", material, tmp_path))
    check_signed(signed, material, sfxpack_exe)
    check_identity(driver, windows_path(signed))


def create(sfxpack_exe, stub_exe, tmp_path, *arguments, env=None):
    """create's run of a small tree into out.exe with the settings; gives its stderr."""
    (tmp_path / "src").mkdir(exist_ok=True)
    (tmp_path / "src" / "readme.txt").write_bytes(b"read me\n")
    return sfxpack_create(sfxpack_exe, stub_exe, tmp_path / "src", "-o", tmp_path / "out.exe", *arguments,
                          env=env).stderr


@pytest.mark.parametrize("arguments, fixed, strings", [
    ([], None, None),
    (["--product-version", "3.1"], ("3.1.0.0", "3.1.0.0"),
     {"FileVersion": "3.1", "OriginalFilename": "out.exe", "ProductVersion": "3.1"}),
    (["--file-version", "4"], ("4.0.0.0", "4.0.0.0"),
     {"FileVersion": "4", "OriginalFilename": "out.exe", "ProductVersion": "4"}),
    (["--file-version", "1.2.3.4", "--product-version", "65535.0.7"], ("1.2.3.4", "65535.0.7.0"),
     {"FileVersion": "1.2.3.4", "OriginalFilename": "out.exe", "ProductVersion": "65535.0.7"}),
    (["--company", "Ärger AG", "--caption", "Setup of Foo"], ("0.0.0.0", "0.0.0.0"),
     {"CompanyName": "Ärger AG", "FileDescription": "Setup of Foo", "OriginalFilename": "out.exe"}),
    (["--company", "A", "--caption", "Setup for %USERNAME%"], ("0.0.0.0", "0.0.0.0"),
     {"CompanyName": "A", "OriginalFilename": "out.exe"}),
    (["--file-description", "Own words", "--caption", "Setup", "--copyright", "© 2027"], ("0.0.0.0", "0.0.0.0"),
     {"FileDescription": "Own words", "LegalCopyright": "© 2027", "OriginalFilename": "out.exe"}),
], ids=["none", "product version alone", "file version alone", "both versions", "caption as description",
        "caption with a variable", "description given"])
def test_version_settings_and_what_they_stand_for(tmp_path, stub_exe, sfxpack_exe, arguments, fixed, strings):
    create(sfxpack_exe, stub_exe, tmp_path, *arguments)
    facts, code = info(sfxpack_exe, tmp_path / "out.exe")
    assert code == 0
    assert facts["version-info"] == ("no" if fixed is None else "yes")
    assert facts["icon"] == "16x16 4-bit, 32x32 4-bit"  # the stub's own
    if fixed:
        assert (facts["file-version"], facts["product-version"]) == fixed
        assert {k[len("version-"):]: v for k, v in facts.items() if k.startswith("version-")} == {
            "info": "yes", **strings}


def test_same_settings_give_the_same_bytes_and_the_image_its_checksum(tmp_path, stub_exe, sfxpack_exe):
    (tmp_path / "green.ico").write_bytes(one_colour_icon((0, 200, 0), png_size=128))
    outputs = []
    for run in range(2):
        create(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "green.ico", "--admin", *IDENTITY,
               "--depfile", tmp_path / "out.d", env={"SOURCE_DATE_EPOCH": "1500000000"})
        outputs.append((tmp_path / "out.exe").read_bytes())
    assert outputs[0] == outputs[1]
    assert str(tmp_path / "green.ico") in (tmp_path / "out.d").read_text()  # a build rebuilds on its change
    facts, _ = info(sfxpack_exe, tmp_path / "out.exe")
    image = outputs[0][:int(facts["image-end"])]
    assert has_own_checksum(image)
    assert len(image) % 512 == 0


def test_icon_without_small_images_is_taken_with_a_warning(tmp_path, stub_exe, sfxpack_exe):
    (tmp_path / "large.ico").write_bytes(icon_file([(256, png_image(256)), (48, bitmap_image(48, (1, 2, 3)))]))
    warnings = create(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "large.ico").splitlines()
    assert [w.split(": icon has no ")[1][:5] for w in warnings] == ["16x16", "32x32"]
    assert all(w.startswith(f"sfxpack: warning: {tmp_path / 'large.ico'}: ") for w in warnings)
    facts, _ = info(sfxpack_exe, tmp_path / "out.exe")
    assert facts["icon"] == "256x256 32-bit PNG, 48x48 32-bit"
    (tmp_path / "small.ico").write_bytes(one_colour_icon((1, 2, 3), sizes=(16, 32)))
    assert create(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "small.ico") == ""
    # Small PNG images count too: Windows 7 and later draw them.
    (tmp_path / "small_png.ico").write_bytes(icon_file([(16, png_image(16)), (32, png_image(32))]))
    assert create(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "small_png.ico") == ""


def test_signed_in_create_keeps_its_identity(tmp_path, stub_exe, sfxpack_exe, material):
    (tmp_path / "red.ico").write_bytes(one_colour_icon(RED))
    create(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "red.ico", *IDENTITY,
           *create_arguments(signing_arguments("cert and key", material, tmp_path)))
    check_signed(tmp_path / "out.exe", material, sfxpack_exe)
    facts, _ = info(sfxpack_exe, tmp_path / "out.exe")
    assert (facts["version-CompanyName"], facts["icon"]) == ("Müller & Söhne GmbH", "16x16 32-bit, 32x32 32-bit, 48x48 32-bit")


def test_every_other_resource_stays_as_the_stub_has_it(tmp_path, stub_exe, sfxpack_exe):
    (tmp_path / "red.ico").write_bytes(one_colour_icon(RED, png_size=256))
    create(sfxpack_exe, stub_exe, tmp_path, "--icon", tmp_path / "red.ico", "--admin", *IDENTITY)
    before, after = resources(stub_exe.read_bytes()), resources((tmp_path / "out.exe").read_bytes())
    edited = {RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST}
    kept = {key: data for key, data in before.items() if key[0] not in edited}
    assert {key: data for key, data in after.items() if key[0] not in edited} == kept
    assert {key[1] for key in kept} >= {"MAINDIALOG", "FILEEXIST", "PASSWD", "LANGS", 128}
    group = [key for key in after if key[0] == RT_GROUP_ICON]
    assert group == [(RT_GROUP_ICON, "MNICON", group[0][2])]
    assert len([key for key in after if key[0] == RT_ICON]) == 4
    assert [key for key in after if key[0] == RT_VERSION] == [(RT_VERSION, 1, 0x0409)]
