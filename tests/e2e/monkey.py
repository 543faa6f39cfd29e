# SPDX-License-Identifier: GPL-3.0-or-later
"""Random user sessions on the real program under Xvfb and openbox, each step checked.

A seeded random user works the window through the X server (xdotool): picks with Down and Up,
in the list opened with Alt+Down or with a click on the arrow, closes the list with Escape,
types prefixes of entries in mixed case and random characters (digits, both separators, "E",
"-", space, æøå), Backspace, Delete, select-all and type, paste, cut, Tab and Shift+Tab, and
the "Om" box. A model follows the window's rules of selection and says, after every step, what
the question line, the time-unit echo, the answer and the worked solution show (the worked
solution from the core itself, through solve_tool) and which error boxes come up, in order,
with which text. The error boxes are the real ones, read by Ctrl+C and closed with OK.
At the end the window is closed: exit code 0, and no list file changed.

Every step starts by clicking into a box and setting the caret with Ctrl+A, End or Home, so
the model knows what is highlighted; a pick leaves the whole text highlighted, a completion
the completed rest. Undo is left to the in-process monkey (tests/window/monkey_test.cpp),
which can read the text back; here a box's text shows only through the fields.

Usage: monkey.py --program <kvotarium> --solver <kvotarium_solve_tool> [--seed N] [--steps N]
A fresh seed each run, printed; --seed (or KVOTARIUM_MONKEY_SEED) replays it.
Exit code 0: passed; 1: failed; 77: skipped (a tool is missing).
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

import kvharness
import layout
from kvharness import (add_program_arguments, folder_snapshot, HarnessError, poll, Program, require,
                       require_locale, run_test, use_program_arguments, VirtualDisplay)

ERROR_CAPTION = "kvotarium"
OM_CAPTION = "Om Kvotarium"

# The boxes in the order ComboBox1 .. ComboBox6, with their place in the client area (left,
# top, width, height) and the list each is filled from.
BOXES = [(name, layout.place(name), list_name) for name, list_name in layout.BOXES]
FIELDS = {name: layout.place(name) for name in layout.FIELDS}
OM_BUTTON = layout.place(layout.ABOUT_BUTTON)
DESIGN_TEXTS = [layout.initial_text(name) for name, _ in layout.BOXES]

POOLS = {
    "mengde.txt": ["1", "2", "0", "-0", "12", "1E4000", "1E-4000", "3E-5000", "abc", "", " 2 ",
                   "0,5", "0.5", "-3", "7", "æøå", "ÆØÅ", "999999999999999,5",
                   "999999999999999.5", "3", "4", "5", "25", "1,5", "1.5", "60"],
    "enhet.txt": ["kvinner", "Kvinner", "kvinne", "", " menn ", "æbler", "ÆBLER", "Øl", "ål",
                  "kvinner", "katter"],
    "gjerning.txt": ["klarer å åpne én pakke i løpet av", "klarer", "", " spiser ", "ÅPNER",
                     "øver på"],
    "tidsenhet.txt": ["år", "ÅR", "århundre", "uke", "", " dag ", "dager"],
}
RANDOM_CHARACTERS = "0123456789,.,.EEe-- æøåÆØÅk"
# The marker typed into an empty field to read it (read_field).
MARKER = "#"


def typed_characters():
    """Every character the monkey can type: the random ones, the marker, and each character
    of the lists in both cases (random_text types prefixes of entries in mixed case)."""
    characters = set(RANDOM_CHARACTERS + MARKER)
    for entries in POOLS.values():
        for character in "".join(entries):
            characters |= {character.lower(), character.upper()}
    return "".join(sorted(characters))


def center(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


def lines(text):
    return text.replace("\r\n", "\n").rstrip("\n").split("\n")


class Solver:
    """The core's SolveProportion, through solve_tool."""

    def __init__(self, path):
        # Built for the same machine as the program, so it runs under the same emulator.
        self.process = subprocess.Popen(kvharness.EMULATOR + [path], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)

    @staticmethod
    def _hex(text):
        return text.encode().hex() or "-"

    @staticmethod
    def _text(field):
        return "" if field == "-" else bytes.fromhex(field).decode()

    def solve(self, separator, boxes):
        request = [self._hex(separator)]
        for box in boxes:
            request += ["1" if box.index >= 0 else "0", self._hex(box.text)]
        self.process.stdin.write((" ".join(request) + "\n").encode())
        self.process.stdin.flush()
        answer = self.process.stdout.readline().decode().split()
        if answer[0] == "none":
            return None
        if answer[0] == "fail":
            return ("fail", self._text(answer[1]))
        return ("ok", self._text(answer[1]), [self._text(field) for field in answer[2:]])

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=10)


