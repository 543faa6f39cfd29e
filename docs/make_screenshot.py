"""Makes docs/screenshot.png: the window with the worked example of the README.

Usage: python3 docs/make_screenshot.py <path to kvotarium> [docs/screenshot.png]
"""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from kvharness import Program, VirtualDisplay  # noqa: E402
from shell_scenarios import write_lists  # noqa: E402


def main():
    program = os.path.abspath(sys.argv[1])
    png = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else
                          os.path.join(os.path.dirname(__file__), "screenshot.png"))
    folder = tempfile.mkdtemp(prefix="kv-screenshot-")
    try:
        write_lists(folder, ["1", "2", "3", "10"])
        with VirtualDisplay(800, 300) as display, \
                Program(display, program, folder, {"LC_ALL": "nb_NO.UTF-8"}) as app:
            window = app.main_window()
            app.pick(window, "ComboBox1", "1")
            app.pick(window, "ComboBox2", downs=1)
            app.pick(window, "ComboBox6", downs=1)
            app.pick(window, "ComboBox3", "1")
            app.pick(window, "ComboBox4", downs=1)
            app.pick(window, "ComboBox5", "2")
            app.click(window, "Edit2")
            time.sleep(0.5)  # let the last paint finish
            display.screenshot(window, png)
            app.close(window)
            app.wait_exit()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(png)


if __name__ == "__main__":
    main()
