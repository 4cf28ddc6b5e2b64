#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a finished build tree:
#     packaging/make_deb.sh BUILD_DIR [OUT_DIR]
# Stages the install under /usr (programs in /usr/games, as Debian keeps games), works out the
# shared-library dependencies from the programs themselves, and writes
# OUT_DIR/boltramixen_VERSION_ARCH.deb (OUT_DIR defaults to BUILD_DIR). Prints its path.
set -euo pipefail

build=$(cd "${1:?usage: make_deb.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=$(mkdir -p "${2:-$build}" && cd "${2:-$build}" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make_deb: no project version in $build/CMakeCache.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

DESTDIR="$root" cmake --install "$build" --prefix /usr --strip >/dev/null
mkdir -p "$root/usr/games"
mv "$root/usr/bin/boltramixen" "$root/usr/bin/boltramixen-replay" "$root/usr/games/"
rmdir "$root/usr/bin"

# Depends: what the programs link, at the versions their symbols need (dpkg-shlibdeps reads
# the libraries' symbols files); without dpkg-dev, at least the versions built against.
binaries=("$root/usr/games/boltramixen" "$root/usr/games/boltramixen-replay")
depends=""
if command -v dpkg-shlibdeps >/dev/null; then
    mkdir -p "$work/src/debian"
    printf 'Source: boltramixen\n\nPackage: boltramixen\nArchitecture: any\n' \
        >"$work/src/debian/control"
    depends=$(cd "$work/src" && dpkg-shlibdeps -O "${binaries[@]}" 2>/dev/null |
              sed -n 's/^shlibs:Depends=//p')
fi
if [ -z "$depends" ]; then
    parts=()
    for p in libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0 libpng16-16; do
        v=$(dpkg-query -W -f='${Version}' "$p:$arch" 2>/dev/null ||
            dpkg-query -W -f='${Version}' "$p")
        parts+=("$p (>= ${v%%+*})")
    done
    depends=$(IFS=,; echo "${parts[*]}" | sed 's/,/, /g')
fi

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<EOF
Package: boltramixen
Version: $version
Architecture: $arch
Maintainer: ${DEB_MAINTAINER:-BOLTRAMIXEN developers <boltramixen@localhost>}
Installed-Size: $size
Depends: $depends
Section: games
Priority: optional
Description: keyboard game of bomb codes and cards in the DOS manner
 A small single-player game for a 640x480, 16-colour screen with PC-speaker
 tones, re-created with its quirks, coordinates and timing in an SDL2 window.
 Guess a bomb's secret code at one of three difficulties before the money runs
 out, or pick the highest of three covered cards.
 .
 boltramixen-replay plays scripted sessions headless and writes their trace
 and final picture.
EOF

deb="$out/boltramixen_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
