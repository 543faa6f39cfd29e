# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end scenarios of the program shell: start-up, the error boxes, closing.

Each scenario starts the real program on its own virtual display in a fresh temporary
working directory. Usage: shell_scenarios.py <scenario> --program <path to kvotarium>
Exit code 0: passed; 1: failed; 77: skipped (a tool is missing).
"""

import argparse
import os
import shutil
import sys
import tempfile

import places
from kvharness import (add_program_arguments, folder_snapshot, HarnessError, Program,
                       require_locale, run_test, use_program_arguments, VirtualDisplay)

DEED = "klarer å åpne én pakke i løpet av"
ANSI = "cp1252"


def expect(what, actual, expected):
    if actual != expected:
        raise HarnessError(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")


def lines(text):
    return text.replace("\r\n", "\n").rstrip("\n").split("\n")


def write_lists(folder, mengde):
    """The four list files as the user keeps them, in Windows-1252 with CR LF."""
    contents = {"mengde.txt": mengde, "enhet.txt": ["kvinner"], "gjerning.txt": [DEED],
                "tidsenhet.txt": ["år"]}
    for name, entries in contents.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write("".join(entry + "\r\n" for entry in entries).encode(ANSI))


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as file:
        return file.read()


def close_and_expect_nothing_written(app, window, folder):
    before = folder_snapshot(folder)
    app.close(window)
    code = app.wait_exit()
    if code != 0:
        raise HarnessError(f"exit code {code}, expected 0; the program wrote:\n{app.output()}")
    expect("the working folder after closing", folder_snapshot(folder), before)


def first_start(program, folder):
    """In an empty folder the four lists are created and the controls are drawn at their
    designed places; picking the entries shows the worked solution; closing ends with exit code
    0 and writes nothing."""
    with VirtualDisplay() as display, Program(display, program, folder) as app:
        window = app.main_window()
        handle, shot = tempfile.mkstemp(prefix="kv-first-start-", suffix=".png")
        os.close(handle)
        try:
            display.client_screenshot(window, shot)
            places.check(places.Image(shot), (0, 0))
        finally:
            os.remove(shot)
        expect("files created", sorted(os.listdir(folder)),
               ["enhet.txt", "gjerning.txt", "mengde.txt", "tidsenhet.txt"])
        expect("mengde.txt", read(folder, "mengde.txt"), b"1\r\n")
        expect("enhet.txt", read(folder, "enhet.txt"), b"kvinner\r\n")
        expect("gjerning.txt", read(folder, "gjerning.txt"), (DEED + "\r\n").encode(ANSI))
        expect("tidsenhet.txt", read(folder, "tidsenhet.txt"), b"\xe5r\r\n")
        if "_NET_WM_ICON(CARDINAL)" not in display.run("xprop", "-id", window, "_NET_WM_ICON"):
            raise HarnessError("the window has no icon")

        for box in ("ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3", "ComboBox4",
                    "ComboBox5"):
            app.pick(window, box, downs=1)
        expect("the worked solution", lines(app.read_text(window, "Memo1")), [
            "Utregning:",
            "1 kvinner : 1 år = x kvinner : 1 år",
            "(1 kvinner · 1 år) : 1 år = x kvinner",
            "x kvinner = (1 kvinner · 1 år) : 1 år",
            "x kvinner = 1 kvinner · 1",
            "x kvinner = 1 kvinner",
        ])
        expect("the answer", app.read_text(window, "Edit2"), f"1 kvinner {DEED} 1 år")
        close_and_expect_nothing_written(app, window, folder)


def zero_time_amount(program, folder):
    """A zero given time amount shows "Floating point division by zero." in a box captioned
    with the title; after OK the program goes on, and the next calculation succeeds, in the
    user's number format."""
    write_lists(folder, ["0", "5", "2"])
    env = {"LC_ALL": "nb_NO.UTF-8"}
    require_locale(env["LC_ALL"])
    with VirtualDisplay() as display, Program(display, program, folder, env) as app:
        window = app.main_window()
        app.pick(window, "ComboBox1", "5")
        app.pick(window, "ComboBox2", downs=1)
        app.pick(window, "ComboBox6", downs=1)
        app.pick(window, "ComboBox4", downs=1)
        app.pick(window, "ComboBox5", "5")
        app.pick(window, "ComboBox3", "0")

        box = app.error_box("kvotarium")
        expect("box caption", box.caption, "kvotarium")
        expect("box text", box.text, "Floating point division by zero.")
        # While the box is up the window takes no input: a quantity typed into it now would
        # show in the next result.
        app.click(window, "ComboBox1")
        display.key("ctrl+a")
        display.type("0")
        box.press_ok()

        app.pick(window, "ComboBox3", "2")
        expect("the worked solution after the failure", lines(app.read_text(window, "Memo1")), [
            "Utregning:",
            "5 kvinner : 2 år = x kvinner : 5 år",
            "(5 kvinner · 5 år) : 2 år = x kvinner",
            "x kvinner = (5 kvinner · 5 år) : 2 år",
            "x kvinner = 5 kvinner · 2,5",
            "x kvinner = 12,5 kvinner",
        ])
        expect("the answer", app.read_text(window, "Edit2"), f"12,5 kvinner {DEED} 5 år")
        close_and_expect_nothing_written(app, window, folder)


