# SPDX-License-Identifier: GPL-3.0-or-later
"""Random user sessions on kvotarium.exe under Wine: the X-server monkey of monkey.py, with
every key checked through our probe.

The random user, its actions and the model (which says what each box, field and error box
shows, with the worked solutions from the core through solve_tool.exe) are monkey.py's. What
differs under Wine (wineharness.py):
- Every key that the model follows is sent only after the box shows the model's state for the
  previous one (its text, highlighted part and selected entry, read through the probe), and
  the step fails if the box does not reach it: each key is checked as it lands, and none can
  overtake another.
- The fields are read through the probe (WM_GETTEXT), not the clipboard.
- The error boxes are read through the probe (caption, text, stop icon), since Wine's message
  box copies nothing on Ctrl+C, and closed with OK.
- é and É are typed with the dead acute key of the Norwegian keyboard.
- A paste waits until Wine's clipboard holds the text that was put on the X clipboard.

Usage: windows_monkey.py --program <kvotarium.exe> --probe <winprobe.exe> --desktop <state>
                         --solver <kvotarium_solve_tool.exe> [--seed N] [--steps N]
A fresh seed each run, printed; --seed (or KVOTARIUM_MONKEY_SEED) replays it.
"""

import argparse
import os
import random
import shutil
import sys
import tempfile
import time

import kvharness
import monkey
from kvharness import folder_snapshot, HarnessError, poll, run_test
from wineharness import BOX_CLASS, DEAD_KEYS, ERROR_CAPTION, MessageBox, WineDesktop, WineProgram


class ProbedProgram:
    """The few things monkey.py asks of its program, answered through the probe: error boxes
    by exact caption, the visible windows as X11 window ids (for activating and clicking)."""

    def __init__(self, program):
        self.program = program
        self.display = program.desktop.display

    def error_box(self, caption):
        box = self.program.wait_box(caption)
        if caption == ERROR_CAPTION and box.icon != "hand":
            raise HarnessError(f"the error box {box.text!r} has no stop icon "
                               f"({box.icon_distances})")
        if box.buttons != ["OK"]:
            raise HarnessError(f"the box {box.text!r} has the buttons {box.buttons}")
        return box

    def find_window(self, caption):
        return self.program.find(caption, box=True)

    def windows(self):
        return [str(w["x11"]) for w in self.program.visible_windows()]

    def wait_window(self, caption):
        entry = poll(f"a box captioned exactly {caption!r}",
                     lambda: self.program.find(caption, box=True))
        return str(entry["x11"])


