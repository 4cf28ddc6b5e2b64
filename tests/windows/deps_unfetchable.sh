#!/bin/bash
# SPDX-License-Identifier: MIT
# scripts/windows-deps.sh, asked for a version of SDL2 the Debian archive does not have, stops
# at once with that reason and builds nothing (no fall-back to anything from elsewhere).
#   deps_unfetchable.sh SOURCE_DIR
# Test: windows.deps_unfetchable @SOURCE@
# Lock: apt_sources  (it may add deb-src entries to /etc/apt and run apt-get)
set -u
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../e2e/common.sh"
# The installed libsdl2-dev as a version no archive holds.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
echo "libsdl2 9.9.9+dfsg-1"
FAKE
chmod +x "$work/bin/dpkg-query"
PATH="$work/bin:$PATH" XDG_CACHE_HOME=$work/cache "$source_dir/scripts/windows-deps.sh" "$work/deps" >"$work/out" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "the script succeeded: $(cat "$work/out")"
grep -qF "windows-deps: cannot fetch the source package libsdl2 9.9.9+dfsg-1 from the Debian archive" \
    "$work/out" || fail "no reason given: $(cat "$work/out")"
[ ! -e "$work/deps/prefix" ] || fail "something was installed: $(ls -R "$work/deps/prefix")"
echo "ok: an unfetchable SDL2 ends the script with status $status and the reason"