def directory_in_place_of_enhet(program, folder):
    """A directory named enhet.txt: "File access denied." shows before the window appears;
    then the window opens with empty boxes, and the program runs on."""
    os.mkdir(os.path.join(folder, "enhet.txt"))
    with VirtualDisplay() as display, Program(display, program, folder) as app:
        box = app.error_box("kvotarium")
        if app.find_window("Kvotarium") is not None:
            raise HarnessError("the main window is up while the creation failure is shown")
        expect("box text", box.text, "File access denied.")
        box.press_ok()

        window = app.main_window()
        expect("mengde.txt, handled before enhet.txt", read(folder, "mengde.txt"), b"1\r\n")
        expect("files after the failure", sorted(os.listdir(folder)), ["enhet.txt", "mengde.txt"])
        # With entries in the boxes, these picks would select all six and calculate.
        for box_name in ("ComboBox1", "ComboBox3", "ComboBox5"):
            app.pick(window, box_name, "1")
        for box_name in ("ComboBox2", "ComboBox6", "ComboBox4"):
            app.pick(window, box_name, downs=1)
        expect("the memo, with empty boxes", lines(app.read_text(window, "Memo1")), ["Utregning"])
        close_and_expect_nothing_written(app, window, folder)


def renamed_executable(program, folder):
    """A copy of the program named Kvo.Tarium.bin captions its boxes "Kvo"; the window keeps
    its own caption."""
    bin_folder = tempfile.mkdtemp(prefix="kv-bin-")
    try:
        renamed = os.path.join(bin_folder, "Kvo.Tarium.bin")
        shutil.copy2(program, renamed)
        os.mkdir(os.path.join(folder, "enhet.txt"))
        with VirtualDisplay() as display, Program(display, renamed, folder) as app:
            box = app.error_box("Kvo")
            expect("box caption", box.caption, "Kvo")
            expect("box text", box.text, "File access denied.")
            box.press_ok()
            window = app.main_window()
            expect("window caption", app.name(window), "Kvotarium")
            close_and_expect_nothing_written(app, window, folder)
    finally:
        shutil.rmtree(bin_folder, ignore_errors=True)


SCENARIOS = {
    "first_start": first_start,
    "zero_time_amount": zero_time_amount,
    "directory_in_place_of_enhet": directory_in_place_of_enhet,
    "renamed_executable": renamed_executable,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    add_program_arguments(parser)
    args = parser.parse_args()
    program = use_program_arguments(args)
    folder = tempfile.mkdtemp(prefix=f"kv-{args.scenario}-")
    return run_test(args.scenario, lambda: SCENARIOS[args.scenario](program, folder),
                    lambda: shutil.rmtree(folder, ignore_errors=True))


if __name__ == "__main__":
    sys.exit(main())
