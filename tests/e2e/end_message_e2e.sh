#!/bin/bash
# SPDX-License-Identifier: MIT
# With --hold-message (the desktop entry's way), a runtime error 106 or Ctrl-Break leaves the
# window open on the end as the PC's screen showed it (the last picture, and the error line at
# the console cursor) until a key; the status, the standard output line and the trace stay as
# they are. In full screen, whose title bar is hidden, the hint is also drawn below the picture,
# which stays pixel for pixel. Without the option the game ends at once, as always.
#   end_message_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
error_line='Runtime error 106 at 0001:02A4!'

# The window shows frame except in the box x < X1, Y0 <= y < Y1, which holds at least 40 pixels
# of the echo colour.
shows_frame_and_line() {
    python3 "$E2E_DIR/picture_check.py" --save "$WORK/$2.xwd" "$WORK/$2.png" &&
        python3 - "$E2E_DIR/../../tools" "$WORK/$2.png" "$1" "$3" "$4" "$5" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from png_rgb import read_png
_, _, shot = read_png(sys.argv[2])
_, _, frame = read_png(sys.argv[3])
x1, y0, y1 = map(int, sys.argv[4:7])
grey = 0
for y in range(480):
    for x in range(640):
        if x < x1 and y0 <= y < y1:
            grey += shot[y][x] == (0xAA, 0xAA, 0xAA)
        elif shot[y][x] != frame[y][x]:
            sys.exit(f"pixel ({x}, {y}) is {shot[y][x]}, want {frame[y][x]}")
if grey < 40:
    sys.exit(f"only {grey} pixels of the echo colour where the line should be")
PY
}

# title_is TITLE: the window's title becomes TITLE within 10 s.
title_is() {
    local title deadline=$(($(now_ms) + 10000))
    until title=$(xdotool getwindowname "$WINDOW" 2>/dev/null) && [ "$title" = "$1" ]; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "the window's title is '$title', want '$1'"
        sleep 0.05
    done
}

start_xvfb 1024x768

# A guess "1a": status 106, the line on standard output, the window kept.
"$REPLAY" --random 0 --trace "$WORK/bad-replay.trace" --frame "$WORK/bad.png" \
    "11{wait 3000}1a{Enter}" >/dev/null 2>&1
start_game bad -- --hold-message
wait_line "$WORK/bad.trace" "$menu_line" 15
find_window "$GAME_PID"
press 1
wait_count "$WORK/bad.trace" "$menu_line" 2 10
press 1
wait_line "$WORK/bad.trace" "$defusal_line" 10
press 1 a Return
wait_line "$WORK/bad.trace" "end_program 106" 10
sleep 0.5
kill -0 "$GAME_PID" 2>/dev/null || fail "106: the window did not stay
$(game_evidence)"
[ "$(cat "$WORK/bad.out")" = "$error_line" ] || fail "106: standard output is '$(cat "$WORK/bad.out")'"
title_is "BOLTRAMIXEN: runtime error 106 - press a key to close"
# "1a" on row 0, the error line on row 1 (31 characters of 8 pixels); retried while the
# window draws the end.
for i in $(seq 40); do
    timeout 5 xwd -silent -id "$WINDOW" >"$WORK/bad-end.xwd" &&
        shows_frame_and_line "$WORK/bad.png" bad-end 248 16 32 >"$WORK/bad-end.check" 2>&1 && break
    [ "$i" -eq 40 ] && fail "106: the window does not show the end: $(cat "$WORK/bad-end.check")"
    sleep 0.1
done
press space
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 106 ] || fail "106: status $STATUS after the key
$(game_evidence)"
secret=$(awk '$2 == "random" { print $4; exit }' "$WORK/bad.trace")
"$REPLAY" --random "$secret" --trace "$WORK/bad-replay.trace" "111a{Enter}" >/dev/null 2>&1
same_trace "$WORK/bad.trace" "$WORK/bad-replay.trace"
echo "ok: 106 keeps the window on the error line until a key; status, output and trace as ever"

