#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers of sfxpack's readers.

Usage: make_reader_seeds.py SFXPACK STUB OUT_DIR

OUT_DIR gets a folder per fuzzer: combined, resources, icon, version, settings and sign. STUB is
the built stub, made compact for the seeds: its headers, then only its resources and relocations
(the sections the readers look into), the other sections left without raw data, so that the
fuzzers' inputs are a sixth of the stub's size and run that much faster. When STUB is missing, a
bare PE image without resources stands for it and the seeds that need the stub's resources are
left out. Combined files are made by SFXPACK create from zips of
Python's zipfile (stored, deflated, folders, comments), with and without an icon, version settings
and a settings file; when openssl and osslsigncode are at hand, also signed ones (covered by sfxpack
sign, and uncovered by osslsigncode alone).
"""

import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
import icon_files  # noqa: E402
import pe_resources  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def bare_stub():
    """A PE32 image of 1024 bytes whose one section ends at its end."""
    image = bytearray(1024)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 60, 0x40)
    struct.pack_into("<I", image, 0x40, 0x4550)
    struct.pack_into("<H", image, 0x46, 1)
    struct.pack_into("<H", image, 0x54, 224)
    struct.pack_into("<II", image, 0x40 + 248 + 16, 0x200, 0x200)
    return bytes(image)


def compact_stub(image):
    """The stub with only .rsrc and .reloc holding raw data, packed behind the headers."""
    pe = struct.unpack_from("<I", image, 60)[0]
    headers = struct.unpack_from("<I", image, pe + 24 + 60)[0]
    out = bytearray(image[:headers])
    for i, (name, _, raw_size, raw_pointer) in enumerate(sections(image)):
        entry = pe + 248 + 40 * i
        if name in (b".rsrc", b".reloc"):
            struct.pack_into("<II", out, entry + 16, raw_size, len(out))
            out += image[raw_pointer:raw_pointer + raw_size]
        else:
            struct.pack_into("<II", out, entry + 16, 0, 0)
    return bytes(out)


def sections(image):
    """(name, virtual address, raw size, raw pointer) of each section."""
    pe = struct.unpack_from("<I", image, 60)[0]
    count = struct.unpack_from("<H", image, pe + 6)[0]
    table = pe + 248
    found = []
    for i in range(count):
        name = image[table + 40 * i:table + 40 * i + 8].rstrip(b"\0")
        _, address, raw_size, raw_pointer = struct.unpack_from("<IIII", image, table + 40 * i + 8)
        found.append((name, address, raw_size, raw_pointer))
    return found


def zip_bytes():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.comment = b"archive comment"
        z.writestr("readme.txt", "text " * 40)
        z.writestr(zipfile.ZipInfo("folder/"), b"")
        z.writestr("folder/data.bin", bytes(range(256)) * 4)
        z.writestr("stored.txt", "stored", compress_type=zipfile.ZIP_STORED)
        z.writestr("nested/deeper/file.txt", "deep")
    return out.getvalue()


def run(*args):
    """Runs the command quietly; its errors end the script."""
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    result = subprocess.run([str(a) for a in args], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.exit(f"make_reader_seeds.py: {' '.join(map(str, args))} failed:\n{result.stderr}")


def main():
    sfxpack, stub_path, out = sys.argv[1:4]
    real_stub = os.path.exists(stub_path)
    stub = compact_stub(open(stub_path, "rb").read()) if real_stub else bare_stub()
    seeds = {t: {} for t in ("combined", "resources", "icon", "version", "settings", "sign")}
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)

        def write(name, data):
            with open(path(name), "wb") as f:
                f.write(data)
            return path(name)

        write("stub.exe", stub)
        write("in.zip", zip_bytes())
        icons = {
            "stub": open(os.path.join(ROOT, "src", "resources", "mnicon.ico"), "rb").read(),
            "bitmaps": icon_files.one_colour_icon((200, 30, 30)),
            "with-png": icon_files.one_colour_icon((30, 200, 30), sizes=(16,), png_size=24),
        }
        for name, data in icons.items():
            seeds["icon"][name] = data
        write("icon.ico", icons["with-png"])
        settings = (
            "# the product\ncaption = Seed Setup\ncompany = Seed Makers\nproduct-name = Seed\n"
            "file-version = 1.2.3.4\nproduct-version = 1.2\nfile-description = Seeds %TEMP%\n"
            "copyright = (c) nobody\ndestination = %TEMP%\\seed\nrun = readme.txt\n"
            "overwrite = 1\noption = automatic\nexclude = *.tmp\nlevel = 9\n"
            "start-message = Unpack?\n")
        seeds["settings"] = {
            "full": settings.encode(),
            "bom-crlf": b"\xef\xbb\xbf" + settings.replace("\n", "\r\n").encode(),
            "errors": b"caption\nunknown = 1\nlanguages = yes\nlanguages\n",
        }
        write("seed.settings", settings.encode())

        builds = {
            "plain": ["--caption", "Plain"],
            "identity": ["--icon", path("icon.ico"), "--company", "Seed Makers", "--file-version", "2.5.1",
                         "--admin"] if real_stub else None,
            "settings": ["--settings", path("seed.settings")] if real_stub else ["--caption", "x"],
            "folders-stored": ["-0", "--option", "folders"],
        }
        for name, extra in builds.items():
            if extra is None:
                continue
            run(sfxpack, "create", "--stub", path("stub.exe"), "--zip", path("in.zip"), "-o",
                path(name + ".exe"), *extra)
            seeds["combined"][name] = open(path(name + ".exe"), "rb").read()
        seeds["sign"]["unsigned"] = b"\x10" + seeds["combined"]["plain"]

        if subprocess.run("command -v openssl && command -v osslsigncode", shell=True,
                          stdout=subprocess.DEVNULL).returncode == 0:
            material = path("material")
            run("bash", os.path.join(ROOT, "tests", "e2e", "make_signing_material.sh"), material)
            cert, key = os.path.join(material, "signer.pem"), os.path.join(material, "signer.key")
            run(sfxpack, "sign", "--cert", cert, "--key", key, "-o", path("covered.exe"), path("plain.exe"))
            run("osslsigncode", "sign", "-certs", cert, "-key", key, "-in", path("plain.exe"), "-out",
                path("uncovered.exe"))
            for name in ("covered", "uncovered"):
                data = open(path(name + ".exe"), "rb").read()
                seeds["sign"][name] = b"\x40" + data
                seeds["combined"]["signed-" + name] = data

        if real_stub:
            for name, image in (("stub", stub), ("identity", seeds["combined"]["identity"])):
                rsrc = [s for s in sections(image) if s[0] == b".rsrc"][0]
                _, address, raw_size, raw_pointer = rsrc
                seeds["resources"]["section-" + name] = (
                    b"\0" + struct.pack("<I", address) + image[raw_pointer:raw_pointer + raw_size])
                end = max(p + s for _, _, s, p in sections(image))
                seeds["resources"]["image-" + name] = b"\1" + image[:end]
                version = pe_resources.resources(image[:end]).get((pe_resources.RT_VERSION, 1, 0x0409))
                if version:
                    seeds["version"]["resource-" + name] = b"\0" + version
        seeds["version"]["settings"] = b"\1" + b"\0".join(
            [b"1.2.3.4", b"2.0", b"Company", b"Product", b"", b"(c) me", b"Caption %TEMP%", b"out.exe"])
        seeds["version"]["one-version"] = b"\1" + b"\0".join([b"", b"7", b"", b"", b"Described", b"", b"", b"x.exe"])

    for target, files in seeds.items():
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
