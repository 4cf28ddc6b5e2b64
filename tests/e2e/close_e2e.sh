#!/bin/bash
# SPDX-License-Identifier: MIT
# Closing the window the way a window manager's close button does, wherever the game waits:
# during a tone, in the one-second wait after an echo, at a key read, in the card game's wait
# for a key and inside the line editor. The program must end within 200 ms with status 0, its
# trace must end at that wait with window_closed, and the recorded sound stream must end
# silent: no tone is left sounding.
#   close_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
menu_line='outtextxy 205 385 "Ird be a megfelelo kodot!"'
rate=48000
limit_ms=200
# Under AddressSanitizer the leak check at exit alone takes some 150 ms after the program is done.
if ldd "$GAME" 2>/dev/null | grep -q libasan; then limit_ms=500; fi

# close_at NAME LAST_LINE [SECONDS [HZ]]: sends the close request SECONDS after the game wrote
# its trace line LAST_LINE (a fixed string), when it has written nothing after it, then checks
# how it ended. With HZ, that tone sounded until the close.
close_at() {
    local name=$1 last=$2 trace="$WORK/$1.trace" sent elapsed
    wait_line "$trace" "$last" 15
    sleep "${3:-0}"
    [ "$(tail -n1 "$trace" | cut -d' ' -f2-)" = "$last" ] ||
        fail "$name: the game went on past '$last': $(tail -n1 "$trace")"
    python3 "$E2E_DIR/wm_close.py" "$WINDOW" || fail "$name: could not send WM_DELETE_WINDOW"
    sent=$(now_ms)
    wait_exit "$GAME_PID" 2
    elapsed=$(($(now_ms) - sent))
    [ "$STATUS" -eq 0 ] || fail "$name: status $STATUS, want 0"
    [ "$elapsed" -le "$limit_ms" ] || fail "$name: the game ended $elapsed ms after the close"
    [ "$(tail -n2 "$trace" | head -n1 | cut -d' ' -f2-)" = "$last" ] &&
        [ "$(tail -n1 "$trace" | cut -d' ' -f2-)" = window_closed ] ||
        fail "$name: the trace ends with '$(tail -n2 "$trace" | tr '\n' '|')', want '$last|window_closed'"
    python3 "$E2E_DIR/sound_check.py" ends-silent "$WORK/$name.raw" "$rate" ${4:+"$4"} >"$WORK/$name.sound" ||
        fail "$name: the sound stream does not end silent: $(cat "$WORK/$name.sound")"
    echo "ok: $name: ended $elapsed ms after the close, status 0, silent"
}

# begin NAME: the game with its sound recorded to NAME.raw, its window found.
begin() {
    start_game "$1" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$1.raw"
    find_window "$GAME_PID"
}

start_xvfb 1024x768

# During a tone: the found code's 400 ms.
begin tone
wait_line "$WORK/tone.trace" "$menu_line" 15
press 1 1
wait_line "$WORK/tone.trace" "random 88 " 10
press_text "$(($(awk '$2 == "random" { print $4; exit }' "$WORK/tone.trace") + 1)){Enter}"
close_at tone "sound 1000" 0.15 1000

# The one-second wait after the main menu's echo.
begin echo-wait
wait_line "$WORK/echo-wait.trace" "$menu_line" 15
press 1
close_at echo-wait 'outtextxy 390 385 "1"' 0.3

# The main menu's key read.
begin key-read
close_at key-read "$menu_line" 0.2

# The card game's wait for a key after the verdict.
begin card-wait
wait_line "$WORK/card-wait.trace" "$menu_line" 15
press 2 1
close_at card-wait 'outtextxy 10 330 "1:Bomber!, 2:Ujrainditas, 3:Kilepes"' 0.3

# Inside the line editor, with part of a guess typed.
begin line-editor
wait_line "$WORK/line-editor.trace" "$menu_line" 15
press 1 1
wait_line "$WORK/line-editor.trace" 'outtextxy 200 1 "Talald ki a bomba kodjat!"' 10
press 4 2
close_at line-editor 'outtextxy 200 1 "Talald ki a bomba kodjat!"' 0.3

echo "close_e2e: all passed"
