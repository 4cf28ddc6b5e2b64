#!/bin/bash
# SPDX-License-Identifier: MIT
# Sessions typed into the real window with --record, then played back by the runner from the
# session file alone: the runner's trace equals the game's own (apart from the times), its
# last picture is the one the window showed at the end, and its status is the game's. While
# the game runs, the file already holds every key so far: played at that moment it stops for
# want of a key where the game waits, with the picture the window shows. Sessions end at the
# main menu, after the card game's verdict, by a closed window, by the runtime error 106, by
# Ctrl-Break after digits, and by a crash. A session whose folder is removed while the game
# plays is said at the end not to be kept.
#   record_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
menu_line='outtextxy 205 385 "Ird be a megfelelo kodot!"'
guess_line='outtextxy 200 1 "Talald ki a bomba kodjat!"'
report_line='outtextxy 220 160 "Akarsz meg jatszani?(1=igen/2=nem)"'
verdict_line='outtextxy 10 330 "1:Bomber!, 2:Ujrainditas, 3:Kilepes"'

# begin NAME: the game recording to NAME.session, its trace in NAME.trace, its window found.
begin() {
    NAME=$1
    TRACE="$WORK/$NAME.trace"
    SESSION="$WORK/$NAME.session"
    env BOLTRAMIXEN_TRACE="$TRACE" "$GAME" --record "$SESSION" >"$WORK/$NAME.out" 2>"$WORK/$NAME.err" &
    GAME_PID=$!
    STARTED_PIDS+=("$GAME_PID")
    wait_line "$TRACE" "$menu_line" 15
    find_window "$GAME_PID"
}

# so_far WHAT: the session file as it stands plays to where the game waits now (status 99,
# out of keys) and shows what the window shows.
so_far() {
    local frame="$WORK/$NAME-$1.png"
    "$REPLAY" --session "$SESSION" --trace "$WORK/$NAME-$1.replay" --frame "$frame" \
        >/dev/null 2>"$WORK/$NAME-$1.err"
    local status=$?
    [ "$status" -eq 99 ] || fail "$NAME $1: the session so far ended with status $status: $(cat "$WORK/$NAME-$1.err")"
    expect_picture "$frame" "$NAME-$1"
    LAST_FRAME=$frame
}

# played WANT: the game ended with status WANT; the whole session plays back to the same
# trace and status, and to the last picture seen (LAST_FRAME).
played() {
    wait_exit "$GAME_PID" 10
    [ "$STATUS" -eq "$1" ] || fail "$NAME: status $STATUS, want $1: $(cat "$WORK/$NAME.err")"
    "$REPLAY" --session "$SESSION" --trace "$WORK/$NAME.replay" --frame "$WORK/$NAME.png" \
        >/dev/null 2>"$WORK/$NAME.replay-err"
    local status=$?
    [ "$status" -eq "$1" ] || fail "$NAME: the session plays back to status $status, want $1: $(cat "$WORK/$NAME.replay-err")"
    same_trace "$TRACE" "$WORK/$NAME.replay"
    if [ -n "${2:-}" ]; then
        cmp -s "$WORK/$NAME.png" "$2" || fail "$NAME: the played-back final picture differs from $(basename "$2")"
    fi
    [ "$(tail -n1 "$SESSION")" = "end $1 ${3:-end_program}" ] ||
        fail "$NAME: the session ends with '$(tail -n1 "$SESSION")'"
    echo "ok: $NAME: $(grep -c '^keys' "$SESSION") key lines and $(grep -c '^random' "$SESSION") random values play back to the same trace and status $1"
}

# wait_typed KEYS: the session file holds KEYS, thinking times aside.
wait_typed() {
    local deadline=$(($(now_ms) + 10000))
    until sed -E 's/\{think [0-9]+\}//g' "$SESSION" | grep -qF -- "$1"; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "$NAME: no keys '$1' in the session after 10 s"
        sleep 0.02
    done
}

# code: the secret code of the defusal now running (its random value plus 1).
code() {
    wait_count "$TRACE" "random 88 " "${1:-1}" 10
    echo $(($(awk '$2 == "random" && $3 == 88 { v = $4 } END { print v }' "$TRACE") + 1))
}

start_xvfb 1024x768

