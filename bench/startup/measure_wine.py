# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up, working set and size of kvotarium.exe under Wine, against a one-label Win32 window
(baseline_label_win32.exe), measured in the same run. A benchmark, never a test.

A second baseline, the same window with the program's manifest (baseline_label_win32_v6.exe),
loads the common controls 6 as the program must: the ratio against it leaves out what is
Windows' own part of that cost. A third, the program's twelve standard controls with its font
and manifest and nothing of ours (baseline_controls_win32.exe), is what the system itself takes
for such a window: the ratio against it is what the program adds.

    python3 bench/startup/measure_wine.py [--build build/windows] [--runs 20]

The build folder is a Windows build (scripts/cross.sh windows) with the program and the
baseline. Both run on a Wine desktop of their own (tests/e2e/wineharness.py: Xvfb without a
window manager, a persistent wineserver and a keep-alive, in the prefix wine-e2e of the build
folder), so that neither pays for starting Wine's desktop process.

- Time to the mapped window: startup_probe (built here from startup_probe.cpp) starts the
  program through Wine's loader and waits for the first window mapped on the display; it also
  gives the peak resident memory of the process (Wine and its libraries included) and its CPU
  time. Runs alternate between the programs, so that a load on the machine hits them
  alike; medians are shown, and for the time also the median of each round's own ratios, which
  a changing load sways less. The program runs in a folder where its four lists exist (the
  first start creates them), as a user's second start finds them.
- Working set: GetProcessMemoryInfo of the running program, through our probe, a second after
  its window appeared.
