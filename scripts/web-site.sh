#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The static site in WEB_BUILD/site: the game built for wasm32-wasi behind its browser host.
# REPLAY, the native runner, draws the favicon. make web-site and the test fixture web.site
# both run this.
#   scripts/web-site.sh WEB_BUILD REPLAY
# JOBS is the build's parallelism (all cores unless set).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 WEB_BUILD REPLAY" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$2" ] || { echo "web-site: no native runner at $2 (the native build makes it)" >&2; exit 1; }
replay=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
for tool in clang++-19 wasm-ld-19 wasm-opt esbuild; do
    command -v "$tool" >/dev/null ||
        { echo "web-site: $tool is missing (scripts/install-deps.sh web installs it)" >&2; exit 1; }
done
cmake -S "$root" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/wasi-toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DBOLTRAMIXEN_REPLAY="$replay" >/dev/null
cmake --build "$1" -j "${JOBS:-$(nproc)}"
