#!/bin/bash
# SPDX-License-Identifier: MIT
# English captions in the Windows game under Wine: with captions = yes in its settings, the
# strip below the picture holds "3: Quit" at the main menu and "Higher!" after a guess too
# low, in the console font, and the picture is the replay's frame pixel for pixel; Alt+C takes
# the strip away and the settings file remembers it. An error's words are Windows' own.
# Test: windows.captions @WINDOWS_ZIP@ @REPLAY@
# Needs: windows_zip
#   captions_wine.sh ZIP REPLAY
ZIP=$1
REPLAY=$(realpath "$2")
source "$(dirname "$0")/wine_lib.sh"
WIN_DIR=$(cd "$(dirname "$0")" && pwd)
FONTS="$WIN_DIR/../../src/platform/fonts_data.cpp"
cd "$WORK" || fail "cannot enter $WORK"

start_xvfb 1024x768
make_wine_prefix

# shows NAME FRAME LINE...: the window holds FRAME whole and the LINEs below it.
shows() {
    local name=$1 frame=$2 shot="$WORK/$1.xwd" i
    shift 2
    for i in $(seq 50); do
        if timeout 5 xwd -silent -id "$WINDOW" >"$shot" 2>/dev/null &&
            python3 "$E2E_DIR/caption_check.py" --framed "$shot" "$frame" "$FONTS" "$@" \
                >"$WORK/$name.check"; then
            echo "ok: $name: $(cat "$WORK/$name.check")"
            return 0
        fi
        sleep 0.1
    done
    fail "$name: $(cat "$WORK/$name.check")"
}

printf 'window_size = 800x640\r\ncaptions = yes\r\n' >"$WORK/cap.conf"
TRACE="$WORK/cap.trace"
BOLTRAMIXEN_CONFIG="$(win_path "$WORK/cap.conf")" BOLTRAMIXEN_TRACE="$(win_path "$TRACE")" \
    wine "$APP/boltramixen.exe" --mute --scale integer >"$WORK/cap.out" 2>"$WORK/cap.err" &
GAME_PID=$!
STARTED_PIDS+=("$GAME_PID")
wait_line "$TRACE" "$menu_line" 30
WINDOW=
for i in $(seq 250); do
    WINDOW=$(xdotool search --onlyvisible --name '^BOLTRAMIXEN$' 2>/dev/null | tail -n1)
    [ -n "$WINDOW" ] && break
    sleep 0.02
done
[ -n "$WINDOW" ] || fail "no window named BOLTRAMIXEN"

"$REPLAY" --frame "$WORK/menu.png" -- "" >/dev/null 2>&1
shows menu "$WORK/menu.png" "1: Bomber!" "2: Lotto!" "3: Quit" "Type the right code!"

xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press 1
wait_count "$TRACE" "$menu_line" 2 10
press 1
draw 88 1
press 0 Return
wait_line "$TRACE" '"Nagyobbat!"' 10
"$REPLAY" --random "$DRAWN" --trace "$WORK/low.replay" --frame "$WORK/low.png" -- '110{Enter}' \
    >/dev/null 2>&1
shows low "$WORK/low.png" "Find out the bomb's code!" "Higher!"
lines=$(($(wc -l <"$WORK/low.replay") - 1))
wait_count "$TRACE" "" "$lines" 10
same_trace <(head -n "$lines" "$TRACE") <(head -n "$lines" "$WORK/low.replay")
echo "ok: the trace with captions is the replay's"

press alt+c
PICTURE_CHECK=$WIN_DIR/wine_picture.py expect_picture "$WORK/low.png" uncaptioned
has_line "$WORK/cap.conf" $'captions = no\r' "Alt+C"
[ "$(wc -l <"$TRACE")" -eq "$lines" ] || fail "Alt+C reached the game: $(tail -n 3 "$TRACE")"
echo "ok: Alt+C takes the strip away, the picture is the frame's, remembered"

# An error in Windows' words: --record into a folder that is not there.
wine "$APP/boltramixen.exe" --record 'C:\no such folder\x.session' >"$WORK/err.out" 2>"$WORK/err.err"
status=$?
[ "$status" -eq 2 ] || fail "--record into no folder: status $status, want 2"
line=$(grep '^boltramixen: cannot write' "$WORK/err.err") ||
    fail "--record into no folder says: $(cat "$WORK/err.err")"
grep -qF 'No such file or directory' <<<"$line" && fail "the C library's words: $line"
echo "ok: $line"
echo "captions_wine: all passed"
