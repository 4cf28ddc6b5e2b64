#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a recorded sound stream holds, measured from the samples alone. Standard library only.

    sound_check.py sounds STREAM.raw RATE TRACE SOUND...
    sound_check.py ends-silent STREAM.raw RATE [HZ]

STREAM.raw is signed 16-bit little-endian mono at RATE samples per second, as SDL's disk driver
writes what the program opened; TRACE is the program's trace of the same run, with times.

sounds: the stream must hold exactly the SOUNDs given, in order, with silence (samples of 0)
before, between and after them and nowhere else. A SOUND is one run of tones, written
HZ/MS,HZ/MS,... for tones the program started and stopped with delays of MS between. Every
sample of a sound is a square wave of one amplitude; each tone's frequency, measured from its
edges, must be within 1% of HZ. A tone lasts as long as the program let it sound, and a busy
machine stretches delays: so the trace must show the same tones, each for at least its MS, and
each tone's length in the stream must be within 5 ms of its length in the trace (trace times
are whole ms, and on a busy machine the trace's time and the tone's own can be a scheduling
slice apart; a tone placed a 10 ms buffer off is still caught). A tone begins
where its wave starts on a fresh rising half period; the next tone, or the silence, ends it.
Within a run, a stop and the next start in the same millisecond of the trace are one change
of tone (no silence between); two or more milliseconds apart they leave a silence.

