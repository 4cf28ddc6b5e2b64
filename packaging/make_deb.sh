#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make deb: builds the Debian source package (dpkg-source) and from it the binary packages
# (dpkg-buildpackage, unsigned, binary-only, no tests run):
#     packaging/make_deb.sh OUT_DIR
# The tree is copied into OUT_DIR/deb-src/boltramixen first (the files git tracks, as they
# stand in the working tree; a new file is packaged once it is added), because dpkg-buildpackage writes into the parent of
# the tree it builds and dh_auto_clean empties debian/build. The results, the .deb, its
# debug symbols, .buildinfo and .changes, and the source package's .dsc and .tar.xz, are
# copied into OUT_DIR; the .deb's path is printed last. DEB_MAINTAINER, when set, is the
# maintainer named by the binary package (debian/rules) and the .changes (dpkg-genchanges).
# Installs nothing: a missing tool or build dependency is named and the build stops.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:?usage: make_deb.sh OUT_DIR}" && cd "$1" && pwd)

for tool in dpkg-buildpackage:dpkg-dev dh:debhelper; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "make deb: ${tool%%:*} is missing (Debian package ${tool#*:})" >&2; exit 1; }
done

work=$out/deb-src
rm -rf "$work"
mkdir -p "$work/boltramixen"
if git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$repo" && git ls-files -z --cached |
        xargs -0 -I{} sh -c '[ ! -e "$1" ] || printf "%s\0" "$1"' _ {} |
        tar --null -T - -cf -) | tar -xf - -C "$work/boltramixen"
else
    tar -C "$repo" --exclude='./build*' --exclude=./debian/build -cf - . |
        tar -xf - -C "$work/boltramixen"
fi

# The source package first, from the clean copy.
(cd "$work" && dpkg-source -b boltramixen >"$work/source.log" 2>&1) || {
    cat "$work/source.log" >&2
    echo "make deb: dpkg-source failed" >&2
    exit 1
}

# Unset, SOURCE_DATE_EPOCH is the newest debian/changelog entry's date (dpkg-buildpackage).
options="nocheck ${DEB_BUILD_OPTIONS:-}"
case $options in
*parallel=*) ;;
*) jobs=$(nproc); options="$options parallel=$((jobs < 8 ? jobs : 8))" ;;
esac
(cd "$work/boltramixen" &&
    DEB_BUILD_OPTIONS=$options dpkg-buildpackage -us -uc -b \
        ${DEB_MAINTAINER:+"--build-by=$DEB_MAINTAINER"} >"$work/build.log" 2>&1) || {
    tail -n 40 "$work/build.log" >&2
    echo "make deb: dpkg-buildpackage failed; the whole log is $work/build.log" >&2
    exit 1
}

version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
results=("$work"/boltramixen*_"${version}"_"${arch}".{deb,buildinfo,changes}
         "$work/boltramixen_${version}".{dsc,tar.xz})
cp "${results[@]}" "$out/"
echo "$out/boltramixen_${version}_${arch}.deb"
