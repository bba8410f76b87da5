"""Signing for the suite: a throw-away CA and code-signing certificate made with openssl by
make_signing_material.sh, a time-stamping authority answering RFC 3161 requests on the loopback
(`openssl ts -reply` behind Python's http.server), and the ways sfxpack is told to sign."""

import shutil
import subprocess
import tempfile
import threading
from http.server import BaseHTTPRequestHandler, HTTPServer
from pathlib import Path

import pytest

HERE = Path(__file__).parent
SIGNER_SUBJECT = "CN=Test Code Signer, O=sfxpack tests"


def needs(tool):
    if not shutil.which(tool):
        pytest.skip(f"{tool} is not installed (scripts/setup installs it)")


@pytest.fixture(scope="session")
def material(tmp_path_factory):
    """The folder with the CA, the signer's certificate, keys, PKCS#12 file and password file."""
    needs("openssl"), needs("osslsigncode")
    folder = tmp_path_factory.mktemp("signing")
    subprocess.run([HERE / "make_signing_material.sh", folder], check=True)
    return folder


class TimeStampHandler(BaseHTTPRequestHandler):
    """Answers a POSTed time-stamp query with the reply `openssl ts -reply` makes for it."""

    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.TemporaryDirectory() as work:
            query_file, reply_file = Path(work) / "query.tsq", Path(work) / "reply.tsr"
            query_file.write_bytes(query)
            made = subprocess.run(["openssl", "ts", "-reply", "-config", self.server.config,
                                   "-queryfile", query_file, "-out", reply_file], capture_output=True)
            reply = reply_file.read_bytes() if made.returncode == 0 else b""
        self.send_response(200 if reply else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *arguments):
        pass


@pytest.fixture(scope="session")
def time_stamp_url(material):
    """The URL of the time-stamping authority, served on the loopback for the session."""
    server = HTTPServer(("127.0.0.1", 0), TimeStampHandler)
    server.config = str(material / "tsa.cnf")
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    yield f"http://127.0.0.1:{server.server_address[1]}/"
    server.shutdown()
    server.server_close()


def write_wrapper(folder, name, body):
    """An executable shell script in the folder."""
    path = folder / name
    path.write_text("#!/bin/sh\nset -e\n" + body)
    path.chmod(0o755)
    return path


def signing_arguments(way, material, folder, time_stamp_url=None):
    """The sign settings of one way to sign (without prefix, as `sfxpack sign` takes them)."""
    cert, key = str(material / "signer.pem"), str(material / "signer.key")
    osslsigncode = f"osslsigncode sign -h sha256 -certs {cert} -key {key}"
    if way == "cert and key":
        return ["--cert", cert, "--key", key, "--description", "Signed sample", "--url", "https://example.invalid/"]
    if way == "locked key":
        return ["--cert", cert, "--key", str(material / "signer-locked.key"),
                "--key-pass-file", str(material / "key-pass.txt")]
    if way == "pkcs12":
        return ["--pkcs12", str(material / "signer.p12"), "--key-pass-file", str(material / "key-pass.txt")]
    if way == "time stamp":
        return ["--cert", cert, "--key", key, "--timestamp", time_stamp_url]
    if way == "signer wrapper":
        wrapper = write_wrapper(folder, "sign-wrapper.sh", f'{osslsigncode} -in "$1" -out "$2" >/dev/null\n')
        return ["--signer", f"{wrapper} {{in}} {{out}}"]
    if way == "signer in place":
        wrapper = write_wrapper(folder, "sign-in-place.sh",
                                f'{osslsigncode} -in "$1" -out "$1.signed" >/dev/null\nmv "$1.signed" "$1"\n')
        return ["--signer", f"{wrapper} {{in}}"]
    raise ValueError(way)


def create_arguments(sign_arguments):
    """The same settings as create takes them."""
    renamed = {"--cert": "--sign-cert", "--key": "--sign-key", "--pkcs12": "--sign-pkcs12",
               "--key-pass-file": "--sign-key-pass-file", "--description": "--sign-description",
               "--url": "--sign-url", "--timestamp": "--sign-timestamp", "--signer": "--signer"}
    return [renamed.get(word, word) for word in sign_arguments]


def verify(material, path):
    """osslsigncode verify against the test CA; fails the test with its output otherwise."""
    ca = str(material / "ca.pem")
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-TSA-CAfile", ca, "-in", path],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout
