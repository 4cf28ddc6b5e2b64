#!/bin/bash
# SPDX-License-Identifier: MIT
# The viewer's controls of boltramixen --play in the real window, against the runner: Space
# pauses (the picture, the trace and the title's time stand), Right skips a thinking time, + and
# the keypad's + speed up to x8, each shortening the watching below the session's own time; Esc
# stops at once, as a close (status 0, the trace the runner's up to there, then window_closed),
# holding the picture. A game that ends otherwise than recorded is said, as the runner says it;
# a game the viewer stopped is not. No upper bound is set on any time.
#   watch_controls_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
held_title='BOLTRAMIXEN: session ended, press a key to close'
mkdir -p "$WORK/home/.config" "$WORK/home/Pictures"
printf 'XDG_PICTURES_DIR="$HOME/Pictures"\n' >"$WORK/home/.config/user-dirs.dirs"

# session NAME KEYS [END]: a session file NAME.session of KEYS and the end line END.
session() {
    printf 'BOLTRAMIXEN session 2, boltramixen 1.2.0\nkeys %s\n%s\n' "$2" "${3:-end 0 end_program}" \
        >"$WORK/$1.session"
}

# watch NAME: --play NAME.session in the window; sets GAME_PID, WINDOW, BEGAN and TRACE.
watch() {
    BEGAN=$(now_ms)
    start_game "$1" HOME="$WORK/home" XDG_CONFIG_HOME= XDG_PICTURES_DIR= -- --scale integer \
        --play "$WORK/$1.session"
    TRACE="$WORK/$1.trace"
    find_window "$GAME_PID"
}

title() { xdotool getwindowname "$WINDOW" 2>/dev/null; }

# until_title PATTERN: waits until the window's title matches the extended regex PATTERN.
until_title() {
    local i
    for i in $(seq 600); do
        title | grep -qE -- "$1" && return 0
        kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its title matched '$1': $(cat "$GAME_ERR")"
        sleep 0.05
    done
    fail "the title is '$(title)', not matching '$1'"
}

# ended NAME WANT: a key ends the hold; the status is WANT.
ended() {
    press space
    wait_exit "$GAME_PID" 10
    [ "$STATUS" -eq "$2" ] || fail "$1: status $STATUS, want $2: $(cat "$GAME_ERR")"
}

start_xvfb 1024x768

# A pause at the main menu's long thinking time: the title says so and its time stands, the
# picture and the trace stand; Right then skips the rest, Space resumes, the game quits, and the
# end holds the menu as it was shown before the graphics closed.
session long '{wait 500}{think 30000}3'
"$REPLAY" --session "$WORK/long.session" --trace "$WORK/long.replay" >/dev/null 2>&1 ||
    fail "the runner does not play the long session"
before_quit "$WORK/long.session" "$WORK/long.replay" "$WORK/quit.session"
"$REPLAY" --session "$WORK/quit.session" --frame "$WORK/quit.png" >/dev/null 2>&1
session menu '{wait 500}'
"$REPLAY" --session "$WORK/menu.session" --trace "$WORK/menu.replay" --frame "$WORK/menu.png" \
    >/dev/null 2>&1
watch long
wait_line "$TRACE" "$menu_line" 15
press space
until_title '^BOLTRAMIXEN: Watching long\.session [0-9]+:[0-9]{2} / 0:30 x1 paused$'
paused_title=$(title)
lines=$(wc -l <"$TRACE")
xwd -silent -id "$WINDOW" >"$WORK/paused1.xwd" || fail "no picture of the window"
sleep 1.5
[ "$(title)" = "$paused_title" ] || fail "paused, the title went from '$paused_title' to '$(title)'"
[ "$(wc -l <"$TRACE")" -eq "$lines" ] || fail "paused, the trace went on: $(tail -n 3 "$TRACE")"
xwd -silent -id "$WINDOW" >"$WORK/paused2.xwd" || fail "no picture of the window"
cmp -s "$WORK/paused1.xwd" "$WORK/paused2.xwd" || fail "paused, the picture changed"
# Right while paused does the next thing (the menu's key), the pause going on; Space resumes.
press Right
wait_line "$TRACE" 'read_key "3"' 10
press space
until_title "^$held_title\$"
took=$(($(now_ms) - BEGAN))
[ "$took" -lt 30500 ] || fail "skipped, the session still took $took ms of its 30500"
expect_picture "$WORK/quit.png" long
rm -f "$WORK"/home/Pictures/*.png
press Print
wait_line "$TRACE" " screenshot " 10
shots=("$WORK"/home/Pictures/boltramixen-*.png)
cmp -s "${shots[0]}" "$WORK/quit.png" || fail "the picture saved in the hold is not the last before the quit"
ended long 0
grep -v ' screenshot ' "$TRACE" >"$WORK/long.played"
same_trace "$WORK/long.played" "$WORK/long.replay"
echo "ok: paused at '$paused_title', the picture, trace and time stood; skipped, watched in $took ms of 30500"

# Faster, by the typed + and the keypad's: x8, a 16 s thinking time in some 2 s.
session fast '{wait 500}{think 16000}3'
"$REPLAY" --session "$WORK/fast.session" --trace "$WORK/fast.replay" >/dev/null 2>&1
watch fast
press plus KP_Add KP_Add KP_Add
until_title ' x8$'
until_title "^$held_title\$"
took=$(($(now_ms) - BEGAN))
[ "$took" -lt 16500 ] || fail "at x8, the session took $took ms of its 16500"
ended fast 0
same_trace "$TRACE" "$WORK/fast.replay"
echo "ok: at x8 watched in $took ms of 16500, to the runner's trace"

# Esc at the menu: the end at once, as a close, the menu held; nothing said of the recorded end.
session stopped '{wait 500}{think 30000}3'
watch stopped
wait_line "$TRACE" "$menu_line" 15
press Escape
until_title "^$held_title\$"
expect_picture "$WORK/menu.png" stopped
ended stopped 0
[ "$(tail -n1 "$TRACE" | cut -d' ' -f2-)" = window_closed ] || fail "stopped: the trace ends $(tail -n1 "$TRACE")"
head -n -1 "$TRACE" >"$WORK/stopped.played"
head -n -1 "$WORK/menu.replay" >"$WORK/menu.until"
same_trace "$WORK/stopped.played" "$WORK/menu.until"
grep -q 'recorded game' "$GAME_ERR" && fail "stopped, the game says: $(cat "$GAME_ERR")"
echo "ok: Esc ends at the menu with status 0, the trace the runner's up to the close"

# A game that ends otherwise than recorded: the window says so as the runner does.
session other '{wait 500}3' 'end 106 end_program'
"$REPLAY" --session "$WORK/other.session" >/dev/null 2>"$WORK/other.replay-err"
said="$WORK/other.session: the recorded game ended with status 106 (end_program), this run with 0"
grep -qxF "boltramixen-replay: $said" "$WORK/other.replay-err" || fail "the runner says: $(cat "$WORK/other.replay-err")"
watch other
until_title "^$held_title\$"
ended other 0
grep -qxF "boltramixen: $said" "$GAME_ERR" || fail "the window says: $(cat "$GAME_ERR")"
echo "ok: the window says the recorded game ended otherwise, as the runner does"

echo "watch_controls_e2e: all passed"
