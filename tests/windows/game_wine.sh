#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows game from the zip, under Wine on a virtual X server: keys typed with xdotool
# play a defusal (with the line editor's Backspace and Esc) and a card game; at the main menu,
# the defusal's report and the card reveal the window shows the replay's frame pixel for
# pixel; the trace written to a Windows path equals the replay's in every call and argument;
# "3" ends it with status 0; a guess that is no number ends it with the runtime error and
# status 106, and its --record session plays in the Linux runner to the same trace, and with
# --play in the Windows game to the runner's trace, picture and status. With SDL's
# disk driver the recorded stream holds the game's tones; with no sound device (Wine here has
# none) the game plays silently; settings, screenshot and trace go to folders whose names hold
# letters beyond ASCII, and the settings file the game makes has Windows line ends. Ctrl+Break
# (as Wine sends Ctrl+Pause, and Ctrl+Scroll Lock) ends it with 255; a settings file beyond
# MAX_PATH is written; a sound stream behind the clock still gets every tone; a device as the
# settings file is refused.
# Test: windows.game @WINDOWS_ZIP@ @REPLAY@
# Needs: windows_zip wine_prefix
#   game_wine.sh ZIP REPLAY
ZIP=$1
REPLAY=$(realpath "$2")
source "$(dirname "$0")/wine_lib.sh"
WIN_DIR=$(cd "$(dirname "$0")" && pwd)
# The window holds Wine's frame around the picture, unscaled.
PICTURE_CHECK=$WIN_DIR/wine_picture.py
cd "$WORK" || fail "cannot enter $WORK"  # where a screenshot with no Pictures folder would go
# The settings go where Windows keeps them, in the scratch prefix's %APPDATA%.
unset BOLTRAMIXEN_CONFIG
rate=48000
jingle=100/100,200/100,300/100,400/100,500/100

# start_wine_game NAME [VAR=VALUE...]: the game under Wine, its trace given as a Windows path,
# in TRACE_DIR if set; GAME_ARGS are its arguments. With BEFORE_MENU set, that function runs
# once the game is started, before the wait for its main menu.
GAME_ARGS=()
start_wine_game() {
    NAME=$1
    shift
    TRACE="${TRACE_DIR:-$WORK}/$NAME.trace"
    KEYS=""
    RANDOM_VALUES=()
    env BOLTRAMIXEN_TRACE="$(win_path "$TRACE")" "$@" wine "$APP/boltramixen.exe" "${GAME_ARGS[@]}" \
        >"$WORK/$NAME.out" 2>"$WORK/$NAME.err" &
    GAME_PID=$!
    STARTED_PIDS+=("$GAME_PID")
    [ -z "${BEFORE_MENU:-}" ] || "$BEFORE_MENU"
    wait_line "$TRACE" "$menu_line" 30
    find_wine_window
}

# type_keys KEYS: typed into the window and kept for the replay.
type_keys() {
    KEYS+=$1
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null
    press_text "$1"
}

# end_session [STATUS]: the game ends with STATUS (0 unless given), writes on its standard
# output what the replay writes, and wrote the replay's trace.
end_session() {
    local want=${1:-0} replay_status
    wait_exit "$GAME_PID" 15
    [ "$STATUS" -eq "$want" ] || fail "$NAME: status $STATUS, want $want: $(cat "$WORK/$NAME.err")"
    "$REPLAY" --random "$(random_list)" --trace "$WORK/$NAME.replay" -- "$KEYS" \
        >"$WORK/$NAME.replay.out" 2>/dev/null
    replay_status=$?
    [ "$replay_status" -eq "$want" ] || fail "$NAME: the replay of '$KEYS' ended with $replay_status"
    cmp -s "$WORK/$NAME.out" "$WORK/$NAME.replay.out" ||
        fail "$NAME: standard output '$(cat "$WORK/$NAME.out")', the replay's '$(cat "$WORK/$NAME.replay.out")'"
    # Print Screen's line is the host's, not a call of the game's.
    grep -v '^[0-9]* screenshot ' "$TRACE" >"$WORK/$NAME.calls"
    same_trace "$WORK/$NAME.calls" "$WORK/$NAME.replay"
    echo "ok: $NAME: '$KEYS' with random values $(random_list) plays as the replay does, status $want"
}

