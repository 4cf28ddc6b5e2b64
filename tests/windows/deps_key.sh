#!/bin/bash
# SPDX-License-Identifier: MIT
# The key of the Windows libraries' cache changes with each input that decides their bytes: the
# script (its options), the toolchain file, each source package's version, each toolchain
# package's version, each tool's own version; the same inputs give the same key. A cached entry
# is taken only for the key it was built for: DEPS_DIR is linked to the entry of today's key,
# and an entry of another key is not taken; a cache folder that cannot be written gives way to
# one in the build tree.
#   deps_key.sh SOURCE_DIR
# Test: windows.deps_key @SOURCE@
set -u
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-deps-key.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../e2e/common.sh"

# The script and its toolchain file in a copy of their own, the tools it asks as stand-ins
# that answer from $work/v/NAME.
mkdir -p "$work/src/scripts" "$work/src/cmake" "$work/bin" "$work/v"
cp "$source_dir/scripts/windows-deps.sh" "$work/src/scripts/"
cp "$source_dir/cmake/mingw-w64-x86_64.cmake" "$work/src/cmake/"
cat >"$work/bin/dpkg-query" <<FAKE
#!/bin/bash
# dpkg-query -W -f=FORMAT PACKAGE...: each package's line from the stand-in versions.
format=\${2#-f=}
shift 2
for p in "\$@"; do
    v=\$(cat "$work/v/pkg-\$p" 2>/dev/null) || continue
    case \$format in
    *source*) printf '%s %s' "\${v% *}" "\${v#* }" ;;
    *) printf 'package %s %s\n' "\$p" "\$v" ;;
    esac
done
FAKE
tools="x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ld x86_64-w64-mingw32-strip cmake ninja"
for t in $tools apt-get dpkg-source; do
    printf '#!/bin/sh\ncase "$1" in -dumpfullversion) cat "%s/v/dump-%s";; *) cat "%s/v/tool-%s";; esac\n' \
        "$work" "$t" "$work" "$t" >"$work/bin/$t"
    echo "$t 1.0" >"$work/v/tool-$t"
    echo "1.0" >"$work/v/dump-$t"
done
chmod +x "$work/bin"/*
echo "libsdl2 2.26.5+dfsg-1" >"$work/v/pkg-libsdl2-dev"
echo "zlib 1:1.2.13.dfsg-1" >"$work/v/pkg-zlib1g-dev"
echo "libpng1.6 1.6.39-2" >"$work/v/pkg-libpng-dev"
packages="gcc-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix-runtime gcc-mingw-w64-base
          binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev mingw-w64-common cmake ninja-build dpkg-dev"
for p in $packages; do echo "1.0-1" >"$work/v/pkg-$p"; done

key() {
    PATH="$work/bin:$PATH" bash "$work/src/scripts/windows-deps.sh" --key | sed -n 's/^key //p'
}
base=$(key)
[ -n "$base" ] || fail "no key: $(PATH="$work/bin:$PATH" bash "$work/src/scripts/windows-deps.sh" --key 2>&1)"
[ "$(key)" = "$base" ] || fail "the same inputs gave two keys"

# Each input changed alone gives a key of its own; put back, the first key again.
seen=" $base "
changed() {
    local what=$1 file=$2 new=$3 old k
    old=$(cat "$file")
    printf '%s\n' "$new" >"$file"
    k=$(key)
    printf '%s\n' "$old" >"$file"
    case $seen in *" $k "*) fail "changing $what left the key $k (or gave another input's)" ;; esac
    seen="$seen$k "
    [ "$(key)" = "$base" ] || fail "putting $what back did not give the first key"
}
changed "the script's options" "$work/src/scripts/windows-deps.sh" \
    "$(sed 's/-DSDL_VULKAN=OFF/-DSDL_VULKAN=ON/' "$work/src/scripts/windows-deps.sh")"
changed "the toolchain file" "$work/src/cmake/mingw-w64-x86_64.cmake" \
    "$(cat "$work/src/cmake/mingw-w64-x86_64.cmake"; echo 'set(CMAKE_C_FLAGS_INIT -O1)')"
changed "SDL2's source version" "$work/v/pkg-libsdl2-dev" "libsdl2 2.26.5+dfsg-2"
changed "zlib's source version" "$work/v/pkg-zlib1g-dev" "zlib 1:1.2.13.dfsg-2"
changed "libpng's source version" "$work/v/pkg-libpng-dev" "libpng1.6 1.6.39-3"
for p in $packages; do changed "package $p" "$work/v/pkg-$p" "1.0-2"; done
for t in $tools; do changed "$t --version" "$work/v/tool-$t" "$t 1.1"; done
changed "the compiler's full version" "$work/v/dump-x86_64-w64-mingw32-gcc-posix" "1.0.1"
echo "ok: each of $(($(wc -w <<<"$seen") - 1)) inputs changes the key, and only it"

# An entry of today's key is taken (DEPS_DIR linked to it, nothing built); with one input
# changed, the entry is not taken: the script goes to build, which starts with the lock (here a
# stand-in that refuses, so nothing is built).
entry=$work/cache/boltramixen/windows-deps/$base
mkdir -p "$entry/prefix"
PATH="$work/bin:$PATH" bash "$work/src/scripts/windows-deps.sh" --key | sed '$d' >"$entry/key.txt"
PATH="$work/bin:$PATH" XDG_CACHE_HOME=$work/cache bash "$work/src/scripts/windows-deps.sh" \
    "$work/deps" >"$work/out" 2>&1 || fail "the cached entry was not taken: $(cat "$work/out")"
[ "$(readlink "$work/deps")" = "$entry" ] || fail "deps is not the entry: $(ls -l "$work/deps")"
echo "libpng1.6 1.6.39-3" >"$work/v/pkg-libpng-dev"
printf '#!/bin/sh\necho "flock: to build" >&2\nexit 1\n' >"$work/bin/flock"
chmod +x "$work/bin/flock"
PATH="$work/bin:$PATH" XDG_CACHE_HOME=$work/cache bash "$work/src/scripts/windows-deps.sh" \
    "$work/deps2" >"$work/out" 2>&1 && fail "an entry of another key was taken: $(cat "$work/out")"
grep -q "flock: to build" "$work/out" || fail "the script did not go to build: $(cat "$work/out")"
[ ! -e "$work/deps2" ] || fail "deps2 was made for another key: $(ls -l "$work/deps2")"
echo "ok: the entry of today's key is taken, and none built for another"

# A cache folder that cannot be made (its parent is a file) gives way to one beside DEPS_DIR.
echo "libpng1.6 1.6.39-2" >"$work/v/pkg-libpng-dev"
mkdir -p "$work/deps3-cache"
cp -a "$entry" "$work/deps3-cache/"
: >"$work/not-a-folder"
PATH="$work/bin:$PATH" XDG_CACHE_HOME=$work/not-a-folder/cache \
    bash "$work/src/scripts/windows-deps.sh" "$work/deps3" >"$work/out" 2>&1 ||
    fail "no fall-back to a cache beside deps: $(cat "$work/out")"
[ "$(readlink "$work/deps3")" = "$work/deps3-cache/$base" ] ||
    fail "deps3 is not the fall-back entry: $(ls -l "$work/deps3"; cat "$work/out")"
echo "ok: an unwritable cache folder gives way to one beside the build's"
