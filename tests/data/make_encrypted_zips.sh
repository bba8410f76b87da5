#!/usr/bin/env bash
# Makes the encrypted zip fixtures of the unit tests with Info-ZIP's zip (Debian package zip).
#   encrypted.zip: stored.txt (stored) and deflated.txt (deflated), password "secret";
#                  latin1.txt (stored), password "\xe9t\xe9" (8-bit characters).
# zip writes every encrypted entry with a data descriptor (flag bit 3), so each header's check
# byte is the high byte of the entry's DOS time.
# The files are committed; run this only to make them anew.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'The stored entry of the fixture.\r\n' > stored.txt
for i in $(seq 1 300); do echo "deflated line $i of the fixture"; done > deflated.txt
printf 'Mot de passe en Latin-1.\r\n' > latin1.txt
touch -t 202401021304.10 stored.txt deflated.txt latin1.txt
rm -f "$out/encrypted.zip"
zip -q -X -0 -P secret "$out/encrypted.zip" stored.txt
zip -q -X -9 -P secret "$out/encrypted.zip" deflated.txt
zip -q -X -0 -P $'\xe9t\xe9' "$out/encrypted.zip" latin1.txt
