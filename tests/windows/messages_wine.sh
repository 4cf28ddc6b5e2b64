#!/bin/bash
# SPDX-License-Identifier: MIT
# Where the Windows game's messages go under Wine. Redirected by its starter, --version, --help
# and a refused option write what the Linux game writes, byte for byte, with its status; with
# no video driver to open, the graphics error and status 1 as on Linux.
# Started with no standard handles and no console to attach to (as from Explorer), the same
# text comes up in one message box, and the status is the same once it is closed.
#   messages_wine.sh ZIP GAME
ZIP=$1
GAME=$2
source "$(dirname "$0")/wine_lib.sh"
WIN_GAME="$APP/boltramixen.exe"
start_xvfb 1024x768
make_wine_prefix

for args in --version --help --bogus "--volume 101"; do
    name=${args// /_}
    # shellcheck disable=SC2086  # the options are words
    "$GAME" $args >"$WORK/$name.linux.out" 2>"$WORK/$name.linux.err"
    linux_status=$?
    # shellcheck disable=SC2086
    wine "$WIN_GAME" $args >"$WORK/$name.win.out" 2>"$WORK/$name.win.err"
    win_status=$?
    [ "$win_status" -eq "$linux_status" ] ||
        fail "$args: status $win_status under Wine, $linux_status on Linux"
    for stream in out err; do
        cmp -s "$WORK/$name.linux.$stream" "$WORK/$name.win.$stream" ||
            fail "$args: standard $stream differs from Linux: $(diff "$WORK/$name.linux.$stream" "$WORK/$name.win.$stream" | head -5)"
    done
    echo "ok: $args, redirected: the Linux game's output and status $win_status"
done

graphics_error='Graphics error: Graphics not initialized (use initgraph)'
SDL_VIDEODRIVER=no_such_driver wine "$WIN_GAME" >"$WORK/no-video.out" 2>"$WORK/no-video.err"
status=$?
[ "$status" -eq 1 ] || fail "no video driver: status $status, want 1"
grep -qxF "$graphics_error" "$WORK/no-video.err" ||
    fail "no video driver: no graphics error: $(cat "$WORK/no-video.err")"
echo "ok: no video driver: the graphics error and status 1"

# message_box ARGS STATUS TEXT: started through start /wait, which gives it no handles, the game
# shows a message box holding TEXT; Enter closes it and the game ends with STATUS. No key may
# be held down from before: the box would take it as Enter and close before it was seen.
message_box() {
    local args=$1 want=$2 text=$3 log="$WORK/box.log" window= i
    python3 "$E2E_DIR/keys_held.py" >"$WORK/held" || fail "$args: before the box, $(cat "$WORK/held")"
    # shellcheck disable=SC2086
    WINEDEBUG=-all,trace+msgbox wine start /wait /unix "$WIN_GAME" $args </dev/null \
        >/dev/null 2>"$log" &
    GAME_PID=$!
    STARTED_PIDS+=("$GAME_PID")
    for i in $(seq 250); do
        window=$(xdotool search --onlyvisible --name '^BOLTRAMIXEN$' 2>/dev/null | tail -n1)
        [ -n "$window" ] && grep -q MSGBOX_OnInit "$log" && break
        kill -0 "$GAME_PID" 2>/dev/null || fail "$args: the game ended with no message box"
        sleep 0.02
    done
    [ -n "$window" ] || fail "$args: no message box"
    grep -a MSGBOX_OnInit "$log" | grep -qF -- "$text" ||
        fail "$args: the message box says $(grep -a MSGBOX_OnInit "$log"), not '$text'"
    # Enter until the box is gone: the first may come before the box takes keys. Typed where the
    # focus is (the box takes it), never with --window: that sends the release to the window,
    # and once the press has closed the box the release fails and Return stays held down.
    for i in $(seq 50); do
        window=$(xdotool search --onlyvisible --name '^BOLTRAMIXEN$' 2>/dev/null | tail -n1)
        [ -n "$window" ] && xdotool key Return 2>/dev/null
        sleep 0.2
        kill -0 "$GAME_PID" 2>/dev/null || break
    done
    wait_exit "$GAME_PID" 10
    [ "$STATUS" -eq "$want" ] || fail "$args: status $STATUS after the message box, want $want"
    echo "ok: $args, no console: a message box with '$text', then status $want"
}

message_box --version 0 "$(cat "$WORK/--version.linux.out")"
message_box --bogus 2 "unrecognized option"
echo "messages_wine: all passed"
