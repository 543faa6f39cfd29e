# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the real kvotarium on a virtual X display, as a user would.

A small, reusable harness for end-to-end tests and tools:

    with VirtualDisplay() as display:                  # Xvfb on a free display, plus openbox
        with Program(display, exe, cwd=folder) as app:  # the program in a working directory
            box = app.error_box("kvotarium")            # waits for the box; caption and text
            box.press_ok()
            main = app.main_window()                    # waits for the window "Kvotarium"
            app.pick(main, "ComboBox1", "5")            # types into a box; "Down" picks
            text = app.read_text(main, "Memo1")         # selects all and copies
            app.close(main)                             # close request; Alt+F4 if need be
            assert app.wait_exit() == 0

Keys and clicks go through the X test extension, so the program sees them as real input; the
window manager gives focus and turns Alt+F4 into a close request. Text is typed key by key on
the keys the key map has for its characters (use_keyboard gives any other character a key
before the program starts), other keys and clicks go through xdotool. Texts are read back
through the clipboard (xclip): the memo and the edits by Ctrl+A, Ctrl+C, an error box by
Ctrl+C, which copies its caption and text.

Every wait has a time-out and polls, so a slow machine costs time, not a flaky failure. The
time-outs allow for a cold first start (font caches, the keymap compile, loading Qt's
libraries from a cold disk) on a loaded machine; KVOTARIUM_E2E_WAIT_SCALE multiplies them.
Missing tools raise Skip; a test program turns it into exit code 77 (SKIP_RETURN_CODE).

A program built for another machine runs under an emulator (qemu user mode): the test programs
take --emulator (the command before the program, e.g. qemu-aarch64-static) and --slowdown (the
factor by which every wait of the harness grows), from add_program_arguments.

As a command, `kvharness.py screenshot <program> <png> [--cwd DIR] [--emulator CMD]` starts the
program on a virtual display, saves a PNG of its window and closes it (scripts/run.sh uses it).
"""

import argparse
import ctypes
import ctypes.util
import locale
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

import layout

SKIP = 77

MAIN_CAPTION = layout.CAPTION

# Every time-out below is multiplied by this, for machines slower than any we know of.
WAIT_SCALE = float(os.environ.get("KVOTARIUM_E2E_WAIT_SCALE", "1") or "1")

# Where a user clicks on each control that a user can reach, in client-area pixels at 96 dpi.
CONTROL_POINTS = {control.name: layout.click_point(control.name)
                  for control in layout.CONTROLS if control.role is not None}


# The command words before the program (none: it runs natively), and the factor by which every
# wait for the program grows. Set once by use_program_arguments.
EMULATOR = []
SLOWDOWN = 1.0


def add_program_arguments(parser):
    """The options of every test program: the program, and how to run it."""
    parser.add_argument("--program", required=True, help="path to kvotarium")
    parser.add_argument("--emulator", default="",
                        help="command that runs the program, for a build for another machine")
    parser.add_argument("--slowdown", type=float, default=1.0,
                        help="factor for every wait, for a program that runs slower")


def use_program_arguments(args):
    """Takes --emulator and --slowdown over; returns the program's absolute path."""
    global EMULATOR, SLOWDOWN, WAIT_SCALE
    EMULATOR = shlex.split(args.emulator)
    SLOWDOWN = max(args.slowdown, 1.0)
    WAIT_SCALE *= SLOWDOWN
    return os.path.abspath(args.program)


class Skip(Exception):
    """A tool the test needs is missing."""


class HarnessError(AssertionError):
    """The program did not do what the test waited for."""


def run_test(name, body, cleanup=None, replay=None):
    """Runs a test program's body and returns its exit code: 0 passed, 1 failed, SKIP skipped.
    cleanup runs whatever the outcome; replay, if given, is printed after a failure."""
    try:
        body()
    except Skip as skip:
        print(f"SKIPPED: {skip}", file=sys.stderr)
        return SKIP
    except Exception:  # a harness error or a fault in the test itself: both fail the test
        traceback.print_exc()
        if replay:
            print(f"replay: {replay}", file=sys.stderr)
        return 1
    finally:
        if cleanup is not None:
            cleanup()
    print(f"passed: {name}")
    return 0


