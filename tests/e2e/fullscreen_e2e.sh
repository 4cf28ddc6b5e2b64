#!/bin/bash
# SPDX-License-Identifier: MIT
# A window of exactly 1280x960 shows the picture at twice its size, each pixel a 2x2 block with
# no border. Alt+Enter asks the window manager for full screen (EWMH _NET_WM_STATE) and back:
# the window then covers the screen with the picture scaled, and returns to its size with the
# picture as before. The game reads no key for it: its trace equals the replay's of "3" alone.
# The settings file remembers the choices: full screen, and the window's size once a resize has
# settled (in full screen, the size it had); the next start comes back so; an option on the
# command line applies to its run only, and the player's own lines stay.
#   fullscreen_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

replay_frame menu ""
replay_trace replay3 3

# size_is WxH WHAT: the window's size, as the X server has it.
size_is() {
    local size deadline=$(($(now_ms) + 10000))
    while :; do
        size=$(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry:/ { print $2 }')
        [ "$size" = "$1" ] && return 0
        [ "$(now_ms)" -gt "$deadline" ] && fail "$2: the window is ${size:-gone}, want $1"
        sleep 0.05
    done
}

# A screen of 1600x1200: the full screen picture is scaled by 2 with borders around it.
start_xvfb 1600x1200
# No window manager runs under Xvfb; this one does the full-screen part of one.
python3 "$E2E_DIR/fullscreen_wm.py" >"$WORK/wm.log" 2>&1 &
STARTED_PIDS+=($!)
GAME_PID=$!  # wait_line gives up when this process ends
wait_line "$WORK/wm.log" ready 10

open_game fullscreen -- --scale integer
xdotool windowmove "$WINDOW" 100 100 || fail "xdotool windowmove"

xdotool windowsize "$WINDOW" 1280 960 || fail "xdotool windowsize 1280 960"
size_is 1280x960 "resized"
expect_picture "$WORK/menu.png" resized-1280x960
grep -qF "at scale 2, offset 0,0" "$WORK/resized-1280x960.check" ||
    fail "1280x960: $(cat "$WORK/resized-1280x960.check")"
xdotool windowsize "$WINDOW" 640 480 || fail "xdotool windowsize 640 480"
size_is 640x480 "resized back"
expect_picture "$WORK/menu.png" resized-640x480
echo "ok: at 1280x960 the picture is twice its size, nearest neighbour, without borders"

press alt+Return
wait_line "$WORK/wm.log" "fullscreen on $WINDOW" 5
has_line "$WORK/fullscreen.conf" "fullscreen = yes" "Alt+Enter"
size_is 1600x1200 "full screen"
expect_picture "$WORK/menu.png" full-screen
grep -qF "at scale 2, offset 160,120" "$WORK/full-screen.check" ||
    fail "full screen: $(cat "$WORK/full-screen.check")"
press alt+Return
wait_line "$WORK/wm.log" "fullscreen off $WINDOW" 5
size_is 640x480 "back from full screen"
expect_picture "$WORK/menu.png" windowed
# Again, with the keypad's Enter.
press alt+KP_Enter
wait_count "$WORK/wm.log" "fullscreen on $WINDOW" 2 5
size_is 1600x1200 "full screen by keypad Enter"
press alt+KP_Enter
wait_count "$WORK/wm.log" "fullscreen off $WINDOW" 2 5
size_is 640x480 "back by keypad Enter"
expect_picture "$WORK/menu.png" windowed-again
echo "ok: Alt+Enter switches full screen on and off"

press 3
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 0 ] || fail "after \"3\": status $STATUS, want 0"
same_trace "$WORK/fullscreen.trace" "$WORK/replay3.trace"
echo "ok: the game read no key for Alt+Enter"

conf="$WORK/remember.conf"
open_game remember BOLTRAMIXEN_CONFIG="$conf" -- --scale integer
has_line "$conf" "fullscreen = no" "the first run's defaults"
xdotool windowsize "$WINDOW" 1280 960 || fail "xdotool windowsize 1280 960"
has_line "$conf" "window_size = 1280x960" "a settled resize"
press alt+Return
has_line "$conf" "fullscreen = yes" "Alt+Enter"
grep -qxF "window_size = 1280x960" "$conf" || fail "full screen changed the remembered size"
press 3
wait_exit "$GAME_PID" 5
sed -i '1i # the player'"'"'s own line' "$conf"

# -w: in a window this time, at the remembered size; the file still says full screen.
open_game window BOLTRAMIXEN_CONFIG="$conf" -- -w --scale integer
size_is 1280x960 "the remembered size"
press 3
wait_exit "$GAME_PID" 5
grep -qxF "fullscreen = yes" "$conf" || fail "-w was written back: $(cat "$conf")"

# Without options: full screen again; Alt+Enter goes back to the remembered window size.
open_game again BOLTRAMIXEN_CONFIG="$conf" -- --scale integer
xprop -id "$WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    fail "the remembered full screen did not come back: $(xprop -id "$WINDOW" _NET_WM_STATE)"
press alt+Return
has_line "$conf" "fullscreen = no" "Alt+Enter out of full screen"
size_is 1280x960 "back to the remembered size"
press 3
wait_exit "$GAME_PID" 5
[ "$(head -n1 "$conf")" = "# the player's own line" ] || fail "the player's line is gone: $(cat "$conf")"
echo "ok: full screen and the window size are remembered; -w is for its run only"

# The player's lines the game does not change stay as written, unreadable ones too.
conf="$WORK/kept.conf"
printf 'mute = YES\nscale = blurry # a typo\nvolume = 300\nfullscreen = no\n' >"$conf"
start_game kept BOLTRAMIXEN_CONFIG="$conf" -- --scale integer
wait_line "$WORK/kept.trace" "$menu_line" 15
find_window "$GAME_PID"
press alt+Return
has_line "$conf" "fullscreen = yes" "Alt+Enter"
press 3
wait_exit "$GAME_PID" 5
[ "$(cat "$conf")" = "$(printf 'mute = YES\nscale = blurry # a typo\nvolume = 300\nfullscreen = yes')" ] ||
    fail "the player's lines changed: $(cat "$conf")"
[ "$(grep -c 'bad value' "$WORK/kept.err")" -eq 2 ] || fail "the warnings: $(cat "$WORK/kept.err")"
echo "ok: the lines the game does not change stay as the player wrote them"

# A settings file that opens but cannot be read (a folder): one line, and no save after it.
conf="$WORK/folder.conf"
mkdir "$conf"
start_game folder BOLTRAMIXEN_CONFIG="$conf" -- --scale integer
wait_line "$WORK/folder.trace" "$menu_line" 15
find_window "$GAME_PID"
press alt+Return
wait_line "$WORK/wm.log" "fullscreen on $WINDOW" 5
press 3
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 0 ] || fail "with a folder as the settings file: status $STATUS, want 0"
want="boltramixen: cannot read the settings in $conf: it is a folder, not a file (this run leaves the file as it is)"
[ "$(cat "$WORK/folder.err")" = "$want" ] || fail "with a folder as the settings file: $(cat "$WORK/folder.err")"
[ -z "$(ls -A "$conf")" ] && ! ls "$WORK" | grep -q 'folder.conf.new' ||
    fail "a file was written: $(ls -A "$WORK" "$conf")"
echo "ok: a settings file that cannot be read is one line, and is not saved over"

echo "fullscreen_e2e: all passed"
