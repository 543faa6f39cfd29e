# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end scenarios of kvotarium.exe under Wine: the window, the lists, the worked
solution, the error boxes, the Om box and closing, read through our probe (wineharness.py).

Each scenario starts the real program on the shared Wine desktop (the CTest fixture
wine_desktop) in a fresh temporary working folder, under a Windows locale chosen through
LANG/LC_ALL: nb_NO.UTF-8 gives code page 1252 and the decimal symbol ",", en_US.UTF-8 gives ".".
Usage: windows_scenarios.py <scenario> --program <kvotarium.exe> --probe <winprobe.exe>
                            --desktop <state file of wineharness.py up> --version <x.y.z>
Exit code 0: passed; 1: failed; 77: skipped (a tool is missing).
"""

import argparse
import os
import shutil
import sys
import tempfile

import layout
from kvharness import folder_snapshot, HarnessError, run_test
from shell_scenarios import DEED, expect, lines, read, write_lists
from wineharness import ERROR_CAPTION, OM_CAPTION, WineDesktop, WineProgram

NB = "nb_NO.UTF-8"
EN = "en_US.UTF-8"

# What each control is made of on Windows: the standard controls.
CLASSES = {"ComboBox": "ComboBox", "Edit": "Edit", "Memo": "Edit", "Button": "Button"}
ES_MULTILINE = 0x4
WS_HSCROLL = 0x00100000
WS_VSCROLL = 0x00200000


def solution(quantity, unit, given, time_unit, asked, ratio, answer):
    return [
        "Utregning:",
        f"{quantity} {unit} : {given} {time_unit} = x {unit} : {asked} {time_unit}",
        f"({quantity} {unit} · {asked} {time_unit}) : {given} {time_unit} = x {unit}",
        f"x {unit} = ({quantity} {unit} · {asked} {time_unit}) : {given} {time_unit}",
        f"x {unit} = {quantity} {unit} · {ratio}",
        f"x {unit} = {answer} {unit}",
    ]


def texts(app):
    return {name: entry["text"] for name, entry in app.controls().items()}


def expect_result(app, memo, answer):
    shown = texts(app)
    if "\r\n" not in shown["Memo1"]:
        raise HarnessError(f"the memo's lines are not ended by CR LF: {shown['Memo1']!r}")
    expect("the worked solution", lines(shown["Memo1"]), memo)
    expect("the answer", shown["Edit2"], answer)


def close_and_expect_nothing_written(app, folder):
    before = folder_snapshot(folder)
    code = app.close()
    if code != 0:
        raise HarnessError(f"exit code {code}, expected 0; the program wrote:\n{app.output()}")
    expect("the working folder after closing", folder_snapshot(folder), before)


def expect_error_box(app, text, owner):
    """The error box: exact caption and text, one OK button, the stop icon; while it is up,
    the window it belongs to takes no input."""
    box = app.wait_box(ERROR_CAPTION)
    expect("box caption", box.caption, ERROR_CAPTION)
    expect("box text", box.text, text)
    expect("box buttons", box.buttons, ["OK"])
    expect(f"box icon (distances {box.icon_distances})", box.icon, "hand")
    if owner is None:
        # During start-up the box belongs to the program's hidden window, and shows alone.
        if box.owner_window is None or box.owner_window["visible"]:
            raise HarnessError(f"the start-up box's owner is not a hidden window: "
                               f"{box.owner_window}")
    else:
        expect("box owner", box.owner, owner["hwnd"])
        windows = {w["hwnd"]: w for w in app.visible_windows()}
        expect("the window enabled while the box is up", windows[owner["hwnd"]]["enabled"],
               False)
    return box


def first_start(ctx):
    """In an empty folder the window maps with its twelve standard controls in place and their
    first texts; the four lists are created in Windows-1252 with CR LF; picking every box's
    entry shows the worked solution; closing ends with exit code 0 and writes nothing."""
    with ctx.program(NB) as app:
        main = app.wait_main_window()
        expect("caption", main["text"], layout.CAPTION)
        expect("client area", tuple(main["client"][2:]), layout.CLIENT_SIZE)
        expect("files created", sorted(os.listdir(ctx.folder)),
               ["enhet.txt", "gjerning.txt", "mengde.txt", "tidsenhet.txt"])
        expect("mengde.txt", read(ctx.folder, "mengde.txt"), b"1\r\n")
        expect("enhet.txt", read(ctx.folder, "enhet.txt"), b"kvinner\r\n")
        expect("gjerning.txt", read(ctx.folder, "gjerning.txt"),
               b"klarer \xe5 \xe5pne \xe9n pakke i l\xf8pet av\r\n")
        expect("tidsenhet.txt", read(ctx.folder, "tidsenhet.txt"), b"\xe5r\r\n")

        lists = {"mengde.txt": ["1"], "enhet.txt": ["kvinner"], "gjerning.txt": [DEED],
                 "tidsenhet.txt": ["år"]}
        controls = app.controls()  # in Z order, which is the tab order
        for control in layout.CONTROLS:
            entry = controls[control.name]
            kind = control.name.rstrip("0123456789")
            expect(f"{control.name} class", entry["class"].lower(), CLASSES[kind].lower())
            expect(f"{control.name} place", tuple(entry["rect"]), control.place)
            expect(f"{control.name} text", entry["text"], layout.initial_text(control.name))
            shown = control.role is not None
            expect(f"{control.name} visible", entry["visible"], shown)
            expect(f"{control.name} enabled", entry["enabled"], shown)
        for name, list_name in layout.BOXES:
            expect(f"{name} list", controls[name]["items"], lists[list_name])
            expect(f"{name} selected entry", controls[name]["index"], -1)
        memo = controls["Memo1"]["style"]
        expect("the memo is multi-line, without scroll bars",
               (bool(memo & ES_MULTILINE), bool(memo & (WS_HSCROLL | WS_VSCROLL))), (True, False))

        for name in ("ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3", "ComboBox4",
                     "ComboBox5"):
            picked = app.pick(name, downs=1)
            expect(f"{name} after Down", (picked["index"], picked["text"]),
                   (0, picked["items"][0]))
        expect_result(app, solution(1, "kvinner", 1, "år", 1, 1, 1), f"1 kvinner {DEED} 1 år")
        expect("the question line", texts(app)["Edit1"], f", hvor mange kvinner {DEED}")
        close_and_expect_nothing_written(app, ctx.folder)


def typed_with_completion(ctx):
    """Typing on a Norwegian keyboard: æøå and é (a dead key) arrive as typed, completion
    picks the first entry a typed text begins (the typed part keeps its letters), and the
    result uses the decimal symbol of nb-NO, ","."""
    write_lists(ctx.folder, ["5", "2", "12"])
    for name, entries in (("enhet.txt", ["kvinner", "ørner"]),
                          ("tidsenhet.txt", ["døgn", "år", "århundre"])):
        with open(os.path.join(ctx.folder, name), "wb") as file:
            file.write("".join(e + "\r\n" for e in entries).encode("cp1252"))
    with ctx.program(NB) as app:
        app.wait_main_window()
        app.pick("ComboBox1", "5")
        app.pick("ComboBox2", "Ø")
        expect("ComboBox2 completed", app.state("ComboBox2"), ("Ørner", (1, 5), 1))
        app.pick("ComboBox6", "klarer å åpne é")
        expect("ComboBox6 completed", app.state("ComboBox6"), (DEED, (15, len(DEED)), 0))
        app.pick("ComboBox3", "2")
        app.pick("ComboBox4", "å")
        expect("ComboBox4 completed", app.state("ComboBox4"), ("år", (1, 2), 1))
        app.pick("ComboBox5", "5")
        shown = texts(app)
        expect("the question line", shown["Edit1"], f", hvor mange Ørner {DEED}")
        expect("the time-unit echo", shown["Edit3"], "år")
        expect_result(app, solution(5, "Ørner", 2, "år", 5, "2,5", "12,5"),
                      f"12,5 Ørner {DEED} 5 år")
        close_and_expect_nothing_written(app, ctx.folder)


def typed_text_stays_visible(ctx):
    """A quantity typed over a box's first text ("mengde") stays in sight once the focus has
    moved on: the box's field shows more than its background."""
    write_lists(ctx.folder, ["1", "2"])
    with ctx.program(NB) as app:
        app.wait_main_window()
        for name in ("ComboBox1", "ComboBox3", "ComboBox5"):
            app.pick(name, "2")
        app.click("Edit2")
        for name in ("ComboBox1", "ComboBox3", "ComboBox5"):
            entry = app.control(name)
            expect(f"{name} text", entry["text"], "2")
            colours = ctx.desktop.probe.ask("colours", entry["edit"])["colours"]
            if colours < 2:
                raise HarnessError(f"{name} holds {entry['text']!r} but shows a blank field")
        close_and_expect_nothing_written(app, ctx.folder)