def require(*tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise Skip("missing tools: " + ", ".join(missing))


def require_locale(name):
    """Skips unless the locale is generated: without it the program falls back to the C locale's
    number format, and a test that expects another one would fail for the machine's sake."""
    saved = locale.setlocale(locale.LC_ALL)
    try:
        locale.setlocale(locale.LC_ALL, name)
    except locale.Error:
        raise Skip(f"the locale {name} is not generated (scripts/test.sh generates it)") \
            from None
    finally:
        locale.setlocale(locale.LC_ALL, saved)


def poll(what, condition, timeout=20.0, interval=0.1):
    """Calls condition until it returns something truthy; raises HarnessError on time-out."""
    timeout *= WAIT_SCALE
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def _keysym_character(keysym):
    """The character a keysym types, for Latin-1 keysyms and Unicode ones; None otherwise."""
    if 0x20 <= keysym <= 0x7E or 0xA0 <= keysym <= 0xFF:
        return chr(keysym)
    if keysym & 0xFF000000 == 0x01000000:
        return chr(keysym & 0xFFFFFF)
    return None


def _character_keysym(character):
    code = ord(character)
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x01000000 | code


class _XConnection:
    """A connection to the display through Xlib (ctypes): the key map read and changed, and
    keys pressed through the X test extension, by key code."""

    _libraries = None

    @classmethod
    def _load(cls):
        if cls._libraries is None:
            try:
                x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
                xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
            except OSError as error:
                raise Skip(f"Xlib or its test extension cannot be loaded: {error}") from None
            x11.XOpenDisplay.restype = ctypes.c_void_p
            x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
            x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
            x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
            x11.XkbKeycodeToKeysym.restype = ctypes.c_ulong
            x11.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                               ctypes.c_int]
            x11.XStringToKeysym.restype = ctypes.c_ulong
            x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
            x11.XKeysymToKeycode.restype = ctypes.c_ubyte
            x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
            x11.XInternAtom.restype = ctypes.c_ulong
            x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            x11.XGetSelectionOwner.restype = ctypes.c_ulong
            x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            x11.XDefaultRootWindow.restype = ctypes.c_ulong
            x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
                [ctypes.POINTER(ctypes.c_ulong)] * 2 + [ctypes.POINTER(ctypes.c_int)] * 4 + \
                [ctypes.POINTER(ctypes.c_uint)]
            x11.XCreateSimpleWindow.restype = ctypes.c_ulong
            x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                                ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
            x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                               ctypes.c_ulong]
            cls._libraries = (x11, xtst)
        return cls._libraries

    def __init__(self, name):
        self.x11, self.xtst = self._load()
        self.name = name
        self.display = None

    def __enter__(self):
        self.display = self.x11.XOpenDisplay(self.name.encode())
        if not self.display:
            raise HarnessError(f"cannot open display {self.name}")
        return self

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self.display)
        return False

    def _keycodes(self):
        low, high = ctypes.c_int(), ctypes.c_int()
        self.x11.XDisplayKeycodes(self.display, ctypes.byref(low), ctypes.byref(high))
        return range(low.value, high.value + 1)

    def _keysym(self, keycode, level):
        return self.x11.XkbKeycodeToKeysym(self.display, keycode, 0, level)

    def keys(self):
        """Each character the key map types: (key code, whether Shift is needed), from the
        first group's first two levels. A character on a first level needs no modifier on any
        key; the keypad is left out, since NumLock chooses its levels."""
        found = {}
        for level in (1, 0):  # the first level wins
            for keycode in reversed(self._keycodes()):  # the lowest key code wins
                if 0xFF80 <= self._keysym(keycode, 0) <= 0xFFBD:
                    continue
                character = _keysym_character(self._keysym(keycode, level))
                if character is not None:
                    found[character] = (keycode, level == 1)
        return found

    def spare_keycodes(self):
        """Key codes with no symbol in the key map, highest first."""
        return [keycode for keycode in reversed(self._keycodes())
                if not any(self._keysym(keycode, level) for level in range(4))]

    def bind(self, keycode, level1, level2):
        symbols = (ctypes.c_ulong * 2)(_character_keysym(level1), _character_keysym(level2))
        self.x11.XChangeKeyboardMapping(self.display, keycode, 2, symbols, 1)
        self.x11.XSync(self.display, 0)

    def create_window(self):
        """A small top-level window, not yet shown."""
        root = self.x11.XDefaultRootWindow(self.display)
        window = self.x11.XCreateSimpleWindow(self.display, root, 0, 0, 16, 16, 0, 0, 0)
        self.x11.XSync(self.display, 0)
        return window

    def map_window(self, window):
        self.x11.XMapWindow(self.display, window)
        self.x11.XSync(self.display, 0)

    def destroy_window(self, window):
        self.x11.XDestroyWindow(self.display, window)
        self.x11.XSync(self.display, 0)

    def pointer_buttons(self):
        """The pointer's buttons held down, as the server has processed them: a mask."""
        root = self.x11.XDefaultRootWindow(self.display)
        window = ctypes.c_ulong()
        position = ctypes.c_int()
        mask = ctypes.c_uint()
        self.x11.XQueryPointer(self.display, root, ctypes.byref(window), ctypes.byref(window),
                               ctypes.byref(position), ctypes.byref(position),
                               ctypes.byref(position), ctypes.byref(position), ctypes.byref(mask))
        return mask.value & 0x1F00  # Button1Mask .. Button5Mask

    def selection_owner(self, selection):
        """The window that owns the selection (0: none)."""
        atom = self.x11.XInternAtom(self.display, selection, 0)
        return self.x11.XGetSelectionOwner(self.display, atom)

    def press(self, keycode, shifted, delay):
        """Presses and releases a key, with Shift held around it if shifted."""
        shift = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(b"Shift_L"))
        if shifted:
            self.xtst.XTestFakeKeyEvent(self.display, shift, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, keycode, 1, 0)
        self.x11.XSync(self.display, 0)
        time.sleep(delay / 2)
        self.xtst.XTestFakeKeyEvent(self.display, keycode, 0, 0)
        if shifted:
            self.xtst.XTestFakeKeyEvent(self.display, shift, 0, 0)
        self.x11.XSync(self.display, 0)
        time.sleep(delay / 2)


