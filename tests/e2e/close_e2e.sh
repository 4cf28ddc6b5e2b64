#!/bin/bash
# SPDX-License-Identifier: MIT
# Closing the window the way a window manager's close button does, wherever the game waits:
# during a tone, in the one-second wait after an echo, at a key read, in the card game's wait
# for a key and inside the line editor. The program must end with status 0, its trace must end
# at that wait with window_closed, and the recorded sound stream must end silent: no tone is
# left sounding. A window that another program destroys (xdotool windowclose) ends the game as
# a close does, at the main menu's key read and in the card game's wait, not with an X error.
# The close for a wait of fixed length (the tone, the echo's second) comes from a
# watcher that is ready before the keys that lead there and acts when the trace reaches it.
#   close_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
rate=48000

# close_now LINE: the game has reached LINE and waits there without end; the close is sent.
close_now() {
    wait_line "$TRACE" "$1" 15
    sleep 0.3
    act_when "$1" "$(grep -cxF -- "$1" <(without_times "$TRACE"))" 0 close "$WINDOW"
}

# closed NAME LAST_LINE [HZ]: the close (the watcher's, if WATCHER_PID is set) came while the game waited at LAST_LINE (a fixed
# string); the game ended with status 0 and window_closed after that line, silent. With HZ, that
# tone sounded until the close.
closed() {
    local name=$1 last=$2 sent elapsed
    [ -z "$WATCHER_PID" ] || acted 30
    sent=$(now_ms)
    wait_exit "$GAME_PID" 10
    elapsed=$(($(now_ms) - sent))
    expect_closed "$name" "$last"
    python3 "$E2E_DIR/sound_check.py" ends-silent "$WORK/$name.raw" "$rate" ${3:+"$3"} >"$WORK/$name.sound" ||
        fail "$name: the sound stream does not end silent: $(cat "$WORK/$name.sound")"
    echo "ok: $name: ended about $elapsed ms after the close, status 0, silent"
}

# begin NAME: the game with its sound recorded to NAME.raw, its window found; sets TRACE.
begin() {
    TRACE="$WORK/$1.trace"
    start_game "$1" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$1.raw"
    find_window "$GAME_PID"
}

start_xvfb 1024x768

# During a tone: the found code's 400 ms, 250 ms into it. A tone reaches the recorded stream
# a lookahead (100 ms) after the program starts it, and the close silences at once: sooner,
# the stream would hold none of it.
begin tone
wait_line "$TRACE" "$menu_line" 15
press 1 1
wait_line "$TRACE" "random 88 " 10
act_when "sound 1000" 1 0.25 close "$WINDOW"
press_text "$(($(awk '$2 == "random" { print $4; exit }' "$TRACE") + 1)){Enter}"
closed tone "sound 1000" 1000

# The one-second wait after the main menu's echo.
begin echo-wait
wait_line "$TRACE" "$menu_line" 15
act_when "$echo_1_line" 1 0.3 close "$WINDOW"
press 1
closed echo-wait "$echo_1_line"

# The main menu's key read.
begin key-read
close_now "$menu_line"
closed key-read "$menu_line"

# The card game's wait for a key after the verdict.
begin card-wait
wait_line "$TRACE" "$menu_line" 15
press 2 1
close_now "$verdict_line"
closed card-wait "$verdict_line"

# Inside the line editor, with part of a guess typed.
begin line-editor
wait_line "$TRACE" "$menu_line" 15
press 1 1
wait_line "$TRACE" "$defusal_line" 10
press 4 2
close_now "$defusal_line"
closed line-editor "$defusal_line"

# The window destroyed by another program, at the main menu's key read and in the card game's
# wait for a key.
begin destroyed-menu
wait_line "$TRACE" "$menu_line" 15
sleep 0.3
xdotool windowclose "$WINDOW" || fail "xdotool windowclose"
WATCHER_PID=
closed destroyed-menu "$menu_line"

begin destroyed-cards
wait_line "$TRACE" "$menu_line" 15
press 2 1
wait_line "$TRACE" "$verdict_line" 10
sleep 0.3
xdotool windowclose "$WINDOW" || fail "xdotool windowclose"
WATCHER_PID=
closed destroyed-cards "$verdict_line"

echo "close_e2e: all passed"
