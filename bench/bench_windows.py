#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""make bench-windows: the Windows game against a bare SDL2 window, both under Wine on Xvfb.

    bench_windows.py --zip ZIP --floor FLOOR.exe [--runs N]

FLOOR.exe is bench/floor.cpp cross-built as the game is (MinGW-w64, static runtimes, the same
SDL2.dll beside it). Both run the same way: `wine PROGRAM` in one scratch prefix whose
wineserver stays up, on one virtual X server, with and without an open (dummy) sound device;
Wine here has no real one, so the plain runs open none, as on a machine without sound.

Start-up is from the start of `wine` to the first frame presented, which each program notes
at once in its BOLTRAMIXEN_TIMING file (its appearance is timed here, polling each 0.5 ms:
the Windows programs' clocks are not this one's). Peak memory is the process's VmHWM once the
game waits at the main menu and the floor at its frame, split by what is mapped: Wine's own
libraries, SDL2.dll, the program's image, the heap and the rest. Every figure is min / median
/ max; the ratios are of medians of runs taken in turn. Nothing passes or fails here.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from bench import (STARTUP_KINDS, end_process, main_menus, median_ratio, peak_rss_kb,  # noqa: E402
                   side_by_side, xvfb)


def run(argv, env=None, **kwargs):
    return subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=True, **kwargs)


def win_path(path):
    return subprocess.run(["winepath", "-w", path], capture_output=True, text=True,
                          check=True).stdout.strip()


class wine_program:
    """One program under Wine: its timing file, and the game's trace."""
    count = 0

    def __init__(self, exe, work, name, env):
        wine_program.count += 1
        stem = f"{work}/{wine_program.count:03}-{name}"
        self.timing, self.trace = stem + ".timing", stem + ".trace"
        full = dict(env, BOLTRAMIXEN_TIMING=win_path(self.timing),
                    BOLTRAMIXEN_TRACE=win_path(self.trace))
        self.started = time.monotonic_ns()
        self.proc = subprocess.Popen(["wine", exe], env=full, cwd=work,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def presented_after_ms(self, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            try:
                with open(self.timing) as f:
                    if any(line.startswith("present ") for line in f):
                        return (time.monotonic_ns() - self.started) / 1e6
            except FileNotFoundError:
                pass
            if self.proc.poll() is not None or time.monotonic() > deadline:
                sys.exit(f"bench-windows: no frame from {self.proc.args[1]}")
            time.sleep(0.0005)

    def wait_main_menu(self, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            try:
                with open(self.trace) as f:
                    calls = [line.partition(" ")[2].rstrip("\n") for line in f]
            except FileNotFoundError:
                calls = []
            if main_menus(calls):
                return
            if time.monotonic() > deadline:
                sys.exit("bench-windows: the game drew no main menu")
            time.sleep(0.002)

    def memory(self):
        """Peak RSS and the present RSS by what is mapped, in MiB."""
        peak = peak_rss_kb(self.proc.pid)
        parts, name = {}, "other"
        with open(f"/proc/{self.proc.pid}/smaps") as f:
            for line in f:
                words = line.split()
                if len(words) >= 5 and "-" in words[0] and ":" in words[3]:
                    path = words[5] if len(words) > 5 else ""
                    if "/wine/" in path:
                        name = "Wine's libraries"
                    elif path.lower().endswith("sdl2.dll"):
                        name = "SDL2.dll"
                    elif path.lower().endswith(".exe"):
                        name = "the program's image"
                    elif path in ("", "[heap]"):
                        # Wine copies the sections of an .exe or .dll whose file alignment is
                        # not the page size (MinGW's are not) into anonymous memory.
                        name = "heap, anonymous, PE sections"
                    else:
                        name = "other files (C library, X, ...)"
                elif words and words[0] == "Rss:":
                    parts[name] = parts.get(name, 0) + int(words[1])
        return peak / 1024, {k: v / 1024 for k, v in parts.items()}

    def end(self):
        end_process(self.proc)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zip", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="boltramixen-bench-windows.")
    env = dict(os.environ, WINEPREFIX=f"{work}/wine", WINEARCH="win64", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
    os.environ.update(env)
    display = xvfb(work)
    env["DISPLAY"] = os.environ["DISPLAY"]
    try:
        with zipfile.ZipFile(args.zip) as z:
            z.extractall(f"{work}/app")
        app = os.path.join(work, "app", os.listdir(f"{work}/app")[0])
        floor = os.path.join(app, "floor.exe")  # beside the same SDL2.dll
        with open(args.floor, "rb") as src, open(floor, "wb") as dst:
            dst.write(src.read())
        run(["wineboot", "-i"], env)
        run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d",
             "N", "/f"], env)
        server = subprocess.Popen(["wineserver", "-f", "-p"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        dummy = dict(env, SDL_AUDIODRIVER="dummy")
        kinds = {kind: (floor if kind.startswith("floor") else f"{app}/boltramixen.exe",
                        dummy if kind.endswith("dummy audio") else env) for kind in STARTUP_KINDS}
        times = {k: [] for k in kinds}
        peaks = {k: [] for k in kinds}
        parts = {k: [] for k in kinds}
        # A first run of each warms Wine's caches; it is not counted.
        for kind, (exe, kind_env) in list(kinds.items()) * (args.runs + 1):
            p = wine_program(exe, work, kind.split(",")[0], kind_env)
            ms = p.presented_after_ms()
            if not kind.startswith("floor"):
                p.wait_main_menu()
            time.sleep(0.3)
            peak, split = p.memory()
            p.end()
            if wine_program.count <= len(kinds):
                continue
            times[kind].append(ms)
            peaks[kind].append(peak)
            parts[kind].append(split)
        side_by_side("start-up under Wine, `wine PROGRAM` to first frame presented:", times,
                     " ms", 1)
        ratio = median_ratio(times, "game", "floor")
        dratio = median_ratio(times, "game, dummy audio", "floor, dummy audio")
        print(f"  game / floor: {ratio:.2f}, both with dummy audio {dratio:.2f} (medians)  "
              "target <= 1.10")
        side_by_side("peak memory (VmHWM) under Wine, the game at the main menu, the floor at "
                     "its frame:", peaks, " MiB")
        mratio = median_ratio(peaks, "game", "floor")
        mdratio = median_ratio(peaks, "game, dummy audio", "floor, dummy audio")
        print(f"  game / floor: {mratio:.2f}, both with dummy audio {mdratio:.2f} (medians)")
        print("where the memory is (RSS by mapping, medians, MiB):  game   floor   game - floor")
        names = sorted({n for s in parts["game"] + parts["floor"] for n in s})
        for name in names:
            g = statistics.median(s.get(name, 0) for s in parts["game"])
            f = statistics.median(s.get(name, 0) for s in parts["floor"])
            print(f"  {name:38} {g:6.2f}  {f:6.2f}  {g - f:+6.2f}")
        run(["wineserver", "-k"], env)
        server.wait()
    finally:
        display.stop()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