class Box:
    """What the model knows of one box: entries, text, selected entry, highlight and caret."""

    def __init__(self, name, rect, entries, text):
        self.name = name
        self.rect = rect
        self.entries = entries
        self.text = text
        self.index = -1
        self.highlight = None  # (start, end) or None
        self.caret = len(text)

    def select_all(self):
        self.highlight = (0, len(self.text)) if self.text else None
        self.caret = len(self.text)

    def end(self):
        self.highlight = None
        self.caret = len(self.text)

    def home(self):
        self.highlight = None
        self.caret = 0

    def replaced_span(self):
        return self.highlight if self.highlight else (self.caret, self.caret)


class Monkey:
    def __init__(self, rng, app, window, solver, separator, boxes):
        self.rng = rng
        self.app = app
        self.display = app.display
        self.window = window
        self.solver = solver
        self.separator = separator
        self.boxes = boxes
        self.fields = {name: layout.initial_text(name) for name in FIELDS}
        self.expected_boxes = []
        self.fired = set()
        self.solved = False
        self.clipboard = ""
        self.log = []
        self.counts = {"picks": 0, "completions": 0, "solutions": 0, "error boxes": 0,
                       "Om boxes": 0}

    # --- The model ----------------------------------------------------------------------

    def fire(self, number):
        """The change handler of box number (0-based), then the recalculation."""
        self.fired.add(number)
        if number in (0, 1, 5):
            self.fields["Edit1"] = ", hvor mange " + self.boxes[1].text + " " + self.boxes[5].text
        elif number == 3:
            self.fields["Edit3"] = self.boxes[3].text
        outcome = self.solver.solve(self.separator, self.boxes)
        if outcome is None:
            return
        if outcome[0] == "fail":
            text = outcome[1]
            if text and text[-1] > ".":
                text += "."
            self.expected_boxes.append(text)
            self.counts["error boxes"] += 1
            return
        self.counts["solutions"] += 1
        self.solved = True
        self.fields["Edit2"] = outcome[1]
        self.fields["Memo1"] = "".join(line + "\r\n" for line in outcome[2])

    def pick(self, number, row):
        box = self.boxes[number]
        box.index = row
        box.text = box.entries[row]
        box.select_all()
        self.counts["picks"] += 1
        self.fire(number)

    def edit(self, number, text, caret):
        """An edit other than completion and Backspace: fires and leaves no entry selected."""
        box = self.boxes[number]
        box.highlight = None
        box.caret = caret
        if text != box.text:
            box.text = text
            box.index = -1
            self.fire(number)

    def type_character(self, number, character):
        box = self.boxes[number]
        start, end = box.replaced_span()
        candidate = box.text[:start] + character + box.text[end:]
        for row, entry in enumerate(box.entries):
            if len(entry) >= len(candidate) and \
                    entry[:len(candidate)].lower() == candidate.lower():
                completed = candidate + entry[len(candidate):]
                changed = row != box.index or completed != box.text
                box.index = row
                box.text = completed
                box.highlight = (len(candidate), len(completed)) if len(completed) > len(
                    candidate) else None
                box.caret = len(completed)
                self.counts["completions"] += 1
                if changed:
                    self.fire(number)
                return
        self.edit(number, candidate, start + 1)

    def backspace(self, number):
        box = self.boxes[number]
        was_empty = not box.text
        if box.highlight:
            start, end = box.highlight
            box.text = box.text[:start] + box.text[end:]
            box.caret = start
        elif box.caret > 0:
            box.text = box.text[:box.caret - 1] + box.text[box.caret:]
            box.caret -= 1
        box.highlight = None
        if not was_empty:
            box.index = -1
        self.fire(number)

    def delete(self, number):
        box = self.boxes[number]
        if box.highlight:
            start, end = box.highlight
            self.edit(number, box.text[:start] + box.text[end:], start)
        else:
            self.edit(number, box.text[:box.caret] + box.text[box.caret + 1:], box.caret)

    # --- Driving the window -------------------------------------------------------------

    def click(self, rect_or_point):
        x, y = center(rect_or_point) if len(rect_or_point) == 4 else rect_or_point
        self.display.click(self.window, x, y)

    def focus_box(self, number):
        """Clicks into the box's text field and sets the caret by a key the model knows."""
        box = self.boxes[number]
        left, top, width, height = box.rect
        self.display.click(self.window, left + 4 + self.rng.randrange(max(1, width - 24)),
                           top + height // 2)
        how = self.rng.choice(["ctrl+a", "ctrl+a", "End", "Home"])
        self.display.key(how)
        {"ctrl+a": box.select_all, "End": box.end, "Home": box.home}[how]()
        return f"click into {box.name}, {how}"

    def random_text(self, number):
        box = self.boxes[number]
        if box.entries and self.rng.random() < 0.6:
            entry = self.rng.choice(box.entries)
            if entry:
                prefix = entry[:1 + self.rng.randrange(len(entry))]
                return "".join(c.upper() if self.rng.random() < 0.4 else c.lower()
                               for c in prefix)
        return "".join(self.rng.choice(RANDOM_CHARACTERS)
                       for _ in range(1 + self.rng.randrange(3)))

    def send(self, *keys):
        """Sends keys one by one, each after its model step: (key, model) pairs, where a key
        "type:x" types the character x. Stops after a key whose change brings up an error box:
        while the box is up the window takes no input, and a later key could reach the box."""
        sent = []
        for key, model in keys:
            before = len(self.expected_boxes)
            if model is not None:
                model()
            if key.startswith("type:"):
                self.display.type(key[5:])
            else:
                self.display.key(key)
            sent.append(key[5:] if key.startswith("type:") else key)
            if len(self.expected_boxes) > before:
                break
        return " ".join(sent)

    def step(self):
        """One random action; returns its description. The model is updated as it goes."""
        number = self.rng.randrange(6)
        box = self.boxes[number]
        roll = self.rng.random()
        if roll < 0.10:
            # A round of the lesson: one pick with Down in every box, in random order, until
            # one of them brings up an error box.
            done = []
            for other in self.rng.sample(range(6), 6):
                if not self.boxes[other].entries:
                    continue
                before = len(self.expected_boxes)
                self.focus_box(other)
                picked = self.boxes[other]

                def down(number=other, picked=picked):
                    if picked.index + 1 < len(picked.entries):
                        self.pick(number, picked.index + 1)
                self.send(("Down", down))
                done.append(picked.name)
                if len(self.expected_boxes) > before:
                    break
            return "Down in " + " ".join(done)
        if roll < 0.40 and box.entries:
            how = self.focus_box(number)
            key = "Down" if self.rng.random() < 0.65 else "Up"

            def move():
                row = box.index + (1 if key == "Down" else -1)
                if 0 <= row < len(box.entries):
                    self.pick(number, row)
            return f"{how}, " + self.send(*[(key, move)] * (1 + self.rng.randrange(2)))
        if roll < 0.55 and box.entries:
            row = self.rng.randrange(len(box.entries))
            escape = self.rng.random() < 0.25
            if self.rng.random() < 0.5:
                how = self.focus_box(number) + ", Alt+Down"
                self.display.key("alt+Down")
            else:
                left, top, width, height = box.rect
                self.display.click(self.window, left + width - 6, top + height // 2)
                how = f"click the arrow of {box.name}"
            return f"{how}, " + self.send(*self.list_keys(number, row, escape))
        if roll < 0.80:
            how = self.focus_box(number)
            text = self.random_text(number)
            if how.endswith("ctrl+a"):
                how += " (select-all and type)"
            return f"{how}, type " + self.send(
                *[("type:" + c, lambda c=c: self.type_character(number, c)) for c in text])
        if roll < 0.86:
            how = self.focus_box(number)
            return f"{how}, " + self.send(
                *[("BackSpace", lambda: self.backspace(number))] * (1 + self.rng.randrange(2)))
        if roll < 0.89:
            how = self.focus_box(number)
            return f"{how}, " + self.send(("Delete", lambda: self.delete(number)))
        if roll < 0.93:
            how = self.focus_box(number)
            # Reading the fields back goes through the clipboard, so it is always set anew (never
            # empty: xclip need not take the clipboard for an empty text).
            self.clipboard = self.random_text(number)
            self.display.set_clipboard(self.clipboard)

            def paste():
                # An edit whenever it inserts or replaces something, even when the text comes
                # out the same.
                start, end = box.replaced_span()
                if self.clipboard or start != end:
                    box.text, box.index = box.text[:start] + self.clipboard + box.text[end:], -1
                    box.highlight, box.caret = None, start + len(self.clipboard)
                    self.fire(number)
            return f"{how}, paste {self.clipboard!r}: " + self.send(("ctrl+v", paste))
        if roll < 0.96:
            how = self.focus_box(number)

            def cut():
                if box.highlight:
                    start, end = box.highlight
                    self.clipboard = box.text[start:end]
                    self.edit(number, box.text[:start] + box.text[end:], start)
            return f"{how}, " + self.send(("ctrl+x", cut))
        if roll < 0.99:
            how = self.focus_box(number)
            keys = [self.rng.choice(["Tab", "shift+Tab"]) for _ in range(1 + self.rng.randrange(3))]
            return f"{how}, " + self.send(*[(key, None) for key in keys])
        self.click(OM_BUTTON)
        box_window = self.app.wait_window(OM_CAPTION)
        self.display.activate(box_window)
        self.display.key("Return")
        poll("the Om box to close", lambda: box_window not in self.app.windows())
        self.display.activate(self.window)
        self.counts["Om boxes"] += 1
        return "click Om, Return"

    def list_keys(self, number, row, escape):
        """The keys, each with its model step, that go to entry row in the open list of box
        number and close the list: Home, Down row times, then Return, which picks the entry,
        or Escape, which closes the list and picks nothing."""
        # The list opens within the handling of the key or click, so the keys after it reach
        # the list, however slowly the machine runs.
        last = ("Escape", None) if escape else ("Return", lambda: self.pick(number, row))
        return (("Home", None), *[("Down", None)] * row, last)

    # --- Checking -----------------------------------------------------------------------

    def read_field(self, name):
        """A field's text: click, Ctrl+A, Ctrl+C. An empty field copies nothing, so one
        expected empty gets a marker typed at its end first, and taken away again."""
        self.click(FIELDS[name])
        if self.fields[name] == "":
            self.display.key("End")
            self.display.type(MARKER)
            copied = self.display.copy("ctrl+a")
            self.display.key("End", "BackSpace")
            return copied[:-1] if copied.endswith(MARKER) else copied + " (no marker)"
        return self.display.copy("ctrl+a")

    def check(self, action, full):
        problems = []
        # The error boxes, in order: text, then OK.
        for expected in self.expected_boxes:
            try:
                shown = self.app.error_box(ERROR_CAPTION)
            except HarnessError as error:
                problems.append(f"no error box {expected!r}: {error}")
                break
            if shown.caption != ERROR_CAPTION or shown.text != expected:
                problems.append(f"error box {shown.caption!r}: {shown.text!r}, expected "
                                f"{expected!r}")
            shown.press_ok()
        if self.expected_boxes:
            self.display.activate(self.window)
        self.expected_boxes = []

        to_read = set()
        if self.fired & {0, 1, 5}:
            to_read.add("Edit1")
        if 3 in self.fired:
            to_read.add("Edit3")
        if self.solved:
            to_read |= {"Edit2", "Memo1"}
        self.solved = False
        if full or not to_read:
            to_read = set(FIELDS) if full else {"Edit1"}
        if os.environ.get("KVOTARIUM_MONKEY_DEBUG"):
            to_read = set(FIELDS)
        self.fired = set()
        for name in sorted(to_read):
            try:
                shown = self.read_field(name)
            except HarnessError as error:
                problems.append(f"{name} could not be read: {error}")
                continue
            expected = self.fields[name]
            if name == "Memo1":
                shown, expected = lines(shown), lines(expected)
            if shown != expected:
                problems.append(f"{name} shows {shown!r}, expected {expected!r}")
        stray = self.app.find_window(ERROR_CAPTION)
        if stray is not None:
            problems.append("an error box is up that the model did not expect")
        if problems:
            raise HarnessError(f"after {action}:\n  " + "\n  ".join(problems))


def write_lists(rng, folder):
    """Adversarial lists in UTF-8 with the byte-order mark and CR LF; returns each box's
    entries."""
    lists = {}
    for name, pool in POOLS.items():
        entries = [rng.choice(pool) for _ in range(1 + rng.randrange(6))]
        lists[name] = entries
        with open(os.path.join(folder, name), "wb") as file:
            file.write(b"\xef\xbb\xbf" + "".join(e + "\r\n" for e in entries).encode())
    return lists


def run(program, solver_path, seed, steps, folder):
    rng = random.Random(seed)
    separator = rng.choice([",", "."])
    locale = "nb_NO.UTF-8" if separator == "," else "en_US.UTF-8"
    require_locale(locale)
    lists = write_lists(rng, folder)
    before = folder_snapshot(folder)
    solver = Solver(solver_path)
    try:
        with VirtualDisplay() as display:
            # A Norwegian keyboard has keys for æøå; the few other characters the monkey types
            # (é, É) get spare keys of their own, all before the program reads the key map.
            # Every character is then typed on its own key, with Shift for a capital, and
            # arrives as typed.
            display.use_keyboard("no", typed_characters())
            with Program(display, program, folder, {"LC_ALL": locale}) as app:
                run_session(rng, app, solver, separator, lists, steps)
    finally:
        solver.close()
    after = folder_snapshot(folder)
    if after != before:
        raise HarnessError(f"the working folder changed:\n  before {sorted(before)}\n"
                           f"  after  {sorted(after)}")


def run_session(rng, app, solver, separator, lists, steps):
    window = app.main_window()
    boxes = [Box(name, rect, lists[list_name], DESIGN_TEXTS[i])
             for i, (name, rect, list_name) in enumerate(BOXES)]
    monkey = Monkey(rng, app, window, solver, separator, boxes)
    started = time.monotonic()
    for number in range(1, steps + 1):
        action = monkey.step()
        monkey.log.append(f"{number}: {action}")
        try:
            monkey.check(f"step {number}: {action}", full=number % 10 == 0 or number == steps)
        except HarnessError:
            print("the last steps:\n  " + "\n  ".join(monkey.log[-25:]), file=sys.stderr)
            raise
    print(f"monkey: {steps} steps in {time.monotonic() - started:.0f} s; " +
          ", ".join(f"{count} {what}" for what, count in monkey.counts.items()))
    app.close(window)
    code = app.wait_exit()
    if code != 0:
        raise HarnessError(f"exit code {code}, expected 0\n{app.diagnostics()}")


def add_session_arguments(parser):
    """--seed and --steps of a random session, with their defaults from the environment."""
    parser.add_argument("--seed", type=lambda text: int(text, 0),
                        default=int(os.environ.get("KVOTARIUM_MONKEY_SEED", "0"), 0) or None)
    parser.add_argument("--steps", type=int,
                        default=int(os.environ.get("KVOTARIUM_E2E_MONKEY_STEPS", "200")))


def session_seed(name, args):
    """The seed asked for, or a fresh one; printed with the command line that replays it."""
    seed = args.seed if args.seed is not None else random.SystemRandom().getrandbits(63)
    print(f"{name}: seed {seed:#x}, {args.steps} steps; replay with --seed {seed:#x} "
          f"--steps {args.steps}", flush=True)
    return seed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--solver", required=True)
    add_session_arguments(parser)
    args = parser.parse_args()
    seed = session_seed("monkey", args)
    folder = tempfile.mkdtemp(prefix="kv-monkey-")
    program = use_program_arguments(args)

    def body():
        require("xdotool", "xclip")
        run(program, os.path.abspath(args.solver), seed, args.steps, folder)

    return run_test("monkey", body, lambda: shutil.rmtree(folder, ignore_errors=True),
                    replay=f"--seed {seed:#x} --steps {args.steps}")


if __name__ == "__main__":
    sys.exit(main())
