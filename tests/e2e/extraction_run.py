"""A stub in automatic mode followed through its run until it ends: every message box it shows
is noted and answered, password prompts are answered from a list of passwords (Cancel when none
is left), and overwrite prompts with No."""

import time

from driver_session import MESSAGE_BOX_TEXT, box_text

PASSWORD_EDIT, OVERWRITE_CHECK = 201, 301
PASSWORD_CAPTION = "Enter password for "
POLL_S = 0.02


class RunOutcome:
    """`boxes` [(caption, text)] of the message boxes in the order shown, `prompts` the file names
    of the password prompts, `overwrite_prompts` how many overwrite prompts came, `exit_code`."""

    def __init__(self):
        self.boxes, self.prompts = [], []
        self.overwrite_prompts = 0
        self.exit_code = None

    def texts(self):
        return [text for _, text in self.boxes]


def children_ids(window):
    return {child["id"] for child in window["children"]}


def is_prompt(window):
    """A message box, a password prompt or an overwrite prompt: a window that waits for an answer."""
    ids = children_ids(window)
    return (MESSAGE_BOX_TEXT in ids or OVERWRITE_CHECK in ids
            or (window["caption"].startswith(PASSWORD_CAPTION) and PASSWORD_EDIT in ids))


def follow(run, passwords=(), timeout_s=60):
    """Answers what the launched stub shows until it ends; fails the test when it does not end in
    time (a hang, or a window nobody answers). Other programs launched since may run meanwhile."""
    session = run.session
    pid = ("--pid", run.pid)
    outcome = RunOutcome()
    left = list(passwords)
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        answer = session.command("wait-window", *pid, "--timeout", 2000)
        if "exited" in answer:
            outcome.exit_code = answer["exited"]
            return outcome
        window = answer.get("window")
        if window is not None and not is_prompt(window):
            # The main dialog at work; now and then Wine puts a message box below it, out of
            # sight of the topmost match.
            window = next((w for w in session.command("dump", *pid).get("windows", []) if is_prompt(w)), None)
        if window is None:
            time.sleep(POLL_S)  # nothing yet
            continue
        ids = children_ids(window)
        if MESSAGE_BOX_TEXT in ids:
            if "box" not in session.command("answer-box", "ok", *pid, "--hwnd", window["hwnd"]):
                continue  # gone meanwhile, or not ready: looked for again
            outcome.boxes.append((window["caption"], box_text(window)))
        elif window["caption"].startswith(PASSWORD_CAPTION) and PASSWORD_EDIT in ids:
            outcome.prompts.append(window["caption"][len(PASSWORD_CAPTION):].rstrip(":"))
            if left:
                run.set_text(PASSWORD_EDIT, left.pop(0), *pid, "--hwnd", window["hwnd"])
                run.click(1, *pid, "--hwnd", window["hwnd"])
            else:
                run.click(2, *pid, "--hwnd", window["hwnd"])
        else:
            outcome.overwrite_prompts += 1
            run.click(2, *pid, "--hwnd", window["hwnd"])
        run.wait_gone(window)  # the next window may have the same caption
    showing = [w["caption"] for w in session.command("dump", *pid).get("windows", [])]
    raise AssertionError(f"the stub did not end within {timeout_s} s; it showed {outcome.boxes}, and shows "
                         f"the windows {showing}")
