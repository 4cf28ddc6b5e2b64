#!/bin/bash
# SPDX-License-Identifier: MIT
# English captions in the window (captions = yes, or --captions): a strip below the picture holds the English of
# the screen's lines in the console font ("3: Quit" at the main menu, "Higher!" after a guess
# too low), taken out of the window before the picture is placed, so that the picture is the
# replay's frame pixel for pixel; the trace is the replay's. Alt+C takes the strip away (the
# window is then as without captions) and the settings file remembers it.
#   captions_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
FONTS="$E2E_DIR/../../src/platform/fonts_data.cpp"

# shows NAME FRAME LINE...: the window holds FRAME whole and the LINEs below it; retries for a
# few seconds while the program presents.
shows() {
    local name=$1 frame=$2 shot="$WORK/$1.xwd" i
    shift 2
    for i in $(seq 50); do
        if timeout 5 xwd -silent -id "$WINDOW" >"$shot" 2>/dev/null &&
            python3 "$E2E_DIR/caption_check.py" "$shot" "$frame" "$FONTS" "$@" >"$WORK/$name.check"; then
            echo "ok: $name: $(cat "$WORK/$name.check")"
            return 0
        fi
        sleep 0.1
    done
    fail "$name: $(cat "$WORK/$name.check")"
}

replay_frame menu ""
start_xvfb 1024x768
printf 'window_size = 800x640\ncaptions = yes\n' >"$WORK/cap.conf"
open_game cap -- --scale integer
TRACE="$WORK/cap.trace"
shows menu "$WORK/menu.png" "1: Bomber!" "2: Lotto!" "3: Quit" "Type the right code!"

# The bomb game, easy; a guess of 0 is below every code.
press 1
wait_count "$TRACE" "$menu_line" 2 10
press 1
draw 88 1
press 0 Return
wait_line "$TRACE" '"Nagyobbat!"' 10
KEYS="11"$'\n'"0"$'\n'
"$REPLAY" --random "$DRAWN" --trace "$WORK/low.replay" --frame "$WORK/low.png" -- '110{Enter}' \
    >/dev/null 2>&1
[ "$(tail -n1 "$WORK/low.replay" | cut -d' ' -f2-)" = out_of_keys ] ||
    fail "the replay of the low guess did not end waiting for a key"
shows low "$WORK/low.png" "Find out the bomb's code!" "Higher!"
# Up to the replay's wait for the next key, the window's trace is the replay's.
lines=$(($(wc -l <"$WORK/low.replay") - 1))
wait_count "$TRACE" "" "$lines" 10
head -n "$lines" "$WORK/low.replay" >"$WORK/low-replay.trace"
head -n "$lines" "$TRACE" >"$WORK/low-game.trace"
same_trace "$WORK/low-game.trace" "$WORK/low-replay.trace"
echo "ok: the trace with captions is the replay's"

# Alt+C: no strip, the picture as without captions; remembered.
press alt+c
expect_picture "$WORK/low.png" uncaptioned
has_line "$WORK/cap.conf" "captions = no" "Alt+C"
press alt+c
shows again "$WORK/low.png" "Higher!"
has_line "$WORK/cap.conf" "captions = yes" "Alt+C again"
# Neither Alt+C reached the game: its trace still ends at the key wait.
[ "$(wc -l <"$TRACE")" -eq "$lines" ] || fail "the trace went on after Alt+C: $(tail -n 3 "$TRACE")"

# --captions turns them on for a run whose settings say no.
printf 'window_size = 800x640\n' >"$WORK/option.conf"
open_game option -- --scale integer --captions
shows option "$WORK/menu.png" "3: Quit"
echo "captions_e2e: all passed"
