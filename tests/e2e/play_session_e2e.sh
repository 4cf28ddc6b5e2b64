#!/bin/bash
# SPDX-License-Identifier: MIT
# boltramixen --play FILE in the real window: a session freshly recorded there, the committed
# session of format 1, one that ends by a recorded close and one cut short by a crash each play
# in real time to the runner's trace (times aside) and status, and end holding the runner's last
# picture (after the game's own quit, the last one it showed before closing the graphics) with
# "session ended, press a key to close" in the title, until a key. Playing takes at least the
# session's own time (its clock and its thinking times); no upper bound is set. The viewer's
# keys other than the controls do not reach the game; closing the window ends it with 0.
#   play_session_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
held_title='BOLTRAMIXEN: session ended, press a key to close'
mkdir -p "$WORK/home/.config" "$WORK/home/Pictures"
printf 'XDG_PICTURES_DIR="$HOME/Pictures"\n' >"$WORK/home/.config/user-dirs.dirs"

# least_ms FILE: the real time a session takes at least: its last key's place on the program's
# clock (the sum of its waits) and every thinking time.
least_ms() {
    grep '^keys ' "$1" | grep -oE '\{(wait|think) [0-9]+\}' | tr -dc '0-9\n' |
        awk '{ s += $1 } END { print s + 0 }'
}

# held_window PID: the window once its title says the session ended; sets WINDOW.
held_window() {
    local i
    WINDOW=
    for i in $(seq 600); do
        WINDOW=$(xdotool search --all --pid "$1" --name "^$held_title\$" 2>/dev/null | tail -n1)
        [ -n "$WINDOW" ] && return 0
        kill -0 "$1" 2>/dev/null || fail "the game ended without holding its end: $(cat "$GAME_ERR")"
        sleep 0.05
    done
    fail "no window titled '$held_title'"
}

