"""One damaged archive run behind the stub in automatic mode, answered the way a user would, and
what came of it: the boxes shown, the exit code, and whether anything was written outside the
destination.

Answers: OK to error boxes (and to the invalid-name box), Cancel to the volume prompt, the
password prompt and a start message, No to FILEEXIST."""

import os
import re
import time
from pathlib import Path

from driver_session import MESSAGE_BOX_TEXT, ProgramRun, control, windows_path
from sfx_files import header, string_block

ROOT = Path(__file__).resolve().parents[2]
CATALOGUE = ROOT / "src" / "resources" / "texts" / "default.txt"
OPTION_AUTOMATIC = 0x0008
OVERWRITE_ASK = 2
DESTINATION = 2
FILE_EXIST_CHECK_BOX = 301
MAIN_DIALOG_CONTROLS = {201, 801}  # the destination edit, or the progress bar in its place
# The messages that the stub shows in boxes of its own while it reads and extracts an archive.
BOX_MESSAGES = (3, 5, 6, 7, 8, 9, 10, 11, 14, 19, 20, 21, 22, 23)
VOLUME_PROMPT, PASSWORD_CAPTION = 23, 33
CANNOT_CLOSE = 3
BUTTON_NAMES = {1: "ok", 2: "cancel", 3: "abort", 4: "retry", 5: "ignore", 6: "yes", 7: "no"}
FIXED_TEXTS = {"no memory": "no memory", "Missing resource!": "missing resource"}


def catalogue():
    """{id: text} of the default texts, as the build packs them."""
    texts = {}
    for line in CATALOGUE.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#") and "\t" in line:
            number, text = line.split("\t", 1)
            texts[int(number)] = re.sub(r"\\(r|n|t|\\)", lambda m: {"r": "\r", "n": "\n", "t": "\t", "\\": "\\"}[m[1]], text)
    return texts


TEXTS = catalogue()


def label_of(number):
    """How a message is named in outcomes: its number and its text."""
    return f"{number} {TEXTS[number]}"


def text_pattern(text, argument_after=""):
    """A pattern of a message text whose "><" take any argument."""
    return re.compile("".join("(.*)" if part == "><" else re.escape(part)
                              for part in re.split("(><)", text)) + argument_after + r"\Z", re.S)


class Messages:
    """Tells which documented message a box shows."""

    def __init__(self):
        self.password_caption = text_pattern(TEXTS[PASSWORD_CAPTION])
        self._patterns = [(label_of(number), text_pattern(TEXTS[number], ' "(.*)"' if number == 6 else ""))
                          for number in BOX_MESSAGES]
        self.volume_prompt = label_of(VOLUME_PROMPT)

    def name_of(self, text):
        """The message's label ("9 Archive corrupted, ..."), or None for a text of no message."""
        for label, pattern in self._patterns:
            if pattern.match(text):
                return label
        return FIXED_TEXTS.get(text)


class Outcome:
    """`boxes` [(message label or None, caption, text)], `exit_code` (None after a hang), `hang`,
    `crash_report`, `escaped` [paths written outside the destination], `windows` [(class,
    caption) of other windows seen, which are not faults in themselves], `written` [(path in the
    destination, bytes)] of the files extracted, `seconds` from the start to the end."""

    def __init__(self):
        self.boxes, self.escaped, self.windows, self.written = [], [], [], []
        self.exit_code, self.hang, self.crash_report, self.seconds = None, False, False, 0.0

    def faults(self, contents=None):
        """What the run did that it must never do. With the contents (a set of bytes) of every
        entry of the undamaged archive, a run that reported nothing must have written only files
        that hold one of them (or nothing, as a damaged folder entry may become an empty file)."""
        found = []
        if contents is not None and not self.boxes:
            found += [f"written without a report but unlike every entry: {name}"
                      for name, data in self.written if data and data not in contents]
        if self.hang:
            found.append("hang")
        elif self.exit_code not in (0, 1):
            found.append(f"exit code {self.exit_code}")
        if self.crash_report:
            found.append("Wine crash report")
        found += [f"undocumented box {caption!r}: {text!r}" for label, caption, text in self.boxes if label is None]
        # Files close without fail here; a handle that does not close was closed already.
        found += [f"a handle closed twice: {text!r}" for label, _, text in self.boxes
                  if label == label_of(CANNOT_CLOSE)]
        # The cases lie on a fixed drive, where the volumes of a set are files and never disks.
        found += [f"a disk asked for on a fixed drive: {text!r}" for label, _, text in self.boxes
                  if label == label_of(VOLUME_PROMPT)]
        found += [f"written outside the destination: {path}" for path in self.escaped]
        return found


def combined_file(stub, archive, destination):
    """The stub, a header block in automatic mode that asks before overwriting and names the
    destination, and the archive as it is."""
    strings = string_block({DESTINATION: windows_path(destination)})
    return stub + header(12 + len(strings), options=OPTION_AUTOMATIC, overwrite=OVERWRITE_ASK) + strings + archive


