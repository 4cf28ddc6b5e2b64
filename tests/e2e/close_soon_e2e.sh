#!/bin/bash
# SPDX-License-Identifier: MIT
# A close that comes at once after a wait's last drawing, when the picture is being shown or
# the wait has only just begun, ends the game like any other: the main menu's key read, the
# card game's loop of key tests and the line editor's key wait, each closed at several points
# from 0 to 3 ms after the trace holds the wait's last line. The game must end with status 0
# and a trace that ends with window_closed at that wait. The headless runner is closed at the
# same waits by the script's {Close}, 1 and 2 ms after each began. And a close whose sender
# ends at once while the X server is too slow to have read it yet (stopped here, as a busy
# machine may leave it) still reaches the game: an X server closes a client that hung up
# without reading what it still had from it, so the sender waits until the server took it.
#   close_soon_e2e.sh GAME REPLAY
GAME=$1
REPLAY=$2
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

# closed_soon NAME LAST_LINE AFTER KEYS...: the game led to the wait after LAST_LINE by KEYS,
# the close sent AFTER seconds once the trace reaches it.
closed_soon() {
    local name=$1 last=$2 after=$3
    shift 3
    TRACE="$WORK/$name.trace"
    start_game "$name"
    wait_line "$TRACE" "$menu_line" 15
    find_window "$GAME_PID"
    act_when "$last" "$(($(grep -cxF -- "$last" <(without_times "$TRACE")) + ($# > 0)))" \
        "$after" close "$WINDOW"
    [ $# -eq 0 ] || press "$@"
    acted 30
    wait_exit "$GAME_PID" 10
    expect_closed "$name" "$last"
}

start_xvfb 1024x768

for after in 0 0.0005 0.001 0.002 0.003; do
    closed_soon "menu-$after" "$menu_line" "$after"
    closed_soon "cards-$after" "$verdict_line" "$after" 2 1
    closed_soon "editor-$after" "$defusal_line" "$after" 1 1
    echo "ok: closed $after s after the main menu, the card game's verdict and the guess's prompt"
done

# The close sent, and its sender ended, while the X server is stopped; then the server goes on.
TRACE="$WORK/slow-server.trace"
start_game slow-server
wait_line "$TRACE" "$menu_line" 15
find_window "$GAME_PID"
mkfifo "$WORK/go"
python3 - "$E2E_DIR" "$WINDOW" "$WORK/go" >"$WORK/sender.out" 2>&1 <<'PY' &
import sys
sys.path.insert(0, sys.argv[1])
from xlib import delete_window_sender
send = delete_window_sender(int(sys.argv[2], 0))
print("ready", flush=True)
open(sys.argv[3]).read()
sys.exit(0 if send() else 1)
PY
sender=$!
STARTED_PIDS+=("$sender")
wait_line "$WORK/sender.out" ready 10
kill -STOP "$XVFB_PID"
echo go >"$WORK/go"
sleep 0.5  # the sender has sent, and ended if it does not wait for the server
kill -CONT "$XVFB_PID"
wait "$sender" || fail "the sender failed: $(cat "$WORK/sender.out")"
wait_exit "$GAME_PID" 10
[ "$STATUS" -eq 0 ] && [ "$(tail -n1 "$TRACE" | cut -d' ' -f2-)" = window_closed ] ||
    fail "slow server: status $STATUS
$(game_evidence)"
echo "ok: a close sent while the X server is stopped reaches the game once the server goes on"

# The runner: a close 1 and 2 ms after each wait began (where the run would otherwise stop for
# want of a key); the keys before it were typed ahead.
for keys in "" 21 11; do
    "$REPLAY" --random 0 --trace "$WORK/runner.trace" -- "$keys" >/dev/null 2>&1
    at=$(tail -n1 "$WORK/runner.trace" | cut -d' ' -f1)
    last=$(tail -n2 "$WORK/runner.trace" | head -n1 | cut -d' ' -f2-)
    for when in "$((at + 1))" "$((at + 2))"; do
        "$REPLAY" --random 0 --trace "$WORK/runner.trace" -- "$keys{wait $when}{Close}" \
            >/dev/null 2>"$WORK/runner.err"
        status=$?
        [ "$status" -eq 0 ] &&
            [ "$(tail -n2 "$WORK/runner.trace" | cut -d' ' -f2- | tr '\n' '|')" = "$last|window_closed|" ] ||
            fail "runner '$keys{wait $when}{Close}': status $status, the trace ends with '$(tail -n2 "$WORK/runner.trace" | tr '\n' '|')', want '$last|window_closed': $(cat "$WORK/runner.err")"
    done
done
echo "ok: the runner ends at each wait's start by the script's close"

echo "close_soon_e2e: all passed"
