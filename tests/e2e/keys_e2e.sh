#!/bin/bash
# SPDX-License-Identifier: MIT
# Real key presses reach the game as a PC keyboard's bytes: typed at the main menu, every key
# makes one pass of the menu, and the game's trace must equal the replay's for the same keys.
# Keys typed during the menu jingle wait in order, 15 at most: more are dropped, as on a PC.
# Ctrl+Pause is Ctrl-Break (status 255).
#   keys_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

# X key name, then the replay's name for what the game must read ("-": nothing at all).
keys=(
    F1 "{F1}" F10 "{F10}" Home "{Home}" Up "{Up}" Prior "{PgUp}" Left "{Left}"
    Right "{Right}" End "{End}" Down "{Down}" Next "{PgDn}" Insert "{Ins}" Delete "{Del}"
    KP_Home "{Home}" KP_Delete "{Del}"
    Return "{Enter}" KP_Enter "{Enter}" Escape "{Esc}" BackSpace "{Bksp}" Tab "{Tab}"
    ctrl+a "{Ctrl-A}" ctrl+z "{Ctrl-Z}" ctrl+c "{Ctrl-C}"
    e e shift+w W space " " adiaeresis "{x84}" eacute "{x82}" odoubleacute -
)
start_xvfb 1024x768
# The keys a US keymap lacks are mapped before the game starts: xdotool would otherwise map each
# for the moment of its press, and a game slowed by load, looking it up after, read nothing.
python3 "$E2E_DIR/keymap_add.py" adiaeresis eacute odoubleacute || fail "cannot add the keys to the keymap"

# In groups of 10 keys, each pressed once the game has read the ones before: the keyboard
# buffer never fills.
start_game keys
wait_line "$WORK/keys.trace" "$menu_line" 15
script=""
x_keys=()
for ((i = 0; i < ${#keys[@]}; i += 2)); do
    x_keys+=("${keys[i]}")
    [ "${keys[i + 1]}" = - ] || script+="${keys[i + 1]}"
    if [ ${#x_keys[@]} -eq 10 ] || [ $((i + 2)) -ge ${#keys[@]} ]; then
        press "${x_keys[@]}"
        x_keys=()
        "$REPLAY" --trace "$WORK/prefix.trace" "$script" >/dev/null 2>&1
        wait_count "$WORK/keys.trace" "read_key" "$(grep -c read_key "$WORK/prefix.trace")" 30
    fi
done
press 3
wait_exit "$GAME_PID" 60
[ "$STATUS" -eq 0 ] || fail "after the keys and \"3\": status $STATUS, want 0"
"$REPLAY" --trace "$WORK/keys-replay.trace" "${script}3" >/dev/null 2>&1 ||
    fail "replay of the keys failed"
same_trace "$WORK/keys.trace" "$WORK/keys-replay.trace"
echo "ok: $(grep -c read_key "$WORK/keys.trace") key bytes read as the replay reads them"

# 20 keys at once while the menu jingle plays: the first is read, 15 wait, 4 are dropped.
start_game full
wait_line "$WORK/full.trace" "$menu_line" 15
xdotool key --delay 0 x x x x x x x x x x x x x x x x x x x x || fail "xdotool key"
wait_count "$WORK/full.trace" 'read_key "x"' 16 30
wait_count "$WORK/full.trace" "$menu_line" 17 30
press 3
wait_exit "$GAME_PID" 10
[ "$STATUS" -eq 0 ] || fail "after the burst and \"3\": status $STATUS, want 0"
reads=$(grep -c 'read_key "x"' "$WORK/full.trace")
[ "$reads" -eq 16 ] || fail "20 keys at once: $reads read, want 16 (1 and the buffer's 15)"
echo "ok: 20 keys at once: the first read and 15 waiting, 4 dropped"

start_game break
wait_line "$WORK/break.trace" "$menu_line" 15
press ctrl+Pause
wait_exit "$GAME_PID" 5
[ "$STATUS" -eq 255 ] || fail "Ctrl+Pause: status $STATUS, want 255"
"$REPLAY" --trace "$WORK/break-replay.trace" "{Break}" >/dev/null 2>&1
same_trace "$WORK/break.trace" "$WORK/break-replay.trace"
echo "ok: Ctrl+Pause is Ctrl-Break"

echo "keys_e2e: all passed"
