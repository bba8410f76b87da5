#!/usr/bin/env bash
# Makes throw-away signing material for the tests in the folder given: a CA (ca.pem), a
# code-signing certificate issued by it (signer.pem, its key signer.key and the same key
# encrypted as signer-locked.key), both in signer.p12, a password file (key-pass.txt) that
# opens signer-locked.key and signer.p12, and a time-stamping authority (tsa.pem, tsa.key) with
# the configuration that `openssl ts -reply` takes (tsa.cnf). Nothing here is trusted anywhere
# but in the tests that make it.
set -euo pipefail
out=${1:?usage: make_signing_material.sh FOLDER}
mkdir -p "$out"
cd "$out"
days=30

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days "$days" \
  -subj "/CN=sfxpack Test CA/O=sfxpack tests" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null

# Issues a certificate for the key name.key with the subject and the extended key usage.
issue() {
  local name=$1 subject=$2 usage=$3
  openssl req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "$subject" \
    2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' \
    "$usage" >"$name.ext"
  openssl x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days "$days" \
    -extfile "$name.ext" -out "$name.pem" 2>/dev/null
  rm "$name.csr" "$name.ext"
}

issue signer "/CN=Test Code Signer/O=sfxpack tests" codeSigning
issue tsa "/CN=Test Time Stamps/O=sfxpack tests" critical,timeStamping

printf 'test pass phrase\n' >key-pass.txt
openssl pkey -in signer.key -aes256 -passout file:key-pass.txt -out signer-locked.key
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem \
  -passout file:key-pass.txt -out signer.p12

cat >tsa.cnf <<CONF
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
dir = $PWD
serial = \$dir/tsa-serial
signer_cert = \$dir/tsa.pem
signer_key = \$dir/tsa.key
certs = \$dir/ca.pem
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
CONF
printf '01\n' >tsa-serial
