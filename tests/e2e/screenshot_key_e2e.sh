#!/bin/bash
# SPDX-License-Identifier: MIT
# Print Screen and Ctrl+F5 save the 640x480 picture as a PNG in the pictures folder
# (XDG_PICTURES_DIR from user-dirs.dirs), named boltramixen-YYYYMMDD-HHMMSS.png with a counter
# when the name is taken, say where on standard error, and reach the game as no key: the trace
# is the replay's but for one line "screenshot FILE" each (Ctrl+F5 is not F5's 0, 63).
#   screenshot_key_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

replay_frame menu ""
replay_trace replay3 3
mkdir -p "$WORK/home/.config" "$WORK/home/Bilder"
printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/Bilder"\n' \
    >"$WORK/home/.config/user-dirs.dirs"

start_xvfb 1024x768
open_game shot HOME="$WORK/home" XDG_CONFIG_HOME= XDG_PICTURES_DIR= -- --scale integer
press Print
wait_count "$WORK/shot.trace" "screenshot " 1 10
press ctrl+F5
wait_count "$WORK/shot.trace" "screenshot " 2 10
press Print
wait_count "$WORK/shot.trace" "screenshot " 3 10
press 3
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 0 ] || fail "after \"3\": status $STATUS, want 0"

shots=("$WORK"/home/Bilder/boltramixen-*.png)
[ ${#shots[@]} -eq 3 ] || fail "want three screenshots in ~/Bilder, found: ${shots[*]}"
for shot in "${shots[@]}"; do
    name=$(basename "$shot")
    [[ $name =~ ^boltramixen-[0-9]{8}-[0-9]{6}(-[23])?\.png$ ]] || fail "screenshot named $name"
    grep -qxF "boltramixen: screenshot saved to $shot" "$WORK/shot.err" ||
        fail "standard error does not say where $name went: $(cat "$WORK/shot.err")"
    grep -qE "^[0-9]+ screenshot $shot\$" "$WORK/shot.trace" || fail "no trace line for $name"
    cmp -s <(python3 -c "import sys; sys.path.insert(0, '$E2E_DIR/../../tools')
from png_rgb import read_png; print(read_png('$shot'))") \
        <(python3 -c "import sys; sys.path.insert(0, '$E2E_DIR/../../tools')
from png_rgb import read_png; print(read_png('$WORK/menu.png'))") ||
        fail "$name is not the replay's picture"
done
grep -v ' screenshot ' "$WORK/shot.trace" >"$WORK/shot-game.trace"
same_trace "$WORK/shot-game.trace" "$WORK/replay3.trace"
echo "ok: Print Screen, Ctrl+F5, Print Screen save the picture as the replay draws it, named by the time"
echo "screenshot_key_e2e: all passed"
