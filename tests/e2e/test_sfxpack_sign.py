"""sfxpack sign and create's signing settings: a signed combined file passes osslsigncode verify
against the test CA and is read without a warning by Info-ZIP unzip, 7-Zip, Python's zipfile,
bsdtar and sfxpack test, whichever way it was signed; info tells the signature's state; and
each refusal ends with one "sfxpack: " line, exit code 1 and no output. Needs the host build
only, no Wine."""

import json
import os
import struct
import subprocess
import sys
import zipfile

import pytest

from signing_setup import (SIGNER_SUBJECT, create_arguments, material, needs, signing_arguments,
                           time_stamp_url, verify)
from test_sfxpack_create import WESTERN_FILES, make_tree

WAYS = ["cert and key", "locked key", "pkcs12", "time stamp", "signer wrapper", "signer in place"]


def run(*command, env=None):
    # A session of its own has no terminal, so osslsigncode cannot wait for a typed password.
    return subprocess.run([str(word) for word in command], capture_output=True, text=True, env=env,
                          start_new_session=True)


def create(sfxpack_exe, stub_exe, tmp_path, *arguments, name="plain.exe"):
    source = tmp_path / "src"
    if not source.exists():
        make_tree(source, WESTERN_FILES)
    out = tmp_path / name
    made = run(sfxpack_exe, "create", "--stub", stub_exe, source, "-o", out, "-q", *arguments)
    assert made.returncode == 0, made.stderr
    return out


def sign(sfxpack_exe, source, out, *arguments):
    signed = run(sfxpack_exe, "sign", source, "-o", out, *arguments)
    assert signed.returncode == 0, signed.stderr
    assert signed.stdout.startswith(f"signed: {out} (certificate table ")
    return out


def info(sfxpack_exe, path):
    """{key: value} of sfxpack info's lines before the entries, and its exit code."""
    result = run(sfxpack_exe, "info", path)
    lines = result.stdout.splitlines()
    return dict(line.split(": ", 1) for line in lines if not line.startswith("entry-")), result.returncode


def check_readers(path, sfxpack_exe, tmp_path):
    needs("unzip"), needs("7z"), needs("bsdtar")
    extracted = tmp_path / "bsdtar"
    extracted.mkdir()
    # 7-Zip takes a signed PE file as a PE file first and looks for the zip only in front of the
    # certificate table, so it is told that the file is a zip.
    checks = {
        "unzip": ["unzip", "-tq", path],
        "7z": ["7z", "t", "-tzip", "-bso0", "-bsp0", path],
        "sfxpack": [sfxpack_exe, "test", path],
        "bsdtar": ["bsdtar", "-xf", path, "-C", extracted],
    }
    for reader, command in checks.items():
        result = run(*command)
        assert result.returncode == 0, (reader, result.stdout, result.stderr)
        assert "warning" not in (result.stdout + result.stderr).lower(), (reader, result.stdout, result.stderr)
    with zipfile.ZipFile(path) as archive:
        assert archive.testzip() is None
        assert {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()} == WESTERN_FILES
    assert {str(p.relative_to(extracted)): p.read_bytes() for p in extracted.rglob("*") if p.is_file()} == WESTERN_FILES


def check_signed(path, material, sfxpack_exe):
    """The signature verifies and info tells who made it; gives verify's output."""
    verified = verify(material, path)
    facts, code = info(sfxpack_exe, path)
    assert code == 0
    assert facts["authenticode"].startswith("covered")
    assert (facts["authenticode-signer"], facts["authenticode-digest"]) == (SIGNER_SUBJECT, "sha256")
    offset, size = (int(part.split("=")[1]) for part in facts["authenticode-table"].split())
    assert offset % 8 == 0 and offset + size == path.stat().st_size
    described = json.loads(run(sfxpack_exe, "info", "--json", path).stdout)
    assert (described["authenticode"], described["authenticode-signer"]) == ("covered", SIGNER_SUBJECT)
    assert described["authenticode-table"] == {"offset": offset, "size": size}
    return verified


@pytest.mark.parametrize("way", WAYS + ["in create", "signed again"])
def test_signed_file_verifies_and_every_reader_takes_it(way, material, time_stamp_url, sfxpack_exe, stub_exe,
                                                        tmp_path):
    arguments = signing_arguments("cert and key" if way in ("in create", "signed again") else way,
                                  material, tmp_path, time_stamp_url)
    if way == "in create":
        signed = create(sfxpack_exe, stub_exe, tmp_path, *create_arguments(arguments), name="signed.exe")
    else:
        signed = sign(sfxpack_exe, create(sfxpack_exe, stub_exe, tmp_path), tmp_path / "signed.exe", *arguments)
    if way == "signed again":
        first = signed.read_bytes()
        signed = sign(sfxpack_exe, signed, tmp_path / "again.exe", *signing_arguments("pkcs12", material, tmp_path))
        assert len(first) != signed.stat().st_size  # the PKCS#12 file carries the CA too
    verified = check_signed(signed, material, sfxpack_exe)
    if way == "time stamp":
        assert "Timestamp Server Signature verification: ok" in verified
    check_readers(signed, sfxpack_exe, tmp_path)