class VirtualDisplay:
    """Xvfb on a display number that Xvfb itself picks free, with openbox as window manager."""

    def __init__(self, width=1024, height=768, window_manager=True):
        self.width = width
        self.height = height
        self.window_manager = window_manager
        self.name = None
        self._xvfb = None
        self._wm = None
        self._logs = tempfile.TemporaryDirectory(prefix="kv-display-")

    @property
    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("XAUTHORITY", None)
        return env

    def run(self, *args, check=True, input=None, timeout=20):
        """Runs an X client (xdotool, xclip, xprop ...) on this display; returns its stdout."""
        done = subprocess.run(args, env=self.env, input=input, capture_output=True,
                              timeout=timeout * WAIT_SCALE)
        if check and done.returncode != 0:
            raise HarnessError(f"{' '.join(args)} failed ({done.returncode}): "
                               f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode("utf-8", errors="replace")

    def __enter__(self):
        require("Xvfb", "xdotool", "xclip", "xprop", "xwininfo")
        if self.window_manager:
            require("openbox")
        read_end, write_end = os.pipe()
        log = open(os.path.join(self._logs.name, "xvfb.log"), "wb")
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30 * WAIT_SCALE
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(16)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.__exit__(None, None, None)
            raise HarnessError("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        if self.window_manager:
            wm_log = open(os.path.join(self._logs.name, "openbox.log"), "wb")
            self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=wm_log, stderr=wm_log)
            try:
                poll("the window manager", lambda: "window id" in self.run(
                    "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False), timeout=30)
                self._wait_window_manager_running()
            except BaseException:
                self.__exit__(None, None, None)
                raise
        return self

    def _wait_window_manager_running(self, timeout=30):
        """Waits until openbox takes on a window that asks to be shown. openbox announces itself
        early in its start, and a window shown between then and the end of its start is never
        taken on: it stays unmapped for good, so a program started too soon never shows. A
        small window of the harness's own asks to be shown, and asks again every second,
        until openbox manages it."""
        with _XConnection(self.name) as x:
            probe = x.create_window()
            try:
                deadline = time.monotonic() + timeout * WAIT_SCALE
                while True:
                    x.map_window(probe)
                    shown = time.monotonic() + 1.0
                    while time.monotonic() < shown:
                        if self.managed(hex(probe)):
                            return
                        time.sleep(0.05)
                    if time.monotonic() > deadline:
                        raise HarnessError(f"openbox took on no window\n{self.describe()}")
            finally:
                x.destroy_window(probe)

    def __exit__(self, *exc):
        for process in (self._wm, self._xvfb):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._logs.cleanup()
        return False

    # Keyboard, mouse and clipboard.

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "40", *keys)

    def use_keyboard(self, layout_name, characters=""):
        """Sets the keyboard layout, and gives each of characters that the layout has no key
        for a spare key of its own: a letter its small form alone and its capital with Shift.
        Call it before the program starts, so that the program reads the finished key map."""
        self.run("setxkbmap", "-layout", layout_name)
        with _XConnection(self.name) as x:
            keys = x.keys()
            missing = sorted({c for c in characters if c not in keys}, key=ord)
            pairs = []
            for character in missing:
                small, capital = character.lower(), character.upper()
                pair = (small, capital) if len(small) == len(capital) == 1 and \
                    small != capital else (character, character)
                if pair not in pairs:
                    pairs.append(pair)
            spare = x.spare_keycodes()
            if len(spare) < len(pairs):
                raise HarnessError(f"no spare keys left for {missing}")
            for keycode, (level1, level2) in zip(spare, pairs):
                x.bind(keycode, level1, level2)
        with _XConnection(self.name) as x:  # a fresh connection reads the changed map
            keys = x.keys()
        unbound = [c for c in characters if c not in keys]
        if unbound:
            raise HarnessError(f"the key map still has no key for {unbound}")

    def type(self, text, delay=0.06):
        """Types text a character at a time, each on the key the key map has for it, with
        Shift when the character is the key's second level, so that each arrives as given.
        (xdotool type gives a character outside the key map a spare key for the moment: a
        capital letter comes out as its small one, and a program may read a key before it has
        read the changed map.) A character without a key is the test's error: use_keyboard
        gives it one before the program starts."""
        with _XConnection(self.name) as x:
            keys = x.keys()
            missing = [c for c in text if c not in keys]
            if missing:
                raise HarnessError(f"no key types {missing} on this keyboard; give them one "
                                   f"with use_keyboard before the program starts")
            for character in text:
                keycode, shifted = keys[character]
                x.press(keycode, shifted, delay)

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1")
        # The window manager takes a click on a window first (to focus and raise it) and holds
        # the pointer until it lets the click through; keys are not held, so keys sent now
        # could reach the program before the click. The server shows the button released only
        # once it has passed the held press on and then the release.
        poll("the click to reach the window", self.buttons_released, timeout=15, interval=0.005)

    def buttons_released(self):
        with _XConnection(self.name) as x:
            return not x.pointer_buttons()

    def activate(self, window, timeout=30):
        # windowactivate asks the window manager; it may lose a race with a window that is
        # just being mapped, or with a window manager still starting, so keep asking.
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while True:
            try:
                self.run("xdotool", "windowactivate", "--sync", window, check=False, timeout=3)
            except subprocess.TimeoutExpired:
                pass
            if self.active_window() == window:
                return
            if time.monotonic() > deadline:
                raise HarnessError(f"could not activate window {window}\n{self.describe()}")
            time.sleep(0.2)

    def managed(self, window):
        """Whether the window manager has taken the window on (it sets WM_STATE)."""
        return "window state:" in self.run("xprop", "-id", window, "WM_STATE", check=False)

    def close_request(self, window):
        """Asks the window to close, as a window manager's close button does: a WM_DELETE_WINDOW
        message of the WM_PROTOCOLS protocol (not xdotool windowclose, which destroys the
        window under the program)."""
        library = ctypes.util.find_library("X11") or "libX11.so.6"
        try:
            x11 = ctypes.CDLL(library)
        except OSError as error:
            raise HarnessError(f"cannot load {library}: {error}") from None
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            # XClientMessageEvent, padded to the size of an XEvent (24 longs).
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 24)]

        connection = x11.XOpenDisplay(self.name.encode())
        if not connection:
            raise HarnessError(f"cannot open display {self.name}")
        try:
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = int(window)
            event.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
            event.data[1] = 0  # CurrentTime
            if not x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event)):
                raise HarnessError("XSendEvent failed")
            x11.XFlush(connection)
        finally:
            x11.XCloseDisplay(connection)

    def describe(self):
        """What is on the display: the window manager, the active window and every mapped
        top-level window with its name, for a report of a failure."""
        lines = [f"display {self.name}:"]
        lines.append("  " + self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                     "_NET_ACTIVE_WINDOW", check=False).strip()
                     .replace("\n", "\n  "))
        tree = self.run("xwininfo", "-root", "-tree", check=False)
        for line in tree.splitlines():
            line = line.strip()
            if re.match(r"0x[0-9a-f]+ \"", line):
                lines.append("  " + line)
        if self.window_manager and self._wm is not None:
            state = "running" if self._wm.poll() is None else f"ended with {self._wm.returncode}"
            lines.append(f"  openbox: {state}")
            try:
                with open(os.path.join(self._logs.name, "openbox.log"), "rb") as log:
                    text = log.read().decode(errors="replace").strip()
                if text:
                    lines.append("  openbox said: " + text[-2000:].replace("\n", "\n    "))
            except OSError:
                pass
        return "\n".join(lines)

    def active_window(self):
        return self.run("xdotool", "getactivewindow", check=False).strip()

    def clipboard_owner(self):
        with _XConnection(self.name) as x:
            return x.selection_owner(b"CLIPBOARD")

    def set_clipboard(self, text):
        """Puts text on the clipboard, and returns once the clipboard holds it."""
        before = self.clipboard_owner()
        # The half of xclip that stays behind to serve the clipboard keeps the standard output
        # and error it was given until the display ends. The display of a shared desktop (the
        # Wine tests') outlives the test, and CTest waited for its pipe to close: output goes to
        # a file instead.
        with tempfile.TemporaryFile() as errors:
            done = subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=self.env,
                                  input=text.encode(), stdout=subprocess.DEVNULL, stderr=errors,
                                  timeout=20 * WAIT_SCALE, check=False)
            if done.returncode != 0:
                errors.seek(0)
                raise HarnessError(f"xclip failed ({done.returncode}): "
                                   f"{errors.read().decode(errors='replace').strip()}")
        # xclip returns before its request to own the clipboard has reached the server: the
        # half that stays behind sends it once it next looks for events, which on a busy machine
        # may be after the keys that follow (a paste would insert the old clipboard, and a copy
        # would be taken back by xclip). Its new window owning the clipboard says it arrived.
        poll("xclip to own the clipboard", lambda: self.clipboard_owner() != before,
             timeout=15, interval=0.005)

    def clipboard(self):
        return self.run("xclip", "-selection", "clipboard", "-o", check=False)

    def copy(self, *keys_before):
        """Presses keys_before and Ctrl+C, and returns what that put on the clipboard."""
        sentinel = f"<kvharness {time.monotonic_ns()}>"
        self.set_clipboard(sentinel)
        self.key(*keys_before, "ctrl+c")
        return poll("the clipboard to change", lambda: (
            lambda text: text if text != sentinel else None)(self.clipboard()), timeout=15)

    def client_screenshot(self, window, png, timeout=15):
        """Saves a PNG of the window's client area as it is on the screen, once the window has
        finished drawing: two screenshots a moment apart alike."""
        require("xwd", "convert")
        info = self.run("xwininfo", "-id", window)
        field = lambda name: int(re.search(name + r":\s*(-?\d+)", info).group(1))
        crop = (f"{field('Width')}x{field('Height')}"
                f"+{field('Absolute upper-left X')}+{field('Absolute upper-left Y')}")
        deadline = time.monotonic() + timeout * WAIT_SCALE
        previous = None
        while True:
            xwd = subprocess.run(["xwd", "-silent", "-root"], env=self.env, capture_output=True,
                                 timeout=60 * WAIT_SCALE, check=True).stdout
            if xwd == previous:
                break
            if time.monotonic() > deadline:
                raise HarnessError(f"the window was still drawing after {timeout} s")
            previous = xwd
            time.sleep(0.3)
        subprocess.run(["convert", "xwd:-", "-crop", crop, "+repage", "png:" + png], input=xwd,
                       timeout=60 * WAIT_SCALE, check=True)

    def screenshot(self, window, png):
        """Saves a PNG of the window with the window manager's frame around it."""
        require("xwd", "convert")
        info = self.run("xwininfo", "-id", window)
        field = lambda name: int(re.search(name + r":\s*(-?\d+)", info).group(1))
        x, y = field("Absolute upper-left X"), field("Absolute upper-left Y")
        width, height = field("Width"), field("Height")
        extents = re.findall(r"\d+", self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS",
                                               check=False).partition("=")[2])
        left, right, top, bottom = (int(e) for e in extents) if len(extents) == 4 else (0,) * 4
        crop = (f"{width + left + right}x{height + top + bottom}"
                f"+{max(x - left, 0)}+{max(y - top, 0)}")
        xwd = subprocess.run(["xwd", "-silent", "-root"], env=self.env, capture_output=True,
                             timeout=60 * WAIT_SCALE, check=True).stdout
        subprocess.run(["convert", "xwd:-", "-crop", crop, "+repage", "png:" + png], input=xwd,
                       timeout=60 * WAIT_SCALE, check=True)


