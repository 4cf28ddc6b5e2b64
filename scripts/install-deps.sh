#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, from Debian's archive, whatever the build and the tests need and the machine lacks.
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev googletest
          xvfb xdotool x11-apps clang-14 libclang-rt-14-dev)
# make install / make deb and their tests: icons, manual page, Debian package, desktop entry.
packages+=(python3 gzip man-db groff-base dpkg-dev desktop-file-utils)
# The fonts test regenerates src/platform/fonts_data.cpp from these two font packages.
packages+=(hershey-fonts-data console-setup-linux)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
