#!/bin/bash
# SPDX-License-Identifier: MIT
# The X server goes away under the game: at the main menu's key read and in the card game's
# loop of key tests. The game must end within seconds (Xlib ends it with status 1), not spin on
# the dead connection while it takes its window down.
#   display_lost_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

# lose_display NAME LINE [KEYS...]: the game in an X server of its own, keys typed, and the
# server ended once the trace shows LINE (a wait without end).
lose_display() {
    local name=$1 line=$2
    shift 2
    start_xvfb 800x600
    start_game "$name"
    wait_line "$WORK/$name.trace" "$menu_line" 15
    find_window "$GAME_PID"
    [ $# -eq 0 ] || press "$@"
    wait_line "$WORK/$name.trace" "$line" 15
    sleep 0.3
    kill -TERM "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
    wait_exit "$GAME_PID" 10
    # 1 from Xlib; a sanitized build's leak check at exit may give its own status instead.
    [ "$STATUS" -ne 0 ] || fail "$name: status 0 after the display went away"
    echo "ok: $name: the game ended with status $STATUS once its display was gone"
}

lose_display menu "$menu_line"
for round in 1 2 3; do lose_display "cards$round" "$verdict_line" 2 1; done
echo "display_lost_e2e: all passed"