class ErrorBox:
    """A message box of the program: its window, caption and text."""

    def __init__(self, program, window, caption, text):
        self.program = program
        self.window = window
        self.caption = caption
        self.text = text

    def press_ok(self):
        display = self.program.display
        display.activate(self.window)
        display.key("Return")
        poll("the box to close", lambda: self.window not in self.program.windows())


class Program:
    """The program, started in a working directory on a virtual display."""

    def __init__(self, display, executable, cwd, env=None):
        self.display = display
        self.executable = executable
        self.cwd = cwd
        self.extra_env = env or {}
        self.process = None
        self._closing = None
        self._output = tempfile.TemporaryFile()

    def command(self):
        return EMULATOR + [self.executable]

    def __enter__(self):
        env = self.display.env
        env.update(self.extra_env)
        self.process = subprocess.Popen(self.command(), cwd=self.cwd, env=env,
                                        stdout=self._output, stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        return False

    def output(self):
        self._output.seek(0)
        return self._output.read().decode(errors="replace")

    def windows(self):
        """The ids of the program's visible top-level windows."""
        if self.process.poll() is not None:
            raise HarnessError(f"the program ended with {self.process.returncode}:\n"
                               + self.output())
        found = self.display.run("xdotool", "search", "--onlyvisible", "--pid",
                                 str(self.process.pid), check=False)
        return found.split()

    def name(self, window):
        return self.display.run("xdotool", "getwindowname", window, check=False).rstrip("\n")

    def find_window(self, caption):
        for window in self.windows():
            if self.name(window) == caption:
                return window
        return None

    def wait_window(self, caption, timeout=60):
        try:
            return poll(f"a window named {caption!r}", lambda: self.find_window(caption),
                        timeout=timeout)
        except HarnessError as error:
            raise HarnessError(f"{error}\n{self.diagnostics()}") from None

    def main_window(self, timeout=60):
        """Waits for the main window, until the window manager manages it and it is the
        active window: only then do keys reach it, and the window manager's own keys work."""
        window = self.wait_window(MAIN_CAPTION, timeout)
        if self.display.window_manager:
            poll("the window manager to take on the window", lambda: self.display.managed(window),
                 timeout=timeout)
        self.display.activate(window, timeout=timeout)
        return window

    def error_box(self, caption="kvotarium", timeout=60):
        window = self.wait_window(caption, timeout)
        self.display.activate(window)
        copied = self.display.copy()
        # The box copies itself as: rule, caption, rule, text, rule, button, rule.
        parts = re.split(r"^-{20,}\n", copied, flags=re.M)
        if len(parts) < 5:
            raise HarnessError(f"the box copied something unexpected: {copied!r}")
        return ErrorBox(self, window, parts[1].rstrip("\n"), parts[2][:-1])

    def click(self, window, control):
        x, y = CONTROL_POINTS[control]
        self.display.click(window, x, y)

    def pick(self, window, box, text=None, downs=0):
        """Focuses a drop-down box and picks an entry: by typing text over the whole box text
        (auto-completion selects the first entry it begins), or by pressing Down `downs`
        times."""
        self.display.activate(window)
        self.click(window, box)
        if text is not None:
            self.display.key("ctrl+a")
            self.display.type(text)
        for _ in range(downs):
            self.display.key("Down")

    def read_text(self, window, control):
        """The text of an edit field or the memo, by selecting all of it and copying it."""
        self.display.activate(window)
        self.click(window, control)
        return self.display.copy("ctrl+a")

    def close(self, window):
        """Closes the window as the window manager's close button does (a close request);
        wait_exit falls back to Alt+F4 should the request go unanswered."""
        self._closing = window
        self.display.close_request(window)

    def close_with_keys(self, window):
        self.display.activate(window)
        self.display.key("alt+F4")

    def wait_exit(self, timeout=30):
        """Waits for the program to end and returns its exit code. After a close request that
        went unanswered for half the time, it tries Alt+F4; if the program still runs, the
        error says what was on the display and what the program printed."""
        timeout *= WAIT_SCALE
        closing = self._closing
        tried = "nothing"
        try:
            if closing is not None:
                tried = "a close request"
                try:
                    return self.process.wait(timeout=timeout / 2)
                except subprocess.TimeoutExpired:
                    pass
                tried = "a close request, then Alt+F4"
                try:
                    self.close_with_keys(closing)
                except HarnessError:
                    pass
                return self.process.wait(timeout=timeout / 2)
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the program did not end within {timeout:.0f} s after "
                               f"{tried}\n{self.diagnostics()}") from None

    def diagnostics(self):
        """The display's windows and the program's output, for a report of a failure."""
        try:
            shown = self.display.describe()
        except Exception as error:  # the report must not hide the failure it reports
            shown = f"(the display could not be described: {error})"
        state = ("running" if self.process.poll() is None
                 else f"ended with {self.process.returncode}")
        output = self.output().strip() or "(nothing)"
        return f"{shown}\nthe program ({state}, pid {self.process.pid}) printed:\n{output}"


