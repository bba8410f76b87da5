#!/usr/bin/env python3
"""Writes the seed inputs of the LZMA fuzzer into the folder given: small streams of text, binary
records and runs in liblzma's raw LZMA1 (with the end marker), under several lc/lp/pb settings and
dictionaries, in the fuzzer's layout (lzma_fuzzer.cpp): a flags byte, the size in three bytes, the
zip's LZMA header, the properties and the stream."""

import lzma
import pathlib
import random
import struct
import sys


def samples():
    r = random.Random(31)
    words = [bytes(r.choice(b"etaoinshrdlu") for _ in range(r.randint(1, 8))) for _ in range(60)]
    text = b" ".join(r.choice(words) for _ in range(900))[:5000]
    records = b"".join(struct.pack("<IHH", i * 2654435761 & 0xFFFFFFFF, i, r.randint(0, 3)) for i in range(500))
    runs = b"".join(bytes([r.randint(0, 255)]) * r.randint(1, 300) for _ in range(60))
    return {"text": text, "records": records, "runs": runs, "byte": b"x", "empty": b""}


def main(folder):
    out = pathlib.Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    settings = [(3, 0, 2, 1 << 16), (0, 2, 0, 4096), (4, 0, 4, 5000), (1, 3, 1, 1 << 20)]
    for name, data in samples().items():
        for lc, lp, pb, dictionary in settings:
            f = {"id": lzma.FILTER_LZMA1, "lc": lc, "lp": lp, "pb": pb, "dict_size": dictionary, "preset": 6}
            properties = lzma._encode_filter_properties(f)
            stream = lzma.compress(data, format=lzma.FORMAT_RAW, filters=[f])
            seed = bytes([1]) + len(data).to_bytes(3, "little") + b"\x09\x04\x05\x00" + properties + stream
            (out / f"{name}-{lc}{lp}{pb}").write_bytes(seed)


if __name__ == "__main__":
    main(sys.argv[1])
