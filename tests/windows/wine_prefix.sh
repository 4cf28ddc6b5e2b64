#!/bin/bash
# SPDX-License-Identifier: MIT
# The Wine prefix every test under Wine starts from, made once beside the zip: wineboot in a
# scratch folder beside OUT, Wine's own window frames set (unmanaged windows), its server ended
# (which writes the registry out), and the folder moved to OUT whole. A test copies it and
# starts a server of its own on the copy, so that no test makes a prefix while others do.
#   wine_prefix.sh OUT
# Test: windows.prefix @WINDOWS_BUILD@/wine-prefix
# Sets up: wine_prefix
set -u
[ $# -eq 1 ] || { echo "usage: $0 OUT" >&2; exit 2; }
out=$1
for tool in wine wineboot wineserver; do
    command -v "$tool" >/dev/null ||
        { echo "wine_prefix: $tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
mkdir -p "$(dirname "$out")"
scratch=$(mktemp -d "$out.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
export WINEPREFIX="$scratch/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
# No display: the desktop process starts again, on the test's own X server, in each copy.
unset DISPLAY WAYLAND_DISPLAY
failed() {
    echo "wine_prefix: $1" >&2
    wineserver -k 2>/dev/null
    exit 1
}
wineboot -i >"$scratch/wineboot.log" 2>&1 || failed "wineboot: $(tail -n5 "$scratch/wineboot.log")"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$scratch/reg.log" 2>&1 ||
    failed "cannot set Wine's X11 driver to unmanaged windows: $(cat "$scratch/reg.log")"
wineserver -w
# Debian's Wine names the server's socket folder there; each copy gets one of its own.
rm -f "$WINEPREFIX/wineserver"
[ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ] ||
    failed "wineboot left no registry or system folder in $WINEPREFIX"
rm -rf "$out"
mv "$WINEPREFIX" "$out"
echo "wine_prefix: $out"
