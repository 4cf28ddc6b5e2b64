# SPDX-License-Identifier: MIT
# Helpers of the tests under Wine: the Windows zip unpacked into a scratch folder, a scratch
# Wine prefix (no Mono or Gecko, Wine's own window frames, so that closing a window takes no
# two seconds), and its wineserver stopped at the end. Builds on the end-to-end helpers.
# Source after setting ZIP (and GAME, REPLAY as the end-to-end helpers want them).
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

for tool in wine wineboot wineserver; do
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

# The prefix the fixture windows.prefix made beside the zip (wine_prefix.sh), which each test
# copies; BOLTRAMIXEN_WINE_PREFIX names another. Without one, make_wine_prefix makes its own.
BOLTRAMIXEN_WINE_PREFIX=${BOLTRAMIXEN_WINE_PREFIX:-$(dirname "$ZIP")/wine-prefix}

# make_wine_prefix: the scratch prefix and its server, copied from BOLTRAMIXEN_WINE_PREFIX when
# there is one there. Windows the programs open later go to the display Wine's desktop process
# found here, so start the X server first when there is one.
make_wine_prefix() {
    # One server for the whole test, up until wine_cleanup: no start-up per program, and what
    # the test sets in the registry's volatile part stays.
    if [ -f "$BOLTRAMIXEN_WINE_PREFIX/system.reg" ]; then
        # Its system files (about 700 MB) as hard links, which Wine only reads; the files Wine
        # writes in place, the registry's, as copies.
        cp -al "$BOLTRAMIXEN_WINE_PREFIX" "$WINEPREFIX" &&
            cp --remove-destination "$BOLTRAMIXEN_WINE_PREFIX"/*.reg \
                "$BOLTRAMIXEN_WINE_PREFIX/.update-timestamp" "$WINEPREFIX/" ||
            fail "cannot copy $BOLTRAMIXEN_WINE_PREFIX"
        wineserver -p || fail "wineserver did not start"
        return 0
    fi
    mkdir -p "$WINEPREFIX"
    wineserver -p || fail "wineserver did not start"
    wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot: $(tail -n5 "$WORK/wineboot.log")"
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
        fail "cannot set Wine's X11 driver to unmanaged windows"
}

# win_path PATH: the Windows name of a Unix path, from the prefix's drive letters (its
# dosdevices/X: links) as Wine maps them, the drive whose folder holds the path most closely.
# No Wine program runs: one that fails under load would print its message in place of a name.
win_path() {
    local path link folder rest drive='' drive_folder=''
    path=$(realpath -m -- "$1")
    for link in "$WINEPREFIX"/dosdevices/?:; do
        [ -e "$link" ] || continue
        folder=$(realpath -- "$link")
        folder=${folder%/}
        case "$path/" in
            "$folder"/*)
                if [ -z "$drive" ] || [ ${#folder} -gt ${#drive_folder} ]; then
                    drive=${link##*/}
                    drive_folder=$folder
                fi
                ;;
        esac
    done
    [ -n "$drive" ] || fail "no drive of $WINEPREFIX holds $path"
    rest=${path#"$drive_folder"}
    rest=${rest#/}
    printf '%s\\%s\n' "${drive^^}" "${rest//\//\\}"
}

# wine_window [TITLE]: the last visible window whose name matches TITLE (a regular expression;
# unless given, BOLTRAMIXEN or "BOLTRAMIXEN: " and more), or nothing. By its name: Wine sets no
# process id on unmanaged windows.
wine_window() {
    xdotool search --onlyvisible --name "${1:-^BOLTRAMIXEN(: .*)?\$}" 2>/dev/null | tail -n1
}

# find_wine_window [TITLE [SECONDS]]: waits up to SECONDS (5 unless given) for that window and
# sets WINDOW to it.
find_wine_window() {
    local title="${1:-^BOLTRAMIXEN(: .*)?\$}"
    WINDOW=
    for _ in $(seq $((${2:-5} * 50))); do
        WINDOW=$(wine_window "$title")
        [ -n "$WINDOW" ] && return 0
        sleep 0.02
    done
    fail "no window named '$title'"
}
