"""A launched stub watched until it shows its file list or ends: the invalid-name boxes it shows
on the way are answered, and what the list then holds is read through the test driver."""

import time

from driver_session import MESSAGE_BOX_TEXT, box_text

INVALID_NAME = "Invalid filename."
FILE_LIST = 401


class Outcome:
    """`items` [(name, size text)] and `selected` [bool] of the list as shown, `refused` the names
    of the invalid-name boxes and `boxes` those boxes as dumped, `fatal` (caption, text) of the
    box the stub ended with and `exit_code` then; `dialog` the main dialog as dumped."""

    def __init__(self):
        self.items, self.selected, self.refused, self.boxes = [], [], [], []
        self.fatal = self.exit_code = self.dialog = None


def is_message_box(window):
    return any(child["id"] == MESSAGE_BOX_TEXT for child in window["children"])


def refused_name(text):
    """The name in an invalid-name box's text, or None for another box."""
    prefix = INVALID_NAME + ' "'
    return text[len(prefix):-1] if text.startswith(prefix) and text.endswith('"') else None


def read_list(run, dialog, outcome):
    listed = run.list_items(FILE_LIST, "--hwnd", dialog["hwnd"])
    outcome.items = [tuple(item["texts"]) for item in listed["items"]]
    outcome.selected = [item["selected"] for item in listed["items"]]


def watch(run, invalid_name_answer="ok", timeout_s=20):
    """Follows the stub to its main dialog or its end."""
    outcome = Outcome()
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        try:
            window = run.wait_window(timeout_ms=int(timeout_s * 1000))
        except AssertionError:  # it ended without a box (or hangs: wait_exit says so)
            outcome.exit_code = run.wait_exit(timeout_ms=2000)
            return outcome
        if not is_message_box(window):
            outcome.dialog = window
            read_list(run, window, outcome)
            return outcome
        text = box_text(window)
        name = refused_name(text)
        if name is not None and window["caption"] == "Error...":
            outcome.refused.append(name)
            outcome.boxes.append(window)
            run.answer_box_and_wait(invalid_name_answer)  # the next box may have the same caption
            continue
        outcome.fatal = (window["caption"], text)
        run.answer_box("ok")
        outcome.exit_code = run.wait_exit()
        return outcome
    raise AssertionError("the stub neither showed its list nor ended in time")
