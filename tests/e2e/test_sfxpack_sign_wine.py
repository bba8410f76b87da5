"""Signed files under Wine: the stub extracts a signed file equal to its source, and in trusted
automatic mode (options automatic and may-leave-automatic) a well signed file runs by itself to
its end, however it was signed, while the same file with one byte changed inside the signed
range, and the unsigned file, wait for the user. A spanned set's signed OUT.exe extracts with
its volumes."""

import pytest

from signing_setup import create_arguments, material, signing_arguments, time_stamp_url, verify
from test_extraction import finish, start
from test_sfxpack_sign import check_signed, sign
from test_sfxpack_wine import ALL_EXTRACTED, check_tree, pack

CAPTION = "Signed sample"
TRUSTED_AUTOMATIC = ["--option", "automatic", "--option", "may-leave-automatic", "--caption", CAPTION]


def trusted_automatic(sfxpack_exe, stub_exe, tmp_path):
    return pack(sfxpack_exe, stub_exe, tmp_path, *TRUSTED_AUTOMATIC)


@pytest.mark.parametrize("way", ["cert and key", "signer wrapper", "time stamp", "signed again"])
def test_well_signed_file_runs_by_itself(way, material, time_stamp_url, sfxpack_exe, stub_exe, tmp_path, launch):
    exe, out = trusted_automatic(sfxpack_exe, stub_exe, tmp_path)
    first = "cert and key" if way == "signed again" else way
    signed = sign(sfxpack_exe, exe, tmp_path / "signed.exe", *signing_arguments(first, material, tmp_path, time_stamp_url))
    if way == "signed again":
        signed = sign(sfxpack_exe, signed, tmp_path / "again.exe", *signing_arguments("pkcs12", material, tmp_path))
    check_signed(signed, material, sfxpack_exe)
    assert launch(signed).wait_exit() == 0
    check_tree(out)


@pytest.mark.parametrize("damage", ["one byte changed", "unsigned"])
def test_untrusted_file_waits_for_the_user(damage, material, sfxpack_exe, stub_exe, tmp_path, launch):
    exe, out = trusted_automatic(sfxpack_exe, stub_exe, tmp_path)
    caption = CAPTION
    if damage == "one byte changed":
        exe = sign(sfxpack_exe, exe, tmp_path / "signed.exe", *signing_arguments("cert and key", material, tmp_path))
        data = exe.read_bytes()
        caption = CAPTION[:-1] + "E"
        exe.write_bytes(data.replace(CAPTION.encode(), caption.encode(), 1))
    run = launch(exe)
    # A run that waited for Start reports its end in a box, which automatic mode does not show.
    assert start(run)["caption"] == caption
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    check_tree(out)


def test_signed_spanned_set_extracts_with_its_volumes(material, sfxpack_exe, stub_exe, tmp_path, launch):
    arguments = create_arguments(signing_arguments("cert and key", material, tmp_path))
    exe, out = pack(sfxpack_exe, stub_exe, tmp_path, "--volume-size", "4000", *arguments)
    assert (tmp_path / "setup002.zip").exists()
    verify(material, exe)
    check_signed(exe, material, sfxpack_exe)
    run = launch(exe)
    start(run)
    finish(run, ALL_EXTRACTED)
    assert run.wait_exit() == 0
    check_tree(out)
