"""sfxpack in the shell: the bash completion written at build time, loaded into bash and asked as
bash asks it (COMP_WORDS, COMP_CWORD), and the winget manifests read back as YAML."""

import hashlib
import subprocess

import pytest
import yaml

from build_folders import SFXPACK


def completions(folder, *words):
    """What the completion offers for the words, the last being the one completed."""
    script = SFXPACK.parent / "sfxpack.bash"
    if not script.exists():
        pytest.skip(f"the completion is not built: {script} is missing")
    line = " ".join(f"'{w}'" for w in words)
    run = subprocess.run(["bash", "--norc", "-c", f'source "$0"; COMP_WORDS=({line}); '
                          f'COMP_CWORD={len(words) - 1}; _sfxpack; printf "%s\\n" "${{COMPREPLY[@]}}"',
                          script], cwd=folder, capture_output=True, text=True, check=True)
    return sorted(filter(None, run.stdout.splitlines()))


def test_completion_offers_commands_flags_files_and_choices(tmp_path):
    (tmp_path / "app.ico").write_bytes(b"")
    (tmp_path / "apps").mkdir()
    (tmp_path / "my icon.ico").write_bytes(b"")
    rows = [
        (["sfxpack", "cr"], ["create"], "a command"),
        (["sfxpack", "create", "--ic"], ["--icon"], "a flag of create, from its settings table"),
        (["sfxpack", "create", "-q"], ["-q"], "a short flag"),
        (["sfxpack", "sign", "--pk"], ["--pkcs12"], "sign's flags, not create's --sign-pkcs12"),
        (["sfxpack", "create", "--icon", "ap"], ["app.ico", "apps"], "a file after a flag that takes one"),
        (["sfxpack", "create", "--icon", "my"], ["my icon.ico"], "a file name with a blank, whole"),
        (["sfxpack", "winget", "-o", "ap"], ["apps"], "a folder after -o of winget"),
        (["sfxpack", "create", "--offsets", ""], ["adjust", "keep"], "the words of a choice"),
        (["sfxpack", "create", "--level", ""], [], "nothing for a number"),
        (["sfxpack", "help", "te"], ["test", "textblock"], "commands after help"),
        (["sfxpack", "--ver"], ["--version"], "the program's own flags"),
    ]
    for words, expected, what in rows:
        assert completions(tmp_path, *words) == expected, what


def test_every_completed_flag_is_one_its_command_takes(tmp_path):
    """A flag that the completion offers but the command does not know is refused as unknown."""
    for command in ["create", "info", "test", "sign", "textblock", "winget"]:
        for flag in completions(tmp_path, "sfxpack", command, "-"):
            run = subprocess.run([SFXPACK, command, flag, "x"], capture_output=True, text=True)
            assert "unknown argument" not in run.stderr and "unexpected argument '" + flag not in run.stderr, \
                (command, flag, run.stderr)


def winget(sfxpack_exe, *args):
    return subprocess.run([sfxpack_exe, "winget", *args], capture_output=True, text=True)


REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "InstallerType", "Installers", "ManifestType",
                  "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                      "License", "ShortDescription", "ManifestType", "ManifestVersion"],
}


def read_manifests(folder, package_id):
    manifests = {}
    for suffix, kind in [("", "version"), (".installer", "installer"), (".locale.en-US", "defaultLocale")]:
        manifest = yaml.safe_load((folder / f"{package_id}{suffix}.yaml").read_text(encoding="utf-8"))
        assert manifest["ManifestType"] == kind and manifest["ManifestVersion"] == "1.6.0"
        assert [f for f in REQUIRED[kind] if f not in manifest] == [], kind
        assert manifest["PackageIdentifier"] == package_id
        manifests[kind] = manifest
    return manifests


