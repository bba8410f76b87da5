"""AES entries under Wine: 7-Zip's AES-256 and AES-128 zips (deflated, and AES-256 over LZMA)
after a wrong password, sfxpack's AES-256 output and bsdtar's with a mixed-script password typed
into the prompt, a spanned set, other writers' AES zips, and damage that the authentication code
catches: message 72, no file, an existing file kept, the other entries written, unseen runs
ending with 1."""

import os
import subprocess
import zipfile

import pytest

from aes_zips import encrypted_data, needs, seven_zip_aes, wrong_aes_passwords
from driver_session import box_text, windows_path
from peer_corpus import PEERS
from test_extraction import ALL_EXTRACTED, finish, start, tree_files
from test_unattended import log_lines, run_unseen

PASSWORD_EDIT = 201
SELECTED_FAILED = "The selected file(s) couldn't get extracted."
FILES = {"a.txt": b"first file\r\n" * 40, "b.bin": bytes(range(256)) * 300, "c/d.txt": b"third file\r\n"}
MIXED = "Пароль-密码-Müller"


def answer(run, name, password):
    """Types the password into the prompt for the file and presses OK; returns once it has gone."""
    dialog = run.wait_window("--caption", f"Enter password for {name}:")
    run.set_text(PASSWORD_EDIT, password, "--hwnd", dialog["hwnd"])
    run.click(1, "--hwnd", dialog["hwnd"])
    run.wait_gone(dialog)


def aes_sfx(tmp_path, sfxpack_exe, stub_exe, *source, password="secret", extra=()):
    """sfxpack's AES-256 output of the sources, extracting into tmp_path/out."""
    out, exe = tmp_path / "out", tmp_path / "aes.exe"
    subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, *source, "-o", exe, "--destination",
                    windows_path(out), "--password", password, "-q", *extra], check=True)
    return exe, out


def plain_tree(folder, files=FILES):
    for name, data in files.items():
        (folder / name).parent.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)
    return folder


@pytest.mark.parametrize("strength, method", [("AES256", "Deflate"), ("AES128", "Deflate"), ("AES256", "LZMA")])
def test_seven_zip_aes_zips_extract_after_a_wrong_password(tmp_path, sfx_of, launch, strength, method):
    (tmp_path / "src").mkdir()
    archive = seven_zip_aes(tmp_path / "src", FILES, tmp_path / "in.zip", "secret", strength, method)
    out = tmp_path / "out"
    exe = sfx_of(archive.read_bytes(), destination=windows_path(out))
    run = launch(exe)
    start(run)
    answer(run, "a.txt", wrong_aes_passwords(exe.read_bytes(), 1)[0])
    answer(run, "a.txt", "secret")
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert tree_files(out) == FILES


@pytest.mark.parametrize("writer", ["sfxpack", "bsdtar"])
def test_mixed_script_password_typed_into_the_prompt(tmp_path, sfxpack_exe, stub_exe, launch, writer):
    source = plain_tree(tmp_path / "src")
    if writer == "sfxpack":
        exe, out = aes_sfx(tmp_path, sfxpack_exe, stub_exe, source, password=MIXED)
    else:
        needs("bsdtar")
        archive = tmp_path / "in.zip"
        subprocess.run(["bsdtar", "-c", "-f", archive, "--format", "zip", "--options", "zip:encryption=aes256",
                        "--passphrase", MIXED, *FILES], cwd=source, check=True)
        exe, out = aes_sfx(tmp_path, sfxpack_exe, stub_exe, "--zip", archive, password="unused")
    run = launch(exe)
    start(run)
    answer(run, "a.txt", MIXED)
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert tree_files(out) == FILES


def test_a_spanned_set_of_aes_entries_extracts(tmp_path, sfxpack_exe, stub_exe, launch):
    files = {**FILES, "random.bin": os.urandom(40000)}  # entries that continue on further volumes
    exe, out = aes_sfx(tmp_path, sfxpack_exe, stub_exe, plain_tree(tmp_path / "src", files),
                       extra=["--volume-size", "16k"])
    assert (tmp_path / "aes003.zip").exists()
    run = launch(exe)
    start(run)
    answer(run, "a.txt", "secret")
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    assert tree_files(out) == files


