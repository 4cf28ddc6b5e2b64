#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make deb`: lintian passes the source and binary packages with no error or warning; a
# second build from the same tree in another directory gives byte-identical packages; the
# programs carry the hardening flags; the package declares the libraries the programs need,
# unpacks (dpkg -x) into a scratch root, and the unpacked game starts under its own Xvfb,
# shows its window and ends with status 0 on the key 3.
#     deb_e2e.sh GAME REPLAY
# Labels: package
# Timeout: 600
# Processors: 2  (dpkg-buildpackage compiles two files at a time, twice)
# Cost: 80  (the longest of the end-to-end tests: started early when ctest has not timed it)
set -euo pipefail
game=$1
build=$(cd "$(dirname "$game")" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
# As many compilers as the test says it keeps busy (Processors above). With four, ctest on two
# cores (four tests at a time) held it back until every other test had ended, then ran it alone.
export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=2}
game_pid=""
end_deb() {
    [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap end_deb EXIT
source "$repo/tests/e2e/common.sh"

# The Makefile's own deb target, which sets SOURCE_DATE_EPOCH when it is unset.
stand_in_installers "$scratch/installers"
make_deb() { make_project "$repo" deb BUILD="$1" | tail -n 1; }
sets_up_nothing "$repo" deb BUILD="$build"
deb=$(make_deb "$build")
installed_nothing deb
[ -f "$deb" ] || fail "make deb made no package ($deb)"
version=$(dpkg-deb -f "$deb" Version)
package_version=$version
arch=$(dpkg-deb -f "$deb" Architecture)

# lintian on everything built: no error, no warning (pedantic and informational tags are
# shown, not failed on). lintian complains on its standard error of being run as root.
tags=$(lintian --info --pedantic --display-info --tag-display-limit 0 \
       "$build/boltramixen_${version}_${arch}.changes" "$build/boltramixen_${version}.dsc" \
       2>"$scratch/lintian.err") || fail_later "lintian: $(grep -v 'root privileges' "$scratch/lintian.err")"
grep -v 'root privileges' "$scratch/lintian.err" | grep . >&2 && fail_later "lintian reported the above"
if grep -E '^[EW]: ' <<<"$tags"; then
    fail_later "lintian reports errors or warnings (above)"
fi
grep -E '^[IP]: ' <<<"$tags" | sed 's/^/lintian: /' || true

# Reproducible: the same tree, built again in another directory with the same
# SOURCE_DATE_EPOCH (make exports the last commit's date), gives the same bytes.
make_deb "$scratch/second" >/dev/null || fail "the second package build failed"
for name in "boltramixen_${version}_${arch}.deb" "boltramixen-dbgsym_${version}_${arch}.deb" \
            "boltramixen_${version}.dsc" "boltramixen_${version}.tar.xz"; do
    cmp -s "$build/$name" "$scratch/second/$name" ||
        fail_later "$name differs between two builds: $(cmp "$build/$name" "$scratch/second/$name" 2>&1)"
done

# Hardening: position-independent, full RELRO with immediate binding, fortified calls.
hardened=$scratch/hardened
dpkg -x "$deb" "$hardened"
for program in boltramixen boltramixen-replay; do
    binary=$hardened/usr/games/$program
    grep -q 'Type: *DYN' <<<"$(readelf -h "$binary")" || fail_later "$program is not position-independent"
    grep -q GNU_RELRO <<<"$(readelf -lW "$binary")" || fail_later "$program has no RELRO segment"
    grep -q BIND_NOW <<<"$(readelf -d "$binary")" || fail_later "$program is not bound at once (BIND_NOW)"
    grep -q '_chk@' <<<"$(nm -D "$binary")" || fail_later "$program calls no fortified function"
done
[ "$(dpkg-deb -f "$deb" Maintainer)" = "BOLTRAMIXEN developers <maintainers@boltramixen.invalid>" ] ||
    fail_later "Maintainer: $(dpkg-deb -f "$deb" Maintainer)"

# Control data: the shared libraries, with versions that this machine satisfies.
[ "$(dpkg-deb -f "$deb" Package)" = boltramixen ] || fail_later "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail_later "architecture"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail_later "section"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libc6; do
    grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail_later "Depends lacks $lib: $depends"
done
IFS=',' read -ra items <<<"$depends"
for item in "${items[@]}"; do
    read -r name relation version <<<"$(tr -d '()' <<<"$item")"
    installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null | head -n 1) ||
        { fail_later "Depends names $name, which is not installed here"; continue; }
    [ -z "$relation" ] || dpkg --compare-versions "$installed" "$relation" "$version" ||
        fail_later "Depends: $name $relation $version, but $installed is installed"
done

# Contents: a game's places in a Debian system.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$scratch/contents"
for path in usr/games/boltramixen usr/games/boltramixen-replay \
            usr/share/applications/invalid.boltramixen.boltramixen.desktop \
            usr/share/metainfo/invalid.boltramixen.boltramixen.metainfo.xml \
            usr/share/doc/boltramixen/copyright usr/share/doc/boltramixen/changelog.gz \
            usr/share/doc/boltramixen/LICENSE usr/share/doc/boltramixen/NOTICE.fonts \
            usr/share/icons/hicolor/48x48/apps/boltramixen.png \
            usr/share/icons/hicolor/256x256/apps/boltramixen.png \
            usr/share/man/man6/boltramixen.6.gz usr/share/man/man6/boltramixen-replay.6.gz; do
    grep -qx "$path" "$scratch/contents" || fail_later "package lacks $path"
done
root=$scratch/root
dpkg -x "$deb" "$root"
installed_game=$root/usr/games/boltramixen
[ -x "$installed_game" ] || fail "no usr/games/boltramixen after dpkg -x"
missing=$(ldd "$installed_game" | grep 'not found') && fail_later "unresolved libraries: $missing"
# The package's programs say its changelog's version, not the commit it was made from.
for program in boltramixen boltramixen-replay; do
    said=$("$root/usr/games/$program" --version 2>&1)
    [ "$said" = "$program $package_version" ] ||
        fail_later "$program --version says '$said', want '$program $package_version'"
done

# The unpacked game under an X server of its own, started as every end-to-end test starts it.
GAME=$installed_game
source "$repo/tests/e2e/lib.sh"
trap 'cleanup; end_deb' EXIT
start_xvfb 1024x768
exit_if_failed

(cd "$scratch" && SDL_AUDIODRIVER=dummy BOLTRAMIXEN_TRACE="$scratch/trace" \
    exec "$installed_game" >"$scratch/game.out" 2>"$scratch/game.err") &
game_pid=$!

window=$(timeout 10 xdotool search --sync --onlyvisible --name '^BOLTRAMIXEN$' | head -n 1) ||
    window=""
if [ -z "$window" ]; then
    fail_later "no window named BOLTRAMIXEN within 10 s"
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
    fail_later "the game still runs 5 s after the key 3"
elif [ "$status" -ne 0 ]; then
    fail_later "the game ended with status $status, want 0: $(cat "$scratch/game.err")"
else
    grep -q ' read_key "3"$' "$scratch/trace" || fail_later "the trace shows no key 3 read"
    [ "$(tail -n 1 "$scratch/trace" | cut -d' ' -f2-)" = "end_program 0" ] ||
        fail_later "the trace does not end with end_program 0"
fi

exit_if_failed
echo "deb: $(basename "$deb") passes lintian, builds the same twice, unpacks, starts under Xvfb and quits with 3"
