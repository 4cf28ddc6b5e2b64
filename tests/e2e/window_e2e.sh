#!/bin/bash
# SPDX-License-Identifier: MIT
# The game in a real window under Xvfb: no display ends it with status 1; the main menu's
# picture equals the replay's frame pixel for pixel and the window has the game's icon and the
# desktop entry's class; "3" ends it after 1 s with status 0 and the same trace as the replay;
# Alt+Enter is not a key of the game; the picture follows the window's size; window close and
# SIGTERM end it at once with status 0.
#   window_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
message='Graphics error: Graphics not initialized (use initgraph)'

# No display: no DISPLAY at all, or one nobody serves. SDL would fall back to its offscreen
# driver, which shows nothing.
dead=99
while [ -e "/tmp/.X11-unix/X$dead" ] || [ -e "/tmp/.X$dead-lock" ]; do dead=$((dead + 1)); done
for case in "unset" "dead"; do
    if [ "$case" = unset ]; then
        env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$GAME" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err"
    else
        env -u WAYLAND_DISPLAY DISPLAY=":$dead" timeout 20 "$GAME" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err"
    fi
    status=$?
    [ "$status" -eq 1 ] || fail "display $case: status $status, want 1"
    grep -qxF "$message" "$WORK/nodisplay.err" ||
        fail "display $case: no '$message' on stderr: $(cat "$WORK/nodisplay.err")"
    # One line before it says why, and nothing else is said.
    if [ "$case" = unset ]; then
        why="boltramixen: cannot open a window: no display (DISPLAY is not set)"
    else
        why="boltramixen: cannot open a window: no display (DISPLAY=:$dead cannot be opened)"
    fi
    [ "$(cat "$WORK/nodisplay.err")" = "$why"$'\n'"$message" ] ||
        fail "display $case: standard error is not the reason and the message: $(cat "$WORK/nodisplay.err")"
done
echo "ok: no display gives status 1, the reason and the graphics error"

replay_frame menu ""
replay_trace replay3 3

start_xvfb 1024x768

# The main menu as the replay draws it; "3" ends the program after the echo's second.
open_game menu
expect_picture "$WORK/menu.png" menu
# The window carries the game's own icon, 48x48.
icon=$(xprop -id "$WINDOW" _NET_WM_ICON 2>&1) || fail "xprop: $icon"
[[ $icon == *"Icon (48 x 48)"* ]] || fail "no 48x48 _NET_WM_ICON on the window: ${icon:0:200}"
# Its class is the desktop entry's StartupWMClass, so that docks group it with its launcher.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$E2E_DIR"/../../data/*.desktop)
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
classes=$(xprop -id "$WINDOW" WM_CLASS 2>&1) || fail "xprop: $classes"
[ "$classes" = "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" ] ||
    fail "the window's class is not StartupWMClass=$wm_class: $classes"
pressed=$(now_ms)
xdotool key 3 && xdotool keyup 3 || fail "xdotool key 3"
wait_exit "$GAME_PID" 10
elapsed=$(($(now_ms) - pressed))
[ "$STATUS" -eq 0 ] || fail "after \"3\": status $STATUS, want 0"
# At least the echo's second; the upper bound is a sanity bound that holds on a busy machine.
[ "$elapsed" -ge 1000 ] && [ "$elapsed" -le 10000 ] ||
    fail "after \"3\" the game ended in $elapsed ms, want 1000 to 10000"
same_trace "$WORK/menu.trace" "$WORK/replay3.trace"
echo "ok: main menu matches the frame; \"3\" ends with status 0 after $elapsed ms"

# Alt+Enter switches full screen on and off and reaches the game as no key. Without a window
# manager the X window keeps its size, so only the picture coming back is checked here.
open_game sizes -- --scale integer
expect_picture "$WORK/menu.png" sizes-start
press alt+Return
sleep 0.3
press alt+Return
expect_picture "$WORK/menu.png" sizes-alt-enter
# Bigger than the picture (scale 1, centred on black), then smaller (its middle shown).
for size in "700 500" "641 481" "600 400"; do
    xdotool windowsize "$WINDOW" $size || fail "xdotool windowsize $size"
    expect_picture "$WORK/menu.png" "sizes-${size/ /x}"
done
grep -q "read_key" "$WORK/sizes.trace" && fail "Alt+Enter or resizing reached the game as a key"
echo "ok: Alt+Enter is no key; the picture follows the window size"

# A window manager's close button: status 0 at once, the trace ends with window_closed.
python3 "$E2E_DIR/wm_close.py" "$WINDOW" || fail "could not send WM_DELETE_WINDOW"
wait_exit "$GAME_PID" 2
[ "$STATUS" -eq 0 ] || fail "window close: status $STATUS, want 0"
[ "$(tail -n1 "$WORK/sizes.trace" | cut -d' ' -f2-)" = window_closed ] ||
    fail "window close: trace ends with '$(tail -n1 "$WORK/sizes.trace")'"
echo "ok: closing the window ends the game with status 0"

# SIGTERM during the menu jingle (a delay) and while the menu waits for a key: status 0 at once.
for point in "sound 200" "$menu_line"; do
    start_game term
    wait_line "$WORK/term.trace" "$point" 15
    kill -TERM "$GAME_PID"
    wait_exit "$GAME_PID" 2
    [ "$STATUS" -eq 0 ] || fail "SIGTERM after '$point': status $STATUS, want 0"
done
echo "ok: SIGTERM ends the game with status 0"

# A driver that shows nothing is used when asked for by name: the game then runs.
start_game offscreen SDL_VIDEODRIVER=offscreen
wait_line "$WORK/offscreen.trace" "$menu_line" 15
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null || fail "SDL_VIDEODRIVER=offscreen: the game ended"
kill -TERM "$GAME_PID"
wait_exit "$GAME_PID" 2
[ "$STATUS" -eq 0 ] || fail "SIGTERM (offscreen): status $STATUS, want 0"
echo "ok: SDL_VIDEODRIVER=offscreen asked by name runs the game"

echo "window_e2e: all passed"
