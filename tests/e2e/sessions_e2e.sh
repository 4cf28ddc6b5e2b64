#!/bin/bash
# SPDX-License-Identifier: MIT
# Whole sessions typed into the real window: a defusal at each difficulty with a range error,
# a close guess and the found code (read from the game's own trace as it appears), each answer
# to the play-again question, and the card game with reveals whose next key acts in the main
# menu. Each session's trace equals the replay's for the same keys and random values, and at
# the screens where the game waits for a key the window shows the replay's frame of that wait.
#   sessions_e2e.sh GAME REPLAY
# Timeout: 300
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

# The session so far, as the replay takes it: the keys typed and the random values drawn.
begin_session() {
    NAME=$1
    TRACE="$WORK/$NAME.trace"
    KEYS=""
    RANDOM_VALUES=()
    start_game "$NAME"
    wait_line "$TRACE" "$menu_line" 15
    find_window "$GAME_PID"
}

type_keys() {
    KEYS+=$1
    press_text "$1"
}

# end_session: "3" typed last ends the program with status 0 and the replay's trace.
end_session() {
    wait_exit "$GAME_PID" 10
    [ "$STATUS" -eq 0 ] || fail "$NAME: status $STATUS, want 0"
    "$REPLAY" --random "$(random_list)" --trace "$WORK/$NAME.replay" -- "$KEYS" >/dev/null 2>&1 ||
        fail "$NAME: the replay of '$KEYS' failed"
    same_trace "$TRACE" "$WORK/$NAME.replay"
    echo "ok: $NAME: '$KEYS' with random values $(random_list) plays as the replay does"
}

# defuse N K: three guesses typed with Enter: a range error (N + 1), a close one (5 off) and
# the secret code, which is the K-th draw of random(N) plus 1.
defuse() {
    local n=$1 k=$2 code near
    draw "$n" "$k"
    code=$((DRAWN + 1))
    near=$((code > 5 ? code - 5 : code + 5))
    type_keys "$((n + 1)){Enter}$near{Enter}$code{Enter}"
}

start_xvfb 1024x768

# Difficulty 1: range error, "Kozel vagy!", the code; '1' plays again, the code at once; '2'
# draws the title screen and main menu twice; '3' there ends the program.
begin_session easy
type_keys 11
defuse 88 1
wait_count "$TRACE" "$report_line" 1 15
grep -qF 'outtextxy 220 170 "ERROR: Rossz szam, usson ujat!"' "$TRACE" || fail "easy: no range error"
grep -qF '"Kozel vagy!"' "$TRACE" || fail "easy: no \"Kozel vagy!\""
at_wait report-1
type_keys 1
draw 88 2
type_keys "$((DRAWN + 1)){Enter}"
wait_count "$TRACE" "$report_line" 2 10
at_wait report-2
type_keys 2
wait_count "$TRACE" "$menu_line" 3 10
at_wait menu
[ "$(grep -c 'sound 500' "$TRACE")" -eq 3 ] || fail "easy: after '2' the jingle is not played twice"
type_keys 3
end_session

# Difficulty 2, from the difficulty menu; another key at the question leads to the main menu.
begin_session medium
type_keys 1
wait_count "$TRACE" "$menu_line" 2 10
at_wait difficulty-menu
type_keys 2
defuse 150 1
wait_count "$TRACE" "$report_line" 1 15
at_wait report
type_keys x
wait_count "$TRACE" "$menu_line" 3 10
at_wait menu
type_keys 3
end_session

# Difficulty 3 (penalty 150, reward 750); Esc at the question.
begin_session hard
type_keys 13
defuse 250 1
wait_count "$TRACE" "$report_line" 1 15
grep -qF 'outtextxy 220 120 "1450"' "$TRACE" || fail "hard: the report does not show 1450"
at_wait report
type_keys "{Esc}"
wait_count "$TRACE" "$menu_line" 3 10
type_keys 3
end_session

# The card game: card 1 revealed; the next key, '2', is the main menu's choice and plays the
# card game again; card 3 revealed; the next key, '3', ends the program from the main menu.
begin_session cards
type_keys 2
wait_line "$TRACE" "$covered_line" 10
at_wait covered
type_keys 1
for k in 1 2 3; do draw 10 $k; done
wait_count "$TRACE" "$verdict_line" 1 10
at_wait verdict-1
type_keys 2
wait_count "$TRACE" "$covered_line" 2 10
at_wait covered-again
type_keys 3
for k in 4 5 6; do draw 10 $k; done
wait_count "$TRACE" "$verdict_line" 2 10
at_wait verdict-2
type_keys 3
end_session

echo "sessions_e2e: all passed"
