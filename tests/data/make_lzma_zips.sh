#!/usr/bin/env bash
# Makes lzma-limits.zip: two entries (text and binary records, 12,000 bytes each) written by 7-Zip
# as LZMA with the largest literal context and positions, lc=8, lp=4, pb=4, which liblzma's
# encoder does not take. The data come from a fixed seed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - <<'PY'
import random
r = random.Random(7)
words = [''.join(r.choice('abcdefghijklmnopqrstuvwxyz') for _ in range(r.randint(2, 9))) for _ in range(300)]
open('text.txt', 'wb').write(' '.join(r.choice(words) for _ in range(3000)).encode()[:12000])
records = bytearray()
for i in range(1500):
    records += (i * 2654435761 & 0xFFFFFFFF).to_bytes(4, 'little') + bytes([i & 0xFF, 0, 0, r.randint(0, 3)])
open('records.bin', 'wb').write(bytes(records))
PY
touch -d 2024-01-01T00:00:00 text.txt records.bin
rm -f "$here/lzma-limits.zip"
7z a -tzip -mm=LZMA:lc=8:lp=4:pb=4 "$here/lzma-limits.zip" text.txt records.bin >/dev/null
