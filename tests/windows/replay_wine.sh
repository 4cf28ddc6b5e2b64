#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows runner from the zip, under Wine, against the Linux runner: for the same keys and
# random values the same standard output, trace and PNG, byte for byte, and the same status;
# the trace and the picture to standard output unchanged (no CR before LF); file names with
# letters beyond ASCII, given as Windows paths.
#   replay_wine.sh ZIP REPLAY
# Test: windows.replay @WINDOWS_ZIP@ @REPLAY@
# Needs: windows_zip
ZIP=$1
REPLAY=$2
source "$(dirname "$0")/wine_lib.sh"
make_wine_prefix
WIN_REPLAY="$APP/tools/boltramixen-replay.exe"

# name | --random values | keys
cases=(
    "defusal|39,5|1130{Enter}99{Enter}45{Enter}40{Enter}1{Bksp}2{Esc}6{Enter}2x3"
    "cards|2,7,4,9,0,3|21x23{x00}3"
    "title-passes||xy{F1}3"
    "card-then-defusal|9,9,9,120|2313250{Enter}121{Enter}33"
    "runtime-error|17|1112a{Enter}"
    "ctrl-break||1{Break}"
    "out-of-keys|4|2"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name random keys <<<"$entry"
    args=()
    [ -n "$random" ] && args=(--random "$random")
    "$REPLAY" "${args[@]}" --trace "$WORK/$name.linux.trace" --frame "$WORK/$name.linux.png" \
        -- "$keys" >"$WORK/$name.linux.out" 2>"$WORK/$name.linux.err"
    linux_status=$?
    wine "$WIN_REPLAY" "${args[@]}" --trace "$(win_path "$WORK/$name.win.trace")" \
        --frame "$(win_path "$WORK/$name.win.png")" -- "$keys" \
        >"$WORK/$name.win.out" 2>"$WORK/$name.win.err"
    win_status=$?
    [ "$win_status" -eq "$linux_status" ] ||
        fail "$name: status $win_status under Wine, $linux_status on Linux: $(cat "$WORK/$name.win.err")"
    for what in trace png out; do
        cmp -s "$WORK/$name.linux.$what" "$WORK/$name.win.$what" ||
            fail "$name: the $what differs from the Linux runner's: $(cmp "$WORK/$name.linux.$what" "$WORK/$name.win.$what" 2>&1)"
    done
    echo "ok: $name: status $win_status, trace, PNG and output as on Linux"
done

# Both to standard output: the trace, then (alone) the picture; byte for byte.
"$REPLAY" --random 39 --trace - -- '1130{Enter}40{Enter}2' >"$WORK/stdout.linux" 2>/dev/null
wine "$WIN_REPLAY" --random 39 --trace - -- '1130{Enter}40{Enter}2' >"$WORK/stdout.win" 2>/dev/null
cmp -s "$WORK/stdout.linux" "$WORK/stdout.win" || fail "--trace -: differs from Linux (CR LF?)"
"$REPLAY" --frame - -- '2' >"$WORK/frame.linux" 2>/dev/null
wine "$WIN_REPLAY" --frame - -- '2' >"$WORK/frame.win" 2>/dev/null
cmp -s "$WORK/frame.linux" "$WORK/frame.win" || fail "--frame -: the PNG differs from Linux"
echo "ok: --trace - and --frame - write the same bytes as on Linux"

# Names with letters beyond ASCII (and beyond the ANSI code page), in folders of such names.
folder="$WORK/Jégverem ő ж"
mkdir -p "$folder"
wine "$WIN_REPLAY" --random 39 --trace "$(win_path "$folder/nyom ű.trace")" \
    --frame "$(win_path "$folder/kép ű.png")" -- '1130{Enter}40{Enter}2' >/dev/null 2>"$WORK/unicode.err"
[ -f "$folder/nyom ű.trace" ] && [ -f "$folder/kép ű.png" ] ||
    fail "no trace or picture under a Unicode name: $(cat "$WORK/unicode.err"; ls "$WORK")"
"$REPLAY" --random 39 --trace "$WORK/unicode.linux.trace" --frame "$WORK/unicode.linux.png" \
    -- '1130{Enter}40{Enter}2' >/dev/null 2>&1
cmp -s "$folder/nyom ű.trace" "$WORK/unicode.linux.trace" &&
    cmp -s "$folder/kép ű.png" "$WORK/unicode.linux.png" ||
    fail "the trace or picture under a Unicode name differs from Linux"
echo "ok: trace and picture under Unicode names"

echo "replay_wine: all passed"