start_xvfb 1024x768
make_wine_prefix
# The player's folders are named beyond ASCII: the user "Jégő ж" (set before any program runs,
# which is when Wine reads them).
user='Jégő ж'
profile="$WINEPREFIX/drive_c/users/$user"
mkdir -p "$profile/Pictures"
wine reg add 'HKCU\Volatile Environment' /v USERPROFILE /d "C:\\users\\$user" /f >/dev/null 2>&1 &&
    wine reg add 'HKCU\Volatile Environment' /v APPDATA /d "C:\\users\\$user\\AppData\\Roaming" \
        /f >/dev/null 2>&1 || fail "cannot name the player's folders"

# A defusal at difficulty 1: a guess typed with a Backspace (0, below every code), a line
# erased with Esc, the code; another key at the question (back to the main menu), then the
# card game with card 1, and '3' after the reveal, which the main menu takes.
start_wine_game session SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(win_path "$WORK/sound.raw")"
at_wait menu
type_keys 11
draw 88 1
type_keys "9{Bksp}0{Enter}77{Esc}$((DRAWN + 1)){Enter}"
wait_count "$TRACE" "$report_line" 1 15
grep -qF 'outtextxy 220 120 "1150"' "$TRACE" || fail "session: the report does not show 1150"
at_wait report
type_keys x
wait_count "$TRACE" "$menu_line" 3 10
type_keys 21
for k in 1 2 3; do draw 10 $k; done
wait_count "$TRACE" "$verdict_line" 1 10
at_wait reveal
type_keys 3
end_session
python3 "$E2E_DIR/sound_check.py" sounds "$WORK/sound.raw" "$rate" "$TRACE" \
    "$jingle" 200/200 1000/400 "$jingle" "$jingle" >"$WORK/sound.check" ||
    fail "the recorded sound is not the game's: $(cat "$WORK/sound.check")"
echo "ok: the recorded stream holds the jingle, the wrong guess, the found code and the jingle twice"
python3 "$E2E_DIR/timing_check.py" delays "$TRACE" >"$WORK/delays.check" ||
    fail "the delays are not exact: $(cat "$WORK/delays.check")"

# A guess that is no number: the runtime error on standard output, status 106. The session
# is recorded (--record, a Windows name beyond ASCII), and the Linux runner plays the
# recording to the same trace and status.
record="$WORK/Felvétel ő ж.session"
GAME_ARGS=(--record "$(win_path "$record")")
start_wine_game bad-number
GAME_ARGS=()
type_keys 11
draw 88 1
type_keys "a{Enter}"
end_session 106
"$REPLAY" --session "$record" --trace "$WORK/recorded.replay" >/dev/null 2>&1
status=$?
[ "$status" -eq 106 ] || fail "the recorded session played to status $status, want 106"
same_trace "$WORK/bad-number.trace" "$WORK/recorded.replay"
echo "ok: --record under a Unicode name: the Linux runner plays the session to the same trace"

# --play: the Windows game plays that session in its window in real time to the runner's
# trace and status, and holds the runner's last picture, its title saying so, until a key.
"$REPLAY" --session "$record" --frame "$WORK/recorded.png" >/dev/null 2>&1
began=$(now_ms)
GAME_ARGS=(--play "$(win_path "$record")")
start_wine_game played
GAME_ARGS=()
find_wine_window '^BOLTRAMIXEN: session ended, press a key to close$' 15
held=$WINDOW
took=$(($(now_ms) - began))
least=$(grep '^keys ' "$record" | grep -oE '\{(wait|think) [0-9]+\}' | tr -dc '0-9\n' |
    awk '{ s += $1 } END { print s + 0 }')
[ "$took" -ge "$least" ] || fail "played: in $took ms, the session takes $least ms"
for i in $(seq 50); do
    timeout 5 xwd -silent -id "$held" >"$WORK/played.xwd" 2>/dev/null &&
        python3 "$WIN_DIR/wine_picture.py" "$WORK/played.xwd" "$WORK/recorded.png" \
            >"$WORK/played.check" && break
    sleep 0.1
