"""The stub's manifest as Windows reads it (RT_MANIFEST 1): common controls 6, system DPI awareness,
asInvoker; `sfxpack create --admin` makes it requireAdministrator in the combined file, alone or
with a new icon, and keeps the rest of the manifest. Wine runs each."""

import struct
import subprocess

from driver_session import windows_path
from icon_files import one_colour_icon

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
    manifest = resource(stub_exe.read_bytes(), RT_MANIFEST, 1)
    assert 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in manifest
    assert ('<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true'
            '</dpiAware>') in manifest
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