def zero_time_amount(ctx):
    """A zero given time amount: "Floating point division by zero." in a box captioned exactly
    "kvotarium" with the stop icon, owned by the window; after OK the program goes on, and the
    next calculation succeeds in the number format of nb-NO."""
    write_lists(ctx.folder, ["0", "5", "2"])
    with ctx.program(NB) as app:
        main = app.wait_main_window()
        app.pick("ComboBox1", "5")
        for name in ("ComboBox2", "ComboBox6", "ComboBox4"):
            app.pick(name, downs=1)
        app.pick("ComboBox5", "5")
        app.pick("ComboBox3", "0")
        box = expect_error_box(app, "Floating point division by zero.", main)
        box.press_ok()
        expect("ComboBox3 after the failure", app.state("ComboBox3")[0::2], ("0", 0))

        app.pick("ComboBox3", "2")
        expect_result(app, solution(5, "kvinner", 2, "år", 5, "2,5", "12,5"),
                      f"12,5 kvinner {DEED} 5 år")
        close_and_expect_nothing_written(app, ctx.folder)


def not_a_number_in_english(ctx):
    """A quantity that is no number: "'abc' is not a valid floating point value." and, after
    OK, the next calculation in the number format of en-US, "."."""
    write_lists(ctx.folder, ["abc", "5", "2"])
    with ctx.program(EN) as app:
        main = app.wait_main_window()
        for name in ("ComboBox2", "ComboBox6", "ComboBox4"):
            app.pick(name, downs=1)
        app.pick("ComboBox3", "2")
        app.pick("ComboBox5", "5")
        app.pick("ComboBox1", "a")
        box = expect_error_box(app, "'abc' is not a valid floating point value.", main)
        box.press_ok()
        expect("the memo after the failure", lines(texts(app)["Memo1"]), ["Utregning"])
        app.pick("ComboBox1", "5")
        expect_result(app, solution(5, "kvinner", 2, "år", 5, "2.5", "12.5"),
                      f"12.5 kvinner {DEED} 5 år")
        close_and_expect_nothing_written(app, ctx.folder)