# Ctrl-Break: "^C" is on the game's own last picture already; closing the window ends it too.
"$REPLAY" --frame "$WORK/break.png" "{Break}" >/dev/null 2>&1
start_game break -- --hold-message
wait_line "$WORK/break.trace" "$menu_line" 15
find_window "$GAME_PID"
press ctrl+Pause
wait_line "$WORK/break.trace" "end_program 255" 10
sleep 0.5
kill -0 "$GAME_PID" 2>/dev/null || fail "255: the window did not stay
$(game_evidence)"
expect_picture "$WORK/break.png" break-end
title_is "BOLTRAMIXEN: Ctrl-Break - press a key to close"
python3 "$E2E_DIR/wm_close.py" "$WINDOW" || fail "wm_close.py"
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 255 ] || fail "255: status $STATUS after closing the window
$(game_evidence)"
echo "ok: Ctrl-Break keeps the window on \"^C\" until it is closed; status 255"

# In full screen (a window manager stand-in does it), the title's hint is also on the screen:
# light grey in the black below the picture, which is the frame pixel for pixel.
python3 "$E2E_DIR/fullscreen_wm.py" >"$WORK/wm.log" 2>&1 &
STARTED_PIDS+=($!)
wm_pid=$!
GAME_PID=$wm_pid  # wait_line gives up when this process ends
wait_line "$WORK/wm.log" ready 10
start_game full -- --hold-message --scale integer
wait_line "$WORK/full.trace" "$menu_line" 15
find_window "$GAME_PID"
press alt+Return
wait_line "$WORK/wm.log" "fullscreen on $WINDOW 1024x768" 10
press ctrl+Pause
wait_line "$WORK/full.trace" "end_program 255" 10
title_is "BOLTRAMIXEN: Ctrl-Break - press a key to close"
for i in $(seq 40); do
    timeout 5 xwd -silent -id "$WINDOW" >"$WORK/full-end.xwd" &&
        python3 "$E2E_DIR/picture_check.py" --save "$WORK/full-end.xwd" "$WORK/full-end.png" &&
        python3 - "$E2E_DIR/../../tools" "$WORK/full-end.png" "$WORK/break.png" \
            >"$WORK/full-end.check" 2>&1 <<'PY' && break
import sys
sys.path.insert(0, sys.argv[1])
from png_rgb import read_png
width, height, shot = read_png(sys.argv[2])
_, _, frame = read_png(sys.argv[3])
if (width, height) != (1024, 768):
    sys.exit(f"the window is {width}x{height}, want 1024x768")
# Scale 1, centred: the picture at 192,144; the hint's line below it, in 624..767.
grey_rows = set()
for y in range(height):
    for x in range(width):
        inside = 192 <= x < 832 and 144 <= y < 624
        want = frame[y - 144][x - 192] if inside else (0, 0, 0)
        if not inside and y >= 624 and shot[y][x] == (0xAA, 0xAA, 0xAA):
            grey_rows.add(y)
        elif shot[y][x] != want:
            sys.exit(f"pixel ({x}, {y}) is {shot[y][x]}, want {want}")
if not grey_rows or max(grey_rows) - min(grey_rows) > 15:
    sys.exit(f"no line of text below the picture: grey rows {sorted(grey_rows)}")
print(f"hint on rows {min(grey_rows)}..{max(grey_rows)}")
PY
    [ "$i" -eq 40 ] && fail "full screen: $(cat "$WORK/full-end.check")"
    sleep 0.1
done
press space
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 255 ] || fail "full screen: status $STATUS after the key
$(game_evidence)"
kill "$wm_pid"
echo "ok: in full screen the hint is below the picture, which stays as it was; $(cat "$WORK/full-end.check")"

# Without the option: the end is at once.
start_game plain
wait_line "$WORK/plain.trace" "$menu_line" 15
press ctrl+Pause
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 255 ] || fail "without --hold-message: status $STATUS
$(game_evidence)"
echo "ok: without --hold-message the game ends at once"

echo "end_message_e2e: all passed"
