#!/bin/bash
# SPDX-License-Identifier: MIT
# Time in the real host: tones stand in the sound stream where the program started and
# stopped them, delays last their time, waiting costs next to no processor time, and the card
# game's loop of key tests sees a key. The limits are sanity bounds that hold on a busy
# machine; make bench measures how close the host comes.
#   timing_e2e.sh GAME REPLAY
# Processors: 2  (it measures delays and processor time: two cores left to the game)
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
# Processor time while waiting, in hundredths of a percent of one core (make bench finds
# 0.1 to 0.6%).
cpu_limit=500
ticks_per_second=$(getconf CLK_TCK)

# cpu_percent PID SECONDS: share of one core the process uses over that time.
cpu_percent() {
    local before after
    before=$(cpu_ticks "$1")
    sleep "$2"
    after=$(cpu_ticks "$1")
    echo $(((after - before) * 100 * 100 / (ticks_per_second * $2)))  # hundredths of a percent
}

start_xvfb 1024x768

# The menu jingle, then three wrong guesses in the bomb-code game with silence between them;
# Ctrl-Break ends it. The sound goes to a file at the stream's own pace.
start_game bomb SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/bomb.raw"
wait_line "$WORK/bomb.trace" "$menu_line" 15
idle=$(cpu_percent "$GAME_PID" 3)
[ "$idle" -lt "$cpu_limit" ] || fail "waiting for a key uses $((idle / 100)).$((idle % 100 / 10))% of a core"
echo "ok: waiting for a key uses $((idle / 100)).$((idle % 100 / 10))% of a core"
press 1
wait_count "$WORK/bomb.trace" "$menu_line" 2 10
press 1
wait_line "$WORK/bomb.trace" "$defusal_line" 10
for guess in 1 2 3; do
    press 0 Return
    wait_count "$WORK/bomb.trace" "no_sound" $((5 + guess)) 10
    sleep 0.4
done
press ctrl+Pause
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 255 ] || fail "Ctrl-Break in the bomb-code game: status $STATUS, want 255"
python3 "$E2E_DIR/timing_check.py" tones "$WORK/bomb.raw" "$WORK/bomb.trace" ||
    fail "tones are not where the program played them"
python3 "$E2E_DIR/timing_check.py" delays "$WORK/bomb.trace" || fail "delays are not kept"
secret=$(awk '$2 == "random" && $3 == 88 { print $4; exit }' "$WORK/bomb.trace")
"$REPLAY" --random "$secret" --trace "$WORK/bomb-replay.trace" \
    "110{Enter}0{Enter}0{Enter}{wait 60000}{Break}" >/dev/null 2>&1
same_trace "$WORK/bomb.trace" "$WORK/bomb-replay.trace"
echo "ok: tones stand where they were played, delays keep their times"

# The card game tests for a key over and over after a choice without a reveal: cheap, and a
# key ends it. That key is then the main menu's choice: "3" ends the game.
start_game cards SDL_AUDIODRIVER=dummy
wait_line "$WORK/cards.trace" "$menu_line" 15
press 2
wait_line "$WORK/cards.trace" "$covered_line" 10
press x
wait_line "$WORK/cards.trace" 'read_key "x"' 5
looping=$(cpu_percent "$GAME_PID" 4)
[ "$looping" -lt "$cpu_limit" ] ||
    fail "the loop of key tests uses $((looping / 100)).$((looping % 100 / 10))% of a core"
pressed=$(now_ms)
press 3
wait_line "$WORK/cards.trace" "key_pressed 1" 5
seen=$(($(now_ms) - pressed))
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 0 ] || fail "\"3\" after the card game: status $STATUS, want 0"
"$REPLAY" --trace "$WORK/cards-replay.trace" "2x3" >/dev/null 2>&1
same_trace "$WORK/cards.trace" "$WORK/cards-replay.trace"
echo "ok: the loop of key tests uses $((looping / 100)).$((looping % 100 / 10))% of a core and saw the key after $seen ms"

echo "timing_e2e: all passed"