ends-silent: the stream held a sound and its last 5 ms are silent; with HZ, the last tone
before that silence was of HZ (within 1%).
"""
import struct
import sys

FREQUENCY_TOLERANCE = 0.01
LENGTH_TOLERANCE_MS = 5.0


def read_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])


def spans(samples):
    """Maximal runs of non-zero samples, as (start, end)."""
    out, start = [], None
    for i, v in enumerate(samples):
        if v != 0 and start is None:
            start = i
        elif v == 0 and start is not None:
            out.append((start, i))
            start = None
    if start is not None:
        out.append((start, len(samples)))
    return out


def half_periods(samples, start, end):
    """Runs of one sign within [start, end), as (start, length)."""
    runs, run_start = [], start
    for i in range(start + 1, end):
        if (samples[i] > 0) != (samples[i - 1] > 0):
            runs.append((run_start, i - run_start))
            run_start = i
    runs.append((run_start, end - run_start))
    return runs


def groups_of(runs):
    """Consecutive half periods of about one length, as lists of indices into runs. A tone of
    100 ms or more gives a long group; a half period cut short by a change of tone stands
    alone or joins a neighbour."""
    groups = [[0]]
    for i in range(1, len(runs)):
        previous = runs[i - 1][1]
        if abs(runs[i][1] - previous) <= max(2, previous // 20):
            groups[-1].append(i)
        else:
            groups.append([i])
    return [g for g in groups if len(g) >= 4]


def wave_matches(samples, start, hz, rate, length):
    """The tone's square wave starts at start on a fresh rising half period."""
    if start < 0 or start + length > len(samples):
        return False
    for k in range(length):
        high = (k * 2 * hz // rate) % 2 == 0
        if (samples[start + k] > 0) != high:
            return False
    return True


def parse_sound(text):
    tones = []
    for item in text.split(","):
        hz, _, ms = item.partition("/")
        tones.append((int(hz), float(ms)))
    return tones


def trace_tones(path):
    """The tones of a trace, as (hz, started_ms, stopped_ms): a tone stops at no_sound or at
    the next sound."""
    tones = []
    with open(path) as f:
        for line in f:
            time, _, call = line.rstrip("\n").partition(" ")
            words = call.split()
            if words and words[0] in ("sound", "no_sound"):
                if tones and tones[-1][2] is None:
                    tones[-1][2] = int(time)
                if words[0] == "sound":
                    tones.append([int(words[1]), int(time), None])
    return tones


def stream_tones(samples, rate, tone_hz):
    """The tones of the stream as (hz measured, start, end, sound number), sound by sound;
    tone_hz gives the frequency the next tone should have, to find where its wave begins.
    Returns None, after saying why, when a sound does not fall into tones."""
    out = []
    for number, (start, end) in enumerate(spans(samples)):
        print(f"sound {number + 1}: {start * 1000 / rate:9.2f} ms to {end * 1000 / rate:9.2f} ms")
        runs = half_periods(samples, start, end)
        groups = groups_of(runs)
        if not groups:
            print(f"sound {number + 1}: no tone in it")
            return None
        if samples[start] < 0:
            print(f"sound {number + 1}: does not begin on a rising half period")
            return None
        # Where each tone begins: the first tone at the sound's start; a later one where its
        # wave fits, looked for from the last half period of the tone before.
        starts = [start]
        for j in range(1, len(groups)):
            hz = tone_hz(len(out) + j)
            first = runs[groups[j - 1][-1]][0]
            last = runs[groups[j][1]][0]
            length = min(3 * rate // (2 * hz), end - first)
            at = next((s for s in range(first, last + 1)
                       if wave_matches(samples, s, hz, rate, length)), None)
            if at is None:
                print(f"sound {number + 1}: no fresh {hz} Hz wave after sample {first}")
                return None
            starts.append(at)
        ends = starts[1:] + [end]
        for j, group in enumerate(groups):
            # The frequency from the group's inner edges: its first and last half periods may
            # be cut by the change of tone.
            inner = [runs[i] for i in group[1:-1]]
            span = inner[-1][0] + inner[-1][1] - inner[0][0]
            out.append((rate * len(inner) / (2 * span), starts[j], ends[j], number))
    return out


def check_sounds(samples, rate, trace, wanted):
    amplitudes = {abs(v) for v in samples if v != 0}
    if len(amplitudes) > 1:
        print(f"not a square wave of one amplitude: amplitudes {sorted(amplitudes)[:8]}")
        return False
    want = [(hz, ms, group) for group, tones in enumerate(wanted) for hz, ms in tones]
    played = trace_tones(trace)
    if [hz for hz, _, _ in played] != [hz for hz, _, _ in want]:
        print(f"the trace plays {[hz for hz, _, _ in played]}, want {[hz for hz, _, _ in want]}")
        return False
    if any(stop is None for _, _, stop in played):
        print("the trace ends with a tone sounding")
        return False
    found = stream_tones(samples, rate, lambda i: want[min(i, len(want) - 1)][0])
    if found is None:
        return False
    if len(found) != len(want):
        print(f"{len(found)} tones in the stream, want {len(want)}")
        return False
    ok = True
    for i, ((hz, ms, group), (_, began, stopped), (measured, start, end, sound)) in enumerate(
            zip(want, played, found)):
        last = i + 1 == len(want)
        joined = not last and found[i + 1][3] == sound  # no silence before the next tone
        gap = None if last else played[i + 1][1] - stopped
        if not last and want[i + 1][2] != group and joined:
            print(f"tone {i + 1}: no silence between sound {group + 1} and the next")
            ok = False
        elif not last and want[i + 1][2] == group and (joined and gap >= 2 or
                                                        not joined and gap == 0):
            print(f"tone {i + 1}: {'no ' if joined else ''}silence before the next tone, "
                  f"which the trace starts {gap} ms after the stop")
            ok = False
        # In the stream a tone lasts until the next change: the stop, or the next start.
        traced = (played[i + 1][1] if joined else stopped) - began
        length_ms = (end - start) * 1000 / rate
        good = (abs(measured - hz) <= hz * FREQUENCY_TOLERANCE and stopped - began >= ms - 1 and
                abs(length_ms - traced) <= LENGTH_TOLERANCE_MS)
        print(f"  {measured:8.2f} Hz for {length_ms:7.2f} ms from {start * 1000 / rate:9.2f} ms"
              f" (want {hz} Hz for the trace's {traced} ms, at least {ms:g} ms)"
              f"{'' if good else '  <-- wrong'}")
        ok = ok and good
    return ok


def check_ends_silent(samples, rate, hz=None):
    tail = rate // 200
    found = spans(samples)
    if not found:
        print("the stream holds no sound at all")
        return False
    start, end = found[-1]
    groups = groups_of(runs := half_periods(samples, start, end))
    measured = None
    if groups and len(groups[-1]) >= 4:
        inner = [runs[i] for i in groups[-1][1:-1]]
        measured = rate * len(inner) / (2 * (inner[-1][0] + inner[-1][1] - inner[0][0]))
    print(f"{len(samples)} samples ({len(samples) * 1000 / rate:.1f} ms); the last sound "
          f"ends at {end * 1000 / rate:.1f} ms, its last tone "
          + (f"{measured:.2f} Hz" if measured else "too short to measure"))
    if hz is not None and (measured is None or abs(measured - hz) > hz * FREQUENCY_TOLERANCE):
        print(f"the last tone is not {hz} Hz")
        return False
    return len(samples) - end >= tail


def main():
    if len(sys.argv) >= 6 and sys.argv[1] == "sounds":
        rate = int(sys.argv[3])
        wanted = [parse_sound(s) for s in sys.argv[5:]]
        return 0 if check_sounds(read_samples(sys.argv[2]), rate, sys.argv[4], wanted) else 1
    if len(sys.argv) in (4, 5) and sys.argv[1] == "ends-silent":
        hz = int(sys.argv[4]) if len(sys.argv) == 5 else None
        return 0 if check_ends_silent(read_samples(sys.argv[2]), int(sys.argv[3]), hz) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