done
python3 "$WIN_DIR/wine_picture.py" "$WORK/played.xwd" "$WORK/recorded.png" >/dev/null ||
    fail "played: the held picture is not the runner's: $(cat "$WORK/played.check")"
WINDOW=$held
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press space
wait_exit "$GAME_PID" 15
[ "$STATUS" -eq 106 ] || fail "played: status $STATUS, want 106: $(cat "$WORK/played.err")"
same_trace "$WORK/played.trace" "$WORK/recorded.replay"
echo "ok: --play: the session plays in the Windows game in $took ms (at least $least) to the runner's trace, picture and status"

# wine_title PATTERN: waits until the window's title matches the extended regex PATTERN.
wine_title() {
    local i
    for i in $(seq 500); do
        xdotool getwindowname "$WINDOW" 2>/dev/null | grep -qE -- "$1" && return 0
        sleep 0.03
    done
    fail "$NAME: the title is '$(xdotool getwindowname "$WINDOW" 2>/dev/null)', not matching '$1'"
}

# The viewer's controls in the Windows window: + speeds up (x2 in the title), Space pauses,
# Right skips the menu's long thinking time (the pause going on), Space resumes, all to the
# runner's trace and in less than the session's time; Esc in a second watch ends it at once, as
# a close, with status 0.
controls="$WORK/controls.session"
printf 'BOLTRAMIXEN session 2, boltramixen 1.2.0\nkeys {wait 500}{think 30000}3\nend 0 end_program\n' \
    >"$controls"
"$REPLAY" --session "$controls" --trace "$WORK/controls.replay" >/dev/null 2>&1
GAME_ARGS=(--play "$(win_path "$controls")")
began=$(now_ms)
start_wine_game controls
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press plus
wine_title '^BOLTRAMIXEN: Watching controls\.session [0-9:]+ / 0:30 x2$'
press space
wine_title ' x2 paused$'
press Right
wait_line "$TRACE" 'read_key "3"' 15
press space
wine_title '^BOLTRAMIXEN: session ended, press a key to close$'
took=$(($(now_ms) - began))
[ "$took" -lt 30500 ] || fail "controls: skipped, the session took $took ms of its 30500"
press space
wait_exit "$GAME_PID" 15
[ "$STATUS" -eq 0 ] || fail "controls: status $STATUS, want 0: $(cat "$WORK/controls.err")"
same_trace "$WORK/controls.trace" "$WORK/controls.replay"
start_wine_game stopped
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press Escape
wine_title '^BOLTRAMIXEN: session ended, press a key to close$'
press space
wait_exit "$GAME_PID" 15
[ "$STATUS" -eq 0 ] || fail "stopped: status $STATUS, want 0: $(cat "$WORK/stopped.err")"
[ "$(tail -n1 "$WORK/stopped.trace" | cut -d' ' -f2-)" = window_closed ] ||
    fail "stopped: the trace ends $(tail -n1 "$WORK/stopped.trace")"
GAME_ARGS=()
echo "ok: --play's controls in the Windows game: x2, paused, skipped in $took ms of 30500, Esc ends as a close"

# No sound device: Wine's audio drivers find none and the game plays on, silently. Print
# Screen at the main menu puts the replay's frame, byte for byte, in the Pictures folder (the
# profile's: the known folder the registry names is missing); the trace goes to a folder named
# beyond ASCII too.
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v 'My Pictures' /t REG_EXPAND_SZ /d 'C:\no such folder' /f >/dev/null 2>&1 ||
    fail "cannot move the Pictures known folder"
