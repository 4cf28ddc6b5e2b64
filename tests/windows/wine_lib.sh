# SPDX-License-Identifier: MIT
# Helpers of the tests under Wine: the Windows zip unpacked into a scratch folder, a scratch
# Wine prefix (no Mono or Gecko, Wine's own window frames, so that closing a window takes no
# two seconds), and its wineserver stopped at the end. Builds on the end-to-end helpers.
# Source after setting ZIP (and GAME, REPLAY as the end-to-end helpers want them).
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

for tool in wine wineboot wineserver winepath; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps.sh installs it)"
done
[ -f "$ZIP" ] || fail "no Windows zip $ZIP (make windows builds it)"

export WINEPREFIX="$WORK/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Arguments and file names go to Wine as UTF-8.
export LC_ALL=C.UTF-8

wine_cleanup() {
    wineserver -k 2>/dev/null
    cleanup
}
trap wine_cleanup EXIT

# The zip's one folder, unpacked; sets APP.
python3 -m zipfile -e "$ZIP" "$WORK/app" || fail "cannot unpack $ZIP"
APP=$(echo "$WORK"/app/*/)
APP=${APP%/}
[ -f "$APP/boltramixen.exe" ] || fail "no boltramixen.exe in $ZIP"

# make_wine_prefix: the scratch prefix and its server. Windows the programs open later go to
# the display Wine's desktop process found here, so start the X server first when there is one.
make_wine_prefix() {
    # One server for the whole test, up until wine_cleanup: no start-up per program, and what
    # the test sets in the registry's volatile part stays.
    mkdir -p "$WINEPREFIX"
    wineserver -p || fail "wineserver did not start"
    wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot: $(tail -n5 "$WORK/wineboot.log")"
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
        fail "cannot set Wine's X11 driver to unmanaged windows"
}

# win_path PATH: the Windows name of a Unix path.
win_path() { winepath -w "$1" 2>/dev/null; }
