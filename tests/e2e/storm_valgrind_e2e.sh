#!/bin/bash
# SPDX-License-Identifier: MIT
# One long replay under valgrind memcheck: title passes, defusals at every difficulty with
# thousands of guesses in every spelling and edit, card games, extended keys, then "3". Any
# memory error or definite leak fails, and so does any end but status 0.
#   storm_valgrind_e2e.sh GAME REPLAY
REPLAY=$2
source "$(dirname "$0")/common.sh"
command -v valgrind >/dev/null || fail "valgrind is not installed"
# A build under AddressSanitizer cannot run under valgrind; make test covers that one. 77:
# ctest shows the test as skipped (SKIP_RETURN_CODE).
if ldd "$REPLAY" | grep -q libasan; then
    echo "skipped: $REPLAY is built with AddressSanitizer"
    exit 77
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-valgrind.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

keys="" random=""
repeat() { # repeat N TEXT: TEXT N times
    local i out=""
    for ((i = 0; i < $1; i++)); do out+=$2; done
    printf '%s' "$out"
}
# Title passes: keys that are no choice, an extended key, Enter.
keys+=$(repeat 100 '4{F1}{Enter}')
# Difficulty 3, code 250: 6,000 guesses below it in five spellings, edits among them, then the
# code; played again ('1') with code 1 found at once; back to the menu ('2').
keys+='13'
keys+=$(repeat 1200 '1{Enter}+2{Enter}$3{Enter}-255{Enter}x{Esc}{Up}9{Bksp}4 junk{Enter}')
keys+='250{Enter}1'
keys+='{Ctrl-F}{Bksp}{Bksp}{Bksp}1{Enter}2'
random+="249,0,"
# Difficulty 1 until the money runs out (ten wrong guesses, each re-typing the previous line's
# first digit); difficulty 2, five close guesses, then the code.
keys+='11'$(repeat 10 '{Ctrl-D}88{Enter}')'3'
keys+='12'$(repeat 5 '149{Enter}')'150{Enter}3'
random+="0,149,"
# Card games: every choice, a non-choice, an extended key at the prompt.
for deal in 1 2 3; do
    keys+='21x22x23x2q2{Down}'
    random+="$((deal + 1)),4,9,9,9,4,0,0,0,"
done
keys+='3'
random=${random%,}

valgrind --quiet --error-exitcode=97 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --log-file="$WORK/valgrind.log" \
    "$REPLAY" --random "$random" --trace "$WORK/trace" --frame "$WORK/frame.png" -- "$keys" \
    >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" -eq 97 ] && fail "memcheck found errors: $(cat "$WORK/valgrind.log")"
[ "$status" -eq 0 ] || fail "the replay ended with status $status: $(cat "$WORK/err")"
lines=$(wc -l <"$WORK/trace")
guesses=$(grep -c ' read_number_line ' "$WORK/trace")
reveals=$(grep -c 'Nezzuk az eredmenyeket' "$WORK/trace")
[ "$guesses" -ge 6000 ] || fail "only $guesses guesses were read"
[ "$reveals" -eq 9 ] || fail "$reveals card reveals, want 9"
echo "ok: $lines trace lines, $guesses guesses, $reveals reveals, clean under memcheck"
