# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program while the desktop switches from a light to a dark theme.

The desktop's theme reaches Qt through a platform theme; qt6ct is one that applies a changed
setting to running programs, as the desktops' own do. The program starts under a light
palette; then the settings switch to a dark colour scheme, and the fields that take the
button face colour must follow it on screen, with their text still readable.

Usage: theme_scenarios.py <scenario> --program <path to kvotarium>
Exit code 0: passed; 1: failed; 77: skipped (qt6ct or a display tool is missing).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import kvharness
from kvharness import (add_program_arguments, HarnessError, poll, Program, require, run_test, Skip,
                       use_program_arguments, VirtualDisplay)
from shell_scenarios import expect

QT6CT_LIGHT = "[Appearance]\nstyle=Fusion\ncustom_palette=false\n"
QT6CT_DARK = ("[Appearance]\nstyle=Fusion\ncustom_palette=true\n"
              "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\n")
# darker.conf's active colours, in QPalette's role order: the button face is the second, the
# text the seventh.
DARK_BUTTON_FACE = (0x42, 0x42, 0x45)
DARK_TEXT = (0xff, 0xff, 0xff)
# A point of each field where a fresh window draws no text (client pixels): the empty edits,
# the memo below its one line, and the text fields of two boxes right of their texts.
EMPTY_FIELD_POINTS = {"Edit1": (420, 47), "Edit3": (660, 47), "Edit2": (590, 169),
                      "Memo1": (650, 140), "ComboBox6": (400, 18), "ComboBox4": (640, 18)}


def write_qt6ct(config_home, settings):
    folder = os.path.join(config_home, "qt6ct")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "qt6ct.conf.new"), "w") as file:
        file.write(settings)
    os.replace(os.path.join(folder, "qt6ct.conf.new"), os.path.join(folder, "qt6ct.conf"))


def colours(display, window, points):
    """The colour of the window's pixel at each client point, from one shot of the screen."""
    info = display.run("xwininfo", "-id", window)
    left = int(re.search(r"Absolute upper-left X:\s*(-?\d+)", info).group(1))
    top = int(re.search(r"Absolute upper-left Y:\s*(-?\d+)", info).group(1))
    xwd = subprocess.run(["xwd", "-silent", "-root"], env=display.env, capture_output=True,
                         timeout=20, check=True).stdout
    result = {}
    for name, (x, y) in points.items():
        text = subprocess.run(["convert", "xwd:-", "-crop", f"1x1+{left + x}+{top + y}",
                               "-depth", "8", "txt:-"], input=xwd, capture_output=True,
                              timeout=20, check=True).stdout.decode()
        rgb = re.search(r"\((\d+),(\d+),(\d+)", text.splitlines()[-1])
        result[name] = tuple(int(v) for v in rgb.groups())
    return result


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def light_to_dark(program, folder, config_home):
    """The window starts light; the desktop switches to dark; the empty fields take the dark
    button face, the window's text on them reads at a contrast of at least 4.5, and closing
    still ends the program with exit code 0."""
    require("qt6ct", "xwd", "convert")
    if kvharness.EMULATOR:
        # Debian's qt6ct is not multi-arch: its plug-in exists for this machine only, and a
        # program built for another one cannot load it.
        raise Skip("qt6ct's platform theme is installed for this machine's architecture only")
    write_qt6ct(config_home, QT6CT_LIGHT)
    env = {"QT_QPA_PLATFORMTHEME": "qt6ct", "XDG_CONFIG_HOME": config_home}
    with VirtualDisplay() as display, Program(display, program, folder, env) as app:
        window = app.main_window()
        time.sleep(0.5)  # let the first paint finish
        for name, rgb in colours(display, window, EMPTY_FIELD_POINTS).items():
            if luminance(rgb) < 0.5:
                raise HarnessError(f"{name} is not light at the start: {rgb}")

        write_qt6ct(config_home, QT6CT_DARK)
        # qt6ct reads its settings again a few seconds after they change.
        dark = poll("the fields to follow the dark theme", lambda: (
            lambda c: c if all(rgb == DARK_BUTTON_FACE for rgb in c.values()) else None)(
                colours(display, window, EMPTY_FIELD_POINTS)), timeout=20, interval=0.5)
        for name, rgb in dark.items():
            if contrast(DARK_TEXT, rgb) < 4.5:
                raise HarnessError(f"{name}: the text on {rgb} has a contrast of "
                                   f"{contrast(DARK_TEXT, rgb):.2f}")
        app.close(window)
        expect("exit code", app.wait_exit(), 0)


SCENARIOS = {f.__name__: f for f in (light_to_dark,)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    add_program_arguments(parser)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="kv-e2e-")
    config_home = tempfile.mkdtemp(prefix="kv-e2e-config-")
    program = use_program_arguments(args)

    def cleanup():
        shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(config_home, ignore_errors=True)

    return run_test(args.scenario,
                    lambda: SCENARIOS[args.scenario](program, folder, config_home), cleanup)


if __name__ == "__main__":
    sys.exit(main())
