#!/usr/bin/env python3
"""Compares what the stubs take from Windows with what docs/windows.md writes down.

Usage: stub_imports.py DOC RUN_TIME_LIST SOURCES EXE...

- Reads each EXE's import directory (a reader of its own, as the PE format describes it) and
  fails on an import that has no row in DOC's table of imported functions, and on a row that no
  stub imports any more. Also fails when an import descriptor has no lookup table
  (OriginalFirstThunk 0) or its lookup table differs from the address table in the file, or an
  import is by ordinal: the loader's documented form is names in both tables.
- Compares the functions the stub takes with GetProcAddress, as RUN_TIME_LIST lists them
  ("DLL FUNCTION FILE" a line, FILE relative to SOURCES), with DOC's table of functions taken
  at run time; fails when the listed FILE does not name the function in quotes, or when a file
  under SOURCES passes a quoted name to GetProcAddress that the list lacks.
Exits 0 when all agree, 1 with one line per disagreement, 2 when a file cannot be read.
"""

import pathlib
import re
import struct
import sys

IMPORTED_HEADING = "## Imported functions"
RUN_TIME_HEADING = "## Functions taken at run time"
# A table row whose first cell is a function name in backquotes and whose second is its DLL.
ROW = re.compile(r"^\|\s*`(\w+)`\s*\|\s*([\w.]+)\s*\|")
PROC_ADDRESS_LITERAL = re.compile(r"GetProcAddress\s*\([^;]*?\"(\w+)\"", re.S)
ORDINAL_FLAG = 0x80000000
DESCRIPTOR_SIZE = 20


class Image:
    """A PE image's bytes and the mapping of addresses in memory to offsets in the file."""

    def __init__(self, path):
        self.data = pathlib.Path(path).read_bytes()
        if self.data[:2] != b"MZ":
            raise ValueError(f"{path} is not a PE image")
        pe, = struct.unpack_from("<I", self.data, 0x3C)
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path} is not a PE image")
        count, optional_size = struct.unpack_from("<H12xH", self.data, pe + 6)
        self.optional = pe + 24
        table = self.optional + optional_size
        self.sections = [struct.unpack_from("<IIII", self.data, table + 40 * i + 8)
                         for i in range(count)]

    def offset(self, rva):
        for virtual_size, address, raw_size, raw_pointer in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_pointer + rva - address
        raise ValueError(f"address {rva:#x} outside the sections")

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.optional + 96 + 8 * index)

    def dword(self, rva):
        return struct.unpack_from("<I", self.data, self.offset(rva))[0]

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def thunks(self, rva):
        """The entries of a lookup or address table up to its closing 0."""
        entries = []
        while (entry := self.dword(rva + 4 * len(entries))) != 0:
            entries.append(entry)
        return entries


def imports(path):
    """{(dll, function)} of the image, and the faults of its import directory's form."""
    image = Image(path)
    directory, _ = image.directory(1)
    found, faults = set(), []
    at = directory
    while True:
        lookup, _, _, name, address = struct.unpack_from("<IIIII", image.data, image.offset(at))
        at += DESCRIPTOR_SIZE
        if name == 0:
            break
        dll = image.text(name)
        addresses = image.thunks(address)
        if lookup == 0:
            faults.append(f"{path}: {dll} has no import lookup table (OriginalFirstThunk 0)")
        elif image.thunks(lookup) != addresses:
            faults.append(f"{path}: {dll}'s lookup table differs from its address table")
        for entry in addresses:
            if entry & ORDINAL_FLAG:
                faults.append(f"{path}: {dll} is imported by ordinal {entry & 0xFFFF}")
            else:
                found.add((dll.lower(), image.text(entry + 2)))
    return found, faults


def table_rows(doc_text, heading):
    """{(dll, function)} of the rows of the table under HEADING (up to the next heading)."""
    rows, inside = set(), False
    for line in doc_text.splitlines():
        if line.startswith("## "):
            inside = line.strip() == heading
        elif inside and (match := ROW.match(line)):
            rows.add((match.group(2).lower(), match.group(1)))
    return rows


def run_time_list(path):
    """{(dll, function): file} from the list beside the code that loads them."""
    listed = {}
    for line in pathlib.Path(path).read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            dll, function, source = line.split()
            listed[(dll.lower(), function)] = source
    return listed


def compare(found, documented, what):
    return ([f"{dll}!{function}: {what[0]}" for dll, function in sorted(found - documented)] +
            [f"{dll}!{function}: {what[1]}" for dll, function in sorted(documented - found)])


def main(arguments):
    if len(arguments) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    doc, run_time, sources, *stubs = arguments
    try:
        doc_text = pathlib.Path(doc).read_text()
        listed = run_time_list(run_time)
        faults = []
        imported = set()
        for stub in stubs:
            found, form = imports(stub)
            imported |= found
            faults += form
        faults += compare(imported, table_rows(doc_text, IMPORTED_HEADING),
                          (f"imported but not in {doc}'s table of imported functions",
                           f"in {doc}'s table of imported functions but imported by no stub"))
        faults += compare(set(listed), table_rows(doc_text, RUN_TIME_HEADING),
                          (f"in {run_time} but not in {doc}'s table of functions taken at run time",
                           f"in {doc}'s table of functions taken at run time but not in {run_time}"))
        root = pathlib.Path(sources)
        for (dll, function), source in sorted(listed.items()):
            if f'"{function}"' not in (root / source).read_text():
                faults.append(f"{dll}!{function}: {source} does not name it as {run_time} says")
        names = {function for _, function in listed}
        for source in sorted(root.rglob("*.cpp")):
            for function in PROC_ADDRESS_LITERAL.findall(source.read_text()):
                if function not in names:
                    faults.append(f"{function}: {source.relative_to(root)} takes it with "
                                  f"GetProcAddress, but {run_time} does not list it")
    except (OSError, ValueError, struct.error) as error:
        print(f"stub_imports: {error}", file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    print(f"{len(imported)} imports of {len(stubs)} stubs and {len(listed)} functions taken at "
          f"run time: {'all written down' if not faults else f'{len(faults)} faults'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
