#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make uninstall: removes every file and link that the last make install listed in its
# manifest, then the folders that make install created (install_folders.txt beside the
# manifest) and the project's own (named after it) where they are left empty. Shared folders
# that were there before, such as share/icons/hicolor/48x48/apps, stay. The manifest's paths
# are without DESTDIR, so give the DESTDIR that make install was given. Says so when there was
# nothing left to remove.
#     DESTDIR=... uninstall.sh BUILD/install_manifest.txt
set -euo pipefail
manifest=${1:?usage: uninstall.sh INSTALL_MANIFEST}
[ -f "$manifest" ] || { echo "make uninstall: no $manifest: nothing was installed from this build" >&2; exit 1; }
record=$(dirname -- "$manifest")/install_folders.txt
removed=0
dirs=()
# The manifest's last line has no line end.
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    path=${DESTDIR:-}$path
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "Removing: $path"
        rm -f -- "$path"
        removed=$((removed + 1))
    fi
    dirs+=("$(dirname -- "$path")")
done <"$manifest"
created=()
# Only those of an install into the same DESTDIR.
if [ -f "$record" ] && [ "$(head -n1 -- "$record")" = "destdir ${DESTDIR:-}" ]; then
    while IFS= read -r folder; do
        [ -n "$folder" ] && created+=("${DESTDIR:-}$folder")
    done < <(tail -n +2 -- "$record")
fi
# Deepest first, so that a folder emptied by removing the one inside it goes too.
while IFS= read -r dir; do
    [ -d "$dir" ] || continue
    made=false
    for folder in "${created[@]}"; do
        [ "$folder" = "$dir" ] && made=true
    done
    case $(basename -- "$dir") in
    *boltramixen*) made=true ;;
    esac
    if $made && [ -z "$(ls -A -- "$dir")" ]; then
        echo "Removing folder: $dir"
        rmdir -- "$dir"
        removed=$((removed + 1))
    fi
done < <(printf '%s\n' "${dirs[@]}" "${created[@]}" | sort -u -r)
[ ${#created[@]} -eq 0 ] || rm -f -- "$record"
[ "$removed" -gt 0 ] || echo "make uninstall: nothing to remove: what $manifest lists is gone already"