# play NAME SESSION WANT [KEYS...]: --play SESSION, pressing KEYS once the window is up; the
# end is held for at least the session's time, shows the runner's final picture (after the
# game's own quit, the last one before it closed the graphics), in the window and byte for byte
# as Print Screen saves it, and a key then ends the program with the runner's status WANT and
# trace.
play() {
    local name=$1 session=$2 want=$3 began held least shots
    shift 3
    "$REPLAY" --session "$session" --trace "$WORK/$name.replay" --frame "$WORK/$name.png" \
        >/dev/null 2>&1
    local status=$?
    [ "$status" -eq "$want" ] || fail "$name: the runner ends with $status, want $want"
    local frame="$WORK/$name.png"
    if grep -q ' closegraph$' "$WORK/$name.replay"; then
        before_quit "$session" "$WORK/$name.replay" "$WORK/$name.before"
        frame="$WORK/$name.before.png"
        "$REPLAY" --session "$WORK/$name.before" --frame "$frame" >/dev/null 2>&1 ||
            fail "$name: the runner cannot play the session closed before the quit"
        cmp -s "$frame" "$WORK/$name.png" && fail "$name: the picture before the quit is black"
    fi
    rm -f "$WORK"/home/Pictures/*.png
    began=$(now_ms)
    start_game "$name" HOME="$WORK/home" XDG_CONFIG_HOME= XDG_PICTURES_DIR= \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$name.raw" -- --scale integer \
        --play "$session"
    if [ $# -gt 0 ]; then
        find_window "$GAME_PID"
        press "$@"
    fi
    held_window "$GAME_PID"
    held=$(($(now_ms) - began))
    least=$(least_ms "$session")
    [ "$held" -ge "$least" ] || fail "$name: played in $held ms, the session takes $least ms"
    expect_picture "$frame" "$name"
    press Print
    wait_line "$WORK/$name.trace" " screenshot " 10
    shots=("$WORK"/home/Pictures/boltramixen-*.png)
    cmp -s "${shots[0]}" "$frame" || fail "$name: the picture held is not the runner's"
    press space
    wait_exit "$GAME_PID" 10
    [ "$STATUS" -eq "$want" ] || fail "$name: status $STATUS, want $want
$(game_evidence)"
    grep -v ' screenshot ' "$WORK/$name.trace" >"$WORK/$name.played"
    same_trace "$WORK/$name.played" "$WORK/$name.replay"
    echo "ok: $name: played in $held ms (at least $least), the runner's trace, picture and status $want"
}

start_xvfb 1024x768

# A defusal recorded in the window, the player thinking before the keys: the code guessed at
# once, "2" at the question, "3" in the main menu.
recorded="$WORK/recorded.session"
start_game record -- --record "$recorded"
TRACE="$WORK/record.trace"
wait_line "$TRACE" "$menu_line" 15
find_window "$GAME_PID"
sleep 0.4
press 1 1
wait_count "$TRACE" "random 88 " 1 10
secret=$(($(awk '$2 == "random" && $3 == 88 { print $4 }' "$TRACE") + 1))
wait_line "$TRACE" "$defusal_line" 10
sleep 0.7
press_text "${secret}{Enter}"
wait_line "$TRACE" "$report_line" 15
sleep 0.3
press 2
wait_count "$TRACE" "$menu_line" 3 10
press 3
wait_exit "$GAME_PID" 10
[ "$STATUS" -eq 0 ] || fail "recording: status $STATUS
$(game_evidence)"
head -n1 "$recorded" | grep -q '^BOLTRAMIXEN session 2, ' || fail "recording: $(head -n1 "$recorded")"
# The guess's first key came after most of the 0.7 s the player waited.
grep -qE "^keys (\{wait [0-9]+\})?\{think ([4-9][0-9]{2}|[0-9]{4,})\}${secret:0:1}" "$recorded" ||
    fail "recording: no thinking time before the guess: $(grep '^keys' "$recorded" | tr '\n' '|')"

# The viewer's keys other than the controls ("3" would end the game at once) change nothing. The tones
# sound as they did: the jingle, the found code's, and the title's jingle twice over.
play recorded "$recorded" 0 3 x 1 2
same_trace "$WORK/recorded.played" "$TRACE"
jingle=100/100,200/100,300/100,400/100,500/100
python3 "$E2E_DIR/sound_check.py" sounds "$WORK/recorded.raw" 48000 "$WORK/recorded.trace" \
    "$jingle" 1000/400 "$jingle,$jingle" >"$WORK/recorded.sound" ||
    fail "recorded: the sound played is not the game's: $(cat "$WORK/recorded.sound")"
echo "ok: recorded: the jingle, the found code's tone and the jingle twice, as the game played them"

# Format 1: keys typed in a key wait come some 150 ms apart.
play format1 "$E2E_DIR/../sessions/defusal.txt" 0

# A recorded close ends the playback as an end line does.
closed="$WORK/closed.session"
printf 'BOLTRAMIXEN session 2, boltramixen 1.2.0\nkeys {think 200}1{wait 400}1\nrandom 88 57\nkeys {wait 1600}{think 300}4{think 250}2{think 400}{idle}{Close}\nend 0 window_closed\n' >"$closed"
play closed "$closed" 0

# A crash (no end line): the keys play to the end, the end is held, the status is 99.
crashed="$WORK/crashed.session"
grep -v '^end ' "$recorded" | head -n -1 >"$crashed"
play crashed "$crashed" 99

# In full screen, where no title shows, the message is on the screen below the picture, which
# stays the runner's.
python3 "$E2E_DIR/fullscreen_wm.py" >"$WORK/wm.log" 2>&1 &
STARTED_PIDS+=($!)
GAME_PID=$!
wait_line "$WORK/wm.log" ready 10
start_game full -- --scale integer --fullscreen --play "$closed"
held_window "$GAME_PID"
sleep 0.5
xwd -silent -id "$WINDOW" >"$WORK/full.xwd" || fail "full: no screenshot"
python3 - "$E2E_DIR" "$WORK/full.xwd" "$WORK/closed.png" <<'PY' || fail "full: the message is not below the picture"
import sys
sys.path.insert(0, sys.argv[1])
from picture_check import Xwd, read_png
shot = Xwd(sys.argv[2])
width, height, frame = read_png(sys.argv[3])
scale = max(1, min(shot.width // width, shot.height // height))
left, top = (shot.width - width * scale) // 2, (shot.height - height * scale) // 2
for fy in range(height):
    for fx in range(width):
        if shot.pixel(left + fx * scale, top + fy * scale) != frame[fy][fx]:
            sys.exit(f"pixel ({fx}, {fy}) is not the runner's")
black = shot.pixel(0, shot.height - 1)
below = top + height * scale
lit = sum(shot.pixel(x, y) != black for y in range(below, shot.height) for x in range(shot.width))
if lit < 200:
    sys.exit(f"only {lit} pixels below the picture are lit")
print(f"full screen: the runner's picture at scale {scale}, the message in {lit} pixels below it")
PY
press Return
wait_exit "$GAME_PID" 10
[ "$STATUS" -eq 0 ] || fail "full: status $STATUS, want 0
$(game_evidence)"

# Closing the window while it plays ends the program with 0 at once, with no end held.
start_game player_closed -- --play "$recorded"
TRACE="$WORK/player_closed.trace"
wait_line "$TRACE" "$defusal_line" 15
find_window "$GAME_PID"
python3 "$E2E_DIR/wm_close.py" "$WINDOW" || fail "player_closed: could not send WM_DELETE_WINDOW"
wait_exit "$GAME_PID" 10
[ "$STATUS" -eq 0 ] || fail "player_closed: status $STATUS, want 0
$(game_evidence)"
[ "$(tail -n1 "$TRACE" | cut -d' ' -f2-)" = window_closed ] || fail "player_closed: trace ends $(tail -n1 "$TRACE")"
echo "ok: closing the window while a session plays ends the program with 0"

# A session that is no file (a FIFO with no writer, a device that never ends) or is larger
# than any session: one line and status 2, before any window, never waiting.
mkfifo "$WORK/fifo.txt"
head -c 67108865 /dev/zero >"$WORK/large.txt"
for c in "$WORK/fifo.txt|it is a FIFO, not a file" "/dev/zero|it is a device, not a file" \
    "$WORK/large.txt|it is larger than 64 MiB, which no session reaches"; do
    file=${c%%|*} why=${c#*|}
    timeout 60 "$GAME" --play "$file" >"$WORK/refused.out" 2>"$WORK/refused.err"
    status=$?
    [ "$status" -eq 2 ] || fail "--play $file: status $status, want 2: $(cat "$WORK/refused.err")"
    [ "$(cat "$WORK/refused.err")" = "boltramixen: cannot read $file: $why" ] ||
        fail "--play $file says: $(cat "$WORK/refused.err")"
done
echo "ok: a session that is a FIFO, a device or too large is refused with status 2 before the window"

echo "play_session_e2e: all passed"