def directory_in_place_of_enhet(ctx):
    """A folder named enhet.txt: "File access denied." shows before the window does; then the
    window opens with empty lists, and the program runs on."""
    os.mkdir(os.path.join(ctx.folder, "enhet.txt"))
    with ctx.program(NB) as app:
        box = expect_error_box(app, "File access denied.", None)
        if app.find(layout.CAPTION, box=False) is not None:
            raise HarnessError("the main window is up while the creation failure is shown")
        box.press_ok()
        app.wait_main_window()
        expect("mengde.txt, handled before enhet.txt", read(ctx.folder, "mengde.txt"), b"1\r\n")
        expect("files after the failure", sorted(os.listdir(ctx.folder)),
               ["enhet.txt", "mengde.txt"])
        controls = app.controls()
        expect("the lists", [controls[name]["count"] for name, _ in layout.BOXES], [0] * 6)
        close_and_expect_nothing_written(app, ctx.folder)


def locked_list_file(ctx):
    """A list file that another program holds open without sharing: "Cannot open file "…". "
    with the full Windows path and the system's text for the sharing violation (error 32),
    before the window shows; then the program runs on."""
    write_lists(ctx.folder, ["1"])
    probe = ctx.desktop.probe
    windows_folder = "Z:" + ctx.folder.replace("/", "\\")
    probe.ask("lock", windows_folder + "\\enhet.txt")
    try:
        reason = probe.ask("message", 32)["text"]
        while reason and (reason[-1] in ". " or ord(reason[-1]) < 0x20):
            reason = reason[:-1]
        expected = f'Cannot open file "{windows_folder}\\enhet.txt". {reason}.'
        with ctx.program(NB) as app:
            box = expect_error_box(app, expected, None)
            box.press_ok()
            app.wait_main_window()
            close_and_expect_nothing_written(app, ctx.folder)
    finally:
        probe.ask("unlock")


def om_box(ctx):
    """The "Om" button shows a box about the program with the information icon; after OK the
    window goes on; Alt+F4 ends the program with exit code 0."""
    with ctx.program(NB) as app:
        main = app.wait_main_window()
        app.click("Button2", focus=False)
        box = app.wait_box(OM_CAPTION)
        expect("box caption", box.caption, OM_CAPTION)
        expect("box text", box.text.replace("\r\n", "\n"),
               f"Kvotarium {ctx.version}\n\nSetter opp og løser reguladetri-oppgaver på norsk, "
               "med utregningen steg for steg.")
        expect(f"box icon (distances {box.icon_distances})", box.icon, "asterisk")
        expect("box owner", box.owner, main["hwnd"])
        box.press_ok()
        before = folder_snapshot(ctx.folder)
        app.activate()
        app.desktop.display.key("alt+F4")
        code = app.process.wait(timeout=30)
        expect("exit code after Alt+F4", code, 0)
        expect("the working folder after closing", folder_snapshot(ctx.folder), before)


SCENARIOS = {
    "first_start": first_start,
    "typed_with_completion": typed_with_completion,
    "typed_text_stays_visible": typed_text_stays_visible,
    "zero_time_amount": zero_time_amount,
    "not_a_number_in_english": not_a_number_in_english,
    "directory_in_place_of_enhet": directory_in_place_of_enhet,
    "locked_list_file": locked_list_file,
    "om_box": om_box,
}


class Context:
    """What a scenario works with: the desktop, a fresh folder, the program to start."""

    def __init__(self, desktop, executable, folder, version):
        self.desktop = desktop
        self.executable = executable
        self.folder = folder
        self.version = version

    def program(self, locale):
        return WineProgram(self.desktop, self.executable, self.folder, locale)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--program", required=True, help="path to kvotarium.exe")
    parser.add_argument("--probe", required=True, help="path to winprobe.exe")
    parser.add_argument("--desktop", required=True, help="state file of wineharness.py up")
    parser.add_argument("--version", required=True, help="the program's version")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix=f"kv-win-{args.scenario}-")

    def body():
        with WineDesktop(args.desktop, os.path.abspath(args.probe)) as desktop:
            SCENARIOS[args.scenario](Context(desktop, os.path.abspath(args.program), folder,
                                             args.version))

    return run_test(args.scenario, body, lambda: shutil.rmtree(folder, ignore_errors=True))


if __name__ == "__main__":
    sys.exit(main())
