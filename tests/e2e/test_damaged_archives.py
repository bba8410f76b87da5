"""Damaged copies of real archives behind the stub in automatic mode: whatever the damage, the stub
ends with 0 or 1 within its time, shows only documented messages and writes nothing outside its
destination. A short run of scripts/damage-campaign (same cases for the same seed), and the
damaged archives that once broke one of these rules (tests/data/damaged)."""

from pathlib import Path

import pytest

from build_folders import WINE_PREFIX
from damage_inputs import real_archives, reference_contents, spanned_sets
from damage_run import Messages, run_case, temporary_folder
from zip_damage import ALL_KINDS, damaged_case

SEED = "e2e"
CASES_PER_KIND = 7
# A damaged archive is NAME.zip, or a folder with archive.zip (what follows the header block) and
# the volumes of its spanned set (sfx001.zip, ...).
FIXTURES = sorted(p for p in (Path(__file__).resolve().parents[1] / "data" / "damaged").iterdir()
                  if p.suffix == ".zip" or p.is_dir())


@pytest.fixture(scope="module")
def inputs(tmp_path_factory, sfxpack_exe, stub_exe):
    """The archive groups and the spanned sets made of them."""
    work = tmp_path_factory.mktemp("inputs")
    groups = real_archives(work)
    return groups, spanned_sets(work, groups[0], sfxpack_exe, stub_exe)


@pytest.fixture(scope="module")
def messages():
    return Messages()


@pytest.fixture(scope="module")
def watched(driver):
    """The prefix's drive C: and temporary folder, where nothing may be left either."""
    return [WINE_PREFIX / "drive_c", temporary_folder(driver, WINE_PREFIX)]


def faults_of(driver, stub_exe, data, case, root, messages, watched, contents=None, volumes=()):
    outcome = run_case(driver, stub_exe.read_bytes(), data, case, root, messages, also_watched=watched,
                       volumes=volumes)
    return outcome.faults(contents)


@pytest.mark.parametrize("kind", ALL_KINDS)
def test_damage_of_each_kind_is_handled(kind, inputs, messages, watched, driver, stub_exe, tmp_path, launch):
    broken = []
    references = reference_contents(*inputs)
    for number in range(CASES_PER_KIND):
        name, data, volumes, what = damaged_case(*inputs, SEED, kind, number)
        faults = faults_of(driver, stub_exe, data, tmp_path / f"{kind}-{number}", tmp_path, messages, watched,
                           references.get(name), volumes)
        if faults:
            broken.append(f"{kind}/{number} ({name}: {what}): {'; '.join(faults)}")
    assert not broken, f"seed {SEED}; scripts/damage-campaign --case KIND/N --seed {SEED} writes the zip:\n" + \
        "\n".join(broken)


@pytest.mark.parametrize("fixture", FIXTURES, ids=[p.stem for p in FIXTURES])
def test_archive_that_once_broke_a_rule(fixture, messages, watched, driver, stub_exe, tmp_path, launch):
    if fixture.is_dir():
        data = (fixture / "archive.zip").read_bytes()
        volumes = [(p.name, p.read_bytes()) for p in sorted(fixture.glob("sfx[0-9]*.zip"))]
    else:
        data, volumes = fixture.read_bytes(), []
    assert faults_of(driver, stub_exe, data, tmp_path / "case", tmp_path, messages, watched, volumes=volumes) == []
