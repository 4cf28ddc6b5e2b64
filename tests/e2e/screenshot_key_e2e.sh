#!/bin/bash
# SPDX-License-Identifier: MIT
# Print Screen and Ctrl+F5 save the 640x480 picture as a PNG in the pictures folder
# (XDG_PICTURES_DIR from user-dirs.dirs), named boltramixen-YYYYMMDD-HHMMSS.png with a counter
# when the name is taken, say where on standard error, and reach the game as no key: the trace
# is the replay's but for one line "screenshot FILE" each (Ctrl+F5 is not F5's 0, 63). The
# window's title says so for two seconds, then is the game's name again. A
# pictures folder that cannot be written is one line with the reason (on a read-only mount,
# made in a user namespace where the system allows one).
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
# Every title the window takes, as it takes it.
xprop -id "$WINDOW" -spy _NET_WM_NAME >"$WORK/titles" 2>&1 &
STARTED_PIDS+=($!)
wait_line "$WORK/titles" '"BOLTRAMIXEN"' 10
press Print
wait_count "$WORK/shot.trace" "screenshot " 1 10
first_shot=$(awk '$2 == "screenshot" { print $3; exit }' "$WORK/shot.trace")
wait_line "$WORK/titles" "\"BOLTRAMIXEN - screenshot saved to $first_shot\"" 10
wait_count "$WORK/titles" '"BOLTRAMIXEN"' 2 10
echo "ok: the title says where the screenshot went, then is the game's name again"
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
# The pictures folder read-only: as root, permission bits do not stop a write, so it is made a
# read-only mount of its own, in a mount namespace of the game's.
mkdir -p "$WORK/locked"
if unshare -rm sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1"' sh "$WORK/locked" \
    2>/dev/null; then
    cat >"$WORK/locked-game.sh" <<'SCRIPT'
#!/bin/sh
# The game in its own mount namespace, with its pictures folder read-only; its process id stays.
exec unshare -rm sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" &&
    shift && exec "$@"' sh "$LOCKED" "$REAL_GAME" "$@"
SCRIPT
    chmod +x "$WORK/locked-game.sh"
    real_game=$GAME
    GAME="$WORK/locked-game.sh"
    start_game locked LOCKED="$WORK/locked" REAL_GAME="$real_game" XDG_PICTURES_DIR="$WORK/locked" \
        -- --scale integer
    GAME=$real_game
    wait_line "$WORK/locked.trace" "$menu_line" 15
    find_window "$GAME_PID"
    xprop -id "$WINDOW" -spy _NET_WM_NAME >"$WORK/locked-titles" 2>&1 &
    STARTED_PIDS+=($!)
    wait_line "$WORK/locked-titles" '"BOLTRAMIXEN"' 10
    press Print
    wait_line "$WORK/locked.err" "cannot write the screenshot" 10
    wait_line "$WORK/locked-titles" '"BOLTRAMIXEN - screenshot not saved: Read-only file system"' 10
    press 3
    wait_exit "$GAME_PID" 5
    [ "$STATUS" -eq 0 ] || fail "after \"3\" with no screenshot: status $STATUS, want 0"
    grep -qE "^boltramixen: cannot write the screenshot $WORK/locked/boltramixen-[0-9-]+\.png: Read-only file system\$" \
        "$WORK/locked.err" || fail "the screenshot's failure: $(cat "$WORK/locked.err")"
    ! grep -q ' screenshot ' "$WORK/locked.trace" || fail "a screenshot that failed is in the trace"
    echo "ok: a pictures folder that cannot be written says why"
else
    echo "skipped: a read-only pictures folder (no user namespace with mounts here)"
fi
echo "screenshot_key_e2e: all passed"
