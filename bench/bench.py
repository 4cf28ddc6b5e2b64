#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""make bench: the game against the floor and against its targets, under Xvfb.

    bench.py --game GAME --replay REPLAY --floor FLOOR [--runs N] [--quick]

FLOOR is bench/floor.cpp built: the same 640x480 window, one frame through the window surface,
a sound device playing silence, a wait in SDL_WaitEvent. Both programs write BOLTRAMIXEN_TIMING lines (monotonic ns); the game also
writes its trace. Every figure is printed as min / median / max over its samples, and the
ratios are of game and floor measured side by side in the same run. Nothing here passes or
fails on an absolute time: the machines are shared and noisy.
"""
import argparse
import os
import shlex
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time



def trace_lines():
    """The trace lines the end-to-end tests wait for, from their one copy (shell assignments)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/e2e/trace_lines.sh")
    lines = {}
    with open(path) as f:
        for line in f:
            words = shlex.split(line, comments=True)
            if words:
                name, _, value = words[0].partition("=")
                lines[name] = value
    return lines


LINES = trace_lines()
MENU = LINES["menu_line"]
MAIN_MENU_LAST = LINES["main_menu_last"]
DIFFICULTY_MENU = LINES["difficulty_menu_last"]
DEFUSAL = LINES["defusal_line"]
ECHO_1 = LINES["echo_1_line"]
CARD_PROMPT = LINES["covered_line"]
CARD_END = LINES["verdict_line"]
RATE = 48000


def now_ns():
    return time.monotonic_ns()  # CLOCK_MONOTONIC, as the programs' timing lines


def spread(values, unit="", digits=2):
    if not values:
        return "no samples"
    f = f"{{:.{digits}f}}{unit}"
    return (f"min {f.format(min(values))}  median {f.format(statistics.median(values))}  "
            f"max {f.format(max(values))}  ({len(values)} samples)")


def side_by_side(title, values, unit, digits=2):
    """The figures of each kind of run (game, floor, ...) under a title, one line each."""
    print(title)
    for kind, samples in values.items():
        print(f"  {kind:18} {spread(samples, unit, digits)}")


def median_ratio(values, a, b):
    return statistics.median(values[a]) / statistics.median(values[b])


# The runs that start-up and memory compare, in turn: the game and the floor, each also with
# an open (dummy) sound device.
STARTUP_KINDS = ("game", "floor", "game, dummy audio", "floor, dummy audio")


def main_menus(calls):
    """How many times the trace calls draw the main menu to its prompt (the difficulty menu
    draws the same prompt)."""
    count, menu = 0, False
    for call in calls:
        if call.startswith("outtextxy 225 320 "):
            menu = call == MAIN_MENU_LAST
        elif call == MENU and menu:
            count, menu = count + 1, False
    return count


def peak_rss_kb(pid):
    """The process's peak resident memory (VmHWM), in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def end_process(proc):
    """SIGTERM, then SIGKILL after 5 s."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def press(*keys):
    subprocess.run(["xdotool", "key", "--delay", "30", *keys], check=True)