def test_winget_manifests_from_the_version_information(tmp_path, sfxpack_exe, stub_exe):
    source = tmp_path / "src"
    source.mkdir()
    (source / "a.txt").write_text("a")
    out = tmp_path / "product.exe"
    subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, source, "-o", out, "-q", "--admin",
                    "--company", 'Example "Tools": Ltd', "--product-name", "Product #1",
                    "--product-version", "2.5.1", "--file-description", "Installs Product"], check=True)
    run = winget(sfxpack_exe, out, "--id", "Example.Product", "--url", "https://example.org/product.exe",
                 "--license", "MIT", "-o", tmp_path / "manifests")
    assert run.returncode == 0, run.stderr
    m = read_manifests(tmp_path / "manifests", "Example.Product")
    assert {m[k]["PackageVersion"] for k in m} == {"2.5.1"}
    locale = m["defaultLocale"]
    assert (locale["Publisher"], locale["PackageName"], locale["ShortDescription"]) == \
        ('Example "Tools": Ltd', "Product #1", "Installs Product")
    installer = m["installer"]
    assert installer["InstallerType"] == "exe" and installer["ElevationRequirement"] == "elevationRequired"
    assert installer["InstallerSwitches"] == {"Silent": "/S", "SilentWithProgress": "/SILENT",
                                              "Log": '/LOG="<LOGPATH>"', "InstallLocation": '/D="<INSTALLPATH>"'}
    assert [c["InstallerReturnCode"] for c in installer["ExpectedReturnCodes"]] == [1, 2]
    [entry] = installer["Installers"]
    assert entry["Architecture"] == "x86" and entry["InstallerUrl"] == "https://example.org/product.exe"
    sha256sum = subprocess.run(["sha256sum", out], capture_output=True, text=True, check=True).stdout.split()[0]
    assert entry["InstallerSha256"].lower() == sha256sum == hashlib.sha256(out.read_bytes()).hexdigest()


def test_winget_without_version_information_needs_the_flags(tmp_path, sfxpack_exe, stub_exe):
    source = tmp_path / "src"
    source.mkdir()
    (source / "a.txt").write_text("a")
    out = tmp_path / "plain.exe"
    subprocess.run([sfxpack_exe, "create", "--stub", stub_exe, source, "-o", out, "-q"], check=True)
    base = [out, "--id", "Example.Plain", "--url", "https://example.org/plain.exe", "--license", "Proprietary"]
    given = ["--version", "1.0", "--publisher", "Example", "--name", "Plain"]
    for missing, field in [("--version", "ProductVersion"), ("--publisher", "CompanyName"), ("--name", "ProductName")]:
        at = given.index(missing)
        run = winget(sfxpack_exe, *base, *given[:at], *given[at + 2:], "-o", tmp_path / "none")
        assert run.returncode == 2 and f"gives no {field}; give {missing}" in run.stderr, run.stderr
        assert not (tmp_path / "none").exists()
    run = winget(sfxpack_exe, *base, *given, "-o", tmp_path / "m")
    assert run.returncode == 0, run.stderr
    m = read_manifests(tmp_path / "m", "Example.Plain")
    assert m["defaultLocale"]["PackageName"] == "Plain" and "ElevationRequirement" not in m["installer"]
    bad = [("--id", "Example", "is not PUBLISHER.PRODUCT"), ("--url", "ftp://example.org/x.exe", "not an http"),
           ("--version", "1/2", "characters winget refuses"),
           ("--publisher", "\u00dc", "2 to 256 characters long"),  # two bytes, one character
           ("--name", "Ab\udcff", "not valid UTF-8")]
    for flag, value, message in bad:
        args = base + given + ["-o", tmp_path / "bad"]
        args[args.index(flag) + 1] = value
        run = winget(sfxpack_exe, *args)
        assert run.returncode == 2 and message in run.stderr and not (tmp_path / "bad").exists(), run.stderr
    run = winget(sfxpack_exe, stub_exe, *base[1:], *given, "-o", tmp_path / "bad")
    assert run.returncode == 1 and "header" in run.stderr and not (tmp_path / "bad").exists(), run.stderr
