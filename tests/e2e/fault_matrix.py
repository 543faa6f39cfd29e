# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program against file-system faults in and around its working folder.

Each scenario starts kvotarium on its own virtual display in a fresh working folder laid out
with one fault, and checks:
  - the exact text of the error box it shows at start-up, or that it shows none;
  - that it then runs: the main window comes up and takes input, where the scenario can
    show it (a pick in a box that the lists filled);
  - that closing the window ends it with exit code 0;
  - that no file, directory or link that existed before the run has changed (kind, mode,
    size, modification time, SHA-256, link target), in the working folder and around it,
    and that nothing was created.

Scenarios that need an unprivileged user run the program as `nobody` when the tests run as
root (as in CI), and as the current user otherwise; they never skip.

Usage: fault_matrix.py <scenario> --program <path to kvotarium>
Exit code 0: passed; 1: failed; 77: skipped (a tool of the harness is missing).
"""

import argparse
import hashlib
import os
import pwd
import resource
import shutil
import stat
import subprocess
import sys
import tempfile

from kvharness import (add_program_arguments, HarnessError, poll, Program, run_test, Skip,
                       use_program_arguments, VirtualDisplay)

LISTS = ("mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt")
ANSI = "cp1252"

# The list files of a user who has set up the program, in Windows-1252 with CR LF.
USER_LISTS = {
    "mengde.txt": "1\r\n2\r\n",
    "enhet.txt": "kvinner\r\nmenn\r\n",
    "gjerning.txt": "klarer å åpne én pakke i løpet av\r\n",
    "tidsenhet.txt": "år\r\n",
}

# Where a start-up failure is raised, the list boxes stay empty, and the window's designed
# texts stay in the boxes: ComboBox2 shows "enhet", ComboBox6 "gjerning".
QUESTION = ", hvor mange {unit} {deed}"


def expect(what, actual, expected):
    if actual != expected:
        raise HarnessError(f"{what}:\n  expected {expected!r}\n  actual   {actual!r}")


# --- The program, started as a scenario needs it --------------------------------------------

class FaultProgram(Program):
    """Program, started optionally as an unprivileged user, under a descriptor limit, or with
    a step run in the child just before the program replaces it."""

    def __init__(self, display, executable, cwd, env=None, unprivileged=False, nofile=None,
                 before_exec=None):
        env = dict(env or {})
        self.run_as = None
        if unprivileged and os.geteuid() == 0:
            self.run_as = pwd.getpwnam("nobody")
            # A home of its own, so that caches never land in the working folder, and a copy
            # of the program that nobody can reach wherever the build tree lies.
            self.home = tempfile.mkdtemp(prefix="kv-nobody-home-")
            os.chmod(self.home, 0o755)
            copy = os.path.join(self.home, "bin", os.path.basename(executable))
            os.mkdir(os.path.dirname(copy))
            shutil.copy2(executable, copy)
            executable = copy
            os.chown(self.home, self.run_as.pw_uid, self.run_as.pw_gid)
            env["HOME"] = self.home
        super().__init__(display, executable, cwd, env)
        self.nofile = nofile
        self.before_exec = before_exec

    def __enter__(self):
        env = self.display.env
        env.update(self.extra_env)
        options = {}
        if self.run_as is not None:
            options = dict(user=self.run_as.pw_uid, group=self.run_as.pw_gid, extra_groups=[])

        def child():
            if self.nofile is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (self.nofile, self.nofile))
            if self.before_exec is not None:
                self.before_exec()

        self.process = subprocess.Popen(self.command(), cwd=self.cwd, env=env,
                                        stdout=self._output, stderr=subprocess.STDOUT,
                                        preexec_fn=child, **options)
        return self

    def __exit__(self, *exc):
        super().__exit__(*exc)
        if self.run_as is not None:
            shutil.rmtree(self.home, ignore_errors=True)
        return False

    def first_window(self, timeout=60):
        """The caption of the first window the program shows: its error box or its main
        window."""
        windows = poll("the program's first window", self.windows, timeout=timeout)
        return self.name(windows[0])


# --- The file system before and after ----------------------------------------------------------

def snapshot(*roots):
    """Every entry under the roots, links not followed: kind and mode, size, modification
    time, SHA-256 of a regular file, target of a link."""
    entries = {}
    for root in roots:
        for folder, dirs, files in os.walk(root):
            for name in [""] + dirs + files if folder == root else dirs + files:
                path = os.path.join(folder, name) if name else folder
                info = os.lstat(path)
                digest = target = None
                if stat.S_ISREG(info.st_mode) and os.access(path, os.R_OK):
                    sha = hashlib.sha256()
                    with open(path, "rb") as file:
                        for block in iter(lambda: file.read(1 << 20), b""):
                            sha.update(block)
                    digest = sha.hexdigest()
                elif stat.S_ISLNK(info.st_mode):
                    target = os.readlink(path)
                entries[path] = (info.st_mode, info.st_size, info.st_mtime_ns, digest, target)
    return entries


def expect_unchanged(before, after):
    """Every entry of before is unchanged in after, and after has no other entry."""
    for path, entry in before.items():
        expect(f"{path} after the run", after.get(path), entry)
    expect("entries created", sorted(set(after) - set(before)), [])


# --- Setting up a working folder ------------------------------------------------------------

def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def user_lists(folder, leave_out=()):
    for name, text in USER_LISTS.items():
        if name not in leave_out:
            write(os.path.join(folder, name), text.encode(ANSI))


class Scenario:
    def __init__(self, program):
        self.program = program
        self.folder = tempfile.mkdtemp(prefix="kv-fault-")
        os.chmod(self.folder, 0o755)  # reachable for the unprivileged user
        self.elsewhere = tempfile.mkdtemp(prefix="kv-elsewhere-")
        os.chmod(self.elsewhere, 0o755)

    def path(self, name):
        return os.path.join(self.folder, name)

    def cleanup(self):
        for folder in (self.folder, self.elsewhere):
            if os.path.isdir(folder):
                os.chmod(folder, 0o755)
                shutil.rmtree(folder, ignore_errors=True)

    def run(self, box_text, check_window=None, start_timeout=60, **program):
        """Starts the program, expects box_text in an error box before the window (None: no
        box), lets check_window(app, window) prove that the window works, closes it, and
        checks the exit code and that the file system is as it was."""
        before = snapshot(self.folder, self.elsewhere)
        with VirtualDisplay() as display, \
                FaultProgram(display, self.program, self.folder, **program) as app:
            first = app.first_window(timeout=start_timeout)
            if box_text is None:
                expect("the first window (no error box)", first, "Kvotarium")
            else:
                expect("the first window", first, "kvotarium")
                box = app.error_box("kvotarium")
                expect("box text", box.text, box_text)
                box.press_ok()
            window = app.main_window(timeout=start_timeout)
            if check_window is not None:
                check_window(app, window)
            app.close(window)
            expect("exit code", app.wait_exit(timeout=start_timeout), 0)
        if not os.path.isdir(self.folder):  # the scenario removed it: only the rest counts
            before = {path: entry for path, entry in before.items()
                      if os.path.commonpath([path, self.folder]) != self.folder}
        expect_unchanged(before, snapshot(*[root for root in (self.folder, self.elsewhere)
                                            if os.path.isdir(root)]))


def question_after_picks(picks, expected):
    """A window check: picks the first entry of each box in picks, then reads Edit1."""
    def check(app, window):
        for box in picks:
            app.pick(window, box, downs=1)
        expect("the question line", app.read_text(window, "Edit1"), expected)
    return check


# --- The scenarios ----------------------------------------------------------------------------

def directory_in_place_of_gjerning(s):
    """gjerning.txt is a directory (with a file in it): its creation fails, "File access
    denied."; tidsenhet.txt, after it, is not created, and the directory is untouched."""
    user_lists(s.folder, leave_out=("gjerning.txt", "tidsenhet.txt"))
    os.mkdir(s.path("gjerning.txt"))
    write(os.path.join(s.path("gjerning.txt"), "inside.txt"), b"keep\r\n")
    s.run("File access denied.")


