# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the screenshots of the Windows build in docs/: kvotarium.exe under Wine with the worked
example of the README, and its error box for a zero time amount.

Usage: python3 docs/make_screenshot_windows.py [--build build/windows] [--out PNG PNG]
                                                [--letters PNG]

  docs/screenshot-windows.png         the window with the example
  docs/screenshot-windows-error.png   the same window with the box "Floating point division by
                                      zero." in front of it
  --letters docs/letters/windows.png  instead, the window with the entries "Åsane-elever" and
                                      "åpner Øya-æsker", the marks on capitals that a field may
                                      cut, as Windows draws them (what the page is held against)

The program runs on a Wine desktop of its own (tests/e2e/wineharness.py: Xvfb, openbox, a
Norwegian keyboard, the prefix wine-e2e of the build folder with Wine's Tahoma) in a fresh
folder, under nb_NO. The entries are picked with the keyboard and the mouse as a user picks them,
each step read back through our probe; the pictures show the window with openbox's frame.
"""
import argparse
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

DOCS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(DOCS)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import wineharness  # noqa: E402
from shell_scenarios import write_lists  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, "bench", "startup"))
from measure_wine import find, wine_command  # noqa: E402


def fill_example(app):
    """1 kvinner klarer å åpne én pakke i løpet av 1 år; hvor mange ... 2 år (with the letters'
    lists, 1 Åsane-elever åpner Øya-æsker 1 år)."""
    app.pick("ComboBox1", "1")
    app.pick("ComboBox2", downs=1)
    app.pick("ComboBox6", downs=1)
    app.pick("ComboBox3", "1")
    app.pick("ComboBox4", downs=1)
    app.pick("ComboBox5", "2")
    app.click("Edit2")


@contextlib.contextmanager
def program_on_desktop(build, program, probe, write):
    """(desktop, app, window): the program under Wine on a desktop of its own, started in a fresh
    folder of lists that Write(folder) fills, its main window shown; both go when the block ends,
    the program first, which must end with 0."""
    work = tempfile.mkdtemp(prefix="kv-screenshot-windows-")
    folder = os.path.join(work, "lists")
    os.mkdir(folder)
    state = os.path.join(work, "desktop.json")
    try:
        write(folder)
        wineharness.desktop_up(wine_command(build), probe, os.path.join(build, "wine-e2e"),
                               state)
        with wineharness.WineDesktop(state, probe) as desktop, \
                wineharness.WineProgram(desktop, program, folder, "nb_NO.UTF-8") as app:
            window = str(app.wait_main_window()["x11"])
            yield desktop, app, window
            code = app.close()
            if code != 0:
                raise SystemExit(f"the program ended with {code}")
    finally:
        wineharness.desktop_down(state)
        shutil.rmtree(work, ignore_errors=True)


def letters_picture(build, program, probe, png):
    def write(folder):
        write_lists(folder, ["1", "2"])
        for name, entry in (("enhet.txt", "Åsane-elever"), ("gjerning.txt", "åpner Øya-æsker")):
            with open(os.path.join(folder, name), "wb") as file:
                file.write((entry + "\r\n").encode("cp1252"))

    with program_on_desktop(build, program, probe, write) as (desktop, app, window):
        fill_example(app)  # the same picks: the first entry of each list
        time.sleep(0.5)  # let the last paint finish
        desktop.display.screenshot(window, png)
    print(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--out", nargs=2, default=[
        os.path.join(DOCS, "screenshot-windows.png"),
        os.path.join(DOCS, "screenshot-windows-error.png")])
    parser.add_argument("--letters", metavar="PNG")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = find(build, "kvotarium.exe")
    probe = find(build, "winprobe.exe")
    if args.letters:
        letters_picture(build, program, probe, os.path.abspath(args.letters))
        return
    window_png, error_png = (os.path.abspath(p) for p in args.out)

    def write(folder):
        write_lists(folder, ["1", "2", "3", "10", "0"])

    with program_on_desktop(build, program, probe, write) as (desktop, app, window):
        fill_example(app)
        time.sleep(0.5)  # let the last paint finish
        desktop.display.screenshot(window, window_png)

        app.pick("ComboBox3", "0")
        box = app.wait_box(wineharness.ERROR_CAPTION)
        entry = next(w for w in app.visible_windows() if w["hwnd"] == box.hwnd)
        # Windows centres a message box on its owner; under openbox it lands anywhere, and a moved
        # Wine window is not drawn again on Xvfb. So the box is photographed where it is and laid
        # over the middle of the window's picture, as Windows shows it.
        time.sleep(0.5)
        behind_png, box_png = error_png + ".window.png", error_png + ".box.png"
        desktop.display.screenshot(window, behind_png)
        desktop.display.screenshot(str(entry["x11"]), box_png)
        subprocess.run(["convert", behind_png, box_png, "-gravity", "center", "-composite",
                        error_png], check=True, timeout=60)
        os.unlink(behind_png)
        os.unlink(box_png)
        box.press_ok()
    print(window_png)
    print(error_png)


if __name__ == "__main__":
    main()
