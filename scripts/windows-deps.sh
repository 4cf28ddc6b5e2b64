#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libraries the Windows programs link against (SDL2, zlib, libpng) from Debian's own
# source packages, at the versions the Linux build uses, with MinGW-w64. Nothing is fetched from
# anywhere but the configured Debian archive.
#   usage: scripts/windows-deps.sh DEPS_DIR
#          scripts/windows-deps.sh --key     prints what decides the libraries' bytes, and its hash
# They are built once per machine, into a cache outside the checkout:
# ${XDG_CACHE_HOME:-$HOME/.cache}/boltramixen/windows-deps/KEY, where KEY is the hash of
# everything that decides their bytes (the source packages' versions, the compilers', binutils',
# MinGW-w64 runtime's, CMake's and Ninja's versions, this script with its options, the
# toolchain file). DEPS_DIR becomes a link to that entry (its src/ and prefix/). An entry is
# built in a folder of its own under a lock and renamed into place whole, so clones building
# at once neither share a half-built entry nor build it twice; a cache folder that cannot be
# written gives way to one beside DEPS_DIR. BOLTRAMIXEN_CACHE=off builds in DEPS_DIR itself,
# as the reproducibility test's second build does; there each library is built once, and a run
# finding it built at the same version and options does nothing for it.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 DEPS_DIR | --key" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
self=$root/scripts/$(basename "$0")
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

step() { echo "windows-deps: $*"; }
fail() { echo "windows-deps: $*" >&2; exit 1; }
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

for tool in apt-get dpkg-source cmake ninja x86_64-w64-mingw32-gcc-posix; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# apt-get source needs deb-src entries: the same archives, suites and keys as the deb entries.
have_deb_src() {
    grep -rqsE '^[[:space:]]*(Types:.*deb-src|deb-src[[:space:]])' \
        /etc/apt/sources.list /etc/apt/sources.list.d/
}
add_deb_src() {
    local deb822=/etc/apt/sources.list.d/debian.sources
    if [ -f "$deb822" ]; then
        sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$deb822" |
            "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    else
        fail "no Debian archive is configured in /etc/apt"
    fi
}

# Source package name and version of the installed development package NAME.
source_of() {
    dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null ||
        fail "$1 is not installed, so the version to build is unknown"
}

