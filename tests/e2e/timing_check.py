#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Timing of a game run, from its trace (with times) and the sound stream it wrote.

    timing_check.py tones STREAM.raw TRACE [RATE]
    timing_check.py delays TRACE

tones: STREAM.raw is signed 16-bit little-endian mono at RATE (48000), as SDL's disk driver
writes it. Each tone is a square wave that starts on a fresh rising half period at its change.
Every change of tone must stand in the stream at the distance the trace gives from the start of
its run of tones (the first tone after silence), within 2 ms. Silences are only checked to be
there: across them the stream may be re-aligned to a device that runs off the clock. A stop
and a start at most 1 ms apart in the trace are one change of tone (the host joins them when
they are less than 1 ms apart, and trace times are whole ms).

delays: each `delay N` must have lasted at least N ms (the time from the trace line before it
to its own line) and at most a second more: a sanity bound that holds on a busy machine. How
close delays keep to their time is make bench's measure.
"""
import statistics
import struct
import sys

TOLERANCE_MS = 2.0
MOST_OVERSHOOT_MS = 1000


def read_trace(path):
    lines = []
    with open(path) as f:
        for line in f:
            time, _, call = line.rstrip("\n").partition(" ")
            lines.append((int(time), call))
    return lines


def tone_changes(trace):
    changes, sounding = [], 0
    for time, call in trace:
        words = call.split()
        if len(words) == 2 and words[0] == "sound" and int(words[1]) > 18:
            hz = int(words[1])
        elif words == ["no_sound"]:
            hz = 0
        else:
            continue
        if hz != sounding:
            # A stop and the next start within a millisecond are one change of tone.
            if changes and changes[-1][1] == 0 and time - changes[-1][0] <= 1:
                changes.pop()
            changes.append((time, hz))
            sounding = hz
    return changes


def sign(v):
    return (v > 0) - (v < 0)


def wave_at(samples, start, hz, rate, length):
    """True when the stream holds the tone (or silence for hz 0) from start on."""
    if start <= 0 or start + length > len(samples):
        return False
    if hz == 0:
        return samples[start - 1] != 0 and all(v == 0 for v in samples[start : start + length])
    for k in range(length):
        want = 1 if (k * 2 * hz // rate) % 2 == 0 else -1
        if sign(samples[start + k]) != want:
            return False
    return True


def check_tones(stream_path, trace_path, rate):
    with open(stream_path, "rb") as f:
        data = f.read()
    samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
    changes = tone_changes(read_trace(trace_path))
    if not changes:
        print("no tone in the trace")
        return False
    window = rate // 100  # a change is looked for within 10 ms of where the trace puts it
    length = rate // 200  # and must be followed by 5 ms of its wave or silence
    ok, worst, position, run = True, 0.0, 0, None
    for time, hz in changes:
        if run is None:
            # A tone after silence: the next sound in the stream.
            found = next((i for i in range(position, len(samples)) if samples[i] != 0), None)
            if found is None or not wave_at(samples, found, hz, rate, length):
                print(f"{hz:5} Hz at {time} ms: no such tone in the stream after sample {position}")
                return False
            run = (time, found)
            error = 0.0
        else:
            expected = run[1] + (time - run[0]) * rate // 1000
            candidates = sorted(range(expected - window, expected + window + 1),
                                key=lambda s: abs(s - expected))
            found = next((s for s in candidates
                          if wave_at(samples, s, hz, rate, min(length, len(samples) - s))), None)
            if found is None:
                print(f"{hz:5} Hz at {time} ms: not within 10 ms of sample {expected}")
                return False
            error = (found - run[1]) * 1000 / rate - (time - run[0])
        worst = max(worst, abs(error))
        print(f"{hz:5} Hz at {time:6} ms: sample {found:8}, {error:+.2f} ms from the run's timing")
        if abs(error) > TOLERANCE_MS:
            ok = False
        if hz == 0:
            run = None
        position = found + 1
    print(f"{len(changes)} changes of tone, worst error {worst:.2f} ms")
    return ok


def check_delays(trace_path):
    trace = read_trace(trace_path)
    overshoots = []
    for (before, _), (time, call) in zip(trace, trace[1:]):
        words = call.split()
        if len(words) == 2 and words[0] == "delay":
            overshoots.append(time - before - int(words[1]))
    if not overshoots:
        print("no delay in the trace")
        return False
    median = statistics.median(overshoots)
    print(f"{len(overshoots)} delays: overshoot median {median} ms, least {min(overshoots)}, "
          f"most {max(overshoots)} (trace times are whole ms)")
    return max(overshoots) <= MOST_OVERSHOOT_MS and min(overshoots) >= -1


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "tones":
        rate = int(sys.argv[4]) if len(sys.argv) > 4 else 48000
        return 0 if check_tones(sys.argv[2], sys.argv[3], rate) else 1
    if len(sys.argv) == 3 and sys.argv[1] == "delays":
        return 0 if check_delays(sys.argv[2]) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