def test_info_and_test_tell_a_signature_the_comment_does_not_cover(material, sfxpack_exe, stub_exe, tmp_path):
    plain = create(sfxpack_exe, stub_exe, tmp_path)
    assert info(sfxpack_exe, plain)[0]["authenticode"] == "unsigned"
    # osslsigncode alone appends the table behind the end record, which then ends too early.
    raw = tmp_path / "raw.exe"
    run("osslsigncode", "sign", "-certs", material / "signer.pem", "-key", material / "signer.key",
        "-in", plain, "-out", raw).check_returncode()
    facts, code = info(sfxpack_exe, raw)
    assert code == 1
    assert facts["authenticode"] == ("not covered (the extractor refuses this file: sign it with sfxpack sign)")
    assert facts["authenticode-signer"] == SIGNER_SUBJECT
    tested = run(sfxpack_exe, "test", raw)
    assert tested.returncode == 1
    assert "the extractor refuses this file: sign it with sfxpack sign" in tested.stderr
    # sfxpack sign takes that signature off and signs the file anew, covered.
    run(sfxpack_exe, "sign", raw, "--in-place", *signing_arguments("cert and key", material, tmp_path)).check_returncode()
    check_signed(raw, material, sfxpack_exe)
    assert run(sfxpack_exe, "test", raw).returncode == 0


def certificate_entry(data):
    """The position of the Certificate Table entry of the PE32 bytes."""
    return struct.unpack_from("<I", data, 0x3C)[0] + 24 + 128


def fake_signer(tmp_path, body):
    """--signer for a Python script that gets the bytes to sign as `data` and writes `signed`,
    whose table it appends itself; `rounds` counts the calls."""
    script = tmp_path / "fake_signer.py"
    script.write_text(f"""import struct, sys
from pathlib import Path
counter = Path(sys.argv[3])
rounds = int(counter.read_text()) + 1 if counter.exists() else 1
counter.write_text(str(rounds))
data = bytearray(Path(sys.argv[1]).read_bytes())
entry = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 128
def append_table(size):
    struct.pack_into("<II", data, entry, len(data), size)
    data.extend(bytes(size))
{body}
Path(sys.argv[2]).write_bytes(data)
""")
    return ["--signer", f"{sys.executable} {script} {{in}} {{out}} {tmp_path / 'rounds'}"]


REFUSALS = [
    pytest.param("bare stub", lambda m, t: signing_arguments("cert and key", m, t),
                 "not a combined file of the stub", id="not a combined file"),
    pytest.param("long comment", lambda m, t: signing_arguments("cert and key", m, t),
                 "more than the 65,535 of a zip end record", id="comment too long"),
    pytest.param("plain", lambda m, t: ["--signer", "exit 3 {in}"], "the signer command failed (exit code 3)",
                 id="signer fails"),
    pytest.param("plain", lambda m, t: fake_signer(t, "data[100] ^= 1\nappend_table(16)"),
                 "the signer changed the byte at offset 100 inside the signed range", id="signer changes a byte"),
    pytest.param("plain", lambda m, t: fake_signer(t, "append_table(8 * rounds)"),
                 "the certificate table's size does not settle", id="table does not settle"),
    pytest.param("plain", lambda m, t: fake_signer(t, "pass"), "the signer wrote no certificate table",
                 id="signer signs nothing"),
    pytest.param("plain", lambda m, t: signing_arguments("cert and key", m, t) + ["--path", "/nowhere"],
                 "osslsigncode is not on PATH", id="osslsigncode missing"),
    pytest.param("plain", lambda m, t: ["--cert", m / "signer.pem", "--key", m / "signer-locked.key"],
                 "osslsigncode failed (exit code", id="key without its password"),
]


@pytest.mark.parametrize("command", ["sign", "create"])
@pytest.mark.parametrize("source, settings, error", REFUSALS)
def test_refusals_leave_nothing_behind(command, source, settings, error, material, sfxpack_exe, stub_exe, tmp_path):
    arguments = [str(word) for word in settings(material, tmp_path)]
    env = None
    if "--path" in arguments:
        env = {**os.environ, "PATH": arguments[-1]}
        arguments = arguments[:-2]
    if command == "create":
        if source == "bare stub":
            pytest.skip("create makes a combined file itself")
        zip_source = tmp_path / "source.zip"
        with zipfile.ZipFile(zip_source, "w") as archive:
            archive.writestr("hello.txt", b"Hello.\r\n")
            if source == "long comment":
                archive.comment = b"c" * 65000
        out = tmp_path / "out.exe"
        result = run(sfxpack_exe, "create", "--stub", stub_exe, zip_source, "-o", out,
                     *create_arguments(arguments), env=env)
    else:
        if source == "bare stub":
            target = stub_exe
        else:
            target = tmp_path / "plain.exe"
            zip_source = tmp_path / "source.zip"
            with zipfile.ZipFile(zip_source, "w") as archive:
                archive.writestr("hello.txt", b"Hello.\r\n")
                if source == "long comment":
                    archive.comment = b"c" * 65000
            run(sfxpack_exe, "create", "--stub", stub_exe, zip_source, "-o", target).check_returncode()
        out = tmp_path / "signed.exe"
        result = run(sfxpack_exe, "sign", target, "-o", out, *arguments, env=env)
    assert result.returncode == 1, result.stderr
    assert result.stderr.startswith("sfxpack: ") and result.stderr.count("\n") == 1, result.stderr
    assert error in result.stderr
    assert not out.exists()
    assert not [p for p in tmp_path.iterdir() if p.name.startswith(".sfxpack-")]
