#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make install: the build's install rules into DESTDIR/PREFIX with the programs stripped; the
# folders it had to create are added to BUILD/install_folders.txt (after a line naming the
# DESTDIR, without it, as the manifest lists its files), which make uninstall removes again
# once they are empty.
#     DESTDIR=... install.sh BUILD PREFIX
set -euo pipefail
build=${1:?usage: install.sh BUILD PREFIX}
prefix=${2:?usage: install.sh BUILD PREFIX}
dest=${DESTDIR:-}
record=$build/install_folders.txt
# Where the files will go: an install into a scratch folder first lists them.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
folders=()
while IFS= read -r path || [ -n "$path" ]; do
    [ -n "$path" ] || continue
    folder=$(dirname -- "$path")
    while [ "$folder" != / ] && [ "$folder" != . ] && [ ! -d "$dest$folder" ]; do
        folders+=("$folder")
        folder=$(dirname -- "$folder")
    done
done <"$build/install_manifest.txt"
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" --strip
# The DESTDIR first, then the folders deepest first; those an earlier install into the same
# DESTDIR created stay listed.
{
    printf 'destdir %s\n' "$dest"
    {
        [ ! -f "$record" ] || [ "$(head -n1 -- "$record")" != "destdir $dest" ] ||
            tail -n +2 -- "$record"
        [ ${#folders[@]} -eq 0 ] || printf '%s\n' "${folders[@]}"
    } | sort -u -r
} >"$record.new"
mv -- "$record.new" "$record"
