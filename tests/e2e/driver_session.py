"""The pytest side of the Win32 test driver.

One driver process (`driver.exe serve`, run through scripts/wine-run) lives for the whole test
session, so that every stub it launches shares its Wine prefix, wineserver and display. Commands go
to it one a line, fields separated by tabs; each answer is one JSON line.
"""

import json
import os
import select
import subprocess
import time
from pathlib import Path

ANSWER_TIMEOUT_S = 120  # the first answer may wait for wine-run to prepare a new prefix
WAIT_SLICE_MS = 60000
GONE_TIMEOUT_S = 30  # only a window that stays for good takes this long


def windows_path(path):
    """The path as programs under Wine see it (drive Z: is the host's root)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def control(window, control_id):
    """The child of a dumped window with the id; fails the test when there is none."""
    for child in window["children"]:
        if child["id"] == control_id:
            return child
    raise AssertionError(f"window {window['caption']!r} has no control {control_id}")


MESSAGE_BOX_TEXT = 0xFFFF


def box_text(box):
    """The message of a dumped message box."""
    return control(box, MESSAGE_BOX_TEXT)["text"]


class DriverSession:
    """The driver process: command() sends one command and gives the decoded answer."""

    def __init__(self, wine_run, driver_exe, log_path, environment=None):
        """environment: variables to change for the driver and what it starts (Wine takes the
        user's language from LANG when a process starts)."""
        self._log = open(log_path, "wb")
        self._process = subprocess.Popen(
            [str(wine_run), str(driver_exe), "serve"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log,
            env={**os.environ, **environment} if environment else None)
        self._pending = b""

    def command(self, *fields):
        line = "\t".join(str(f) for f in fields) + "\n"
        self._process.stdin.write(line.encode("utf-8"))
        self._process.stdin.flush()
        return json.loads(self._read_line())

    def _read_line(self):
        out = self._process.stdout.fileno()
        while b"\n" not in self._pending:
            ready, _, _ = select.select([out], [], [], ANSWER_TIMEOUT_S)
            chunk = os.read(out, 65536) if ready else b""
            if not chunk:
                raise RuntimeError("the test driver did not answer (see driver.log)")
            self._pending += chunk
        line, self._pending = self._pending.split(b"\n", 1)
        return line.decode("utf-8")

    def close(self):
        self._process.stdin.close()
        self._process.wait(timeout=30)
        self._log.close()

    def run(self, *command_line, cwd=None):
        """Runs a Windows program (Wine's reg, cmd, ...) to its end and gives its exit code."""
        return ProgramRun(self, *command_line, cwd=cwd).wait_exit()

    def expand(self, text):
        """The text with its %VARIABLES% expanded in the prefix's environment."""
        return self.command("expand", text)["text"]

    def code_pages(self):
        """The ANSI and OEM code pages of the prefix's locale, as Python codec names."""
        answer = self.command("code-pages")
        return f"cp{answer['ansi']}", f"cp{answer['oem']}"


class ProgramRun:
    """One launched program and the commands that drive it; waiting calls fail the test with what
    happened instead (the program ended, or nothing appeared in time)."""

    def __init__(self, session, *command_line, cwd=None):
        self.session = session
        options = ["--cwd", cwd] if cwd else []
        answer = session.command("launch", *options, *command_line)
        if "error" in answer:
            raise RuntimeError(answer["error"])
        self.pid = answer["pid"]

    def _expect(self, answer, key, what):
        if key in answer:
            return answer[key]
        if "exited" in answer:
            raise AssertionError(f"the program ended with exit code {answer['exited']} instead of {what}")
        shown = [(w["caption"], [c["text"] for c in w["children"] if c["text"]])
                 for w in self.session.command("dump").get("windows", [])]
        raise AssertionError(f"{what}: {answer.get('error')}; its windows: {shown}")

    def wait_window(self, *selectors, timeout_ms=10000):
        """The topmost visible window of the program that matches (e.g. "--control", 201)."""
        answer = self.session.command("wait-window", *selectors, "--timeout", timeout_ms)
        return self._expect(answer, "window", "showing a window")

    def main_dialog(self):
        return self.wait_window("--class", "#32770", "--control", 201)

    def answer_box(self, button, timeout_ms=10000):
        """Presses the button of the message box that the program shows; gives the box as it was."""
        answer = self.session.command("answer-box", button, "--timeout", timeout_ms)
        return self._expect(answer, "box", "showing a message box")

    def answer_box_and_wait(self, button):
        """answer_box, then waits until that box has gone."""
        return self.wait_gone(self.answer_box(button))

    def wait_gone(self, window, timeout_s=GONE_TIMEOUT_S):
        """Waits until the window that was answered (as a waiting call gave it) is shown no more,
        so that the next window looked for, even one of the same caption, is a new one. Gives
        the window as it was."""
        deadline = time.monotonic() + timeout_s
        while self.session.command("dump", "--pid", self.pid, "--hwnd", window["hwnd"])["windows"]:
            if time.monotonic() > deadline:
                raise AssertionError(f"the window {window['caption']!r} stays after it was answered")
            time.sleep(0.02)
        return window

    def click(self, control_id, *selectors):
        answer = self.session.command("click", control_id, *selectors)
        self._expect(answer, "ok", f"clicking control {control_id}")

    def list_items(self, control_id, *selectors, count_only=False):
        """The items of a list view in the program's window: {"count": N, "items": [{"texts":
        [one per column], "selected": B}, ...]} (no "items" with count_only)."""
        options = ("--count-only", "yes") if count_only else ()
        answer = self.session.command("list-items", control_id, *selectors, *options)
        self._expect(answer, "count", f"reading list view {control_id}")
        return answer

    def set_text(self, control_id, text, *selectors):
        self._expect(self.session.command("set-text", control_id, text, *selectors), "ok",
                     f"setting the text of control {control_id}")

    def press_key(self, virtual_key, *selectors):
        """A key press to the focused control of the selected window (e.g. 27, Esc)."""
        self._expect(self.session.command("key", virtual_key, *selectors), "ok", "pressing a key")

    def close_window(self, *selectors):
        self._expect(self.session.command("close", *selectors), "ok", "closing the window")

    def wait_exit(self, timeout_ms=10000):
        """The exit code; a long wait goes in slices, each well within the driver's answer time."""
        return self._wait_exit(timeout_ms, ())[0]

    def wait_exit_watching(self, timeout_ms=10000):
        """wait_exit, and every visible top-level window of the program seen while it ran
        ({"hwnd", "class", "caption"}), as (exit code, windows)."""
        return self._wait_exit(timeout_ms, ("--windows-shown", "yes"))

    def _wait_exit(self, timeout_ms, options):
        shown = []
        while True:
            piece = min(timeout_ms, WAIT_SLICE_MS)
            answer = self.session.command("wait-exit", "--pid", self.pid, "--timeout", piece, *options)
            shown += answer.get("windows", [])
            timeout_ms -= piece
            if "exit_code" in answer or timeout_ms <= 0:
                return self._expect(answer, "exit_code", "ending"), shown
