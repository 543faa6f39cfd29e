# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program as a native Wayland client, under weston's headless backend.

A headless compositor has no input devices, so these scenarios check what can be seen from
outside: the protocol trace (WAYLAND_DEBUG=1: which toplevels the program creates, with which
titles, and whether it maps them), screenshots of the compositor's output (weston-screenshooter,
through weston's debug protocol) and the files. The program is ended as the session ends it at
logout, with SIGTERM, which it turns into an orderly end with exit code 0.

Usage: wayland_scenarios.py <scenario> --program <path to kvotarium> [--keep DIR]
Exit code 0: passed; 1: failed; 77: skipped (weston or Qt's Wayland plug-in is missing).
--keep DIR saves the screenshots there.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import kvharness
import layout
import places
from kvharness import (add_program_arguments, folder_snapshot, HarnessError, poll, require,
                       run_test, Skip, use_program_arguments)
from shell_scenarios import DEED, expect, read

OUTPUT = (1024, 768)
WINDOW = layout.CLIENT_SIZE  # the main window's client size at 96 dpi


def qt_has_wayland_plugin():
    for folder in ("/usr/lib/x86_64-linux-gnu/qt6/plugins", "/usr/lib/aarch64-linux-gnu/qt6/plugins",
                   "/usr/lib/qt6/plugins"):
        if os.path.exists(os.path.join(folder, "platforms", "libqwayland-generic.so")):
            return True
    try:
        found = subprocess.run(["qtpaths6", "--plugin-dir"], capture_output=True, text=True,
                               timeout=10).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return False
    return bool(found) and os.path.exists(
        os.path.join(found, "platforms", "libqwayland-generic.so"))


class HeadlessWeston:
    """weston with the headless backend and the pixman renderer, on a socket of its own in a
    runtime folder of its own; the debug protocol on, so that screenshots can be taken."""

    def __init__(self, width=OUTPUT[0], height=OUTPUT[1]):
        self.width, self.height = width, height
        self.runtime = None
        self.socket = f"kv-wayland-{os.getpid()}"
        self._process = None

    @property
    def env(self):
        env = dict(os.environ)
        for name in ("DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR",
                     "WAYLAND_DEBUG"):
            env.pop(name, None)
        env["XDG_RUNTIME_DIR"] = self.runtime
        env["WAYLAND_DISPLAY"] = self.socket
        return env

    def __enter__(self):
        require("weston", "weston-screenshooter", "compare")
        if not qt_has_wayland_plugin():
            raise Skip("Qt's Wayland platform plug-in (qt6-wayland) is not installed")
        self.runtime = tempfile.mkdtemp(prefix="kv-wayland-")
        os.chmod(self.runtime, 0o700)
        self.log = os.path.join(self.runtime, "weston.log")
        self._process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman",
             f"--width={self.width}", f"--height={self.height}", f"--socket={self.socket}",
             "--idle-time=0", "--debug", "--no-config", f"--log={self.log}"],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        try:
            poll("weston's socket", lambda: self._alive() and os.path.exists(
                os.path.join(self.runtime, self.socket)), timeout=20)
            # The shell's own client (panel and background) draws once it is up; a screenshot
            # before that would count the desktop's first paint as the program's.
            time.sleep(1.0)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _alive(self):
        if self._process.poll() is not None:
            raise HarnessError(f"weston ended with {self._process.returncode}:\n"
                               + self.weston_log())
        return True

    def weston_log(self):
        try:
            with open(self.log, errors="replace") as file:
                return file.read()
        except OSError:
            return ""

    def __exit__(self, *exc):
        if self._process is not None and self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)
        return False

    def screenshot(self, png):
        """Saves the whole output as a PNG."""
        folder = tempfile.mkdtemp(dir=self.runtime)
        subprocess.run(["weston-screenshooter"], cwd=folder, env=self.env, timeout=20,
                       check=True, capture_output=True)
        shots = [name for name in os.listdir(folder) if name.endswith(".png")]
        if len(shots) != 1:
            raise HarnessError(f"weston-screenshooter saved {shots}")
        shutil.move(os.path.join(folder, shots[0]), png)
        os.rmdir(folder)
        return png


