"""The stub's manifest as Windows reads it (RT_MANIFEST 1): common controls 6, system DPI awareness,
the UTF-8 code page, asInvoker; `sfxpack create --admin` makes it requireAdministrator in the
combined file, alone or with a new icon, and keeps the rest of the manifest. Wine runs each."""

import subprocess

from driver_session import windows_path
from icon_files import one_colour_icon
from pe_resources import RT_MANIFEST, resource

def test_stub_and_admin_file_manifests(tmp_path, stub_exe, sfxpack_exe, zip_file, launch):
    manifest = resource(stub_exe.read_bytes(), RT_MANIFEST, 1)
    assert 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in manifest
    assert ('<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true'
            '</dpiAware>') in manifest
    assert ('<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8'
            '</activeCodePage>') in manifest
    assert '<requestedExecutionLevel level="asInvoker"/>' in manifest
    admin_manifest = manifest.replace('level="asInvoker"', 'level="requireAdministrator"')
    (tmp_path / "blue.ico").write_bytes(one_colour_icon((0, 0, 255)))

    for name, arguments, expected in (("plain", [], manifest), ("admin", ["--admin"], admin_manifest),
                                      ("admin-icon", ["--admin", "--icon", tmp_path / "blue.ico"], admin_manifest)):
        exe = tmp_path / f"{name}.exe"
        subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, "--zip", zip_file, "-o", exe, *arguments,
                        "--destination", windows_path(tmp_path / name)], check=True, capture_output=True)
        assert resource(exe.read_bytes(), RT_MANIFEST, 1) == expected, name
        run = launch(exe, "/S")
        assert run.wait_exit(timeout_ms=60000) == 0
        assert (tmp_path / name / "hello.txt").read_bytes() == b"Hello from the archive.\r\n"
