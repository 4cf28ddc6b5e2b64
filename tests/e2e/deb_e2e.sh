#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make deb`: the package declares the libraries the programs need, unpacks (dpkg -x) into a
# scratch root, and the unpacked game starts under its own Xvfb, shows its window and ends
# with status 0 on the key 3.
#     deb_e2e.sh GAME REPLAY
# Labels: package
set -euo pipefail
game=$1
build=$(cd "$(dirname "$game")" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The Makefile's own deb target, without rebuilding what the tests are running on.
deb=$(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$repo" -o programs -o configure deb BUILD="$build" | tail -n 1)
[ -f "$deb" ] || { echo "FAIL: make deb made no package ($deb)" >&2; exit 1; }

# Control data: the shared libraries, with versions that this machine satisfies.
[ "$(dpkg-deb -f "$deb" Package)" = boltramixen ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libc6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
IFS=',' read -ra items <<<"$depends"
for item in "${items[@]}"; do
    read -r name relation version <<<"$(tr -d '()' <<<"$item")"
    installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null | head -n 1) ||
        { fail "Depends names $name, which is not installed here"; continue; }
    [ -z "$relation" ] || dpkg --compare-versions "$installed" "$relation" "$version" ||
        fail "Depends: $name $relation $version, but $installed is installed"
done

# Contents: a game's places in a Debian system.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/contents"
for path in usr/games/boltramixen usr/games/boltramixen-replay \
            usr/share/applications/invalid.boltramixen.boltramixen.desktop \
            usr/share/icons/hicolor/48x48/apps/boltramixen.png \
            usr/share/icons/hicolor/256x256/apps/boltramixen.png \
            usr/share/man/man6/boltramixen.6.gz usr/share/man/man6/boltramixen-replay.6.gz; do
    grep -qx "$path" "$scratch/contents" || fail "package lacks $path"
done
root=$scratch/root
dpkg -x "$deb" "$root"
installed_game=$root/usr/games/boltramixen
[ -x "$installed_game" ] || { echo "FAIL: no usr/games/boltramixen after dpkg -x" >&2; exit 1; }
missing=$(ldd "$installed_game" | grep 'not found') && fail "unresolved libraries: $missing"

# The unpacked game under an X server of its own, on a display number the server picks.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
    >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
done
[ -s "$scratch/display" ] || { echo "FAIL: Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$scratch/display")

(cd "$scratch" && SDL_AUDIODRIVER=dummy BOLTRAMIXEN_TRACE="$scratch/trace" \
    exec "$installed_game" >"$scratch/game.out" 2>"$scratch/game.err") &
game_pid=$!

window=$(timeout 10 xdotool search --sync --onlyvisible --name '^BOLTRAMIXEN$' | head -n 1) ||
    window=""
if [ -z "$window" ]; then
    fail "no window named BOLTRAMIXEN within 10 s"
else
    # Keys go to the focused window; the game takes the focus itself when it appears.
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] && break
        sleep 0.05
    done
    xdotool key 3
    xdotool keyup 3
fi

# "3" is echoed and stands for one second, then the program ends.
status=""
for _ in $(seq 50); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
        status=0
        wait "$game_pid" || status=$?
        game_pid=""
        break
    fi
    sleep 0.1
done
if [ -z "$status" ]; then
    fail "the game still runs 5 s after the key 3"
elif [ "$status" -ne 0 ]; then
    fail "the game ended with status $status, want 0: $(cat "$scratch/game.err")"
else
    grep -q ' read_key "3"$' "$scratch/trace" || fail "the trace shows no key 3 read"
    [ "$(tail -n 1 "$scratch/trace" | cut -d' ' -f2-)" = "end_program 0" ] ||
        fail "the trace does not end with end_program 0"
fi

[ "$failures" -eq 0 ] || exit 1
echo "deb: $(basename "$deb") unpacks, starts under Xvfb and quits with 3"