def changed_pixels(before, after):
    """How many pixels differ between two screenshots of the output."""
    done = subprocess.run(["compare", "-metric", "AE", before, after, "null:"],
                          capture_output=True, text=True, timeout=30)
    if done.returncode not in (0, 1):
        raise HarnessError(f"compare failed: {done.stderr}")
    return int(float(done.stderr.split()[0]))


class WaylandProgram:
    """The program as a Wayland client of the compositor, its protocol trace in a file."""

    def __init__(self, compositor, executable, cwd):
        self.compositor = compositor
        self.executable = executable
        self.cwd = cwd
        self.trace_path = os.path.join(compositor.runtime, "trace.log")
        self.process = None

    def __enter__(self):
        env = self.compositor.env
        env.update({"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "1"})
        if "ASAN_OPTIONS" in env:
            # Qt's Wayland plug-in starts EGL, whose Mesa driver (swrast_dri.so, on a machine
            # that has Mesa) is unloaded before the leak report, and its frames have no frame
            # pointers: only the slow unwinder reaches the loaded libEGL_mesa.so that
            # scripts/lsan-toolkit.supp names. Set here, for this program only, because it makes
            # every allocation slower.
            env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
        with open(self.trace_path, "wb") as trace:
            self.process = subprocess.Popen(kvharness.EMULATOR + [self.executable], cwd=self.cwd,
                                            env=env, stdout=trace, stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        return False

    def trace(self):
        with open(self.trace_path, errors="replace") as file:
            return file.read()

    def mapped_toplevels(self):
        """The titles of the toplevels the program has mapped, in order: toplevels whose
        surface got a buffer and a commit after acknowledging the first configure."""
        surface_of = {}    # xdg_surface id -> wl_surface id
        toplevel_of = {}   # xdg_toplevel id -> xdg_surface id
        title = {}         # xdg_toplevel id -> title
        acked = set()      # xdg_surface ids that acknowledged a configure
        attached = set()   # wl_surface ids with a buffer attached since the ack
        mapped = []
        for line in self.trace().splitlines():
            if "->" not in line:
                continue
            if m := re.search(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)",
                              line):
                surface_of[m[1]] = m[2]
                acked.discard(m[1])
            elif m := re.search(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)",
                                line):
                toplevel_of[m[2]] = m[1]
                title.pop(m[2], None)
            elif m := re.search(r'xdg_toplevel@(\d+)\.set_title\("(.*)"\)', line):
                title[m[1]] = m[2]
            elif m := re.search(r"xdg_surface@(\d+)\.ack_configure\(", line):
                acked.add(m[1])
            elif m := re.search(r"wl_surface@(\d+)\.attach\(wl_buffer@\d+,", line):
                attached.add(m[1])
            elif m := re.search(r"wl_surface@(\d+)\.commit\(\)", line):
                for toplevel, xdg_surface in toplevel_of.items():
                    if (surface_of.get(xdg_surface) == m[1] and xdg_surface in acked
                            and m[1] in attached and toplevel in title
                            and (toplevel, title[toplevel]) not in mapped):
                        mapped.append((toplevel, title[toplevel]))
        return [name for _, name in mapped]

    def app_ids(self):
        return re.findall(r'-> xdg_toplevel@\d+\.set_app_id\("(.*)"\)', self.trace())

    def wait_mapped(self, title, timeout=30):
        def seen():
            if self.process.poll() is not None:
                raise HarnessError(f"the program ended with {self.process.returncode}:\n"
                                   + self.trace()[-3000:])
            return title in self.mapped_toplevels()
        poll(f"a mapped toplevel titled {title!r}", seen, timeout=timeout)
        # Mapped is not yet painted on the output: give the compositor a few frames.
        time.sleep(0.7)

    def output(self):
        """What the program wrote besides the protocol trace."""
        return "\n".join(line for line in self.trace().splitlines()
                         if not re.match(r"\[\s*\d+\.\d+\]", line))

    def end_session(self, timeout=15):
        """Asks the program to end as logout does (SIGTERM) and expects exit code 0."""
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the program did not end within {timeout} s of SIGTERM") \
                from None
        if code != 0:
            raise HarnessError(f"exit code {code}, expected 0; the program wrote:\n"
                               + self.output()[-4000:])


def shoot(compositor, name, keep):
    path = os.path.join(compositor.runtime, name)
    compositor.screenshot(path)
    if keep:
        os.makedirs(keep, exist_ok=True)
        shutil.copy(path, os.path.join(keep, name))
    return path


def first_start(program, folder, keep):
    """Started in an empty folder on Wayland: the four lists are created, the window is mapped
    as a native toplevel titled "Kvotarium" with the desktop id as its app id and painted on
    the output with its controls at their designed places; the session's end closes it with
    exit code 0 and nothing written."""
    with HeadlessWeston() as compositor:
        empty = shoot(compositor, "desktop.png", keep)
        with WaylandProgram(compositor, program, folder) as app:
            app.wait_mapped("Kvotarium")
            expect("toplevels mapped", app.mapped_toplevels(), ["Kvotarium"])
            expect("app ids", set(app.app_ids()), {"org.example.Kvotarium"})
            expect("files created", sorted(os.listdir(folder)),
                   ["enhet.txt", "gjerning.txt", "mengde.txt", "tidsenhet.txt"])
            expect("mengde.txt", read(folder, "mengde.txt"), b"1\r\n")
            expect("enhet.txt", read(folder, "enhet.txt"), b"kvinner\r\n")
            expect("gjerning.txt", read(folder, "gjerning.txt"), (DEED + "\r\n").encode("cp1252"))
            expect("tidsenhet.txt", read(folder, "tidsenhet.txt"), b"\xe5r\r\n")
            shot = shoot(compositor, "window.png", keep)
            painted = changed_pixels(empty, shot)
            if painted < 0.9 * WINDOW[0] * WINDOW[1]:
                raise HarnessError(f"only {painted} pixels of the output changed; the window "
                                   f"has {WINDOW[0] * WINDOW[1]}")
            # The window's place on the output is the compositor's choice: the controls are held
            # against one another, within what the window changed on the output.
            area = places.changed_area(places.Image(empty), places.Image(shot))
            if area is None:
                raise HarnessError("the window is not on the output")
            try:
                places.find_and_check(places.Image(shot), *area)
            except AssertionError as error:
                raise HarnessError(str(error)) from None
            before = folder_snapshot(folder)
            app.end_session()
            expect("the working folder after the end", folder_snapshot(folder), before)


def directory_in_place_of_enhet(program, folder, keep):
    """A folder in enhet.txt's place: the error box comes up on Wayland as a toplevel of its
    own with the program's title as caption, before any main window; mengde.txt was created
    before the failure and nothing after it; the session's end closes the box and ends the
    program with exit code 0, without showing the window."""
    os.mkdir(os.path.join(folder, "enhet.txt"))
    with HeadlessWeston() as compositor:
        empty = shoot(compositor, "desktop.png", keep)
        with WaylandProgram(compositor, program, folder) as app:
            app.wait_mapped("kvotarium")
            expect("toplevels mapped while the box is up", app.mapped_toplevels(),
                   ["kvotarium"])
            expect("files", sorted(os.listdir(folder)), ["enhet.txt", "mengde.txt"])
            expect("mengde.txt", read(folder, "mengde.txt"), b"1\r\n")
            shot = shoot(compositor, "error-box.png", keep)
            if changed_pixels(empty, shot) < 150 * 80:
                raise HarnessError("the box is not on the output")
            app.end_session()
            expect("toplevels mapped in all", app.mapped_toplevels(), ["kvotarium"])
            expect("files after the end", sorted(os.listdir(folder)),
                   ["enhet.txt", "mengde.txt"])
            if not os.path.isdir(os.path.join(folder, "enhet.txt")):
                raise HarnessError("enhet.txt is no longer a folder")


SCENARIOS = {f.__name__: f for f in (first_start, directory_in_place_of_enhet)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    add_program_arguments(parser)
    parser.add_argument("--keep", help="save the screenshots in this folder")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="kv-e2e-")
    program = use_program_arguments(args)
    return run_test(args.scenario, lambda: SCENARIOS[args.scenario](program, folder, args.keep),
                    lambda: shutil.rmtree(folder, ignore_errors=True))


if __name__ == "__main__":
    sys.exit(main())
