#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a recorded sound stream holds, measured from the samples alone. Standard library only.

    sound_check.py sounds STREAM.raw RATE SOUND...
    sound_check.py ends-silent STREAM.raw RATE [HZ]

STREAM.raw is signed 16-bit little-endian mono at RATE samples per second, as SDL's disk driver
writes what the program opened.

sounds: the stream must hold exactly the SOUNDs given, in order, with silence (samples of 0)
before, between and after them and nowhere else. A SOUND is one run of tones without a gap,
written HZ/MS,HZ/MS,... Every sample of a sound is a square wave of one amplitude; each tone's
frequency, measured from its edges, must be within 1% of HZ, and its length within 2 ms of MS.
A tone begins where its wave starts on a fresh rising half period; the next tone, or the
silence, ends it.

ends-silent: the stream held a sound and its last 5 ms are silent; with HZ, the last tone
before that silence was of HZ (within 1%).
"""
import struct
import sys

FREQUENCY_TOLERANCE = 0.01
LENGTH_TOLERANCE_MS = 2.0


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


def check_sounds(samples, rate, wanted):
    amplitudes = {abs(v) for v in samples if v != 0}
    if len(amplitudes) > 1:
        print(f"not a square wave of one amplitude: amplitudes {sorted(amplitudes)[:8]}")
        return False
    found = spans(samples)
    for number, (start, end) in enumerate(found):
        print(f"sound {number + 1}: {start * 1000 / rate:9.2f} ms to {end * 1000 / rate:9.2f} ms")
    if len(found) != len(wanted):
        print(f"{len(found)} sounds between silences, want {len(wanted)}")
        return False
    ok = True
    for number, ((start, end), tones) in enumerate(zip(found, wanted)):
        runs = half_periods(samples, start, end)
        groups = groups_of(runs)
        if len(groups) != len(tones):
            print(f"sound {number + 1}: {len(groups)} tones, want {len(tones)}")
            return False
        if samples[start] < 0:
            print(f"sound {number + 1}: does not begin on a rising half period")
            ok = False
        # Where each tone begins: the first tone at the sound's start; a later one where its
        # wave fits, looked for from the last half period of the tone before.
        starts = [start]
        for j in range(1, len(tones)):
            hz = tones[j][0]
            first = runs[groups[j - 1][-1]][0]
            last = runs[groups[j][1]][0]
            length = min(3 * rate // (2 * hz), end - first)
            at = next((s for s in range(first, last + 1)
                       if wave_matches(samples, s, hz, rate, length)), None)
            if at is None:
                print(f"sound {number + 1}: no fresh {hz} Hz wave after sample {first}")
                return False
            starts.append(at)
        ends = starts[1:] + [end]
        for j, ((hz, ms), group) in enumerate(zip(tones, groups)):
            # The frequency from the group's inner edges: its first and last half periods may
            # be cut by the change of tone.
            inner = [runs[i] for i in group[1:-1]]
            span = inner[-1][0] + inner[-1][1] - inner[0][0]
            measured = rate * len(inner) / (2 * span)
            length_ms = (ends[j] - starts[j]) * 1000 / rate
            good = (abs(measured - hz) <= hz * FREQUENCY_TOLERANCE and
                    abs(length_ms - ms) <= LENGTH_TOLERANCE_MS)
            print(f"  {measured:8.2f} Hz for {length_ms:7.2f} ms from "
                  f"{starts[j] * 1000 / rate:9.2f} ms (want {hz} Hz for {ms:g} ms)"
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
    if len(sys.argv) >= 5 and sys.argv[1] == "sounds":
        rate = int(sys.argv[3])
        wanted = [parse_sound(s) for s in sys.argv[4:]]
        return 0 if check_sounds(read_samples(sys.argv[2]), rate, wanted) else 1
    if len(sys.argv) in (4, 5) and sys.argv[1] == "ends-silent":
        hz = int(sys.argv[4]) if len(sys.argv) == 5 else None
        return 0 if check_ends_silent(read_samples(sys.argv[2]), int(sys.argv[3]), hz) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
