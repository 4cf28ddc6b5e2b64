#!/bin/bash
# SPDX-License-Identifier: MIT
# SIGINT and SIGTERM end the real game promptly wherever it waits: during a tone, inside a
# delay, at a key read. It ends as a closed window does (status 0), its process is gone with
# its sound device, and it leaves no file behind: its working directory, home and temporary
# directories stay empty (the trace and the recorded sound stream go where they were asked).
#   signals_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
menu_line='outtextxy 205 385 "Ird be a megfelelo kodot!"'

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
    cd "$WORK" || fail "cd $WORK"
    local trace="$WORK/$name.trace"
    wait_line "$trace" "$menu_line" 15
    local due
    case $place in
    tone) # a wrong guess sounds 200 Hz for 200 ms; the jingle's 200 Hz came first
        press 1
        wait_count "$trace" "$menu_line" 2 10
        press 1
        wait_line "$trace" 'outtextxy 200 1 "Talald ki a bomba kodjat!"' 10
        press 0 Return
        wait_count "$trace" "sound 200" 2 10
        due="sound 200"
        ;;
    delay) # the echoed choice stands for 1000 ms
        press 1
        wait_line "$trace" 'outtextxy 390 385 "1"' 10
        sleep 0.2
        due='outtextxy 390 385 "1"'
        ;;
    key) # the main menu waits for its key
        sleep 0.3
        due=$menu_line
        ;;
    esac
    local sent
    sent=$(now_ms)
    kill -s "$signal" "$GAME_PID"
    wait_exit "$GAME_PID" 5
    local took=$(($(now_ms) - sent))
    [ "$STATUS" -eq 0 ] || fail "$name: status $STATUS, want 0"
    [ "$took" -le 500 ] || fail "$name: the game took $took ms to end"
    local last before
    last=$(tail -n1 "$trace" | cut -d' ' -f2-)
    before=$(tail -n2 "$trace" | head -n1 | cut -d' ' -f2-)
    [ "$last" = "window_closed" ] || fail "$name: the trace ends with '$last'"
    [ "$before" = "$due" ] || fail "$name: the signal came after '$before', not during '$due'"
    for dir in "$run" "$home" "$tmp" "$xdg"; do
        [ -z "$(ls -A "$dir")" ] || fail "$name: files left in $dir: $(ls -A "$dir")"
    done
    echo "ok: SIG$signal at the $place ends the game in $took ms and leaves nothing behind"
}

for signal in INT TERM; do
    for place in tone delay key; do
        end_by "$signal" "$place"
    done
done