def folder_snapshot(folder):
    """Every entry of a folder with its kind, size, modification time and bytes."""
    snapshot = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        info = os.lstat(path)
        content = None
        if os.path.isfile(path):
            with open(path, "rb") as file:
                content = file.read()
        snapshot[name] = (info.st_mode, info.st_size, info.st_mtime_ns, content)
    return snapshot


def screenshot_command(args):
    with VirtualDisplay() as display:
        with Program(display, use_program_arguments(args), args.cwd) as app:
            window = app.main_window()
            time.sleep(0.5)  # let the first paint finish
            display.screenshot(window, args.png)
            app.close(window)
            code = app.wait_exit()
            if code != 0:
                raise HarnessError(f"the program ended with {code}\n{app.diagnostics()}")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    shot = commands.add_parser("screenshot", help="save a PNG of the window on a virtual display")
    shot.add_argument("program")
    shot.add_argument("png")
    shot.add_argument("--cwd", default=os.getcwd())
    shot.add_argument("--emulator", default="", help="command that runs the program")
    shot.add_argument("--slowdown", type=float, default=1.0, help="factor for every wait")
    args = parser.parse_args(argv)
    try:
        screenshot_command(args)
    except Skip as skip:
        print(f"kvharness: cannot run without a display: {skip}", file=sys.stderr)
        return SKIP
    except HarnessError as error:
        print(f"kvharness: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
