#!/bin/bash
# SPDX-License-Identifier: MIT
# With --scale integer, on a screen big enough for whole multiples: the window shows each
# picture pixel as a square block of the largest multiple that fits, centred on black, also
# after the program draws anew. With the default --scale fit the picture fills the largest 4:3
# area: at 1280x720 it covers 960x720, each picture pixel a block of its colour at its centre;
# at 1280x960 it is exactly twice the picture.
#   scaling_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

replay_frame menu ""
replay_frame cards 2

start_xvfb 2000x1500
open_game scaling -- --scale integer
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

open_game fit
xdotool windowmove "$WINDOW" 0 0 || fail "xdotool windowmove"
xdotool windowsize "$WINDOW" 1280 720 || fail "xdotool windowsize 1280 720"
expect_picture "$WORK/menu.png" fit-1280x720 --fit
xdotool windowsize "$WINDOW" 1280 960 || fail "xdotool windowsize 1280 960"
expect_picture "$WORK/menu.png" fit-1280x960
echo "ok: fit scaling fills the largest 4:3 area, sharp, and is exact at whole multiples"
echo "scaling_e2e: all passed"