def test_a_changed_byte_leaves_no_file_and_keeps_the_existing_one(tmp_path, sfxpack_exe, stub_exe, launch):
    exe, out = aes_sfx(tmp_path, sfxpack_exe, stub_exe, plain_tree(tmp_path / "src"))
    data = bytearray(exe.read_bytes())
    at, length = encrypted_data(data, "b.bin")
    data[at + length // 2] ^= 0x01
    exe.write_bytes(data)
    (out / "b.bin").parent.mkdir(parents=True)
    (out / "b.bin").write_bytes(b"the file before")
    log = tmp_path / "run.log"
    run = launch(exe, "/O=overwrite", "/LOG=" + windows_path(log))
    dialog = start(run)
    answer(run, "a.txt", "secret")
    target = windows_path(out)
    assert box_text(run.answer_box_and_wait("ok")) == f"The data of {target}\\b.bin is damaged, or the password is wrong"
    finish(run, SELECTED_FAILED)
    run.click(2, "--hwnd", dialog["hwnd"])
    assert run.wait_exit() == 0
    assert tree_files(out) == {**FILES, "b.bin": b"the file before"}
    lines = log_lines(log)
    assert f"message 72: The data of {target}\\b.bin is damaged, or the password is wrong" in lines
    assert f"left: {target}\\b.bin" in lines


def test_a_damaged_aes_entry_among_plain_ones_ends_an_unseen_run_with_1(tmp_path, sfxpack_exe, stub_exe, launch):
    # An unseen run takes no password, so the AES entry is one whose damage shows before a
    # password is asked: its data are too short for salt, verifier and code.
    (tmp_path / "aes").mkdir()
    archive = bytearray(seven_zip_aes(tmp_path / "aes", {"x.txt": b"secret data"}, tmp_path / "aes.zip", "pw",
                                      "AES256").read_bytes())
    central = archive.index(b"PK\x01\x02")
    archive[central + 20:central + 24] = (20).to_bytes(4, "little")
    (tmp_path / "aes.zip").write_bytes(archive)
    plain = plain_tree(tmp_path / "plain", {"a.txt": FILES["a.txt"]})
    out, exe, log = tmp_path / "out", tmp_path / "mixed.exe", tmp_path / "run.log"
    subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, plain, "--zip", tmp_path / "aes.zip", "-o", exe,
                    "--destination", windows_path(out), "-q"], check=True)
    run = launch(exe, "/S", "/LOG=" + windows_path(log))
    assert run_unseen(run) == (1, [])
    target = windows_path(out)
    lines = log_lines(log)
    assert f"message 72: The data of {target}\\x.txt is damaged, or the password is wrong" in lines
    assert f"left: {target}\\x.txt" in lines and f"written: {target}\\a.txt" in lines
    assert tree_files(out) == {"a.txt": FILES["a.txt"]}


# AES zips of other writers in the peer corpus, with their passwords (as their sources' tests give
# them): the stub's files equal 7-Zip's reading; a wrong authentication code is message 72.
PEER_AES = {"yeka__hello-aes.zip": "golang", "yeka__macbeth-act1.zip": "golang", "yeka__world-aes.zip": "golang",
            "libzip__encrypt-aes128.zip": "foofoofoo", "libzip__encrypt-aes192.zip": "foofoofoo",
            "libzip__encrypt-aes256.zip": "foofoofoo", "zip2__aes_archive.zip": "helloworld",
            "dotnet__PasswordProtectedZipArchives__PasswordProtected_MixedEncryptions.zip": "S3cur3P@ssw0rd",
            "libzip__hmac-error.zip": "1234"}


@pytest.mark.parametrize("name", sorted(PEER_AES))
def test_peer_aes_zips_extract_as_seven_zip_reads_them(tmp_path, sfx_of, launch, name):
    needs("7z")
    source = PEERS / "corpus" / name
    if not source.exists():
        pytest.skip(f"no peer archives at {PEERS}")
    password = PEER_AES[name]
    seven = tmp_path / "7z"
    read = subprocess.run(["7z", "x", "-y", "-bso0", "-bsp0", f"-p{password}", f"-o{seven}", source],
                          capture_output=True)
    out = tmp_path / "out"
    exe = sfx_of(source.read_bytes(), destination=windows_path(out))
    with zipfile.ZipFile(source) as z:
        first = next(i.filename for i in z.infolist() if i.flag_bits & 1 or i.compress_type == 99).rsplit("/", 1)[-1]
    run = launch(exe)
    dialog = start(run)
    answer(run, first, password)
    if read.returncode == 0:
        finish(run, ALL_EXTRACTED)
        assert run.wait_exit() == 0
        assert tree_files(out) == tree_files(seven)
    else:  # 7-Zip too finds the data wrong
        assert box_text(run.answer_box_and_wait("ok")).endswith(" is damaged, or the password is wrong")
        finish(run, SELECTED_FAILED)
        run.click(2, "--hwnd", dialog["hwnd"])
        assert run.wait_exit() == 0
        assert tree_files(out) == {}
