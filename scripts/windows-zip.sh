#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows zip: SDL2, zlib and libpng built once into WINDOWS_BUILD/deps, both programs
# cross-built with MinGW-w64 in WINDOWS_BUILD/cross, and CPack's zip in WINDOWS_BUILD. The icon
# is drawn from NATIVE_ICONS, the native build's icons folder. Prints the zip's path last.
# make windows-zip and the test fixture windows.zip both run this.
#   scripts/windows-zip.sh WINDOWS_BUILD NATIVE_ICONS
# WERROR=ON makes warnings errors; JOBS is the build's parallelism (all cores unless set).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 WINDOWS_BUILD NATIVE_ICONS" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
icons=$(cd "$2" 2>/dev/null && pwd) ||
    { echo "windows-zip: no native icons in $2 (the native build draws them)" >&2; exit 1; }
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres ninja cpack; do
    command -v "$tool" >/dev/null ||
        { echo "windows-zip: $tool is missing (scripts/install-deps.sh windows installs it)" >&2; exit 1; }
done

# Builds are reproducible for one SOURCE_DATE_EPOCH; unset, it is the last commit's date (as
# the Makefile sets it).
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH=$epoch
fi
"$root/scripts/windows-deps.sh" "$out/deps"
cmake -S "$root" -B "$out/cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DMINGW_DEPS_PREFIX="$out/deps/prefix" -DBUILD_TESTING=OFF \
    -DBOLTRAMIXEN_WERROR="${WERROR:-OFF}" -DBOLTRAMIXEN_NATIVE_ICONS="$icons" >/dev/null
cmake --build "$out/cross" -j "${JOBS:-$(nproc)}"
(cd "$out/cross" && cpack -G ZIP -B "$out") |
    sed -n 's/^CPack: - package: \(.*\) generated[.]$/\1/p'