# Fetches and unpacks (Debian's patches applied) source package NAME at VERSION into $tree.
# When the archive lists VERSION but no longer serves its files (a security update whose
# sources a mirror lacks), the newest revision it serves of the same upstream release is
# taken instead, and said so.
fetch_source() {
    local name=$1 version=$2
    local dir=$deps/src/${name}_${version#*:}
    if [ ! -f "$dir/.unpacked" ]; then
        if ! have_deb_src; then
            step "adding deb-src entries for the configured Debian archive"
            add_deb_src
            step "apt-get update"
            "${sudo[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600 ||
                fail "apt-get update failed with the deb-src entries"
        fi
        rm -rf "$dir" && mkdir -p "$dir"
        local upstream=${version%-*} candidate fetched=
        local others
        others=$(apt-cache showsrc "$name" 2>/dev/null | sed -n 's/^Version: //p' |
                 grep -Fx -v "$version" | grep -F "$upstream-" | sort -rV || true)
        for candidate in "$version" $others; do
            [ "$candidate" = "$version" ] ||
                step "$name $version cannot be fetched; taking $candidate of the same release"
            step "fetching Debian source package $name $candidate"
            if (cd "$dir" && apt-get source -qq --download-only "$name=$candidate" \
                    >/dev/null 2>"$dir/fetch.log"); then
                fetched=$candidate
                break
            fi
            rm -f "$dir"/*.dsc "$dir"/*.tar.* "$dir"/*.diff.gz
        done
        if [ -z "$fetched" ]; then
            cat "$dir/fetch.log" >&2
            fail "cannot fetch the source package $name $version from the Debian archive"
        fi
        step "unpacking $name $fetched with Debian's patches"
        (cd "$dir" && dpkg-source -x ./*.dsc tree >/dev/null 2>"$dir/unpack.log") ||
            { cat "$dir/unpack.log" >&2; fail "cannot unpack $name $fetched"; }
        echo "$fetched" >"$dir/.unpacked"
    fi
    tree=$dir/tree
}

# Builds and installs one library with its own CMake unless the same build is installed.
# With $only_target set, builds that target alone and runs $install_step instead of CMake's
# install.
build_library() {
    local dev=$1; shift
    local name version
    read -r name version <<<"$(source_of "$dev")"
    local stamp=$prefix/stamps/$name
    local want="$version $* $reproducible"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
        local built
        built=$(cat "$deps/src/${name}_${version#*:}/.unpacked" 2>/dev/null || true)
        step "$name ${built:-$version} is built already"
        return
    fi
    fetch_source "$name" "$version"
    local build=$deps/build/$name
    rm -rf "$build"
    step "building $name $(cat "$deps/src/${name}_${version#*:}/.unpacked") for Windows"
    # The source and build folders are named by the package alone in what is compiled (the
    # __FILE__ of SDL's assertions, for one), so no builder's folder ships in SDL2.dll; and the
    # DLL has no link time stamp. Two builds in different folders give the same bytes.
    local maps="-ffile-prefix-map=$tree=$name -ffile-prefix-map=$build=$name/build"
    if ! { CFLAGS="$maps" CXXFLAGS="$maps" LDFLAGS="-Wl,--no-insert-timestamp" \
           cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
             -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMINGW_DEPS_PREFIX="$prefix" \
             -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
           cmake --build "$build" -j "$jobs" ${only_target:+--target "$only_target"} &&
           if [ -n "${only_target:-}" ]; then $install_step "$tree" "$build"; else
               cmake --install "$build"; fi; } >"$deps/build-$name.log" 2>&1; then
        tail -n 30 "$deps/build-$name.log" >&2
        fail "building $name failed (whole log: $deps/build-$name.log)"
    fi
    if [ -n "${after_install:-}" ]; then $after_install; fi
    mkdir -p "$prefix/stamps"
    echo "$want" >"$stamp"
}

# Builds the three libraries into $deps (sources in src/, builds in build/, $prefix).
build_all() {
    # Part of each library's stamp: a build from before it was reproducible is redone.
    reproducible="file-prefix-map no-insert-timestamp stamp-0"

    # SDL2 as SDL2.dll beside the programs, without the subsystems the game does not use.
    # strip writes SOURCE_DATE_EPOCH, else the time now, as the DLL's time stamp: 0, as linked.
    strip_sdl2() {
        SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip --strip-unneeded "$prefix/bin/SDL2.dll"
    }
    # Every source is fetched first, one at a time (apt-get); then SDL2 is built beside zlib and
    # libpng, which links zlib: SDL2's configure runs its hundreds of checks one at a time and
    # leaves cores that the other two use. Each library has its own build folder and log, and
    # they install different files into the prefix.
    local dev name version
    for dev in libsdl2-dev zlib1g-dev libpng-dev; do
        read -r name version <<<"$(source_of "$dev")"
        fetch_source "$name" "$version"
    done
    # SDL's own CMake puts an installed ccache in front of its compiler unless SDL_CCACHE is off:
    # it is, so that the reproducibility test's second build compiles everything itself.
    (after_install=strip_sdl2 build_library libsdl2-dev -DSDL_SHARED=ON -DSDL_STATIC=OFF \
        -DSDL_TEST=OFF -DSDL_CCACHE=OFF \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
        -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF) &
    local sdl2=$!

    # zlib and libpng linked into the programs: the same code as on Linux, so the same PNG bytes.
    # Debian's repack of zlib has no win32/ folder, which its DLL needs: the static library alone.
    install_zlib() {
        mkdir -p "$prefix/include" "$prefix/lib"
        cp "$1/zlib.h" "$2/zconf.h" "$prefix/include/"
        cp "$2/libzlibstatic.a" "$prefix/lib/libz.a"
    }
    (only_target=zlibstatic install_step=install_zlib build_library zlib1g-dev
     build_library libpng-dev -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix") &
    local png=$! failed=0
    wait "$sdl2" || failed=1
    wait "$png" || failed=1
    [ "$failed" -eq 0 ] || fail "a library did not build (above)"
}

# What decides the libraries' bytes, one line each; the key is its hash.
key_inputs() {
    local dev tool
    echo "script $(sha256sum <"$self" | cut -d' ' -f1)"
    echo "toolchain-file $(sha256sum <"$toolchain" | cut -d' ' -f1)"
    for dev in libsdl2-dev zlib1g-dev libpng-dev; do
        echo "source $(source_of "$dev")"
    done
    dpkg-query -W -f='package ${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix \
        gcc-mingw-w64-x86-64-posix-runtime gcc-mingw-w64-base binutils-mingw-w64-x86-64 \
        mingw-w64-x86-64-dev mingw-w64-common cmake ninja-build dpkg-dev 2>/dev/null || true
    for tool in x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ld x86_64-w64-mingw32-strip \
                cmake ninja; do
        echo "tool $tool $(command -v "$tool") $("$tool" --version 2>/dev/null | head -n 1)"
    done
    echo "compiler $(x86_64-w64-mingw32-gcc-posix -dumpfullversion -dumpmachine | tr '\n' ' ')"
}

if [ "$1" = --key ]; then
    inputs=$(key_inputs)
    echo "$inputs"
    echo "key $(sha256sum <<<"$inputs" | cut -c1-32)"
    exit 0
fi

if [ "${BOLTRAMIXEN_CACHE:-on}" = off ]; then
    [ ! -L "$1" ] || rm "$1"
    mkdir -p "$1"
    deps=$(cd "$1" && pwd)
    prefix=$deps/prefix
    build_all
    step "libraries ready in $prefix"
    exit 0
fi

# The cache, or one beside DEPS_DIR when the machine's cannot be written.
mkdir -p "$(dirname "$1")"
link=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cache=${XDG_CACHE_HOME:-$HOME/.cache}/boltramixen/windows-deps
if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
    step "cannot write $cache; caching beside $link instead"
    cache=$link-cache
    mkdir -p "$cache"
fi
inputs=$(key_inputs)
key=$(sha256sum <<<"$inputs" | cut -c1-32)
entry=$cache/$key
if [ ! -f "$entry/key.txt" ]; then
    exec 9>"$entry.lock"
    flock 9
    if [ ! -f "$entry/key.txt" ]; then
        deps=$(mktemp -d "$entry.building.XXXXXX")
        trap 'rm -rf "$deps"' EXIT
        prefix=$deps/prefix
        build_all
        rm -rf "$deps/build"
        # The few text files that name their prefix (libpng's CMake and pkg-config files, the
        # stamps) name the entry's; no binary holds a folder (file-prefix-map).
        grep -rlIF "$deps" "$deps/prefix" | xargs -r sed -i "s|$deps|$entry|g"
        echo "$inputs" >"$deps/key.txt"
        mv -T "$deps" "$entry"
        trap - EXIT
    fi
    exec 9>&-
fi
step "libraries for key $key in $entry"
# DEPS_DIR names the entry; a folder a build before the cache left there is replaced.
if [ -d "$link" ] && [ ! -L "$link" ]; then rm -rf "$link"; fi
ln -sfnT "$entry" "$link"
step "libraries ready in $link/prefix"
