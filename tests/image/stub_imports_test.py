#!/usr/bin/env python3
"""The import check on fixtures made from a built stub: it must pass on the documented stub and
name each kind of fault. Usage: stub_imports_test.py EXE"""

import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
CHECK = HERE / "stub_imports.py"
DOC = ROOT / "docs/windows.md"
LIST = ROOT / "src/program/run_time_functions.txt"
SOURCES = ROOT / "src"
STUB = None


def run(doc=DOC, listing=LIST, sources=SOURCES, stub=None):
    result = subprocess.run([sys.executable, CHECK, doc, listing, sources, stub or STUB],
                            capture_output=True, text=True)
    return result.returncode, result.stdout


def without_lookup_tables(image):
    """The image with OriginalFirstThunk 0 in every import descriptor, as a linker that leaves
    the lookup tables out writes it."""
    data = bytearray(image)
    pe, = struct.unpack_from("<I", data, 0x3C)
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    sections = [struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
                for i in range(count)]
    directory, = struct.unpack_from("<I", data, optional + 96 + 8)
    for virtual_size, address, raw_size, raw_pointer in sections:
        if address <= directory < address + max(virtual_size, raw_size):
            at = raw_pointer + directory - address
    while struct.unpack_from("<I", data, at + 12)[0] != 0:
        struct.pack_into("<I", data, at, 0)
        at += 20
    return bytes(data)


class StubImportsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.dir = pathlib.Path(self.folder.name)

    def test_documented_stub_passes(self):
        status, output = run()
        self.assertEqual(status, 0, output)

    def test_faults_are_named(self):
        doc_text = DOC.read_text()
        no_row = self.dir / "no_row.md"
        no_row.write_text("\n".join(line for line in doc_text.splitlines()
                                    if not line.startswith("| `ReadFile` |")
                                    and not line.startswith("| `WinVerifyTrust` |")))
        extra_row = self.dir / "extra_row.md"
        extra_row.write_text(doc_text.replace(
            "## Functions taken at run time",
            "| `NoSuchImport` | KERNEL32.dll | 2000 | - | - |\n\n## Functions taken at run time"))
        no_tables = self.dir / "no_tables.exe"
        no_tables.write_bytes(without_lookup_tables(pathlib.Path(STUB).read_bytes()))
        sources = self.dir / "src"
        (sources / "trust").mkdir(parents=True)
        (sources / "startup").mkdir()
        (sources / "trust/win_trust_win.cpp").write_text('GetProcAddress(library, "WinVerifyTrust")')
        (sources / "startup/run_extractor_win.cpp").write_text(
            'GetProcAddress(kernel, "SetDefaultDllDirectories");\n'
            'GetProcAddress(kernel,\n    "AddDllDirectory");')
        stale = self.dir / "stale.txt"
        stale.write_text(LIST.read_text().replace("trust/win_trust_win.cpp", "startup/run_extractor_win.cpp"))
        cases = [
            ({"doc": no_row}, "kernel32.dll!ReadFile: imported but not in"),
            ({"doc": no_row}, "wintrust.dll!WinVerifyTrust: in " + str(LIST) + " but not in"),
            ({"doc": extra_row}, "kernel32.dll!NoSuchImport: in " + str(extra_row)),
            ({"stub": no_tables}, "has no import lookup table (OriginalFirstThunk 0)"),
            ({"sources": sources}, "AddDllDirectory: startup/run_extractor_win.cpp takes it with "
                                   "GetProcAddress"),
            ({"listing": stale}, "wintrust.dll!WinVerifyTrust: startup/run_extractor_win.cpp "
                                 "does not name it"),
        ]
        for arguments, fault in cases:
            with self.subTest(fault=fault):
                status, output = run(**arguments)
                self.assertEqual(status, 1, output)
                self.assertIn(fault, output)


if __name__ == "__main__":
    STUB = sys.argv.pop(1)
    unittest.main()
