#!/bin/bash
# SPDX-License-Identifier: MIT
# The sound as recorded: SDL's disk driver writes the stream the program plays to a file, and
# the file alone, measured sample by sample, must hold the menu jingle, the tone of a wrong
# guess, the tone of the found code and the jingle again, each tone at its frequency and as
# long as the trace shows the program let it sound, and silence everywhere else. Without a
# sound device the same session plays, silently, with the same trace and delays that last at
# least their time. --volume scales the wave; --mute opens no device at all.
#   sound_e2e.sh GAME REPLAY
# Processors: 2  (the game and the sound thread that writes the stream at the clock's pace)
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
# The host opens 48 kHz mono signed 16-bit; the disk driver writes whatever format is opened.
rate=48000
jingle=100/100,200/100,300/100,400/100,500/100

# session NAME [VAR=VALUE...]: difficulty 1, a wrong guess (0, below every code), the code,
# any other key at the question (back to the main menu and its jingle), then "3".
session() {
    local name=$1 secret
    shift
    start_game "$name" "$@"
    wait_line "$WORK/$name.trace" "$menu_line" 15
    press 1 1
    wait_line "$WORK/$name.trace" "random 88 " 10
    secret=$(awk '$2 == "random" && $3 == 88 { print $4; exit }' "$WORK/$name.trace")
    press_text "0{Enter}$((secret + 1)){Enter}"
    wait_line "$WORK/$name.trace" "$report_line" 10
    press x
    wait_count "$WORK/$name.trace" "$menu_line" 3 10
    press 3
    wait_exit "$GAME_PID" 10
    [ "$STATUS" -eq 0 ] || fail "$name: status $STATUS, want 0"
    "$REPLAY" --random "$secret" --trace "$WORK/$name.replay" \
        "110{Enter}$((secret + 1)){Enter}x3" >/dev/null 2>&1 || fail "$name: replay failed"
    same_trace "$WORK/$name.trace" "$WORK/$name.replay"
    python3 "$E2E_DIR/timing_check.py" delays "$WORK/$name.trace" >"$WORK/$name.delays" ||
        fail "$name: delays are not kept: $(cat "$WORK/$name.delays")"
}

start_xvfb 1024x768

session recorded SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/recorded.raw"
python3 "$E2E_DIR/sound_check.py" sounds "$WORK/recorded.raw" "$rate" "$WORK/recorded.trace" \
    "$jingle" 200/200 1000/400 "$jingle" || fail "the recorded sound is not the game's"
echo "ok: jingle, wrong guess, found code and jingle again, and silence between them"

# No sound device: a driver that does not exist, and one that fails to open (its file cannot
# be written).
session no-driver SDL_AUDIODRIVER=no_such_driver
session failing SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/no/such/folder/sound.raw"
echo "ok: without a sound device the session plays silently with the same trace"

# --volume 50: the same square wave at half its amplitude. --mute: no sound device is opened
# at all (the disk driver would make its file on opening), and the game plays as ever.
start_game half SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/half.raw" -- --volume 50
wait_line "$WORK/half.trace" "$menu_line" 15
press 3
wait_exit "$GAME_PID" 10
python3 - "$WORK/half.raw" <<'PY' || fail "--volume 50 is not half the amplitude"
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
amplitudes = {abs(v) for v in samples if v}
if amplitudes != {1500}:
    sys.exit(f"amplitudes {sorted(amplitudes)[:5]}, want 1500 (half of 3000)")
PY
start_game mute SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/mute.raw" -- --mute
wait_line "$WORK/mute.trace" "$menu_line" 15
press 3
wait_exit "$GAME_PID" 10
[ "$STATUS" -eq 0 ] || fail "--mute: status $STATUS, want 0"
[ ! -e "$WORK/mute.raw" ] || fail "--mute opened the sound device"
"$REPLAY" --trace "$WORK/mute.replay" 3 >/dev/null 2>&1
same_trace "$WORK/mute.trace" "$WORK/mute.replay"
echo "ok: --volume 50 plays at half the amplitude; --mute opens no sound device"

echo "sound_e2e: all passed"
