#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows game at 150 % display scaling (Wine's LogPixels = 144 in this test's own prefix):
# the game is DPI aware, so its window is 1.5 times as many pixels as its size in the desktop's
# scaled units (640x480 becomes 960x720, a remembered 800x600 becomes 1200x900), and the
# picture fills those pixels sharply, not as a stretched bitmap. The Pictures folder is the
# known folder: moved elsewhere in the registry, Print Screen saves there.
#   scaling_wine.sh ZIP REPLAY
# Test: windows.scaling @WINDOWS_ZIP@ @REPLAY@
# Needs: windows_zip
ZIP=$1
REPLAY=$(realpath "$2")
source "$(dirname "$0")/wine_lib.sh"
WIN_DIR=$(cd "$(dirname "$0")" && pwd)
cd "$WORK" || fail "cannot enter $WORK"

start_xvfb 1600x1200
make_wine_prefix
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "cannot set the display scaling to 150 %"

# scaled_game NAME SETTINGS: the game with the settings file holding SETTINGS, at the main menu;
# sets GAME_PID and WINDOW.
scaled_game() {
    local name=$1 i
    printf '%s' "$2" >"$WORK/$name.conf"
    BOLTRAMIXEN_CONFIG="$(win_path "$WORK/$name.conf")" \
        BOLTRAMIXEN_TRACE="$(win_path "$WORK/$name.trace")" \
        BOLTRAMIXEN_TIMING="$(win_path "$WORK/$name.timing")" \
        wine "$APP/boltramixen.exe" --mute >"$WORK/$name.out" 2>"$WORK/$name.err" &
    GAME_PID=$!
    STARTED_PIDS+=("$GAME_PID")
    wait_line "$WORK/$name.trace" "$menu_line" 30
    WINDOW=
    for i in $(seq 250); do
        WINDOW=$(xdotool search --onlyvisible --name '^BOLTRAMIXEN$' 2>/dev/null | tail -n1)
        [ -n "$WINDOW" ] && break
        sleep 0.02
    done
    [ -n "$WINDOW" ] || fail "$name: no window named BOLTRAMIXEN"
}

# drawn_size NAME WxH: the picture was last drawn into WxH pixels, as the timing log says.
drawn_size() {
    local drawn i
    for i in $(seq 100); do
        drawn=$(awk '$1 == "draw" { size = $2 "x" $3 } END { print size }' "$WORK/$1.timing" 2>/dev/null)
        [ "$drawn" = "$2" ] && return 0
        sleep 0.05
    done
    fail "$1: the picture is drawn into ${drawn:-nothing}, want $2 pixels"
}

# quit NAME: 3 at the main menu ends the game with status 0.
quit() {
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null
    press 3
    wait_exit "$GAME_PID" 15
    [ "$STATUS" -eq 0 ] || fail "$1: status $STATUS: $(cat "$WORK/$1.err")"
}

# A 640x480 window: 960x720 pixels, the main menu sharp in all of them.
"$REPLAY" --frame "$WORK/menu.png" -- "" >/dev/null 2>&1
scaled_game default ""
drawn_size default 960x720
for i in $(seq 50); do
    if timeout 5 xwd -silent -id "$WINDOW" >"$WORK/default.xwd" 2>/dev/null &&
        python3 "$WIN_DIR/wine_picture.py" --fit 960x720 "$WORK/default.xwd" "$WORK/menu.png" \
            >"$WORK/default.check"; then
        break
    fi
    sleep 0.1
done
grep -q '^window .* shows the frame sharp' "$WORK/default.check" || {
    python3 "$E2E_DIR/picture_check.py" --save "$WORK/default.xwd" "$WORK/default.png" 2>/dev/null
    fail "at 150 %: $(cat "$WORK/default.check")"
}
echo "ok: at 150 %, a 640x480 window is 960x720 pixels: $(cat "$WORK/default.check")"

# The Pictures known folder moved out of the profile: Print Screen saves there.
moved="$WINEPREFIX/drive_c/Képek máshol"
mkdir -p "$moved"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'My Pictures' /t REG_EXPAND_SZ /d 'C:\Képek máshol' /f >/dev/null 2>&1 ||
    fail "cannot move the Pictures folder"
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press Print
wait_line "$WORK/default.trace" " screenshot " 10
shot=$(find "$moved" -name 'boltramixen-*.png' | head -n1)
[ -n "$shot" ] || fail "Print Screen put no picture in the moved Pictures folder: $(grep ' screenshot ' "$WORK/default.trace")"
cmp -s "$shot" "$WORK/menu.png" || fail "the screenshot is not the replay's frame of the main menu"
grep -qF ' screenshot C:\Képek máshol\boltramixen-' "$WORK/default.trace" ||
    fail "the screenshot's name is not a Windows path: $(grep ' screenshot ' "$WORK/default.trace")"
quit default
echo "ok: Print Screen saves to the Pictures known folder where the registry moved it"

# A remembered 800x600 is in scaled units too: 1200x900 pixels.
scaled_game remembered "window_size = 800x600"$'\n'
drawn_size remembered 1200x900
quit remembered
grep -qx 'window_size = 800x600' "$WORK/remembered.conf" ||
    fail "the remembered size changed: $(cat "$WORK/remembered.conf")"
echo "ok: at 150 %, a remembered 800x600 window is 1200x900 pixels"
echo "scaling_wine: all passed"