class xvfb:
    def __init__(self, work, size="1024x768"):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            # -noreset: a server that resets as its last client leaves turns away the next one.
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=open(f"{work}/xvfb.log", "w"))
        os.close(write)
        number = os.read(read, 64).decode().strip()
        os.close(read)
        if not number:
            sys.exit("bench: Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class program:
    """One run of the game or the floor, with its timing log and trace."""
    count = 0

    def __init__(self, argv, work, name, **env):
        program.count += 1
        stem = f"{work}/{program.count:03}-{name}"
        self.timing, self.trace, self.err = stem + ".timing", stem + ".trace", stem + ".err"
        full = dict(os.environ, BOLTRAMIXEN_TIMING=self.timing, BOLTRAMIXEN_TRACE=self.trace,
                    BOLTRAMIXEN_CONFIG=stem + ".conf")  # never the real home's settings
        full.update(env)
        self.started = now_ns()
        self.proc = subprocess.Popen(argv, env=full, cwd=work, stdout=subprocess.DEVNULL,
                                     stderr=open(self.err, "w"))

    def lines(self, which):
        try:
            with open(self.timing if which == "timing" else self.trace) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def trace_calls(self):
        return [line.partition(" ")[2] for line in self.lines("trace")]

    def wait_trace(self, call, count=1, timeout=20):
        deadline = time.monotonic() + timeout
        while self.trace_calls().count(call) < count:
            if self.proc.poll() is not None:
                sys.exit(f"bench: the game ended while waiting for '{call}': {self.ended()}")
            if time.monotonic() > deadline:
                sys.exit(f"bench: no '{call}' (x{count}) after {timeout} s")
            time.sleep(0.002)

    def wait_main_menu(self, count=1, timeout=20):
        deadline = time.monotonic() + timeout
        while main_menus(self.trace_calls()) < count:
            if self.proc.poll() is not None:
                sys.exit(f"bench: the game ended while waiting for the main menu: {self.ended()}")
            if time.monotonic() > deadline:
                sys.exit(f"bench: main menu #{count} not drawn after {timeout} s")
            time.sleep(0.002)

    def ended(self):
        """How the program ended: its status, its trace's last line and its standard error."""
        with open(self.err) as f:
            err = f.read().strip()
        last = (self.trace_calls() or ["(no trace)"])[-1]
        return f"status {self.proc.returncode}, trace ends '{last}'" + (f", {err}" if err else "")

    def timing_events(self, kind):
        out = []
        for line in self.lines("timing"):
            words = line.split()
            if words and words[0] == kind:
                out.append([int(w) for w in words[1:]])
        return out

    def wait_timing(self, kind, count=1, timeout=20):
        deadline = time.monotonic() + timeout
        while len(self.timing_events(kind)) < count:
            if time.monotonic() > deadline:
                sys.exit(f"bench: no '{kind}' timing line after {timeout} s")
            time.sleep(0.002)
        return self.timing_events(kind)

    def peak_rss_kb(self):
        return peak_rss_kb(self.proc.pid)

    def cpu_ns(self):
        """Processor time of all the program's threads, in ns (scheduler statistics)."""
        total = 0
        task_dir = f"/proc/{self.proc.pid}/task"
        for tid in os.listdir(task_dir):
            try:
                with open(f"{task_dir}/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass
        return total

    def threads(self):
        return len(os.listdir(f"/proc/{self.proc.pid}/task"))

    def end(self):
        end_process(self.proc)


def cpu_share(p, seconds, beside=None):
    """Processor time of p over seconds, and wall time; with beside, that program's processor
    time over the same seconds as a third value."""
    c0, b0, t0 = p.cpu_ns(), beside.cpu_ns() if beside else 0, now_ns()
    time.sleep(seconds)
    c1, b1, t1 = p.cpu_ns(), beside.cpu_ns() if beside else 0, now_ns()
    return (c1 - c0, t1 - t0) + ((b1 - b0,) if beside else ())


# ---- start-up and memory ----

def startup(args, work, results):
    """exec -> first frame presented, and peak RSS once each program waits, side by side. Game
    and floor run with the machine's audio and, apart, with an open (dummy) sound device."""
    dummy = {"SDL_AUDIODRIVER": "dummy"}
    kinds = {kind: ([args.floor if kind.startswith("floor") else args.game],
                    dummy if kind.endswith("dummy audio") else {}) for kind in STARTUP_KINDS}
    times = {k: [] for k in kinds}
    rss = {k: [] for k in kinds}
    threads = {k: [] for k in kinds}
    order = list(kinds)
    for i in range(args.runs * 3):
        for kind in order[i % len(order):] + order[:i % len(order)]:
            argv, env = kinds[kind]
            p = program(argv, work, kind.split(",")[0], **env)
            first = p.wait_timing("present")[0][0]
            times[kind].append((first - p.started) / 1e6)
            if not kind.startswith("floor"):
                p.wait_main_menu()
            time.sleep(0.3)
            rss[kind].append(p.peak_rss_kb() / 1024)
            threads[kind].append(p.threads())
            p.end()
    side_by_side("start-up, exec to first frame presented:", times, " ms", 1)
    ratio = median_ratio(times, "game", "floor")
    pairs = [g / f for g, f in zip(times["game"], times["floor"])]
    print(f"  game / floor: {ratio:.2f} (medians); per pair {spread(pairs)}  target <= 1.15")
    print("peak memory (RSS) while waiting: the game at the main menu, the floor at its frame:")
    for kind in kinds:
        print(f"  {kind:18} {spread(rss[kind], ' MiB')}  threads "
              f"{statistics.median(threads[kind]):g}")
    mratio = median_ratio(rss, "game", "floor")
    dratio = median_ratio(rss, "game, dummy audio", "floor, dummy audio")
    print(f"  game / floor: {mratio:.2f}, both with dummy audio {dratio:.2f} (medians)  "
          f"target <= 1.10")
    results["startup_ratio"], results["rss_ratio"] = ratio, (mratio, dratio)


# ---- processor while waiting ----

def cpu_while_waiting(args, work, audio, results):
    """The game's processor time where it waits, and the floor's over the same seconds: the
    floor runs beside the game, with the same sound driver, from the first wait on."""
    places = {"main-menu key read": [], "one-second delay": [], "line editor": [],
              "card game's wait for a key": []}
    floors = {place: [] for place in places}
    env = {"SDL_AUDIODRIVER": audio} if audio else {}
    for _ in range(args.runs):
        floor = program([args.floor], work, "cpu-floor", **env)
        floor.wait_timing("present")
        p = program([args.game], work, "cpu", **env)
        p.wait_main_menu()
        time.sleep(0.5)
        cpu, wall, beside = cpu_share(p, args.seconds, floor)
        places["main-menu key read"].append(100 * cpu / wall)
        floors["main-menu key read"].append(100 * beside / wall)

        # Inside the one-second echo delays, from just after the echo to 850 ms into it.
        cpu = wall = beside = 0
        rounds = max(1, round(args.seconds / 0.85))
        for r in range(rounds):
            press("1")
            p.wait_trace(ECHO_1, r + 1)
            c, w, b = cpu_share(p, 0.85, floor)
            cpu, wall, beside = cpu + c, wall + w, beside + b
            p.wait_trace(DIFFICULTY_MENU, r + 1)
            if r + 1 < rounds:
                press("Escape")
                p.wait_main_menu(r + 2)
        places["one-second delay"].append(100 * cpu / wall)
        floors["one-second delay"].append(100 * beside / wall)

        press("1")
        p.wait_trace(DEFUSAL)
        press("5")
        time.sleep(0.3)
        cpu, wall, beside = cpu_share(p, args.seconds, floor)
        places["line editor"].append(100 * cpu / wall)
        floors["line editor"].append(100 * beside / wall)
        p.end()

        p = program([args.game], work, "cpu-cards", **env)
        p.wait_main_menu()
        press("2")
        p.wait_trace(CARD_PROMPT)
        press("1")
        p.wait_trace(CARD_END)
        time.sleep(0.3)
        cpu, wall, beside = cpu_share(p, args.seconds, floor)
        places["card game's wait for a key"].append(100 * cpu / wall)
        floors["card game's wait for a key"].append(100 * beside / wall)
        p.end()
        floor.end()
    label = f"SDL_AUDIODRIVER={audio}" if audio else "the machine's default audio"
    print(f"processor while waiting, {args.seconds:g} s each, % of one core ({label}):")
    # Percentage points above the floor's median over the same seconds.
    over_floor = {"main-menu key read": 0.1, "line editor": 0.1,
                  "card game's wait for a key": 0.3}
    for place, values in places.items():
        target = "<= 1%" if place.startswith("card") else "<= 0.5%"
        print(f"  {place:28} {spread(values, ' %', 3)}  target {target}")
        above = statistics.median(values) - statistics.median(floors[place])
        limit = f"  target <= {over_floor[place]:g} points" if place in over_floor else ""
        print(f"  {'':28} floor beside it {spread(floors[place], ' %', 3)}; game - floor "
              f"{above:+.3f} points (medians){limit}")
    results[f"cpu {label}"] = {k: statistics.median(v) for k, v in places.items()}


# ---- key to screen ----

def latency_after(p, before_keys, before_presents):
    """ms from the first key event after the marks to the first present after that key."""
    keys = p.wait_timing("key", before_keys + 1)
    key = keys[before_keys][0]
    deadline = time.monotonic() + 5
    while True:
        later = [e[0] for e in p.timing_events("present")[before_presents:] if e[0] >= key]
        if later:
            return (later[0] - key) / 1e6
        if time.monotonic() > deadline:
            sys.exit("bench: no present after a key")
        time.sleep(0.002)


def key_to_screen(args, work, results):
    menu, editor, menu_seen, cards_seen = [], [], [], []

    def seen(p, key):
        """Presses key; ms from just before the press to the key-down event's handling."""
        before, pressed = len(p.timing_events("key")), now_ns()
        press(key)
        return (p.wait_timing("key", before + 1)[before][0] - pressed) / 1e6

    p = program([args.game], work, "latency", SDL_AUDIODRIVER="dummy")
    p.wait_main_menu()
    for r in range(args.runs * 4):
        time.sleep(0.2)
        marks = (len(p.timing_events("key")), len(p.timing_events("present")))
        pressed = now_ns()
        press("1")
        menu.append(latency_after(p, *marks))
        menu_seen.append((p.timing_events("key")[marks[0]][0] - pressed) / 1e6)
        p.wait_trace(DIFFICULTY_MENU, r + 1)
        press("Escape")
        p.wait_main_menu(r + 2)
    press("1")
    p.wait_trace(DIFFICULTY_MENU, args.runs * 4 + 1)
    press("1")
    p.wait_trace(DEFUSAL)
    time.sleep(0.3)
    for r in range(args.runs * 8):
        marks = (len(p.timing_events("key")), len(p.timing_events("present")))
        press("7" if r % 2 == 0 else "BackSpace")
        editor.append(latency_after(p, *marks))
        time.sleep(0.1)
    p.end()
    # The card game's loop of key tests after a choice without a reveal: each key '2' ends
    # it, and the main menu takes that '2' and plays the card game again.
    p = program([args.game], work, "latency-cards", SDL_AUDIODRIVER="dummy")
    p.wait_main_menu()
    press("2")
    for r in range(args.runs * 4):
        p.wait_trace(CARD_PROMPT, r + 1)
        press("x")
        p.wait_trace('read_key "x"', r + 1)
        time.sleep(0.2)
        cards_seen.append(seen(p, "2"))
    p.end()
    print("key event to the present that shows its echo:")
    print(f"  main menu    {spread(menu, ' ms', 3)}  target median <= 2 ms")
    print(f"  line editor  {spread(editor, ' ms', 3)}  target median <= 2 ms")
    print("key press (xdotool) to the key-down event handled:")
    print(f"  main menu's key read         {spread(menu_seen, ' ms', 3)}")
    ratio = statistics.median(cards_seen) / statistics.median(menu_seen)
    print(f"  card game's loop of key tests {spread(cards_seen, ' ms', 3)}; "
          f"{ratio:.2f} x the key read's (medians)  target <= 1.5 x")
    results["latency"] = (statistics.median(menu), statistics.median(editor), ratio)


# ---- delays and tones ----

def wave_matches(samples, start, hz, length):
    if start <= 0 or start + length > len(samples):
        return False
    if hz == 0:
        return samples[start - 1] != 0 and all(v == 0 for v in samples[start:start + length])
    for k in range(length):
        high = (k * 2 * hz // RATE) % 2 == 0
        if (samples[start + k] > 0) != high or samples[start + k] == 0:
            return False
    return True


def tone_errors(raw, tones, delays):
    """Start errors of every change within a run of tones, against the run's first tone, and
    each tone's length against the delay it stood for; ms."""
    with open(raw, "rb") as f:
        data = f.read()
    samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
    # A stop and the next start within half a millisecond are one change of tone.
    changes = []
    for hz, at in tones:
        if changes and changes[-1][1] == 0 and hz != 0 and at - changes[-1][0] < 500_000:
            changes.pop()
        if not changes or changes[-1][1] != hz:
            changes.append((at, hz))
    starts, lengths = [], []
    position, run, previous = 0, None, None
    window, length = RATE // 100, RATE // 200
    for at, hz in changes:
        if run is None:
            if hz == 0:
                continue
            found = next((i for i in range(position, len(samples)) if samples[i] != 0), None)
            if found is None or not wave_matches(samples, found, hz, length):
                return starts, lengths, f"{hz} Hz at {at}: not found in the stream"
            run = (at, found)
        else:
            expected = run[1] + (at - run[0]) * RATE // 1_000_000_000
            candidates = sorted(range(expected - window, expected + window + 1),
                                key=lambda s: abs(s - expected))
            found = next((s for s in candidates if wave_matches(samples, s, hz, length)), None)
            if found is None:
                return starts, lengths, f"{hz} Hz at {at}: not within 10 ms of sample {expected}"
            starts.append((found - run[1]) * 1000 / RATE - (at - run[0]) / 1e6)
        if previous is not None and previous[1] != 0:
            # The delay that followed the tone's start is the length it was meant to have.
            meant = next((d[0] for d in delays if d[1] >= previous[0] - 1_000_000), None)
            if meant is not None:
                lengths.append((found - previous[2]) * 1000 / RATE - meant)
        previous = (at, hz, found)
        if hz == 0:
            run = None
        position = found + 1
    return starts, lengths, None


def delays_and_tones(args, work, results):
    raw = f"{work}/jingle.raw"
    p = program([args.game], work, "jingle", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
    passes = 40
    for k in range(passes):
        p.wait_main_menu(k + 1)
        time.sleep(0.05)
        if k + 1 < passes:
            press("x")
    # The disk driver's stream runs a lookahead (100 ms) behind the program: let it catch up
    # with the last jingle before the end cuts it off.
    time.sleep(0.5)
    delays = [d for d in p.timing_events("delay") if d[0] == 100]
    tones = p.timing_events("tone")
    p.end()
    overshoot = [(end - began) / 1e6 - ms for ms, began, end in delays]
    print(f"delays of 100 ms in the real window ({len(delays)} jingle delays):")
    print(f"  overshoot    {spread(overshoot, ' ms', 3)}  target median <= 1 ms, max <= 5 ms")
    starts, lengths, problem = tone_errors(raw, tones, delays)
    print("tones in the recorded stream (SDL_AUDIODRIVER=disk), against their delays:")
    if problem:
        print(f"  {problem}")
    print(f"  start error  {spread([abs(s) for s in starts], ' ms', 3)}  target <= 1 ms")
    print(f"  length error {spread([abs(s) for s in lengths], ' ms', 3)}  target <= 1 ms")
    results["delays"] = (statistics.median(overshoot), max(overshoot))
    results["tones"] = (max(map(abs, starts), default=None), max(map(abs, lengths), default=None))


# ---- the replay ----

def present_cost(args, work, results):
    """What one present costs, drawing the picture into the window: at 1x, at 2x (whole
    multiples, pixel blocks) and at 1920x1080 (fit: sharp bilinear into 1440x1080)."""
    cases = (("1x 640x480", "640x480", "integer"), ("2x 1280x960", "1280x960", "integer"),
             ("fit 1920x1080", "1920x1080", "fit"))
    display = os.environ["DISPLAY"]
    server = xvfb(work, "1920x1080")
    print("cost of a present (drawing the picture into the window), median of every present:")
    try:
        for label, size, scale in cases:
            conf = f"{work}/present-{scale}-{size}.conf"
            with open(conf, "w") as f:
                f.write(f"window_size = {size}\n")
            costs = []
            for _ in range(args.runs):
                p = program([args.game, "--scale", scale], work, "present", BOLTRAMIXEN_CONFIG=conf,
                            SDL_AUDIODRIVER="dummy")
                p.wait_main_menu()
                for n in range(2, 6):  # each key at the main menu draws the title and menu anew
                    press("x")
                    p.wait_main_menu(n)
                costs += [e[2] / 1e6 for e in p.timing_events("draw") if f"{e[0]}x{e[1]}" == size]
                p.end()
            if not costs:
                sys.exit(f"bench: no present at {size}")
            costs.sort()
            median = costs[len(costs) // 2]
            results[f"present {label}"] = median
            print(f"  {label:14} {median:6.2f} ms  ({len(costs)} presents, "
                  f"up to {costs[-1]:.2f} ms)")
        ratio = results["present fit 1920x1080"] / max(results["present 1x 640x480"], 1e-6)
        print(f"  fit 1920x1080 against 1x: {ratio:.1f} times (target: a present stays far "
              f"below a 60 Hz frame, 16.7 ms)")
    finally:
        server.stop()
        os.environ["DISPLAY"] = display


def replay_runs(args, work, results):
    defusal = "13" + "1\r" * 10000 + "250\r" + "23"
    titles = "x" * 1000 + "3"
    cases = [("10,000-guess defusal", ["--random", "249", "--", defusal]),
             ("1,000 title-screen passes", ["--", titles])]
    print("boltramixen-replay, wall time:")
    for name, tail in cases:
        for traced in (True, False):
            times = []
            for _ in range(args.runs * 2):
                argv = [args.replay] + (["--trace", f"{work}/replay.trace"] if traced else []) + tail
                t0 = now_ns()
                status = subprocess.run(argv, stdout=subprocess.DEVNULL).returncode
                times.append((now_ns() - t0) / 1e6)
                if status != 0:
                    sys.exit(f"bench: the replay of the {name} ended with {status}")
            how = "with its trace" if traced else "without trace"
            print(f"  {name:26} {how:15} {spread(times, ' ms', 1)}  target <= 1000 ms")
            results[f"replay {name} {how}"] = statistics.median(times)
    # Memory of the replay against the length of the session it plays. GNU time forks a
    # small process to run it; a fork of this Python process would count Python's memory.
    peaks = {}
    for guesses in (1000, 10000):
        keys = "13" + "1\r" * guesses + "250\r" + "23"
        values = []
        for _ in range(3):
            run = subprocess.run(["/usr/bin/time", "-f", "%M", args.replay, "--random", "249",
                                  "--trace", f"{work}/replay.trace", "--", keys],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            values.append(int(run.stderr.split()[-1]))
        peaks[guesses] = min(values)
    print(f"  peak RSS of the replay: {peaks[1000] / 1024:.2f} MiB for 1,000 guesses, "
          f"{peaks[10000] / 1024:.2f} MiB for 10,000 (each with its trace)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--only", default="startup,cpu,latency,timing,present,replay")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if subprocess.run(["which", tool], capture_output=True).returncode:
            sys.exit(f"bench: {tool} is not installed")
    for path in ("game", "replay", "floor"):
        setattr(args, path, os.path.abspath(getattr(args, path)))
    only = args.only.split(",")
    results = {}
    with tempfile.TemporaryDirectory(prefix="boltramixen-bench.") as work:
        server = xvfb(work)
        try:
            if "startup" in only:
                startup(args, work, results)
            if "cpu" in only:
                cpu_while_waiting(args, work, "dummy", results)
                cpu_while_waiting(args, work, None, results)
            if "latency" in only:
                key_to_screen(args, work, results)
            if "timing" in only:
                delays_and_tones(args, work, results)
            if "present" in only:
                present_cost(args, work, results)
            if "replay" in only:
                replay_runs(args, work, results)
        finally:
            server.stop()


if __name__ == "__main__":
    main()
