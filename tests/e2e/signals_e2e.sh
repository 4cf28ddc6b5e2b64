#!/bin/bash
# SPDX-License-Identifier: MIT
# SIGINT, SIGTERM and SIGHUP end the real game wherever it waits: during a tone, inside a delay,
# at a key read. It ends as a closed window does (status 0), its process is gone with its sound
# device, and it leaves no file behind: its working directory, home and temporary directories
# stay empty (the trace and the recorded sound stream go where they were asked). The signal
# for a wait of fixed length comes from a watcher that is ready before the keys that lead
# there and acts when the trace reaches it.
#   signals_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"

start_xvfb 1024x768

# end_by SIGNAL PLACE
end_by() {
    local signal=$1 place=$2 name="$1-$2" dir
    local run="$WORK/$name.run" home="$WORK/$name.home" tmp="$WORK/$name.tmp" xdg="$WORK/$name.xdg"
    mkdir -p "$run" "$home" "$tmp" "$xdg"
    chmod 700 "$xdg"
    cd "$run" || fail "cd $run"
    # A job started with & from a script begins with SIGINT ignored, and a program keeps a
    # signal ignored that it was given so; from a terminal or a desktop it comes as default.
    env --default-signal=INT BOLTRAMIXEN_TRACE="$WORK/$name.trace" HOME="$home" TMPDIR="$tmp" \
        XDG_RUNTIME_DIR="$xdg" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$name.raw" \
        "$GAME" >"$WORK/$name.out" 2>"$WORK/$name.err" &
    GAME_PID=$!
    STARTED_PIDS+=("$GAME_PID")
    GAME_ERR="$WORK/$name.err" GAME_TRACE="$WORK/$name.trace"
    cd "$WORK" || fail "cd $WORK"
    TRACE="$WORK/$name.trace"
    local trace=$TRACE
    wait_line "$trace" "$menu_line" 15
    local due
    case $place in
    tone) # a wrong guess sounds 200 Hz for 200 ms; the jingle's 200 Hz came first
        press 1
        wait_count "$trace" "$menu_line" 2 10
        press 1
        wait_line "$trace" "$defusal_line" 10
        due="sound 200"
        act_when "$due" 2 0.05 signal "$GAME_PID" "$signal"
        press 0 Return
        ;;
    delay) # the echoed choice stands for 1000 ms
        due=$echo_1_line
        act_when "$due" 1 0.2 signal "$GAME_PID" "$signal"
        press 1
        ;;
    key) # the main menu waits for its key
        sleep 0.3
        due=$menu_line
        act_when "$due" 1 0 signal "$GAME_PID" "$signal"
        ;;
    esac
    acted 30
    local sent
    sent=$(now_ms)
    wait_exit "$GAME_PID" 10
    local took=$(($(now_ms) - sent))
    [ "$STATUS" -eq 0 ] || fail "$name: status $STATUS, want 0
$(game_evidence)"
    local last before
    last=$(tail -n1 "$trace" | cut -d' ' -f2-)
    before=$(tail -n2 "$trace" | head -n1 | cut -d' ' -f2-)
    [ "$last" = "window_closed" ] || fail "$name: the trace ends with '$last'"
    [ "$before" = "$due" ] || fail "$name: the signal came after '$before', not during '$due'"
    for dir in "$run" "$home" "$tmp" "$xdg"; do
        [ -z "$(ls -A "$dir")" ] || fail "$name: files left in $dir: $(ls -A "$dir")"
    done
    echo "ok: SIG$signal at the $place ends the game (about $took ms) and leaves nothing behind"
}

for signal in INT TERM HUP; do
    for place in tone delay key; do
        end_by "$signal" "$place"
    done
done
