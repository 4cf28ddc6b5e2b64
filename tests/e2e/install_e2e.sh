#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make install` into a scratch DESTDIR with its own PREFIX: the two programs, the desktop
# entry, the AppStream metainfo, the icons drawn from the title screen, the manual page and the
# notices land where a desktop and man(1) look for them, and they are well-formed, the programs
# stripped; then `make uninstall` removes all of it with the folders make install created,
# keeping a folder that was there before, and says so when there is nothing left to remove.
#     install_e2e.sh GAME REPLAY
# Labels: package
set -euo pipefail
game=$1
replay=$2
build=$(cd "$(dirname "$game")" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$repo/tests/e2e/common.sh"

# The Makefile's own install target, without rebuilding what the tests are running on.
prefix=/opt/boltramixen
stand_in_installers "$scratch/installers"
make_here=(-o programs -o configure BUILD="$build" PREFIX="$prefix" DESTDIR="$scratch/dest")
for target in install uninstall; do
    sets_up_nothing "$repo" "$target" "${make_here[@]}"
done
# A shared folder that is there before the install stays after the uninstall.
mkdir -p "$scratch/dest$prefix/share/applications"
make_project "$repo" install "${make_here[@]}" >"$scratch/install.log"
# Again: the folders the first install created stay listed for make uninstall.
make_project "$repo" install "${make_here[@]}" >>"$scratch/install.log"
installed_nothing install
root=$scratch/dest$prefix
outside=$(find "$scratch/dest" -mindepth 1 ! -path "$scratch/dest/opt" ! -path "$root" \
          ! -path "$root/*")
[ -z "$outside" ] || fail_later "installed outside DESTDIR$prefix: $outside"

# The programs: the built ones, runnable from where they landed.
for pair in "boltramixen:$game" "boltramixen-replay:$replay"; do
    name=${pair%%:*}
    [ -x "$root/bin/$name" ] || { fail_later "no program bin/$name"; continue; }
    # Stripped, while the build's own program keeps its symbols (the Debian package's debug
    # symbols come from those).
    sections=$(readelf -S -W "$root/bin/$name") || fail_later "readelf bin/$name"
    grep -Eq ' \.(symtab|debug_info) ' <<<"$sections" && fail_later "bin/$name is not stripped"
    grep -q ' \.debug_info ' <<<"$(readelf -S -W "${pair#*:}")" ||
        fail_later "the build's $name has no debug symbols"
done
status=0
"$root/bin/boltramixen-replay" --frame "$scratch/menu.png" -- "" >/dev/null || status=$?
[ "$status" -eq 99 ] && [ -s "$scratch/menu.png" ] ||
    fail_later "installed replay: status $status at the main menu, want 99 and a picture"

# The desktop entry validates, starts an installed program and names an installed icon.
app_id=invalid.boltramixen.boltramixen
desktop=$root/share/applications/$app_id.desktop
if [ -f "$desktop" ]; then
    if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
        fail_later "desktop-file-validate: $out"
    fi
    grep -qx 'Type=Application' "$desktop" || fail_later "desktop entry is no application"
    grep -Eq '^Categories=(.*;)?Game;' "$desktop" || fail_later "desktop entry not in category Game"
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$root/bin/$exec_name" ] || fail_later "Exec=$exec_name is no installed program"
    # Started from the menu there is no terminal: the window keeps a runtime error in view.
    grep -qx 'Exec=boltramixen --hold-message' "$desktop" ||
        fail_later "desktop entry does not keep the end message: $(grep '^Exec=' "$desktop")"
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    [ "$icon_name" = boltramixen ] || fail_later "Icon=$icon_name, want boltramixen"
else
    fail_later "no share/applications/$app_id.desktop"
fi

# The metainfo validates, names the desktop entry as its launchable and the version as its
# newest release.
metainfo=$root/share/metainfo/$app_id.metainfo.xml
if [ -f "$metainfo" ]; then
    if ! out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1) ||
        grep -Eq '^[EWP]:' <<<"$out"; then
        fail_later "appstreamcli validate: $out"
    fi
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail_later "metainfo launches no $app_id.desktop"
    # Software centres and menus file the game under the same categories.
    desktop_categories=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
    metainfo_categories=$(sed -n 's|^ *<category>\(.*\)</category>$|\1|p' "$metainfo" | sort)
    [ "$desktop_categories" = "$metainfo_categories" ] ||
        fail_later "categories differ: desktop entry $(echo $desktop_categories), metainfo $(echo $metainfo_categories)"
else
    fail_later "no share/metainfo/$app_id.metainfo.xml"
fi

# The licence and the fonts' notices.
for notice in LICENSE NOTICE.fonts; do
    cmp -s "$root/share/doc/boltramixen/$notice" "$repo/$notice" ||
        fail_later "share/doc/boltramixen/$notice is not the project's $notice"
done

# The icons: square PNGs of their theme size, the title screen's green with its white lines.
icons=$(cd "$root/share/icons/hicolor" 2>/dev/null && ls -d ./*x*/apps/boltramixen.png) ||
    fail_later "no icons under share/icons/hicolor"
for size in 48 64 256; do
    grep -q "^./${size}x${size}/apps/" <<<"$icons" || fail_later "no ${size}x${size} icon"
done
if ! out=$(cd "$root/share/icons/hicolor" && python3 - "$repo/tools" $icons 2>&1 <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from make_icon import read_png
for path in sys.argv[2:]:
    size = int(path.split("/")[1].split("x")[0])
    width, height, rows = read_png(path)
    if (width, height) != (size, size):
        print(f"{path}: {width}x{height}")
        continue
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    commonest = max(counts, key=counts.get)
    brightest = max(counts, key=sum)
    # Averaging greys the thin white lines on green; they still show well above the green.
    if commonest != (0x00, 0xAA, 0x00) or min(brightest) < 0x80:
        print(f"{path}: mostly {commonest}, brightest {brightest}: not the title screen")
EOF
) || [ -n "$out" ]; then
    fail_later "icons: $out"
fi

# The manual page: found as `man 6 boltramixen` and under the replay's name, rendered without
# a warning, and documenting what a player and a tester need.
man_dir=$root/share/man
page=$man_dir/man6/boltramixen.6.gz
if [ -f "$page" ]; then
    zcat "$page" >"$scratch/page.6"
    warnings=$(groff -man -Tutf8 -ww -z "$scratch/page.6" 2>&1) || true
    [ -z "$warnings" ] || fail_later "groff warns about the page: $warnings"
    if ! MANWIDTH=80 man -P cat --warnings -l "$page" >"$scratch/local.txt" 2>"$scratch/man.err" ||
        [ -s "$scratch/man.err" ]; then
        fail_later "man -l: $(cat "$scratch/man.err")"
    fi
    for name in boltramixen boltramixen-replay; do
        MANWIDTH=80 man -P cat -M "$man_dir" 6 "$name" >"$scratch/$name.txt" 2>/dev/null ||
            fail_later "man -M $man_dir 6 $name finds no page"
        cmp -s "$scratch/$name.txt" "$scratch/local.txt" || fail_later "man 6 $name is another page"
    done
    text=$(tr -s ' \n' '  ' <"$scratch/local.txt")
    grep -q 'BOLTRAMIXEN(6)' <<<"$text" || fail_later "page is not BOLTRAMIXEN(6)"
    # Every option the replay's --help names, and every exit status of both programs.
    usage=$("$replay" --help) || fail_later "replay --help failed"
    options=$(grep -o -- '--[a-z]*' <<<"$usage" | sort -u) || fail_later "replay --help names no option"
    for word in $options BOLTRAMIXEN_TRACE KEYS '{Enter}' '{wait MS}' '{think MS}' '{xHH}'; do
        grep -qF -- "$word" <<<"$text" || fail_later "page does not mention $word"
    done
    # What the screens say: every English text of the glossary, as the README's table has it.
    section=$(sed -n '/^WHAT THE SCREENS SAY/,/^EXIT STATUS/p' "$scratch/local.txt" | tr -s ' \n' '  ')
    while IFS= read -r english; do
        grep -qF -- "$english" <<<"$section" || fail_later "the page's screens lack \"$english\""
    done < <(sed -n '/^## What the screens say/,/^$/p' "$repo/README.md" | awk -F' [|] ' 'NR > 3 { print $3 }' |
        sed 's/\*N\*/N/g')
    section=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$scratch/local.txt")
    for code in 0 1 106 255; do
        grep -Eq "^ +$code +" <<<"$section" || fail_later "EXIT STATUS lacks $code"
    done
    section=$(sed -n '/^ *Exit status/,/^[A-Z]/p' "$scratch/local.txt")
    for code in 99 2; do
        grep -Eq "^ +$code +" <<<"$section" || fail_later "the replay's exit statuses lack $code"
    done
else
    fail_later "no share/man/man6/boltramixen.6.gz"
fi

if [ "$FAILURES" -ne 0 ]; then
    echo "--- make install wrote:" >&2
    (cd "$scratch/dest" && find . | sort) >&2
    exit 1
fi

# make uninstall leaves only the folder that was there before: the ones make install created
# go, and so does everything named after the game.
make_project "$repo" uninstall "${make_here[@]}" >"$scratch/uninstall.log"
left=$(cd "$scratch/dest" && find . -mindepth 1 | sort)
want=$(printf '%s\n' ./opt ./opt/boltramixen ./opt/boltramixen/share \
    ./opt/boltramixen/share/applications)
[ "$left" = "$want" ] || fail_later "make uninstall left: $left"
grep -qxF "Removing folder: $root/share/metainfo" "$scratch/uninstall.log" ||
    fail_later "make uninstall does not say it removed share/metainfo: $(cat "$scratch/uninstall.log")"
again=$(make_project "$repo" uninstall "${make_here[@]}" 2>&1) ||
    fail_later "a second make uninstall failed: $again"
[ "$again" = "make uninstall: nothing to remove: what $build/install_manifest.txt lists is gone already" ] ||
    fail_later "a second make uninstall says: $again"
exit_if_failed
echo "install: programs (stripped), desktop entry, metainfo, icons, manual page and notices in place; uninstall removes them and the folders install made"
