#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Acts on the game a set time after its trace reaches a line: sends a window the close request a
window manager's close button sends (WM_DELETE_WINDOW), or sends a process a signal. Started
before the keys that lead there, it is ready and polling when the line comes, so the action
lands inside a short wait (a tone) even on a busy machine. Standard library only.

    when_line.py READY TRACE LINE COUNT AFTER close WINDOW_ID
    when_line.py READY TRACE LINE COUNT AFTER signal PID SIGNAL

READY is created once the X connection (for close) is open and polling begins. The action is
taken AFTER seconds from when the trace holds COUNT lines equal to LINE (times left out) and
its last line is one of them; a trace that goes past the COUNT-th one first is an error
(status 1). It prints how many ms after it saw the line it acted.
"""
import os
import signal
import sys
import time

from xlib import delete_window_sender


def calls(path):
    try:
        with open(path) as f:
            return [line.rstrip("\n").partition(" ")[2] for line in f if line.endswith("\n")]
    except FileNotFoundError:
        return []


def main():
    if len(sys.argv) < 8 or sys.argv[6] not in ("close", "signal"):
        print(__doc__, file=sys.stderr)
        return 2
    ready, trace, line, count, after, action = sys.argv[1:7]
    count, after = int(count), float(after)
    if action == "close":
        act = delete_window_sender(int(sys.argv[7], 0))
        if act is None:
            sys.exit("when_line.py: cannot open the display")
    else:
        pid, number = int(sys.argv[7]), getattr(signal, "SIG" + sys.argv[8])
        act = lambda: os.kill(pid, number) is None  # noqa: E731
    open(ready, "w").close()
    while True:
        seen = calls(trace)
        found = seen.count(line)
        if found > count or (found == count and seen[-1] != line):
            print(f"when_line.py: the trace went on past '{line}' #{count}: {seen[-1]}")
            return 1
        if found == count:
            break
        time.sleep(0.001)
    saw = time.monotonic()
    time.sleep(after)
    if calls(trace)[-1] != line:
        print(f"when_line.py: {after} s after '{line}' #{count} the trace went on: "
              f"{calls(trace)[-1]}")
        return 1
    ok = act()
    print(f"{action} {(time.monotonic() - saw) * 1000:.1f} ms after '{line}' #{count}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
