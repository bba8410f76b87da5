"""The stub's manifest as Windows reads it (RT_MANIFEST 1): common controls 6, system DPI awareness,
the UTF-8 code page, asInvoker; `sfxpack create --admin` makes it requireAdministrator in the
combined file, in place. Wine runs both."""

import struct
import subprocess

from driver_session import windows_path
from sfx_files import pack

RT_MANIFEST = 24


def resource(image, type_id, name_id):
    """The bytes of the first language of resource type_id / name_id of a PE image."""
    pe = struct.unpack_from("<I", image, 60)[0]
    count = struct.unpack_from("<H", image, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", image, pe + 20)[0]
    sections = [struct.unpack_from("<IIII", image, table + 40 * i + 8) for i in range(count)]
    root = struct.unpack_from("<I", image, pe + 24 + 96 + 2 * 8)[0]

    def offset(rva):
        for virtual_size, address, raw_size, raw_pointer in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_pointer + rva - address
        raise AssertionError(f"rva {rva:#x} lies in no section")

    def entry(directory, wanted):
        named, numbered = struct.unpack_from("<HH", image, offset(root + directory) + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", image, offset(root + directory) + 16 + 8 * i)
            if wanted is None or key == wanted:
                return target & 0x7FFFFFFF
        raise AssertionError(f"no resource entry {wanted}")

    data = entry(entry(entry(0, type_id), name_id), None)
    rva, size = struct.unpack_from("<II", image, offset(root + data))
    return image[offset(rva):offset(rva) + size].decode("utf-8")


def test_stub_and_admin_file_manifests(tmp_path, stub_exe, sfxpack_exe, zip_file, launch):
    plain = pack(sfxpack_exe, stub_exe, zip_file, tmp_path / "plain.exe",
                 destination=windows_path(tmp_path / "plain"))
    admin = tmp_path / "admin.exe"
    subprocess.run([str(sfxpack_exe), "create", "--stub", str(stub_exe), "--zip", str(zip_file),
                    "-o", str(admin), "--admin", "--destination", windows_path(tmp_path / "admin")],
                   check=True, capture_output=True)

    manifest = resource(stub_exe.read_bytes(), RT_MANIFEST, 1)
    assert 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in manifest
    assert ('<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true'
            '</dpiAware>') in manifest
    assert ('<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8'
            '</activeCodePage>') in manifest
    assert '<requestedExecutionLevel level="asInvoker"           />' in manifest
    assert resource(plain.read_bytes(), RT_MANIFEST, 1) == manifest
    assert resource(admin.read_bytes(), RT_MANIFEST, 1) == manifest.replace(
        'level="asInvoker"           ', 'level="requireAdministrator"')
    assert admin.stat().st_size == plain.stat().st_size

    for path, folder in ((plain, "plain"), (admin, "admin")):
        run = launch(path, "/S")
        assert run.wait_exit(timeout_ms=60000) == 0
        assert (tmp_path / folder / "hello.txt").read_bytes() == b"Hello from the archive.\r\n"
