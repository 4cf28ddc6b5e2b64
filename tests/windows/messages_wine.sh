#!/bin/bash
# SPDX-License-Identifier: MIT
# Where the Windows game's messages go under Wine. Redirected by its starter, --version, --help
# and a refused option write what the Linux game writes, byte for byte, with its status (--help
# names the settings file's Windows place instead); with no video driver to open, the graphics
# error and status 1 as on Linux.
# Started with no standard handles and no console to attach to (as from Explorer), the same
# text comes up in one message box, with the icon its end calls for, and the status is the
# same once it is closed; --help is laid out for the box's proportional font. A game that ends
# normally after Print Screen shows no box; one with a settings warning, a warning box; the
# runtime error, an error box.
#   messages_wine.sh ZIP GAME REPLAY
# Test: windows.messages @WINDOWS_ZIP@ @GAME@ @REPLAY@
# Needs: windows_zip wine_prefix
ZIP=$1
GAME=$2
REPLAY=$3  # types key scripts (press_text)
source "$(dirname "$0")/wine_lib.sh"
WIN_GAME="$APP/boltramixen.exe"
start_xvfb 1024x768
make_wine_prefix
# The relay trace shows each message box's style, and with it its icon.
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d user32.MessageBoxW /f >/dev/null 2>&1 ||
    fail "cannot trace MessageBoxW"
info=40 warning=30 error=10  # MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR

for args in --version --help --bogus "--volume 101"; do
    name=${args// /_}
    # shellcheck disable=SC2086  # the options are words
    "$GAME" $args >"$WORK/$name.linux.out" 2>"$WORK/$name.linux.err"
    linux_status=$?
    # shellcheck disable=SC2086
    wine "$WIN_GAME" $args >"$WORK/$name.win.out" 2>"$WORK/$name.win.err"
    win_status=$?
    # Windows keeps the settings in %APPDATA%.
    [ "$args" != --help ] ||
        sed -i 's|\$XDG_CONFIG_HOME/boltramixen/boltramixen.conf|%APPDATA%\\boltramixen\\boltramixen.conf|' \
            "$WORK/$name.linux.out"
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

# message_box ARGS STATUS ICON TEXT: started through start /wait, which gives it no handles, the
# game shows a message box with ICON holding TEXT; Enter closes it and the game ends with
# STATUS. With PLAY set, that function plays in the game's window once it is at the main menu.
# No key may be held down from before: the box would take it as Enter and close before it was
# seen.
message_box() {
    local args=$1 want=$2 icon=$3 text=$4 log="$WORK/box.log" window= i
    python3 "$E2E_DIR/keys_held.py" >"$WORK/held" || fail "$args: before the box, $(cat "$WORK/held")"
    rm -f "$WORK/box.trace"
    # shellcheck disable=SC2086
    WINEDEBUG=-all,trace+msgbox,+relay BOLTRAMIXEN_TRACE="$(win_path "$WORK/box.trace")" \
        wine start /wait /unix "$WIN_GAME" $args </dev/null >/dev/null 2>"$log" &
    GAME_PID=$!
    STARTED_PIDS+=("$GAME_PID")
    if [ -n "${PLAY:-}" ]; then
        game_at_menu
        "$PLAY"
    fi
    for i in $(seq 250); do
        window=$(wine_window)
        [ -n "$window" ] && grep -q MSGBOX_OnInit "$log" && break
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            local status=0
            wait "$GAME_PID" || status=$?
            fail "$args: the game ended with status $status and no message box; the end of Wine's log:
$(grep -av ':Ret ' "$log" | tail -n 40)"
        fi
        sleep 0.02
    done
    [ -n "$window" ] || fail "$args: no message box"
    grep -a MSGBOX_OnInit "$log" | grep -qF -- "$text" ||
        fail "$args: the message box says $(grep -a MSGBOX_OnInit "$log"), not '$text'"
    grep -aq "Call user32.MessageBoxW(.*,000000$icon)" "$log" ||
        fail "$args: the box's style is not 000000$icon: $(grep -a 'Call user32.MessageBoxW' "$log")"
    # Enter until the box is gone: the first may come before the box takes keys. Typed where the
    # focus is, once the box has it, never with --window: that sends the release to the window,
    # and once the press has closed the box the release fails and Return stays held down.
    for i in $(seq 50); do
        window=$(wine_window)
        [ -n "$window" ] && xdotool windowfocus --sync "$window" key Return 2>/dev/null
        sleep 0.2
        kill -0 "$GAME_PID" 2>/dev/null || break
    done
    wait_exit "$GAME_PID" 10
    [ "$STATUS" -eq "$want" ] || fail "$args: status $STATUS after the message box, want $want"
    echo "ok: ${args:-$PLAY}, no console: a message box with '$text', icon $icon, then status $want"
}

# game_at_menu: waits until the game started by GAME_PID is at the main menu, and gives its
# window the focus.
game_at_menu() {
    wait_line "$WORK/box.trace" "$menu_line" 30
    find_wine_window
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null
}

message_box --version 0 $info "$(cat "$WORK/--version.linux.out")"
message_box --bogus 2 $error "unrecognized option"
# The help as the box shows it: one option a line, unpadded.
message_box --help 0 $info "-h, --help: show this help and end\n--version: show the version and end\n"
# A settings line the game cannot read: its warning, at an ordinary end.
quit() { press_text 3; }
printf 'volume = loud\n' >"$WORK/bad.conf"
BOLTRAMIXEN_CONFIG="$(win_path "$WORK/bad.conf")" PLAY=quit message_box "" 0 $warning "bad.conf:1:"
# The runtime error: a guess that is no number.
guess_no_number() {
    press_text 1
    wait_count "$WORK/box.trace" "$menu_line" 2 10
    press_text 1
    wait_line "$WORK/box.trace" "random 88 " 10
    press_text "a{Enter}"
}
PLAY=guess_no_number message_box "" 106 $error "Runtime error 106"

# What the player asked for is no message: after Print Screen, an ordinary end shows no box.
# While it runs, no file holds its messages (a forced end would leave it).
log="$WORK/quiet.log"
rm -f "$WORK/box.trace"
WINEDEBUG=-all,trace+msgbox,+relay BOLTRAMIXEN_TRACE="$(win_path "$WORK/box.trace")" \
    wine start /wait /unix "$WIN_GAME" </dev/null >/dev/null 2>"$log" &
GAME_PID=$!
STARTED_PIDS+=("$GAME_PID")
game_at_menu
# The messages are kept in memory: no file in %TEMP% that a forced end would leave behind.
kept=$(find "$WINEPREFIX/drive_c" -name 'bmx*.tmp')
[ -z "$kept" ] || fail "a file for the messages while the game runs: $kept"
press Print
wait_line "$WORK/box.trace" screenshot 10
press 3
wait_exit "$GAME_PID" 15
[ "$STATUS" -eq 0 ] || fail "Print Screen, then 3: status $STATUS"
! grep -aq 'Call user32.MessageBoxW' "$log" ||
    fail "a box after a screenshot: $(grep -a MSGBOX_OnInit "$log")"
echo "ok: Print Screen, then 3: the screenshot is saved and no box comes up"
echo "messages_wine: all passed"
