#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the README's pictures with the headless runner: each is the screen at which the
# scripted session runs out of keys, with the random values forced.
#     take.sh REPLAY OUT_DIR
set -euo pipefail
replay=${1:?usage: take.sh REPLAY OUT_DIR}
out=${2:?usage: take.sh REPLAY OUT_DIR}
mkdir -p "$out"

shot() {  # NAME RANDOM KEYS
    local status=0
    "$replay" --random "$2" --frame "$out/$1.png" -- "$3" >/dev/null || status=$?
    if [ "$status" -ne 99 ]; then
        echo "take.sh: $1 ended with status $status, not waiting for a key" >&2
        exit 1
    fi
}

# The title screen with the main menu, waiting for a choice.
shot title "" ""
# Difficulty 1, secret code 57 (random 88 gave 56): a low guess, one out of range, two close
# ones and the find; the report waits for the play-again answer.
shot defusal 56 "1130{Enter}99{Enter}60{Enter}55{Enter}57{Enter}"
# The card game: the second card chosen, then 3, 8 and 5 dealt (random 10 gave 2, 7, 4).
shot cards 2,7,4 "22"