TRACE_DIR="$WORK/Jégverem ő ж"
mkdir -p "$TRACE_DIR"
start_wine_game silent
xdotool windowfocus --sync "$WINDOW" 2>/dev/null
press Print
# The file is whole once the trace says where it went: it exists from its first byte on, so a
# picture read as soon as it appeared may not be whole yet.
wait_count "$TRACE" "screenshot " 1 10
shot=$(find "$profile/Pictures" -name 'boltramixen-*.png' | head -n1)
[ -n "$shot" ] || fail "Print Screen put no picture in $profile/Pictures"
"$REPLAY" --frame "$WORK/menu.png" -- "" >/dev/null 2>&1
cmp -s "$shot" "$WORK/menu.png" ||
    fail "the screenshot ($(stat -c %s "$shot") bytes) is not the replay's frame of the main menu ($(stat -c %s "$WORK/menu.png") bytes): $(cmp "$shot" "$WORK/menu.png" 2>&1)"
type_keys 3
end_session
unset TRACE_DIR
# The first run wrote its settings where Windows keeps them.
settings="$profile/AppData/Roaming/boltramixen/boltramixen.conf"
grep -q $'^fullscreen = no\r$' "$settings" 2>/dev/null ||
    fail "no settings in %APPDATA%\boltramixen: $(find "$profile" 2>/dev/null)"
# Created by the game, the file has Windows line ends, every line.
[ "$(grep -c $'\r$' "$settings")" -eq "$(wc -l <"$settings")" ] ||
    fail "the settings file the game made has lines without CR LF: $(od -c "$settings" | head -n 5)"
echo "ok: settings in %APPDATA%\boltramixen and a screenshot in Pictures for a user named '$user'"

# Ctrl+Break at the main menu ends the game with 255, as on Linux. Windows sends it as VK_CANCEL,
# which SDL reports as Num Lock (Wine's Ctrl+Pause) or Scroll Lock (Windows' own, E0 46; and
# Ctrl+Scroll Lock is Break on the PC). The settings file of the first is in a folder whose full
# name is beyond MAX_PATH: the first run writes it there.
long_folder="$WORK/$(printf 'hosszu-mappa-%s/' $(seq 10 30))"
long_folder=${long_folder%/}
[ ${#long_folder} -gt 300 ] || fail "the long folder's name is ${#long_folder} characters"
for key in ctrl+Pause ctrl+Scroll_Lock; do
    start_wine_game "break-${key#ctrl+}" BOLTRAMIXEN_CONFIG="$(win_path "$long_folder/b.conf")"
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null
    press "$key"
    KEYS="{Break}"
    end_session 255
done
grep -q $'^fullscreen = no\r$' "$long_folder/b.conf" 2>/dev/null ||
    fail "no settings written under a name of ${#long_folder} characters: $(cat "$WORK/break-Pause.err")"
echo "ok: settings read and written under a name of ${#long_folder} characters"

# A sound device that falls behind the clock, as one paced by sleeping does on a busy machine:
# the game is stopped for 2.5 s during the title's jingle (its first tone on), so that the
# stream, which does not skip ahead while a tone sounds, is 2.5 s behind; the game then ends
# ("3") before the stream has caught up with the jingle, and the stream still holds every tone.
stall() {
    wait_line "$TRACE" "sound 100" 30
    kill -STOP "$GAME_PID"
    sleep 2.5
    kill -CONT "$GAME_PID"
}
BEFORE_MENU=stall start_wine_game stalled SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE="$(win_path "$WORK/stalled.raw")"
type_keys 3
end_session
python3 "$E2E_DIR/sound_check.py" sounds "$WORK/stalled.raw" "$rate" "$TRACE" "$jingle" \
    >"$WORK/stalled.check" || fail "a stream behind the clock lost tones: $(cat "$WORK/stalled.check")"
echo "ok: a sound stream 2.5 s behind the clock still gets every tone of the jingle"

# Devices are no files to read: --config=CON would wait for the console, NUL would be an empty
# settings file. The game warns and plays with the defaults.
for device in CON NUL; do
    GAME_ARGS=(--config="$device")
    start_wine_game "device-$device" </dev/null
    GAME_ARGS=()
    type_keys 3
    end_session
    grep -qF "boltramixen: cannot read the settings in $device: " "$WORK/device-$device.err" ||
        fail "--config=$device: no warning: $(cat "$WORK/device-$device.err")"
done
echo "ok: --config=CON and --config=NUL are refused with a warning and the game plays"
echo "game_wine: all passed"
