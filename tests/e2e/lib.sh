# SPDX-License-Identifier: MIT
# Helpers of the end-to-end tests: an X server of their own, the game in it, screenshots.
# Source after setting GAME and REPLAY. Everything started here is ended by the EXIT trap
# (cleanup); it also holds under set -euo pipefail.

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$E2E_DIR/common.sh"
source "$E2E_DIR/trace_lines.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-e2e.XXXXXX")
# The settings file of any run not started by start_game: never the real home's.
export BOLTRAMIXEN_CONFIG="$WORK/boltramixen.conf"
STARTED_PIDS=()
XVFB_PID=

cleanup() {
    local pid
    local -a ours=()
    # Only processes still running as this shell's children are signalled: the number of one
    # that ended a while ago may by now be another test's process (numbers wrap in seconds on
    # a busy machine with a small pid_max).
    for pid in "${STARTED_PIDS[@]}"; do
        child_of_ours "$pid" && ours+=("$pid")
    done
    [ ${#ours[@]} -eq 0 ] || kill -TERM "${ours[@]}" 2>/dev/null || true
    sleep 0.2
    for pid in "${ours[@]}"; do
        child_of_ours "$pid" && kill -KILL "$pid" 2>/dev/null
    done
    [ -z "$XVFB_PID" ] || ! child_of_ours "$XVFB_PID" || kill -TERM "$XVFB_PID" 2>/dev/null || true
    if [ -n "${E2E_KEEP:-}" ]; then
        echo "files kept in $WORK"
    else
        rm -rf "$WORK"
    fi
}
trap cleanup EXIT

# child_of_ours PID: the process is running and this shell started it.
child_of_ours() {
    [ "$(awk '$1 == "PPid:" { print $2 }' "/proc/$1/status" 2>/dev/null)" = "$$" ]
}

for tool in Xvfb xdotool xwd python3; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start_xvfb WxH: an X server on a display number it picks itself; sets DISPLAY. The server
# writes the number to a pipe once it listens (-displayfd), and that line is what is waited
# for, however long a busy machine makes the start: a fixed number of polls of a file once
# gave up on a server that was still starting. A server that ends first closes the pipe, and
# its log says why. -noreset: by default the server resets when its last client leaves, and a
# client that connects during that reset is turned away ("cannot open display"), which a busy
# machine makes likely when one game or xdotool ends as the next starts.
start_xvfb() {
    local pipe="$WORK/display.pipe" number=
    rm -f "$pipe"
    mkfifo "$pipe" || fail "cannot make the pipe $pipe"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$pipe" \
        >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    read -r number <"$pipe" || true
    rm -f "$pipe"
    if [ -z "$number" ]; then
        local status=0
        wait "$XVFB_PID" || status=$?
        fail "Xvfb ended with status $status before it listened: $(cat "$WORK/xvfb.log")"
    fi
    export DISPLAY=":$number"
}

# start_game NAME [VAR=VALUE...] [-- ARG...]: the game in the background with its trace in
# NAME.trace, its standard error in NAME.err and its settings in NAME.conf (never the real
# home's); the arguments after -- go to the game. Sets GAME_PID.
start_game() {
    local name=$1 vars=() args=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ "${1:-}" = -- ] && shift
    args=("$@")
    GAME_ERR="$WORK/$name.err"
    GAME_TRACE="$WORK/$name.trace"
    env BOLTRAMIXEN_TRACE="$WORK/$name.trace" BOLTRAMIXEN_CONFIG="$WORK/$name.conf" "${vars[@]}" \
        "$GAME" "${args[@]}" >"$WORK/$name.out" 2>"$GAME_ERR" &
    GAME_PID=$!
    STARTED_PIDS+=("$GAME_PID")
}

# game_evidence: what the report of a failed end needs, on standard output: the last game's
# standard error and its trace's last lines (start_game's files).
game_evidence() {
    echo "--- the game's standard error:"
    cat "${GAME_ERR:-/dev/null}" 2>/dev/null
    echo "--- the last lines of its trace:"
    tail -n 8 "${GAME_TRACE:-/dev/null}" 2>/dev/null
    echo "---"
}

# expect_closed NAME LAST: the game ended as a close does: status 0 and its trace ($TRACE)
# ending with the line LAST (without its time) and then window_closed.
expect_closed() {
    [ "$STATUS" -eq 0 ] || fail "$1: status $STATUS, want 0
$(game_evidence)"
    [ "$(tail -n2 "$TRACE" | head -n1 | cut -d' ' -f2-)" = "$2" ] &&
        [ "$(tail -n1 "$TRACE" | cut -d' ' -f2-)" = window_closed ] ||
        fail "$1: the trace ends with '$(tail -n2 "$TRACE" | tr '\n' '|')', want '$2|window_closed'
$(game_evidence)"
}

# wait_exit PID SECONDS: waits for the process to end; sets STATUS; fails on time-out, with the
# process's stacks, standard error and trace.
wait_exit() {
    local pid=$1 deadline=$(($(now_ms) + $2 * 1000))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(now_ms)" -gt "$deadline" ]; then
            # Where a process that overran sits, for the report: its threads' stacks.
            if command -v gdb >/dev/null; then
                gdb -p "$pid" -batch -ex "thread apply all bt" >&2 2>/dev/null || true
            fi
            fail "process $pid still running after $2 s
$(game_evidence)"
        fi
        sleep 0.02
    done
    wait "$pid"
    STATUS=$?
}

# ended_early FILE TEXT: fails for a game that ended before FILE held TEXT, with its status,
# every standard error of the test and the file's last lines.
ended_early() {
    local status=0
    wait "$GAME_PID" 2>/dev/null || status=$?
    fail "the game ended early, with status $status, before a line '$2' in $(basename "$1"): $(cat "$WORK"/*.err)
--- the last lines of $(basename "$1"):
$(tail -n 8 "$1" 2>/dev/null)"
}

# wait_line FILE TEXT SECONDS: waits until a line of FILE holds TEXT.
wait_line() {
    local deadline=$(($(now_ms) + $3 * 1000))
    until grep -qF -- "$2" "$1" 2>/dev/null; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "no line '$2' in $(basename "$1") after $3 s"
        kill -0 "$GAME_PID" 2>/dev/null || ended_early "$1" "$2"
        sleep 0.02
    done
}

# has_line FILE LINE WHAT: FILE holds LINE within 10 s.
has_line() {
    local deadline=$(($(now_ms) + 10000))
    until grep -qxF -- "$2" "$1" 2>/dev/null; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "$3: no '$2' in $(basename "$1"): $(cat "$1")"
        sleep 0.05
    done
}

# wait_count FILE TEXT N SECONDS: waits until N lines of FILE hold TEXT.
wait_count() {
    local deadline=$(($(now_ms) + $4 * 1000))
    until [ "$(grep -cF -- "$2" "$1" 2>/dev/null)" -ge "$3" ]; do
        [ "$(now_ms)" -gt "$deadline" ] &&
            fail "fewer than $3 lines '$2' in $(basename "$1") after $4 s ($(grep -cF -- "$2" "$1"))
$(game_evidence)"
        kill -0 "$GAME_PID" 2>/dev/null || ended_early "$1" "$2"
        sleep 0.01
    done
}

# cpu_ticks PID: user and system time the process has used, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# find_window PID: the id of the game's visible window; sets WINDOW.
find_window() {
    local i
    WINDOW=
    for i in $(seq 100); do
        WINDOW=$(xdotool search --all --onlyvisible --pid "$1" --name '^BOLTRAMIXEN(: .*)?$' 2>/dev/null |
            tail -n1)
        [ -n "$WINDOW" ] && return 0
        sleep 0.05
    done
    local why=""
    kill -0 "$1" 2>/dev/null || why="; the process has ended: $(tail -n 3 "${GAME_ERR:-/dev/null}")"
    [ -z "$XVFB_PID" ] || kill -0 "$XVFB_PID" 2>/dev/null || why+="; the X server has ended"
    fail "no window named BOLTRAMIXEN for process $1$why"
}

# expect_picture FRAME.png NAME [--fit]: the window shows the frame (scaled by whole multiples
# and centred, or with --fit filling the largest 4:3 area); retries for a few seconds while the
# program presents. The last screenshot is kept as NAME.png. PICTURE_CHECK, when set, is
# another judge of screenshot and frame (Wine's window, say).
expect_picture() {
    local shot="$WORK/$2.xwd" i mode=()
    [ -n "${3:-}" ] && mode=("$3")
    for i in $(seq 50); do
        if timeout 5 xwd -silent -id "$WINDOW" >"$shot" 2>/dev/null &&
            python3 "${PICTURE_CHECK:-$E2E_DIR/picture_check.py}" "${mode[@]}" "$shot" "$1" \
                >"$WORK/$2.check"; then
            cat "$WORK/$2.check"
            return 0
        fi
        sleep 0.1
    done
    python3 "$E2E_DIR/picture_check.py" --save "$shot" "$WORK/$2.png" 2>/dev/null
    fail "$2: window differs from the frame: $(cat "$WORK/$2.check" 2>/dev/null)"
}

# press KEY...: key presses as a person makes them, each released.
press() {
    xdotool key --delay 20 "$@" || fail "xdotool key $*"
}

# X keysyms of the keys' USB HID usages, the one table from the replay's key presses to
# xdotool's: letters and digits by their characters, the rest by name.
declare -A X_KEYSYMS=(
    [28]=Return [29]=Escape [2a]=BackSpace [2b]=Tab [2c]=space [2d]=minus [2e]=equal
    [2f]=bracketleft [30]=bracketright [31]=backslash [33]=semicolon [34]=apostrophe [35]=grave
    [36]=comma [37]=period [38]=slash [48]=Pause [49]=Insert [4a]=Home [4b]=Prior [4c]=Delete
    [4d]=End [4e]=Next [4f]=Right [50]=Left [51]=Down [52]=Up
)
for _usage in $(seq 4 29); do X_KEYSYMS[$(printf %02x "$_usage")]=$(printf "\\$(printf %03o $((_usage + 93)))"); done
for _usage in $(seq 30 38); do X_KEYSYMS[$(printf %02x "$_usage")]=$((_usage - 29)); done
X_KEYSYMS[27]=0
for _usage in $(seq 58 67); do X_KEYSYMS[$(printf %02x "$_usage")]=F$((_usage - 57)); done
unset _usage

# press_text KEYS: presses the keys of a replay's key script, as boltramixen-replay
# --print-keys ($REPLAY) gives them: each key's usage and modifiers, through X_KEYSYMS.
press_text() {
    local usage modifiers text names=() name strokes
    [ -n "${REPLAY:-}" ] || fail "press_text: REPLAY (boltramixen-replay) is not set"
    strokes=$("$REPLAY" --print-keys "$1") || fail "press_text: $REPLAY --print-keys '$1' failed"
    while read -r usage modifiers text; do
        name=${X_KEYSYMS[$usage]:-}
        [ -n "$name" ] || fail "press_text: no X key for usage $usage (text $text) in '$1'"
        [ $((modifiers & 2)) -eq 0 ] || name="shift+$name"
        [ $((modifiers & 1)) -eq 0 ] || name="ctrl+$name"
        names+=("$name")
    done <<<"$strokes"
    press "${names[@]}"
}

# act_when LINE COUNT AFTER close WINDOW | act_when LINE COUNT AFTER signal PID SIGNAL: a
# watcher that acts AFTER seconds from the moment the trace (TRACE) holds COUNT lines LINE and
# ends with one, if the trace still ends there; returns once it is ready, to be called before
# the keys that lead there are pressed. Sets WATCHER_PID; acted waits for it.
act_when() {
    local ready="$WORK/watcher.ready"
    rm -f "$ready"
    python3 "$E2E_DIR/when_line.py" "$ready" "$TRACE" "$@" >"$WORK/watcher.out" 2>&1 &
    WATCHER_PID=$!
    STARTED_PIDS+=("$WATCHER_PID")
    local deadline=$(($(now_ms) + 30000))
    until [ -e "$ready" ]; do
        kill -0 "$WATCHER_PID" 2>/dev/null || fail "the watcher ended: $(cat "$WORK/watcher.out")"
        [ "$(now_ms)" -gt "$deadline" ] && fail "the watcher is not ready after 30 s"
        sleep 0.02
    done
}

# acted SECONDS: the watcher has acted within that time.
acted() {
    local deadline=$(($(now_ms) + $1 * 1000))
    while kill -0 "$WATCHER_PID" 2>/dev/null; do
        [ "$(now_ms)" -gt "$deadline" ] && fail "the watcher did not act within $1 s"
        sleep 0.02
    done
    wait "$WATCHER_PID" || fail "the watcher failed: $(cat "$WORK/watcher.out")"
    cat "$WORK/watcher.out"
}

without_times() { cut -d' ' -f2- "$1"; }

# same_trace GAME_TRACE REPLAY_TRACE: equal apart from the times.
same_trace() {
    diff <(without_times "$1") <(without_times "$2") >"$WORK/trace.diff" ||
        fail "traces differ ($(basename "$1") vs $(basename "$2")):
$(head -n 20 "$WORK/trace.diff")"
}

# before_quit SESSION TRACE OUT: SESSION, of a game that ended with its own quit (TRACE is the
# runner's), closed in the delay after the last key read instead: the runner's frame of OUT is
# then the last picture the game showed before it closed the graphics.
before_quit() {
    local waits read
    waits=$(grep '^keys ' "$1" | grep -oE '\{wait [0-9]+\}' | tr -dc '0-9\n' |
        awk '{ s += $1 } END { print s + 0 }')
    read=$(grep -E '^[0-9]+ read_key ' "$2" | tail -n1 | cut -d' ' -f1)
    grep -v '^end ' "$1" | sed "\$ s/\$/{wait $((read + 1 - waits))}{Close}/" >"$3"
}

# open_game NAME [VAR=VALUE...] [-- ARG...]: start_game, then waits for the main menu and finds
# the window (WINDOW).
open_game() {
    start_game "$@"
    wait_line "$WORK/$1.trace" "$menu_line" 15
    find_window "$GAME_PID"
}

# replay_frame NAME KEYS: the replay's last picture for KEYS, in NAME.png.
replay_frame() {
    "$REPLAY" --frame "$WORK/$1.png" -- "$2" >/dev/null 2>&1
    [ -s "$WORK/$1.png" ] || fail "the replay wrote no frame for '$2'"
}

# replay_trace NAME KEYS: the replay's trace for KEYS, which end the program with status 0, in
# NAME.trace.
replay_trace() {
    "$REPLAY" --trace "$WORK/$1.trace" -- "$2" >/dev/null 2>&1 || fail "replay of \"$2\" failed"
}

# A session typed into a window, as the replay takes it again: the keys typed (KEYS) and the
# random values drawn (RANDOM_VALUES), in TRACE, named NAME.

# draw N K: the K-th value that random(N) returned, once the trace shows it (DRAWN); kept for
# the replay.
draw() {
    wait_count "$TRACE" "random $1 " "$2" 10
    DRAWN=$(awk -v n="$1" -v k="$2" '$2 == "random" && $3 == n && ++seen == k { print $4 }' "$TRACE")
    RANDOM_VALUES+=("$DRAWN")
}

random_list() { local IFS=,; echo "${RANDOM_VALUES[*]}"; }

# at_wait WHERE: the replay of the session so far stops for want of a key where the game waits
# now, and the window shows the replay's last frame (expect_picture, judged by PICTURE_CHECK).
at_wait() {
    local frame="$WORK/$NAME-$1.frame.png" status
    "$REPLAY" --random "$(random_list)" --trace "$WORK/$NAME-$1.replay" --frame "$frame" \
        -- "$KEYS" >/dev/null 2>&1
    status=$?
    [ "$status" -eq 99 ] && [ "$(tail -n1 "$WORK/$NAME-$1.replay" | cut -d' ' -f2-)" = out_of_keys ] ||
        fail "$NAME $1: the replay of '$KEYS' ended with status $status, not waiting for a key"
    expect_picture "$frame" "$NAME-$1"
}