- Size: the .exe files as built (with debug information) and stripped, as the packages
  ship them (both static: no DLL beyond Windows' own).
Goal: the program within 1.3x of the baseline's time to its window.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import wineharness  # noqa: E402
from kvharness import poll  # noqa: E402


def find(build, name):
    """The built program of that name (the build's own, not a packed or installed copy)."""
    for folder, folders, files in os.walk(build):
        folders[:] = sorted(f for f in folders if not f.startswith(("wine", "_CPack", "pack")))
        if name in files:
            return os.path.join(folder, name)
    raise SystemExit(f"measure_wine: {name} is not in {build}; build it first "
                     "(scripts/cross.sh windows --no-tests)")


def wine_command(build):
    """The Wine command of the build (CMAKE_CROSSCOMPILING_EMULATOR in its cache)."""
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_CROSSCOMPILING_EMULATOR:"):
                return line.split("=", 1)[1].strip().replace(";", " ")
    raise SystemExit("measure_wine: the build has no Wine command (not a Windows build?)")


def working_set(desktop, loader, env, program, cwd, caption):
    process = subprocess.Popen(loader + [program], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = poll(f"the window {caption!r}", lambda: next(
            (w for w in desktop.probe.top() if w["text"] == caption), None), timeout=60)
        time.sleep(1.0)
        return desktop.probe.ask("memory", window["hwnd"])
    finally:
        process.kill()
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "windows"))
    parser.add_argument("--runs", type=int, default=int(os.environ.get(
        "KVOTARIUM_STARTUP_RUNS", "20")))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = find(build, "kvotarium.exe")
    baseline = find(build, "baseline_label_win32.exe")
    baseline_v6 = find(build, "baseline_label_win32_v6.exe")
    controls = find(build, "baseline_controls_win32.exe")
    probe_exe = find(build, "winprobe.exe")
    wine = wine_command(build)

    built = {"baseline": baseline, "baseline_v6": baseline_v6, "controls": controls,
             "program": program}
    names = list(built)
    sizes = {name: os.path.getsize(path) for name, path in built.items()}
    stripped = {}
    with tempfile.TemporaryDirectory(prefix="kv-bench-wine-") as work:
        # What the packages ship and users start: the programs without their debug sections,
        # which Windows' loader (and Wine's) would map with the rest.
        copies = {}
        for name, path in built.items():
            copies[name] = os.path.join(work, os.path.basename(path))
            subprocess.run(["x86_64-w64-mingw32-strip", "-o", copies[name], path], check=True)
            stripped[name] = os.path.getsize(copies[name])
        startup_probe = os.path.join(work, "startup_probe")
        subprocess.run(["g++", "-O2", "-o", startup_probe,
                        os.path.join(ROOT, "bench", "startup", "startup_probe.cpp"), "-lX11"],
                       check=True)
        state = os.path.join(work, "desktop.json")
        wineharness.desktop_up(wine, probe_exe, os.path.join(build, "wine-e2e"), state,
                               window_manager=False)
        try:
            desktop = wineharness.WineDesktop(state, probe_exe)
            env = desktop.program_env("nb_NO.UTF-8")
            folders = {name: os.path.join(work, name) for name in names}
            for folder in folders.values():
                os.mkdir(folder)
            cases = [(name, copies[name], folders[name]) for name in names]
            figures = {name: [] for name, _, _ in cases}

            def once(executable, cwd):
                done = subprocess.run([startup_probe] + desktop.loader + [executable], cwd=cwd,
                                      env=env, capture_output=True, timeout=120)
                if done.returncode != 0:
                    raise SystemExit(f"startup_probe failed on {executable}: "
                                     f"{done.stderr.decode(errors='replace')}")
                seconds, peak_kib, cpu = done.stdout.split()
                return float(seconds), int(peak_kib), float(cpu)

            for name, executable, cwd in cases:  # warm-up; the program creates its lists
                for _ in range(3):
                    once(executable, cwd)
            for _ in range(args.runs):
                for name, executable, cwd in cases:
                    figures[name].append(once(executable, cwd))

            memory = {name: working_set(desktop, desktop.loader, env, executable, cwd, caption)
                      for (name, executable, cwd), caption
                      in zip(cases, ("Baseline", "Baseline", "Reference", "Kvotarium"))}
            desktop.probe.close()
        finally:
            wineharness.desktop_down(state)

    def median(name, column):
        return statistics.median(run[column] for run in figures[name])


    print(f"Wine: {subprocess.run(desktop.loader + ['--version'], capture_output=True, text=True).stdout.strip()}"
          f", {args.runs} alternating runs each, medians")
    print(f"baseline    {built['baseline']}\nbaseline v6 {built['baseline_v6']}\n"
          f"controls    {built['controls']}\nprogram     {built['program']}\n"
          "(all measured stripped; v6: the one-label window with the program's manifest, "
          "common controls 6;\n controls: the program's twelve standard controls, font and "
          "manifest, nothing of ours)")
    print("                       baseline  baseline v6     controls    kvotarium   ratio "
          "to v6 to controls")

    def row(label, b, v, c, p, unit):
        print(f"{label:22} {b:6.1f} {unit:3} {v:8.1f} {unit:3} {c:8.1f} {unit:3} "
              f"{p:8.1f} {unit:3} {p / b:5.2f}x {p / v:5.2f}x {p / c:5.2f}x")

    for label, column, scale, unit in (("time to mapped window", 0, 1000, "ms"),
                                       ("CPU time until then", 2, 1000, "ms"),
                                       ("peak resident memory", 1, 1 / 1024, "MiB")):
        row(label, *(median(name, column) * scale for name in names), unit)
    row("working set", *(memory[name]["working_set"] / 2**20 for name in names), "MiB")
    for label, figures_of in ((".exe size as built", sizes), (".exe size stripped", stripped)):
        row(label, *(figures_of[name] / 1024 for name in names), "KiB")

    def round_ratio(against):
        return statistics.median(p[0] / a[0] for p, a in zip(figures["program"],
                                                             figures[against]))
    print(f"time, median of the rounds' own ratios: {round_ratio('baseline'):.2f}x the "
          f"one-label window, {round_ratio('baseline_v6'):.2f}x with common controls 6, "
          f"{round_ratio('controls'):.2f}x the twelve controls")
    ratio = median("program", 0) / median("baseline", 0)
    print(f"goal: time within 1.3x of the one-label window: {ratio:.2f}x, "
          f"{'met' if ratio <= 1.3 else 'NOT met'} (the twelve controls alone: "
          f"{median('controls', 0) / median('baseline', 0):.2f}x)")


if __name__ == "__main__":
    main()
