# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the screenshots in docs/: the window with the worked example of the README.

Usage: python3 docs/make_screenshot.py <path to kvotarium> [options]

  (no options)                  docs/screenshot.png
  --scale 2                     docs/screenshot-2x.png: the window at a scale factor of 2
  --theme-switch                docs/screenshot-light.png and docs/screenshot-dark.png: one
                                running window, photographed under a light desktop theme and
                                again after the desktop switched to a dark one (the qt6ct
                                platform theme, which applies a changed setting live)
  --out PNG [PNG]               other file names

Each starts the real program on a virtual X display (tests/e2e/kvharness.py) in a fresh folder,
picks the example's entries with the keyboard and the mouse as a user does, and saves the
window with its frame.
"""
import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from kvharness import CONTROL_POINTS, Program, VirtualDisplay, require  # noqa: E402
from shell_scenarios import write_lists  # noqa: E402

DOCS = os.path.dirname(os.path.abspath(__file__))

# qt6ct's settings: the Fusion style, and either the style's own (light) palette or a colour
# scheme that qt6ct ships.
QT6CT_LIGHT = "[Appearance]\nstyle=Fusion\ncustom_palette=false\n"
QT6CT_DARK = ("[Appearance]\nstyle=Fusion\ncustom_palette=true\n"
              "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\n")


def write_qt6ct(config_home, settings):
    folder = os.path.join(config_home, "qt6ct")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "qt6ct.conf.new"), "w") as file:
        file.write(settings)
    os.replace(os.path.join(folder, "qt6ct.conf.new"), os.path.join(folder, "qt6ct.conf"))


def fill_example(app, display, window, scale):
    """1 kvinner klarer å åpne én pakke i løpet av 1 år; hvor mange ... 2 år."""
    def pick(box, text=None, downs=0):
        x, y = CONTROL_POINTS[box]
        display.activate(window)
        display.click(window, x * scale, y * scale)
        if text is not None:
            display.key("ctrl+a")
            display.type(text)
        for _ in range(downs):
            display.key("Down")

    pick("ComboBox1", "1")
    pick("ComboBox2", downs=1)
    pick("ComboBox6", downs=1)
    pick("ComboBox3", "1")
    pick("ComboBox4", downs=1)
    pick("ComboBox5", "2")
    x, y = CONTROL_POINTS["Edit2"]
    display.click(window, x * scale, y * scale)
    time.sleep(0.5)  # let the last paint finish


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--theme-switch", action="store_true")
    parser.add_argument("--out", nargs="+")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if args.theme_switch:
        names = ["screenshot-light.png", "screenshot-dark.png"]
    else:
        names = ["screenshot.png" if args.scale == 1 else f"screenshot-{args.scale}x.png"]
    pngs = [os.path.abspath(p) for p in args.out] if args.out else \
        [os.path.join(DOCS, name) for name in names]

    folder = tempfile.mkdtemp(prefix="kv-screenshot-")
    config_home = tempfile.mkdtemp(prefix="kv-screenshot-config-")
    env = {"LC_ALL": "nb_NO.UTF-8"}
    if args.scale != 1:
        env["QT_SCALE_FACTOR"] = str(args.scale)
    if args.theme_switch:
        require("qt6ct")
        write_qt6ct(config_home, QT6CT_LIGHT)
        env.update({"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config_home})
    try:
        write_lists(folder, ["1", "2", "3", "10"])
        with VirtualDisplay(800 * args.scale, 300 * args.scale) as display, \
                Program(display, program, folder, env) as app:
            window = app.main_window()
            fill_example(app, display, window, args.scale)
            display.screenshot(window, pngs[0])
            if args.theme_switch:
                write_qt6ct(config_home, QT6CT_DARK)
                # qt6ct reads its settings again three seconds after they change.
                time.sleep(5)
                display.screenshot(window, pngs[1])
            app.close(window)
            app.wait_exit()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(config_home, ignore_errors=True)
    print("\n".join(pngs))


if __name__ == "__main__":
    main()
