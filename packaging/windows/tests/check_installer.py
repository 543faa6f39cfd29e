#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows installer under Wine: install silently, check what it put in place, start the
program through the launcher, uninstall silently, and check that only the user's lists remain.

Usage: check_installer.py --setup SETUP.exe --program kvotarium.exe --version 1.0.0
                          --wine "env;WINEPREFIX=...;...;wine64"

The prefix must be prepared by scripts/common.sh (kv_wine_prepare): its user folders are real
folders inside the prefix, never links to this machine's home folder, which the test would
otherwise write to.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kvotarium"
INSTALLED = ["LICENSE.txt", "README.txt", "kvotarium-launcher.exe", "kvotarium.exe", "uninstall.exe"]
LISTS = {  # the bytes each list file gets when created, in Windows-1252 (Wine under nb_NO)
    "mengde.txt": b"1\r\n",
    "enhet.txt": b"kvinner\r\n",
    "gjerning.txt": "klarer å åpne én pakke i løpet av\r\n".encode("cp1252"),
    "tidsenhet.txt": "år\r\n".encode("cp1252"),
}

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what, flush=True)
    if not condition:
        failures.append(what)


class Wine:
    def __init__(self, command):
        self.command = [part for part in command.split(";") if part]
        self.env = dict(os.environ, LANG="nb_NO.UTF-8", LC_ALL="nb_NO.UTF-8")

    def run(self, *args, check_exit=True):
        # Output through files, not pipes: a program that starts Wine's desktop process hands
        # it its standard handles, and a pipe would stay open as long as that process lives.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(self.command + list(args), env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=out, stderr=err, timeout=120)
            out.seek(0)
            err.seek(0)
            done.stdout, done.stderr = out.read(), err.read()
        if check_exit and done.returncode != 0:
            sys.exit(f"check_installer.py: {args} exited with {done.returncode}: "
                     f"{done.stderr.decode(errors='replace')}")
        return done

    def expand(self, text):
        """A Windows path with %VARIABLES% expanded, as the user's programs see it."""
        return self.run("cmd.exe", "/c", "echo", text).stdout.decode().strip()

    def unix(self, windows_path):
        return self.run("winepath.exe", "-u", windows_path).stdout.decode().strip()

    def registry(self, key):
        """The values of one key as {name: (type, data)}, or None when it is missing."""
        done = self.run("reg.exe", "query", key, check_exit=False)
        if done.returncode != 0:
            return None
        values = {}
        for line in done.stdout.decode(errors="replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = (parts[1], parts[2] if len(parts) == 3 else "")
        return values


def read_shortcut(path):
    """Target, working folder and icon of a shell link (.lnk), from its binary layout."""
    with open(path, "rb") as f:
        data = f.read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError(f"{path} is no shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo: the local base path, ANSI (or Unicode when offered)
        size, header, _, _, base = struct.unpack_from("<IIIII", data, pos)
        if header >= 0x24:
            start = pos + struct.unpack_from("<I", data, pos + 0x1C)[0]
            end = data.index(b"\0\0", start)
            end += (end - start) % 2
            target = data[start:end].decode("utf-16-le")
        else:
            start = pos + base
            target = data[start:data.index(b"\0", start)].decode("cp1252")
        pos += size
    strings = {}
    unicode = flags & 0x80
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "working"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if unicode else 1
            raw = data[pos:pos + count * width]
            # Counted, yet some writers (Wine's) count a terminating NUL too.
            strings[name] = raw.decode("utf-16-le" if unicode else "cp1252").rstrip("\0")
            pos += count * width
    return target, strings.get("working"), strings.get("icon")


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def installed_program_running():
    """Whether a process of the installed kvotarium.exe is still there (Wine gives each Windows
    process its command line as the Linux one)."""
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                line = f.read().lower()
        except OSError:
            continue
        if b"programs\\kvotarium\\kvotarium.exe" in line:
            return True
    return False


def remove_tree(path):
    if os.path.isdir(path) and not os.path.islink(path):
        for name in os.listdir(path):
            remove_tree(os.path.join(path, name))
        os.rmdir(path)
    elif os.path.lexists(path):
        os.remove(path)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--setup", "--program", "--version", "--wine"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    wine = Wine(args.wine)

    local = wine.expand("%LOCALAPPDATA%")
    documents_win = wine.expand("%USERPROFILE%") + r"\Documents"
    install_win = local + r"\Programs\Kvotarium"
    menu_win = wine.expand("%APPDATA%") + r"\Microsoft\Windows\Start Menu\Programs"
    documents = wine.unix(documents_win)
    install = wine.unix(install_win)
    shortcut = os.path.join(wine.unix(menu_win), "Kvotarium.lnk")
    lists = os.path.join(documents, "Kvotarium")
    if os.path.islink(documents.rstrip("/")):
        sys.exit(f"check_installer.py: {documents} is a link out of the prefix; prepare the "
                 "prefix with kv_wine_prepare (scripts/common.sh) first")

    # A clean start: nothing of an earlier run.
    if wine.registry(UNINSTALL_KEY) is not None:
        wine.run("reg.exe", "delete", UNINSTALL_KEY, "/f")
    for leftover in (install, shortcut, lists):
        remove_tree(leftover)

    # 1. Install silently.
    started = time.monotonic()
    wine.run(args.setup, "/S")
    print(f"        installed in {time.monotonic() - started:.1f} s", flush=True)
    check(sorted(os.listdir(install)) == INSTALLED if os.path.isdir(install) else False,
          f"installed files in {install_win}: {', '.join(INSTALLED)}")
    check(read(os.path.join(install, "kvotarium.exe")) == read(args.program),
          "the installed kvotarium.exe is the built program")
    check(os.path.isdir(lists), r"the installer made Documents\Kvotarium")

    # 2. The Start-menu shortcut: the launcher, started in Documents\Kvotarium.
    target, working, icon = read_shortcut(shortcut) if os.path.exists(shortcut) else (None,) * 3
    check(target is not None and target.lower() == (install_win + r"\kvotarium-launcher.exe").lower(),
          f"shortcut target is the launcher ({target})")
    check(working is not None and working.lower() == (documents_win + r"\Kvotarium").lower(),
          f"shortcut working folder is Documents\\Kvotarium ({working})")
    check(icon is not None and icon.lower() == (install_win + r"\kvotarium.exe").lower(),
          f"shortcut icon is kvotarium.exe's ({icon})")

    # 3. The entry in "Apps & features".
    values = wine.registry(UNINSTALL_KEY) or {}
    expected = {
        "DisplayName": ("REG_SZ", "Kvotarium"),
        "DisplayVersion": ("REG_SZ", args.version),
        "Publisher": ("REG_SZ", "The Kvotarium developers"),
        "InstallLocation": ("REG_SZ", install_win),
        "UninstallString": ("REG_SZ", f'"{install_win}\\uninstall.exe"'),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    for name, value in expected.items():
        got = values.get(name)
        same = got is not None and got[0] == value[0] and got[1].lower() == value[1].lower()
        check(same, f"{name} = {value[1]} ({got[1] if got else 'missing'})")
    size = values.get("EstimatedSize", ("", "0x0"))
    check(size[0] == "REG_DWORD" and int(size[1], 16) > 0,
          f"EstimatedSize in KiB ({int(size[1], 16) if size[1] else 0})")

    # 4. The launcher makes the lists' folder again when it is gone and starts the program
    #    there, which creates the four lists.
    os.rmdir(lists)
    wine.run(install_win + r"\kvotarium-launcher.exe")
    created = wait_for(lambda: all(read(os.path.join(lists, name)) == data
                                   for name, data in LISTS.items()), 30)
    check(created, "the launcher made Documents\\Kvotarium and the program its four lists")
    # The program's window is asked to close, as a user would, before its files are
    # uninstalled.
    wine.run("taskkill.exe", "/im", "kvotarium.exe", check_exit=False)
    closed = wait_for(lambda: not installed_program_running(), 30)
    check(closed, "the program ends when its window is closed")

    # 5. The user edits a list; uninstalling leaves every list as it stands.
    edited = b"meter\r\nkilo\r\n"
    with open(os.path.join(lists, "enhet.txt"), "wb") as f:
        f.write(edited)
    wine.run(install_win + r"\uninstall.exe", "/S")
    # The uninstaller runs on from a copy of itself in the temporary folder: wait for it.
    gone = wait_for(lambda: not os.path.exists(install), 60)
    check(gone, f"{install_win} is gone after uninstalling")
    check(not os.path.exists(shortcut), "the shortcut is gone")
    check(wine.registry(UNINSTALL_KEY) is None, "the Apps & features entry is gone")
    remaining = dict(LISTS, **{"enhet.txt": edited})
    check(all(read(os.path.join(lists, name)) == data for name, data in remaining.items()),
          "the four lists remain, the edited one as the user left it")

    if failures:
        sys.exit(f"check_installer.py: {len(failures)} check(s) failed")
    print("the installer installs, starts and uninstalls as it should")


if __name__ == "__main__":
    main()
