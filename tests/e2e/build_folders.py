"""Where the end-to-end suite and the measuring scripts find what was built: the Windows build
in $FWSFX_BUILD_WINDOWS (default build/windows), the host build in $FWSFX_BUILD_HOST (default
build/host), and the Wine prefix as scripts/wine-run takes it."""

import os
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINDOWS_BUILD = Path(os.environ.get("FWSFX_BUILD_WINDOWS", ROOT / "build" / "windows"))
HOST_BUILD = Path(os.environ.get("FWSFX_BUILD_HOST", ROOT / "build" / "host"))
WINE_PREFIX = Path(os.environ.get("FWSFX_WINEPREFIX", WINDOWS_BUILD / "wineprefix"))
WINE_RUN = ROOT / "scripts" / "wine-run"

STUB = WINDOWS_BUILD / "FWSFX19.exe"
DRIVER = WINDOWS_BUILD / "tests" / "e2e" / "driver" / "driver.exe"
SFXPACK = HOST_BUILD / "tools" / "sfxpack" / "sfxpack"