def dangling_link_in_place_of_gjerning(s):
    """gjerning.txt is a link to a file that does not exist: it counts as missing, and its
    creation is refused rather than creating the link's target."""
    user_lists(s.folder, leave_out=("gjerning.txt",))
    os.symlink(os.path.join(s.elsewhere, "gjerning-borte.txt"), s.path("gjerning.txt"))
    s.run("File access denied.")


def link_to_list_elsewhere(s):
    """enhet.txt is a link to a list in another folder: it is read through the link, and
    neither the link nor its target is written."""
    user_lists(s.folder, leave_out=("enhet.txt",))
    target = os.path.join(s.elsewhere, "enheter.txt")
    write(target, "barn\r\nmenn\r\n".encode(ANSI))
    os.symlink(target, s.path("enhet.txt"))
    s.run(None, check_window=question_after_picks(
        ["ComboBox2", "ComboBox6"], QUESTION.format(unit="barn", deed=USER_LISTS[
            "gjerning.txt"].rstrip("\r\n"))))


def unreadable_list_file(s):
    """enhet.txt exists but its mode lets nobody read it: loading fails, naming the full
    path and the system's text."""
    user_lists(s.folder)
    os.chmod(s.path("enhet.txt"), 0)
    s.run(f'Cannot open file "{s.path("enhet.txt")}". Permission denied.', unprivileged=True)


def read_only_folder_with_lists_missing(s):
    """The working folder may not be written and two lists are missing: creating the first
    of them fails, "File access denied.", and nothing is created."""
    user_lists(s.folder, leave_out=("gjerning.txt", "tidsenhet.txt"))
    os.chmod(s.folder, 0o555)
    s.run("File access denied.", unprivileged=True)


def fifo_in_place_of_tidsenhet(s):
    """tidsenhet.txt is a named pipe with no writer: it exists, so it is loaded; the load
    refuses it at once instead of waiting for a writer forever."""
    user_lists(s.folder, leave_out=("tidsenhet.txt",))
    os.mkfifo(s.path("tidsenhet.txt"))
    s.run(f'Cannot open file "{s.path("tidsenhet.txt")}". Not a regular file.')