# (a) A defusal: the difficulty typed ahead during the menu echo's second; a wrong guess (the
# code with a 0 after it, which is no code modulo 256); then, typed ahead during the hint's
# tone, that line re-typed with Ctrl-D (all but its last two characters) and Ctrl-F (the
# rest), its 0 erased: the code. "2" at the question, and "3" in the main menu.
begin defusal
press 1
sleep 0.3
press 1
secret=$(code)
wait_line "$TRACE" "$guess_line" 10
sleep 0.6
press_text "${secret}0{Enter}"
sleep 0.1
edits=()
for ((i = 1; i < ${#secret}; i++)); do edits+=(ctrl+d); done
press "${edits[@]}" ctrl+f BackSpace Return
wait_line "$TRACE" "$report_line" 15
so_far report
press 2
wait_count "$TRACE" "$menu_line" 3 10
press 3
played 0
# The session reads as a person would write it: the difficulty typed some 300 ms after the
# first key (placed in the echo's second, or after it on a slow machine), the random value,
# the two guesses each on a line of its own. (Thinking times aside: the keys typed into a key
# wait carry them, the guess's first one most of the 0.6 s waited before it.)
grep -qE "^keys (\{wait [0-9]+\})?\{think ([4-9][0-9]{2}|[0-9]{4,})\}${secret:0:1}" "$SESSION" ||
    fail "defusal: the first guess has no thinking time of 400 ms or more"
sed -E 's/\{think [0-9]+\}//g' "$SESSION" >"$WORK/defusal.unthought"
grep -q "^random 88 $((secret - 1))\$" "$SESSION" || fail "defusal: no line 'random 88 $((secret - 1))'"
grep -qE '^keys \{wait [0-9]+\}1\{wait ([2-9][0-9]{2}|[0-9]{4,})\}1$' "$WORK/defusal.unthought" ||
    fail "defusal: the menu keys are not placed after the echo began: $(sed -n 3p "$SESSION")"
grep -qE "^keys (\{wait [0-9]+\})?${secret}0\{Enter\}\$" "$WORK/defusal.unthought" ||
    fail "defusal: no line with the first guess"
# A one-digit code has no Ctrl-D to type.
grep -qE '^keys (\{wait [0-9]+\})?(\{Ctrl-D\}.*)?\{Ctrl-F\}(\{wait [0-9]+\})?\{Bksp\}(\{wait [0-9]+\})?\{Enter\}$' "$WORK/defusal.unthought" ||
    fail "defusal: no line with the second guess's edit"

# (b) An extended key (Up: 0 and its scan code, two passes of the main menu), then the card
# game: card 2, and the key after the verdict ("3") ends the program from the main menu.
begin cards
press Up
wait_count "$TRACE" "$menu_line" 3 10
press 2
wait_line "$TRACE" 'outtextxy 300 210 "3.kartya"' 10
press 2
wait_line "$TRACE" "$verdict_line" 10
so_far verdict
press 3
played 0
grep -qE '^keys \{wait [0-9]+\}(\{think [0-9]+\})?\{Up\}' "$SESSION" ||
    fail "cards: the extended key is not {Up}"

# (c) The window closed in the line editor with part of a guess typed: the runner stops there
# as the game did, on {Close}.
begin closed
press 1 1
wait_line "$TRACE" "$guess_line" 10
press 4 2
wait_typed "42"
so_far typed
python3 "$E2E_DIR/wm_close.py" "$WINDOW" || fail "closed: could not send WM_DELETE_WINDOW"
played 0 "$LAST_FRAME" window_closed
grep -q '{idle}{Close}$' "$SESSION" || fail "closed: the session does not end in {idle}{Close}"

# (d) A guess that is no number: runtime error 106.
begin error
press 1 1
wait_line "$TRACE" "$guess_line" 10
press 1 x
wait_typed "1x"
so_far typed
press Return
played 106 "$LAST_FRAME"

# (e) Ctrl-Break at the guess line after digits: their echo, then "^C".
begin break
press 1 1
wait_line "$TRACE" "$guess_line" 10
press 7 7
wait_typed "77"
sleep 0.3  # the digits are read and echoed before Ctrl-Break comes
press ctrl+Pause
played 255
grep -q '{idle}{Break}$' "$SESSION" || fail "break: the session does not end in {idle}{Break}"

# (f) A crash (SIGKILL, which nothing can catch) in the line editor: the session has no end
# line and plays its keys to the same trace, then stops as out of keys (99).
begin crash
press 1 1
wait_line "$TRACE" "$guess_line" 10
press 4 2
wait_typed "42"
kill -KILL "$GAME_PID"
wait "$GAME_PID" 2>/dev/null
grep -q '^end ' "$SESSION" && fail "crash: the session has an end line"
tail -n1 "$SESSION" | sed -E 's/\{think [0-9]+\}//g' | grep -qF '42' || fail "crash: the keys typed before the crash are missing"
"$REPLAY" --session "$SESSION" --trace "$WORK/crash.replay" >/dev/null 2>&1
status=$?
[ "$status" -eq 99 ] || fail "crash: the session plays back to status $status, want 99"
[ "$(tail -n1 "$WORK/crash.replay" | cut -d' ' -f2-)" = out_of_keys ] || fail "crash: no out_of_keys"
head -n -1 "$WORK/crash.replay" >"$WORK/crash.replay-before"
same_trace "$TRACE" "$WORK/crash.replay-before"
echo "ok: crash: the session without its end plays to the same trace, then out of keys"

# (g) The session's folder removed while the game plays: the game plays on, and at its end
# (the window closed) it says that the session could not be kept.
mkdir "$WORK/kept"
env BOLTRAMIXEN_TRACE="$WORK/removed.trace" "$GAME" --record "$WORK/kept/session.txt" \
    >"$WORK/removed.out" 2>"$WORK/removed.err" &
GAME_PID=$!
STARTED_PIDS+=("$GAME_PID")
GAME_ERR="$WORK/removed.err" GAME_TRACE="$WORK/removed.trace"
wait_line "$WORK/removed.trace" "$menu_line" 15
find_window "$GAME_PID"
rm -r "$WORK/kept"
press 1
wait_count "$WORK/removed.trace" "$menu_line" 2 10
python3 "$E2E_DIR/wm_close.py" "$WINDOW" || fail "wm_close.py"
wait_exit "$GAME_PID" 10
[ "$STATUS" -eq 0 ] || fail "removed: status $STATUS, want 0
$(game_evidence)"
grep -qxF "boltramixen: the session could not be kept: $WORK/kept/session.txt, or its folder, was removed while the game played" \
    "$WORK/removed.err" || fail "removed: the end does not say that the session is lost
$(game_evidence)"
echo "ok: removed: a session whose folder was removed is said at the end not to be kept"

echo "record_e2e: all passed"
