"""The heap count that the stub's heap-counting build (FWSFX19_heapcount) writes beside itself
at exit: its path with ".heap" added, one "key value" a line (bench/heap_count/heap_count.h)."""

from pathlib import Path


def read_heap_report(program):
    """{key: number} of the count written by the run of the program."""
    text = Path(str(program) + ".heap").read_text()
    return {key: int(value) for key, value in (line.split() for line in text.splitlines())}
