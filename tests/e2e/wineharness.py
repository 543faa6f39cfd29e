# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the Windows build, kvotarium.exe, under Wine on a virtual X display, as a user would.

The Linux harness (kvharness.py) gives the display, the keyboard, the mouse and the close
request; this module adds what Wine needs:

- A desktop (WineDesktop): one Xvfb with openbox and a Norwegian keyboard, one persistent
  wineserver for the tests' own prefix (with Wine's Tahoma, the program's font, which it checks
  Wine draws), and one hidden Wine process kept alive on that display.
  Wine's desktop process (explorer.exe) takes the display of the first Wine program of the
  prefix's server and every later program draws through it, so the display must outlive every
  test: CTest starts the desktop once (fixture wine_desktop, `wineharness.py up`) and ends it
  after the last test (`wineharness.py down`). The tests take turns on it.
- A probe (Probe): winprobe.exe, our own console program, run in the same prefix. It reads what
  the window shows from outside the program (window texts, the boxes' lists and selections, the
  highlighted part of an edit field, the error box's caption, text and icon) and presses a
  box's OK. Reading never goes through the clipboard or the program's own keys, which Wine's
  message box lacks (no Ctrl+C there).
- The program (WineProgram): kvotarium.exe in a working folder, with a locale of its own; its
  windows are found by exact caption and class (FindWindow and `xdotool search` ignore letter
  case, and the error box "kvotarium" differs from the window "Kvotarium" only in case).

Nothing is left to luck: every key is sent only once the program has handled the previous one
(the probe sees the field change), every click only once the probe sees the control focused,
and every assertion reads back what arrived.

As a command:
  wineharness.py up --wine CMD... --prefix DIR --state FILE   start the desktop, write FILE
  wineharness.py down --state FILE                             end what `up` started
"""

import argparse
import filecmp
import json
import math
import os
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import kvharness
import layout
from kvharness import HarnessError, poll, require, require_locale, Skip, VirtualDisplay

MAIN_CLASS_EXCLUDED = "#32770"  # the dialog class of message boxes
BOX_CLASS = "#32770"
ERROR_CAPTION = "kvotarium"
OM_CAPTION = "Om Kvotarium"
IDOK = 1
SS_ICON = 0x3
SS_TYPEMASK = 0x1F

# A drawn icon lies this far (mean difference per colour channel, 0..255) from its reference
# at most; the four system icons lie tens apart from each other.
ICON_TOLERANCE = 8.0

# Characters that a Norwegian keyboard types with a dead key. A spare key bound to such a
# character gets lost in Wine, whose key map knows only the layout's own keys.
DEAD_KEYS = {"é": ("dead_acute", "e"), "É": ("dead_acute", "E")}


# Wine's own Tahoma, the program's font, from fonts-wine, which Debian's Wine 8 never looks for
# where the package puts it (see scripts/common.sh, kv_wine_give_tahoma).
WINE_FONTS = "/usr/share/wine/fonts"
TAHOMA_FILES = ("tahoma.ttf", "tahomabd.ttf")


def give_tahoma(prefix):
    """Copies Wine's Tahoma into the prefix's font folder, where Wine finds it at each program's
    start as Windows does; refreshed when the package's file differs, so that a prefix made
    before this was done gets it too."""
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for name in TAHOMA_FILES:
        source = os.path.join(WINE_FONTS, name)
        if not os.path.isfile(source):
            raise HarnessError(f"{source} is missing: install fonts-wine, Wine's Tahoma")
        target = os.path.join(fonts, name)
        if not (os.path.isfile(target) and filecmp.cmp(source, target, shallow=False)):
            shutil.copyfile(source, target)


def font_face(loader, env, probe, face, pixels=11):
    """The face and text height that a program of the prefix gets when it asks for `face` at
    `pixels` pixels, as the program asks for its font (winprobe's font command)."""
    answer = subprocess.run(loader + [probe], env=env, input=f"font {pixels} {face}\nquit\n",
                            capture_output=True, text=True, encoding="utf-8", timeout=120)
    try:
        given = json.loads(answer.stdout.splitlines()[0])
        return given["face"], given["height"]
    except (IndexError, ValueError, KeyError):
        raise HarnessError(f"the probe gave no font face: {answer.stdout!r}") from None


def wine_environment(prefix, display=None):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    env.pop("WAYLAND_DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    return env


def split_wine_command(command):
    """The command that runs a Windows program (CMake's CMAKE_CROSSCOMPILING_EMULATOR, e.g.
    `env WINEPREFIX=... wine64`): its environment assignments and the loader."""
    words = shlex.split(command) if isinstance(command, str) else list(command)
    if words and os.path.basename(words[0]) == "env":
        words = words[1:]
    assignments = {}
    while words and "=" in words[0] and not words[0].startswith("/"):
        name, _, value = words.pop(0).partition("=")
        assignments[name] = value
    if not words:
        raise HarnessError(f"no Wine loader in {command!r}")
    return assignments, words


# --- The desktop: display, window manager, keyboard, wineserver, keep-alive ------------------

class SharedDisplay(VirtualDisplay):
    """The display that `wineharness.py up` started, attached to by name."""

    # Windows makes a double click of two clicks within the double-click time (500 ms in a
    # fresh prefix) and a few pixels of each other, even with the focus moved between them, and
    # Wine's edit fields do not take the focus on one. A test's click is meant as a single click,
    # so a click soon after another waits until it can no longer pair with it.
    DOUBLE_CLICK_TIME = 0.5

    def __init__(self, name):
        super().__init__()
        self.name = name
        self.window_manager = True
        self._last_click = -math.inf

    def click(self, window, x, y):
        # The press reached the server before click returned, so timing from then errs safe.
        wait = self._last_click + self.DOUBLE_CLICK_TIME + 0.05 - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        super().click(window, x, y)
        self._last_click = time.monotonic()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._logs.cleanup()
        return False


def _spawn(command, env, log):
    """Starts a process that outlives the caller: its own session, no terminal, output to a
    log file, so that CTest's pipes are never held by it."""
    with open(log, "ab") as out:
        return subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True)


def server_running(prefix):
    """Whether a wineserver serves the prefix: Wine names its socket after the prefix folder's
    device and inode, in a folder of the user's (Debian's Wine: a random one in /tmp, named in
    the prefix's file `wineserver`)."""
    info = os.stat(prefix)
    base = os.path.join("/tmp", f".wine-{os.getuid()}")
    try:
        with open(os.path.join(prefix, "wineserver")) as named:
            base = os.path.join("/tmp", named.read().strip())
    except OSError:
        pass
    socket_path = os.path.join(base, f"server-{info.st_dev:x}-{info.st_ino:x}", "socket")
    if not os.path.exists(socket_path):
        return False
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(socket_path)
        return True
    except OSError:
        return False
    finally:
        probe.close()


def desktop_up(wine, probe, prefix, state_file, window_manager=True):
    require("Xvfb", "openbox", "xdotool", "xprop", "setxkbmap")
    os.makedirs(prefix, exist_ok=True)
    # One desktop per prefix: a second one would draw on the first one's display.
    if server_running(prefix):
        raise HarnessError(f"the Wine prefix {prefix} is in use (its wineserver runs): end the "
                           "other session first (wineharness.py down, or WINEPREFIX=... "
                           "wineserver -k)")
    logs = os.path.join(prefix, "logs")
    os.makedirs(logs, exist_ok=True)
    state = {"prefix": prefix, "wine": wine, "pids": []}

    # 1. The display, found free by Xvfb itself. -noreset keeps the key map when the last
    # client leaves (else it falls back to US between two programs).
    read_end, write_end = os.pipe()
    with open(os.path.join(logs, "xvfb.log"), "ab") as out:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "1024x768x24", "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=out,
                                stderr=subprocess.STDOUT, start_new_session=True)
    os.close(write_end)
    state["pids"].append(xvfb.pid)
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        number = b""
        while not number.endswith(b"\n"):
            chunk = pipe.read(16)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        raise HarnessError("Xvfb did not start")
    state["display"] = ":" + number.decode().strip()
    _write_state(state_file, state)  # from here on `down` can end what was started

    display = SharedDisplay(state["display"])
    # 2. openbox: without a window manager every window close costs about two seconds. (The
    # start-up benchmark goes without: it watches the program's own window being mapped.)
    if window_manager:
        state["pids"].append(_spawn(["openbox", "--sm-disable"], display.env,
                                    os.path.join(logs, "openbox.log")).pid)
        _write_state(state_file, state)
        poll("the window manager", lambda: "window id" in display.run(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), timeout=30)
        # openbox announces itself before it takes windows on; a window shown in between is
        # never taken on (kvharness waits for one of its own).
        display._wait_window_manager_running()
    # 3. The keyboard, before any Wine program reads it: Norwegian, for æøå and the dead keys.
    display.use_keyboard("no")

    # 4. The prefix's server, persistent: else Wine's services outlive each program and hold
    # the output pipes of whoever started it, and each start waits for the prefix to start.
    assignments, loader = split_wine_command(wine)
    env = wine_environment(prefix, state["display"])
    env.update({k: v for k, v in assignments.items() if k not in ("WINEPREFIX", "DISPLAY")})
    wineserver = os.path.join(os.path.dirname(os.path.realpath(loader[0])), "wineserver")
    if not os.access(wineserver, os.X_OK):
        wineserver = "wineserver"
    state["wineserver"] = wineserver
    _write_state(state_file, state)
    subprocess.run([wineserver, "-p"], env=env, check=True, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    first = not os.path.exists(os.path.join(prefix, "drive_c", "windows", "system32"))
    run_log = os.path.join(logs, "wine.log")
    with open(run_log, "ab") as out:
        def wine_run(*args):
            subprocess.run(loader + list(args), env=env, check=True, stdin=subprocess.DEVNULL,
                           stdout=out, stderr=subprocess.STDOUT, timeout=300)
        if first:
            wine_run("wineboot", "--init")
        give_tahoma(prefix)
        # A crashing program must not start a debugger and then pass with exit code 0: point
        # the debugger at a program that does not exist, so a crash ends with its code.
        aedebug = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug"
        wine_run("reg", "add", aedebug, "/v", "Debugger", "/t", "REG_SZ", "/d",
                 r"C:\windows\kvotarium-no-such-debugger.exe %ld %ld", "/f")
        wine_run("reg", "add", aedebug, "/v", "Auto", "/t", "REG_SZ", "/d", "1", "/f")
    # 5. The keep-alive: our probe, without a window, waiting for its next command on a FIFO.
    # Its first command ties it to the desktop, which starts Wine's desktop process on our
    # display; while the probe lives, that process stays for every program after it (it ends
    # soon after its last user, and a program started in that moment waits seconds for it).
    fifo = os.path.join(prefix, "keepalive")
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    state["fifo"] = fifo
    reader = os.open(fifo, os.O_RDWR)
    with open(os.path.join(logs, "keepalive.log"), "wb") as out:
        keepalive = subprocess.Popen(loader + [probe], env=env, stdin=reader, stdout=out,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(reader)
    state["pids"].append(keepalive.pid)
    _write_state(state_file, state)
    with open(fifo, "w") as commands:
        commands.write("top\n")
    log = os.path.join(logs, "keepalive.log")
    poll("the keep-alive's first answer", lambda: os.path.getsize(log) > 0, timeout=120)
    # Every test would measure the window in the wrong font.
    face, _ = font_face(loader, env, probe, "Tahoma")
    if face != "Tahoma":
        raise HarnessError(f"Wine gives the face {face!r} for Tahoma in {prefix}, not Tahoma: "
                           f"its C:\\windows\\Fonts lacks Wine's {TAHOMA_FILES[0]}")
    return state


def _write_state(state_file, state):
    temporary = state_file + ".new"
    with open(temporary, "w") as out:
        json.dump(state, out)
    os.replace(temporary, state_file)


def read_state(state_file):
    try:
        with open(state_file) as source:
            return json.load(source)
    except FileNotFoundError:
        raise HarnessError(f"no Wine desktop: {state_file} is missing (the CTest fixture "
                           "wine_desktop starts it: wineharness.py up)") from None


def desktop_down(state_file):
    try:
        state = read_state(state_file)
    except HarnessError:
        return
    env = wine_environment(state["prefix"], state.get("display"))
    if "fifo" in state:
        try:
            fd = os.open(state["fifo"], os.O_WRONLY | os.O_NONBLOCK)
            os.write(fd, b"quit\n")
            os.close(fd)
        except OSError:
            pass
    if "wineserver" in state:
        subprocess.run([state["wineserver"], "-k"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    for pid in reversed(state["pids"]):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            continue
        for _ in range(50):
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        else:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    if "fifo" in state and os.path.exists(state["fifo"]):
        os.unlink(state["fifo"])
    os.unlink(state_file)


# --- The probe ------------------------------------------------------------------------------

class Probe:
    """winprobe.exe, running in the desktop's prefix; one command, one JSON answer."""

    def __init__(self, desktop, probe_exe):
        self.desktop = desktop
        self.process = subprocess.Popen(desktop.loader + [probe_exe], env=desktop.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)

    def ask(self, *words):
        line = " ".join(str(word) for word in words) + "\n"
        try:
            self.process.stdin.write(line.encode())
            self.process.stdin.flush()
        except BrokenPipeError:
            raise HarnessError("the probe has ended") from None
        answer = self.process.stdout.readline()
        if not answer:
            raise HarnessError(f"the probe ended on {line.strip()!r}")
        result = json.loads(answer.decode("utf-8"))
        if isinstance(result, dict) and "error" in result:
            raise HarnessError(f"probe {line.strip()!r}: {result['error']}")
        return result

    def top(self):
        return self.ask("top")

    def children(self, hwnd):
        return self.ask("children", hwnd)

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b"quit\n")
                self.process.stdin.flush()
                self.process.wait(timeout=10 * kvharness.WAIT_SCALE)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


class WineDesktop:
    """The running desktop of `wineharness.py up`, for one test: its display and a probe."""

    def __init__(self, state_file, probe_exe):
        require("xdotool", "xprop", "xwininfo")
        state = read_state(state_file)
        self.prefix = state["prefix"]
        assignments, self.loader = split_wine_command(state["wine"])
        self.display = SharedDisplay(state["display"])
        self.env = wine_environment(self.prefix, state["display"])
        self.env.update({k: v for k, v in assignments.items()
                         if k not in ("WINEPREFIX", "DISPLAY")})
        self.probe = Probe(self, probe_exe)

    def __enter__(self):
        # The desktop is up when the probe answers, and no window of an earlier test is left.
        leftover = [w for w in self.probe.top() if w["class"] != "#32769"]
        if leftover:
            raise HarnessError(f"windows left on the Wine desktop: {leftover}")
        return self

    def __exit__(self, *exc):
        self.probe.close()
        return False

    def program_env(self, locale=None):
        env = dict(self.env)
        if locale is not None:
            env["LANG"] = env["LC_ALL"] = locale
        return env


# --- The program ---------------------------------------------------------------------------

def _style_type(entry):
    return entry["style"] & SS_TYPEMASK


class MessageBox:
    """A message box of the program as the probe reads it: caption, text, icon, buttons."""

    def __init__(self, program, entry):
        self.program = program
        self.hwnd = entry["hwnd"]
        self.caption = entry["text"]
        self.owner = entry["owner"]
        probe = program.desktop.probe
        self.owner_window = probe.ask("window", self.owner) if self.owner else None
        children = probe.children(self.hwnd)
        statics = [c for c in children if c["class"].lower() == "static"]
        icons = [c for c in statics if _style_type(c) == SS_ICON]
        texts = [c for c in statics if _style_type(c) != SS_ICON and c["text"]]
        self.buttons = [c["text"] for c in children if c["class"].lower() == "button"
                        and c["visible"]]
        if len(texts) != 1:
            raise HarnessError(f"the box has {len(texts)} texts: {children}")
        self.text = texts[0]["text"]
        self.icon = None
        self.icon_distances = None
        if icons:
            seen = probe.ask("icon", icons[0]["hwnd"])
            self.icon_distances = seen["distances"]
            if seen["distances"][seen["nearest"]] <= ICON_TOLERANCE:
                self.icon = seen["nearest"]

    def press_ok(self):
        """Presses OK as a click on it does, and waits until the box is gone and the window
        that owned it takes input again."""
        self.program.desktop.probe.ask("command", self.hwnd, IDOK)
        poll("the box to close", lambda: not any(
            w["hwnd"] == self.hwnd for w in self.program.desktop.probe.top()))
        if self.owner_window is not None and self.owner_window["visible"]:
            poll("the box's owner to be enabled again", lambda: self.program.desktop.probe.ask(
                "window", self.owner)["enabled"])


class WineProgram:
    """kvotarium.exe in a working folder on the Wine desktop."""

    def __init__(self, desktop, executable, cwd, locale="nb_NO.UTF-8"):
        self.desktop = desktop
        self.executable = executable
        self.cwd = cwd
        self.locale = locale
        self.process = None
        self.main = None
        self._output = tempfile.TemporaryFile()

    def __enter__(self):
        # Wine takes the Windows locale from LANG and LC_ALL, through the C library: a locale
        # that is not generated falls back to C, with another code page and decimal symbol.
        require_locale(self.locale)
        self.process = subprocess.Popen(self.desktop.loader + [self.executable], cwd=self.cwd,
                                        env=self.desktop.program_env(self.locale),
                                        stdin=subprocess.DEVNULL, stdout=self._output,
                                        stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        # The next test starts on an empty desktop.
        try:
            poll("the program's windows to go", lambda: not self.visible_windows(), timeout=20)
        except HarnessError:
            pass
        return False

    def output(self):
        self._output.seek(0)
        return self._output.read().decode(errors="replace")

    def running(self):
        if self.process.poll() is not None:
            raise HarnessError(f"the program ended with {self.process.returncode}:\n"
                               + self.output())

    def visible_windows(self):
        """The visible top-level windows on the desktop (tests take turns, so they are the
        program's), without the desktop window itself."""
        return [w for w in self.desktop.probe.top() if w["class"] != "#32769"]

    def find(self, caption, box):
        """The window whose caption is exactly caption: a message box (box=True) or another
        window. Letter case counts."""
        for entry in self.visible_windows():
            if entry["text"] == caption and (entry["class"] == BOX_CLASS) == box:
                return entry
        return None

    def wait_main_window(self, timeout=60):
        def found():
            self.running()
            return self.find(layout.CAPTION, box=False)
        entry = poll(f"the window {layout.CAPTION!r}", found, timeout=timeout)
        pid = self.desktop.display.run("xprop", "-id", str(entry["x11"]), "_NET_WM_PID",
                                       check=False)
        if str(self.process.pid) not in pid:
            raise HarnessError(f"the window {entry} is not the program's ({pid.strip()})")
        poll("the window manager to take on the window",
             lambda: self.desktop.display.managed(str(entry["x11"])), timeout=timeout)
        self.main = entry
        self.activate()
        return entry

    def wait_box(self, caption, timeout=60):
        def found():
            self.running()
            return self.find(caption, box=True)
        return MessageBox(self, poll(f"a message box captioned exactly {caption!r}", found,
                                     timeout=timeout))

    def activate(self):
        window = str(self.main["x11"])
        self.desktop.display.activate(window)
        poll("the window to be active in Wine", lambda: self.desktop.probe.ask(
            "focus", self.main["hwnd"])["active"] == self.main["hwnd"])

    def controls(self):
        """The main window's controls in tab order, named by the layout's order."""
        children = self.desktop.probe.children(self.main["hwnd"])
        if len(children) != len(layout.CONTROLS):
            raise HarnessError(f"{len(children)} controls, expected {len(layout.CONTROLS)}: "
                               f"{children}")
        return {control.name: child for control, child in zip(layout.CONTROLS, children)}

    def control(self, name):
        return self.controls()[name]

    def focus_of(self, name):
        """The window that holds the focus when control name does: a box's edit field."""
        entry = self.control(name)
        return entry.get("edit") or entry["hwnd"]

    def click(self, name, focus=True):
        """Clicks into a control as a user does, and waits until it has the focus (unless the
        click opens a box, which takes the focus)."""
        self.activate()
        x, y = layout.click_point(name)
        self.desktop.display.click(str(self.main["x11"]), x, y)
        if not focus:
            return
        target = self.focus_of(name)
        poll(f"{name} to take the focus", lambda: self.desktop.probe.ask(
            "focus", self.main["hwnd"])["focus"] == target)

    def state(self, name):
        entry = self.control(name)
        return entry["text"], tuple(entry.get("selection", ())), entry.get("index")

    def key(self, name, key, until=None):
        """Presses a key in control name and waits until the control shows its effect: the
        state (text, highlighted part, list index) that until accepts, or else any change."""
        before = self.state(name)
        accept = until or (lambda now: now != before)
        self.desktop.display.key(key)
        return poll(f"{key} to take effect in {name} (it shows {before})",
                    lambda: (lambda now: now if accept(now) else None)(self.state(name)))

    def select_all(self, name):
        """Ctrl+A in control name, unless its whole text is highlighted already (as a box's is
        when a click gives it the focus)."""
        def all_selected(now):
            return now[1] == (0, len(now[0]))
        if not all_selected(self.state(name)):
            self.key(name, "ctrl+a", until=all_selected)

    def type(self, name, text):
        """Types text into control name a character at a time, each once the control shows
        the previous one; returns the control's text."""
        for character in text:
            before = self.state(name)
            if character in DEAD_KEYS:
                self.desktop.display.key(*DEAD_KEYS[character])
            else:
                self.desktop.display.type(character)
            try:
                poll(f"{character!r} to arrive in {name}",
                     lambda: self.state(name) != before or self._box_up())
            except HarnessError as error:
                raise HarnessError(f"{error}: {name} still shows {before}") from None
            if self._box_up():
                break
        return self.control(name)["text"]

    def _box_up(self):
        return any(w["class"] == BOX_CLASS for w in self.visible_windows())

    def pick(self, name, text=None, downs=0):
        """Picks in a box: by selecting its whole text and typing text over it (completion
        selects the first entry it begins), or by pressing Down downs times."""
        self.click(name)
        if text is not None:
            self.select_all(name)
            self.type(name, text)
        for _ in range(downs):
            self.key(name, "Down")
        return self.control(name)

    def close(self):
        """Asks the window to close as the window manager's close button does (WM_DELETE_WINDOW),
        and returns the exit code."""
        self.desktop.display.close_request(str(self.main["x11"]))
        try:
            return self.process.wait(timeout=30 * kvharness.WAIT_SCALE)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the program did not end after the close request:\n"
                               f"{self.visible_windows()}") from None


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    up = commands.add_parser("up", help="start the Wine desktop for the tests")
    up.add_argument("--wine", required=True, help="the command that runs a Windows program")
    up.add_argument("--prefix", required=True)
    up.add_argument("--state", required=True)
    up.add_argument("--probe", required=True, help="winprobe.exe, which keeps the desktop")
    up.add_argument("--no-window-manager", action="store_true",
                    help="no openbox (for the start-up benchmark)")
    down = commands.add_parser("down", help="end the Wine desktop")
    down.add_argument("--state", required=True)
    args = parser.parse_args(argv)
    try:
        if args.command == "up":
            desktop_down(args.state)  # what an interrupted run left
            try:
                desktop_up(args.wine, os.path.abspath(args.probe), os.path.abspath(args.prefix),
                           args.state, window_manager=not args.no_window_manager)
            except BaseException:
                desktop_down(args.state)
                raise
        else:
            desktop_down(args.state)
    except Skip as skip:
        print(f"SKIPPED: {skip}", file=sys.stderr)
        return kvharness.SKIP
    except (HarnessError, subprocess.SubprocessError, OSError) as error:
        print(f"wineharness: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