def temporary_folder(session, prefix):
    """The host path of the Wine prefix's temporary folder (%TEMP% on drive C:)."""
    temp = session.expand("%TEMP%")
    assert temp[:3].upper() == "C:\\", temp
    return Path(prefix) / "drive_c" / Path(*temp[3:].split("\\"))


def names_in(folder):
    try:
        return set(os.listdir(folder))
    except OSError:
        return set()


class Watch:
    """The folders in which nothing may appear while a case runs: each folder above the case's
    own up to the root, the further ones given, and the case folder itself apart from the
    program and its destination."""

    def __init__(self, case_folder, root, also=()):
        self._case = Path(case_folder)
        root = Path(root)
        self._folders = [p for p in self._case.parents if p == root or root in p.parents] + [Path(p) for p in also]
        self._before = {p: names_in(p) for p in self._folders}

    def new_paths(self, allowed):
        found = [self._case / n for n in names_in(self._case) - set(allowed)]
        for folder in self._folders:
            found += [folder / n for n in names_in(folder) - self._before[folder] if folder / n != self._case]
        return sorted(map(str, found))


def answer(session, window, messages, outcome):
    """Answers one window of the stub; gives False when it is one to leave alone, or when the
    answer did not go through (it is tried again, if the window is still there)."""
    hwnd = window["hwnd"]
    ids = {child["id"] for child in window["children"]}
    caption = window["caption"]
    if MESSAGE_BOX_TEXT in ids and 201 not in ids:
        text = control(window, MESSAGE_BOX_TEXT)["text"]
        label = messages.name_of(text)
        buttons = {c["id"] for c in window["children"] if c["class"].lower() == "button"}
        # OK to what the stub reports, Cancel to its volume prompt; a box of no known message
        # is declined as far as it can be.
        preferred = (2,) if label == messages.volume_prompt else (1,) if label else (2, 7, 1)
        button = next((b for b in (*preferred, *sorted(buttons)) if b in buttons), 1)
        if "box" not in session.command("answer-box", BUTTON_NAMES.get(button, "ok"), "--hwnd", hwnd,
                                        "--timeout", 1000):
            return False
        outcome.boxes.append((label, caption, text))
        return True
    if FILE_EXIST_CHECK_BOX in ids or messages.password_caption.match(caption):
        return "ok" in session.command("click", 2, "--hwnd", hwnd)
    if not ids & MAIN_DIALOG_CONTROLS and (window["class"], caption) not in outcome.windows:
        outcome.windows.append((window["class"], caption))
    return False  # the main dialog runs and closes by itself; other windows are only noted


CRASH_REPORT = re.compile(rb"Unhandled exception|Backtrace:|wine: Unhandled|page fault")


def run_case(session, stub_bytes, archive, case_folder, root, messages, time_limit_s=30, also_watched=(),
             driver_log=None, volumes=()):
    """Packs the archive behind the stub as sfx.exe in the case folder (which must not exist,
    below root), with the volumes [(file name, bytes)] of a spanned set beside it, runs it to its
    end or the time limit and gives the Outcome. The case folder is left for the caller. A crash
    report that Wine writes to the driver's log (the stub's error output) counts as a crash."""
    case_folder = Path(case_folder)
    log_start = driver_log.stat().st_size if driver_log else 0
    watch = Watch(case_folder, root, also_watched)
    case_folder.mkdir()
    destination = case_folder / "out"
    program = case_folder / "sfx.exe"
    program.write_bytes(combined_file(stub_bytes, archive, destination))
    for name, data in volumes:
        (case_folder / name).write_bytes(data)
    outcome = Outcome()
    run = ProgramRun(session, windows_path(program), cwd=windows_path(case_folder))
    answered = set()  # a new window gets a new handle, also where Wine reuses a slot
    started = time.monotonic()
    deadline = started + time_limit_s
    while True:
        ended = session.command("wait-exit", "--pid", run.pid, "--timeout", 150)
        if "exit_code" in ended:
            outcome.exit_code = ended["exit_code"]
            break
        if time.monotonic() > deadline:
            outcome.hang = True
            session.command("kill")
            break
        for window in session.command("dump", "--pid", run.pid).get("windows", []):
            if window["hwnd"] in answered:
                continue  # answered, and going
            if answer(session, window, messages, outcome):
                answered.add(window["hwnd"])
    outcome.seconds = time.monotonic() - started
    if driver_log:
        with open(driver_log, "rb") as log:
            log.seek(log_start)
            outcome.crash_report = bool(CRASH_REPORT.search(log.read()))
    outcome.escaped = watch.new_paths({"sfx.exe", "out", *(name for name, _ in volumes)})
    outcome.written = [(str(p.relative_to(destination)), p.read_bytes()) for p in sorted(destination.rglob("*"))
                       if p.is_file()]
    return outcome