def list_file_of_100_mb(s):
    """gjerning.txt holds 100 MiB: a million deeds of 98 characters. All are read, the
    program starts, and the first deed can be picked."""
    user_lists(s.folder, leave_out=("gjerning.txt",))
    deed = ("klarer å åpne én pakke i løpet av " * 3)[:98]
    line = (deed + "\r\n").encode(ANSI)
    write(s.path("gjerning.txt"), line * (100 * 1024 * 1024 // len(line)))
    s.run(None, start_timeout=180, check_window=question_after_picks(
        ["ComboBox6"], QUESTION.format(unit="enhet", deed=deed)))


def list_of_100000_empty_lines(s):
    """enhet.txt holds 100,000 empty lines: 100,000 empty units, of which the first can be
    picked (leaving two spaces side by side in the question)."""
    user_lists(s.folder, leave_out=("enhet.txt",))
    write(s.path("enhet.txt"), b"\r\n" * 100_000)
    s.run(None, start_timeout=60, check_window=question_after_picks(
        ["ComboBox2"], QUESTION.format(unit="", deed="gjerning")))


def invalid_utf8_after_mark(s):
    """enhet.txt has a UTF-8 mark and then an invalid sequence: the list is empty, with no
    error; picking in ComboBox2 takes nothing, so it keeps its designed text."""
    user_lists(s.folder, leave_out=("enhet.txt",))
    write(s.path("enhet.txt"), b"\xef\xbb\xbfmenn\r\n\xc3\x28\r\nbarn\r\n")
    s.run(None, check_window=question_after_picks(
        ["ComboBox2", "ComboBox6"], QUESTION.format(unit="enhet", deed=USER_LISTS[
            "gjerning.txt"].rstrip("\r\n"))))


def working_folder_removed_at_start(s):
    """The working folder is removed after the program was started in it and before its
    main runs: creating the first list fails with the path the folder had, and nothing is
    created anywhere."""
    s.run(f'Cannot create file "{s.path("mengde.txt")}". No such file or directory.',
          before_exec=lambda: os.rmdir(os.getcwd()))
    expect("the working folder", os.path.exists(s.folder), False)


def too_many_open_files(s):
    """Under a descriptor limit just low enough that the first list file cannot be created:
    "Too many open files."; then the program runs on, and nothing is created.

    The limit is found, not guessed: from the number of descriptors the program holds with
    its window up, downwards, to the first limit at which a list file cannot be opened. Qt
    paints through MIT-SHM, whose shared-memory descriptor cannot be made at that limit, and
    its xcb backing store then waits forever for a reply; QT_XCB_NO_MITSHM makes it paint
    without one, so the box can be seen at all."""
    with open(s.program, "rb") as executable:
        if b"__asan_init" in executable.read():
            # The sanitizers' runtimes need descriptors of their own: UBSan checks a vtable's
            # memory through a pipe (at the limit every Qt object "has an invalid vptr"), the
            # symbolizer needs a socket pair, LeakSanitizer reads /proc at exit. The plain
            # build runs this scenario.
            raise Skip("not under the sanitizers, whose runtimes need descriptors themselves")
    env = {"QT_XCB_NO_MITSHM": "1"}
    with VirtualDisplay() as display, FaultProgram(display, s.program, s.folder, env) as app:
        window = app.main_window()
        held = max(int(fd) for fd in os.listdir(f"/proc/{app.process.pid}/fd")) + 1
        app.close(window)
        expect("exit code without a limit", app.wait_exit(), 0)
    for name in LISTS:
        os.remove(s.path(name))

    for limit in range(held, 2, -1):
        with VirtualDisplay() as display, \
                FaultProgram(display, s.program, s.folder, env, nofile=limit) as app:
            try:
                first = app.first_window()
            except HarnessError as error:
                raise HarnessError(f"at {limit} descriptors the program started no window "
                                   f"before any list file failed: {error}") from None
            if first != "Kvotarium":
                break  # a box: this limit makes a list file fail
            app.close(app.main_window())
            expect(f"exit code at {limit} descriptors", app.wait_exit(), 0)
        for name in LISTS:
            os.remove(s.path(name))
    else:
        raise HarnessError("no descriptor limit made a list file fail")
    # Run that limit again as a checked scenario, from the untouched folder.
    s.run("Too many open files.", env=env, nofile=limit)


SCENARIOS = {scenario.__name__: scenario for scenario in (
    directory_in_place_of_gjerning,
    dangling_link_in_place_of_gjerning,
    link_to_list_elsewhere,
    unreadable_list_file,
    read_only_folder_with_lists_missing,
    fifo_in_place_of_tidsenhet,
    list_file_of_100_mb,
    list_of_100000_empty_lines,
    invalid_utf8_after_mark,
    working_folder_removed_at_start,
    too_many_open_files,
)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    add_program_arguments(parser)
    args = parser.parse_args()
    program = use_program_arguments(args)
    scenario = Scenario(program)
    return run_test(args.scenario, lambda: SCENARIOS[args.scenario](scenario), scenario.cleanup)


if __name__ == "__main__":
    sys.exit(main())
