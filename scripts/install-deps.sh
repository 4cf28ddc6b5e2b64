#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs from Debian's archive the packages that one or more commands need and the machine
# lacks. The lists are scripts/deps/NEED.list and scripts/deps/NEED-*.list: one package a
# line, a comment after "#" saying why.
#     scripts/install-deps.sh run        building and playing (make run)
#     scripts/install-deps.sh run test   that, and every tool the tests call (make test)
# An area that needs more for its tests adds its own scripts/deps/test-AREA.list.
set -euo pipefail
deps_dir=$(cd "$(dirname "$0")/deps" && pwd)
[ $# -gt 0 ] || { echo "usage: install-deps.sh NEED..." >&2; exit 2; }

packages=()
for need in "$@"; do
    lists=("$deps_dir/$need.list")
    shopt -s nullglob
    lists+=("$deps_dir/$need"-*.list)
    shopt -u nullglob
    [ -f "${lists[0]}" ] || { echo "install-deps: no list $deps_dir/$need.list" >&2; exit 2; }
    for list in "${lists[@]}"; do
        while read -r package _; do
            packages+=("$package")
        done < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list")
    done
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing from Debian's archive, for make ${*// / and make }: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
# apt and dpkg report every package they unpack on the standard output; kept for a failure.
if ! "${sudo[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600 >"$log" 2>&1 ||
    ! "${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 \
        --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps: could not install ${missing[*]}" >&2
    exit 1
fi
