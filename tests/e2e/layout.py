# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's window as its tests see it: its caption, its size and its controls, in one
place for every harness (kvharness.py, monkey.py, wayland_scenarios.py, wineharness.py) and for
the C++ window tests, which get it as a header made from this file (tests/window/design_header.py).
The tests hold the design here, apart from the program's own table of controls, so that a control
put in the wrong place there fails them.

The window has no layout manager: each control sits at a fixed place in the client area, in
pixels at 96 dpi, and the controls are listed here in the order Tab visits them.
"""

from collections import namedtuple

CAPTION = "Kvotarium"
CLIENT_SIZE = (681, 190)  # width, height
FONT = ("Tahoma", 11)  # face, height of its characters in pixels

# place: (left, top, width, height); text: what it shows at first (None: nothing); role: what
# it stands for (None: Button1, the recalculation's hidden trigger, never seen or reached);
# spoken: how assistive technology names and describes it (the window has no labels, and a
# description leads with the role, since on Linux a combo box's name is announced as its text).
Control = namedtuple("Control", "name place text role spoken")

CONTROLS = [
    Control("ComboBox1", (8, 8, 62, 21), "mengde", "quantity",
            ("mengde", "mengde: hvor mange det gjelder i det som er gitt")),
    Control("Edit1", (8, 37, 434, 21), None, "question line",
            ("spørsmål", "spørsmålet, bygd av enheten og gjerningen")),
    Control("Edit3", (516, 37, 157, 21), None, "time unit of the question",
            ("tidsenhet i spørsmålet", "tidsenheten som spørsmålet gjelder")),
    Control("ComboBox3", (448, 8, 62, 21), "mengde", "given time",
            ("gitt tid", "gitt tid: tiden i det som er gitt")),
    Control("ComboBox5", (448, 37, 62, 21), "mengde", "asked time",
            ("spurt tid", "spurt tid: tiden spørsmålet gjelder")),
    Control("Edit2", (8, 159, 601, 21), None, "answer",
            ("svar", "svaret på spørsmålet, som en setning")),
    Control("ComboBox2", (76, 8, 81, 21), "enhet", "unit",
            ("enhet", "enhet: hva mengden teller, for eksempel kvinner")),
    Control("ComboBox4", (516, 8, 157, 21), "tidsenhet", "time unit",
            ("tidsenhet", "tidsenhet: enheten for begge tidene, for eksempel år")),
    Control("ComboBox6", (163, 8, 279, 21), "gjerning", "deed",
            ("gjerning", "gjerning: hva enheten gjør i den gitte tiden")),
    Control("Memo1", (8, 66, 665, 87), "Utregning", "worked solution",
            ("utregning", "utregningen steg for steg")),
    Control("Button1", (296, 208, 75, 25), "Button1", None, None),
    Control("Button2", (615, 159, 58, 23), "Om", "about box",
            ("Om", "om Kvotarium: navn og versjon")),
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
