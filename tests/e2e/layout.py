# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's window as the end-to-end tests see it: its caption, its size and its controls,
in one place for every harness (kvharness.py, monkey.py, wayland_scenarios.py).

The window has no layout manager: each control sits at a fixed place in the client area, in
pixels at 96 dpi, and the controls are listed here in the order Tab visits them.
"""

from collections import namedtuple

CAPTION = "Kvotarium"
CLIENT_SIZE = (681, 190)  # width, height

# place: (left, top, width, height); text: what it shows at first (None: nothing); role: what
# it stands for (None: Button1, the recalculation's hidden trigger, never seen or reached).
Control = namedtuple("Control", "name place text role")

CONTROLS = [
    Control("ComboBox1", (8, 8, 62, 21), "mengde", "quantity"),
    Control("Edit1", (8, 37, 434, 21), None, "question line"),
    Control("Edit3", (516, 37, 157, 21), None, "time unit of the question"),
    Control("ComboBox3", (448, 8, 62, 21), "mengde", "given time"),
    Control("ComboBox5", (448, 37, 62, 21), "mengde", "asked time"),
    Control("Edit2", (8, 159, 601, 21), None, "answer"),
    Control("ComboBox2", (76, 8, 81, 21), "enhet", "unit"),
    Control("ComboBox4", (516, 8, 157, 21), "tidsenhet", "time unit"),
    Control("ComboBox6", (163, 8, 279, 21), "gjerning", "deed"),
    Control("Memo1", (8, 66, 665, 87), "Utregning", "worked solution"),
    Control("Button1", (296, 208, 75, 25), "Button1", None),
    Control("Button2", (615, 159, 58, 23), "Om", "about box"),
]
BY_NAME = {control.name: control for control in CONTROLS}

# The drop-down boxes in the order of the problem's roles (quantity, unit, given time, time
# unit, asked time, deed: ComboBox1 to ComboBox6), with the word list that fills each.
BOXES = [("ComboBox1", "mengde.txt"), ("ComboBox2", "enhet.txt"), ("ComboBox3", "mengde.txt"),
         ("ComboBox4", "tidsenhet.txt"), ("ComboBox5", "mengde.txt"),
         ("ComboBox6", "gjerning.txt")]
# The fields the program writes and the user reads.
FIELDS = ["Edit1", "Edit2", "Edit3", "Memo1"]
ABOUT_BUTTON = "Button2"


def place(name):
    return BY_NAME[name].place


def initial_text(name):
    return BY_NAME[name].text or ""


def click_point(name):
    """Where a user clicks on a control: a drop-down box in its text field, well left of the
    arrow, any other control in its middle."""
    left, top, width, height = place(name)
    if name.startswith("ComboBox"):
        return left + 12, top + height // 2
    return left + width // 2, top + height // 2