class WineMonkey(monkey.Monkey):
    def __init__(self, rng, program, solver, separator, boxes):
        super().__init__(rng, ProbedProgram(program), str(program.main["x11"]), solver,
                         separator, boxes)
        self.program = program
        self.display = program.desktop.display

    def shown(self, number):
        """What box number shows: text, highlighted part (start, end), selected entry."""
        entry = self.program.control(self.boxes[number].name)
        return entry["text"], tuple(entry["selection"]), entry["index"]

    def modelled(self, number):
        box = self.boxes[number]
        start, end = box.replaced_span()
        return box.text, (start, end), box.index

    def reach_model(self, number, after):
        """Waits until box number shows what the model says; fails with both if it does not."""
        try:
            poll(f"{self.boxes[number].name} to show the model's state after {after}",
                 lambda: self.shown(number) == self.modelled(number)
                 or self.program._box_up(), timeout=10)
        except HarnessError:
            raise HarnessError(f"{self.boxes[number].name} shows {self.shown(number)} after "
                               f"{after}, the model says {self.modelled(number)}") from None

    def focus_box(self, number):
        box = self.boxes[number]
        left, top, width, height = box.rect
        self.program.activate()
        self.display.click(self.window, left + 4 + self.rng.randrange(max(1, width - 24)),
                           top + height // 2)
        target = self.program.focus_of(box.name)
        try:
            poll(f"{box.name} to take the focus", lambda: self.program.desktop.probe.ask(
                "focus", self.program.main["hwnd"])["focus"] == target)
        except HarnessError as error:
            raise HarnessError(f"{error}: {self.focus_report()}") from None
        how = self.rng.choice(["ctrl+a", "ctrl+a", "End", "Home"])
        self.display.key(how)
        {"ctrl+a": box.select_all, "End": box.end, "Home": box.home}[how]()
        self.reach_model(number, how)
        return f"click into {box.name}, {how}"

    def focus_report(self):
        """Where the focus is, for a report of a failure: the window thread's active, focused
        and capturing windows, each named by control where it is one, and the X side."""
        names = {}
        for name, entry in self.program.controls().items():
            names[entry["hwnd"]] = name
            if entry.get("edit"):
                names[entry["edit"]] = name + "'s edit field"
        state = self.program.desktop.probe.ask("focus", self.program.main["hwnd"])
        return ", ".join(f"{what} {value} ({names.get(value, 'no control')})"
                         for what, value in state.items()) + \
            f"; visible windows {self.program.visible_windows()}\n" + self.display.describe()

    def send(self, *keys):
        """monkey.Monkey.send, with each key the model follows checked as it lands."""
        number = next((n for n, box in enumerate(self.boxes)
                       if self.program.focus_of(box.name) == self.program.desktop.probe.ask(
                           "focus", self.program.main["hwnd"])["focus"]), None)
        sent = []
        for key, model in keys:
            before = len(self.expected_boxes)
            if key == "Up" and number is not None and self.boxes[number].index == -1 \
                    and self.boxes[number].entries:
                # With no entry picked, Up picks the first entry on Windows, as the native list
                # does (Qt's box stays as it is).
                model = lambda number=number: self.pick(number, 0)  # noqa: E731
            elif key in ("Up", "Down") and number is not None and model is not None:
                box = self.boxes[number]
                row = box.index + (1 if key == "Down" else -1)
                if box.index >= 0 and not 0 <= row < len(box.entries):
                    # At either end of the list the native box shows its entry again, the
                    # whole text highlighted; nothing is picked.
                    model = box.select_all
            if model is not None:
                model()
            if key == "ctrl+v":
                poll("Wine's clipboard to take the X clipboard", lambda: self.program.desktop
                     .probe.ask("clipboard")["text"] == self.clipboard)
            if key.startswith("type:"):
                character = key[5:]
                if character in DEAD_KEYS:
                    self.display.key(*DEAD_KEYS[character])
                else:
                    self.display.type(character)
            else:
                self.display.key(key)
            sent.append(key[5:] if key.startswith("type:") else key)
            if model is not None and number is not None:
                self.reach_model(number, " ".join(sent))
            elif key in ("Return", "Escape") and number is not None:
                poll("the list to close", lambda: not self.program.control(
                    self.boxes[number].name)["dropped"])
            if len(self.expected_boxes) > before:
                break
        return " ".join(sent)

    def list_keys(self, number, row, escape):
        """In an open Windows list each Down and Up picks its entry at once, as the native list
        does (the box's change fires on each); Return and Escape close the list and keep the
        pick. Home belongs to the box's edit field (the caret to the start), so the way to row
        is Down or Up from the entry picked now."""
        box = self.boxes[number]
        poll(f"the list of {box.name} to open", lambda: self.program.control(box.name)["dropped"])
        keys = []
        for target in range(box.index + 1, row + 1) if row > box.index else \
                range(box.index - 1, row - 1, -1):
            keys.append(("Down" if row > box.index else "Up",
                         lambda target=target: self.pick(number, target)))
        keys.append(("Escape" if escape else "Return", None))
        return keys

    def read_field(self, name):
        return self.program.control(name)["text"]

    def check(self, action, full):
        """monkey.Monkey.check, saying on a failure which error boxes the model expected of the
        step and which are up: a box left up after the expected ones were closed shows only as
        a window that cannot be activated."""
        expected = list(self.expected_boxes)
        try:
            super().check(action, full)
        except HarnessError as error:
            raise HarnessError(f"{error}\n  error boxes the model expected of the step: "
                               f"{expected}; up now: {self.boxes_up()}") from None

    def boxes_up(self):
        """The texts of the message boxes on the desktop, for a report of a failure."""
        up = []
        for entry in self.program.visible_windows():
            if entry["class"] == BOX_CLASS:
                try:
                    up.append(f"{MessageBox(self.program, entry).text!r} "
                              f"(X11 window {entry['x11']})")
                except HarnessError as unreadable:
                    up.append(str(unreadable))
        return up or "none"


def run(args, seed, folder):
    rng = random.Random(seed)
    separator = rng.choice([",", "."])
    locale = "nb_NO.UTF-8" if separator == "," else "en_US.UTF-8"
    lists = monkey.write_lists(rng, folder)
    before = folder_snapshot(folder)
    with WineDesktop(args.desktop, os.path.abspath(args.probe)) as desktop:
        # The solver is a Windows program too, run in the same prefix.
        # Under the program's locale: Wine rewrites the user's regional settings whenever a
        # program of the prefix starts under another locale than the last one, and the program,
        # started next, read "." where it should have read ",".
        kvharness.EMULATOR = ["env"] + [f"{name}={desktop.env[name]}" for name in
                                        ("WINEPREFIX", "WINEARCH", "WINEDEBUG",
                                         "WINEDLLOVERRIDES")] + \
            [f"LANG={locale}", f"LC_ALL={locale}"] + desktop.loader
        solver = monkey.Solver(os.path.abspath(args.solver))
        try:
            with WineProgram(desktop, os.path.abspath(args.program), folder, locale) as app:
                app.wait_main_window()
                boxes = [monkey.Box(name, rect, lists[list_name], monkey.DESIGN_TEXTS[i])
                         for i, (name, rect, list_name) in enumerate(monkey.BOXES)]
                session = WineMonkey(rng, app, solver, separator, boxes)
                started = time.monotonic()
                for number in range(1, args.steps + 1):
                    try:
                        action = session.step()
                    except HarnessError as error:
                        print("the last steps:\n  " + "\n  ".join(session.log[-25:]),
                              file=sys.stderr)
                        raise HarnessError(f"in step {number}: {error}\n  error boxes up: "
                                           f"{session.boxes_up()}") from None
                    session.log.append(f"{number}: {action}")
                    try:
                        session.check(f"step {number}: {action}",
                                      full=number % 10 == 0 or number == args.steps)
                    except HarnessError:
                        print("the last steps:\n  " + "\n  ".join(session.log[-25:]),
                              file=sys.stderr)
                        raise
                print(f"windows monkey: {args.steps} steps in {time.monotonic() - started:.0f}"
                      " s; " + ", ".join(f"{count} {what}"
                                         for what, count in session.counts.items()))
                code = app.close()
                if code != 0:
                    raise HarnessError(f"exit code {code}, expected 0:\n{app.output()}")
        finally:
            solver.close()
    after = folder_snapshot(folder)
    if after != before:
        raise HarnessError(f"the working folder changed:\n  before {sorted(before)}\n"
                           f"  after  {sorted(after)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="path to kvotarium.exe")
    parser.add_argument("--probe", required=True, help="path to winprobe.exe")
    parser.add_argument("--desktop", required=True, help="state file of wineharness.py up")
    parser.add_argument("--solver", required=True, help="path to kvotarium_solve_tool.exe")
    parser.add_argument("--version", help="the program's version (unused)")
    monkey.add_session_arguments(parser)
    args = parser.parse_args()
    seed = monkey.session_seed("windows monkey", args)
    folder = tempfile.mkdtemp(prefix="kv-win-monkey-")
    return run_test("windows monkey", lambda: run(args, seed, folder),
                    lambda: shutil.rmtree(folder, ignore_errors=True),
                    replay=f"--seed {seed:#x} --steps {args.steps}")


if __name__ == "__main__":
    sys.exit(main())
