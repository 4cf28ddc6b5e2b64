#!/bin/bash
# SPDX-License-Identifier: MIT
# On a screen big enough for whole multiples: the window shows each picture pixel as a square
# block of the largest multiple that fits, centred on black, also after the program draws anew.
#   scaling_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

"$REPLAY" --frame "$WORK/menu.png" "" >/dev/null 2>&1
"$REPLAY" --frame "$WORK/cards.png" "2" >/dev/null 2>&1
[ -s "$WORK/menu.png" ] && [ -s "$WORK/cards.png" ] || fail "the replay wrote no frame"

start_xvfb 2000x1500
start_game scaling
wait_line "$WORK/scaling.trace" "$menu_line" 15
find_window "$GAME_PID"
xdotool windowmove "$WINDOW" 0 0 || fail "xdotool windowmove"
# Scale 2 with borders of 10 and 20 pixels, scale 2 with wide side borders, scale 3 exactly.
for size in "1300 980" "1900 1000" "1920 1440"; do
    xdotool windowsize "$WINDOW" $size || fail "xdotool windowsize $size"
    expect_picture "$WORK/menu.png" "scaling-${size/ /x}"
done
# A picture drawn while the window is big: the card game's covered cards.
press 2
wait_line "$WORK/scaling.trace" "$covered_line" 10
expect_picture "$WORK/cards.png" scaling-cards
echo "ok: whole-multiple scaling, centred on black"
echo "scaling_e2e: all passed"
