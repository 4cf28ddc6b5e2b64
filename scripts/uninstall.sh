#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make uninstall: removes every file and link that the last make install listed in its
# manifest, then the directories of the project's own (named after it) that are left empty.
# Shared directories such as share/icons/hicolor/48x48/apps stay. The manifest's paths are
# without DESTDIR, so give the DESTDIR that make install was given.
#     DESTDIR=... uninstall.sh BUILD/install_manifest.txt
set -euo pipefail
manifest=${1:?usage: uninstall.sh INSTALL_MANIFEST}
[ -f "$manifest" ] || { echo "make uninstall: no $manifest: nothing was installed from this build" >&2; exit 1; }
dirs=()
# The manifest's last line has no line end.
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    path=${DESTDIR:-}$path
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "Removing: $path"
        rm -f -- "$path"
    fi
    dirs+=("$(dirname -- "$path")")
done <"$manifest"
for dir in $(printf '%s\n' "${dirs[@]}" | sort -u -r); do
    case $(basename -- "$dir") in
    *boltramixen*) rmdir --ignore-fail-on-non-empty -- "$dir" 2>/dev/null || true ;;
    esac
done
