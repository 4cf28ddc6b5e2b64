#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Tries the README's promise on a fresh Debian 12: bootstraps a minimal system into a folder
# (debootstrap --variant=minbase bookworm, from Debian's archive), adds to it only what the
# README says a fresh system needs (make and git, and the source by a clone), and runs the
# README's two commands inside: `make run` up to the game's window (on an Xvfb started in the
# system for the purpose), then `make test`.
#     scripts/fresh-debian.sh [--rev REV] [--keep] FOLDER
# FOLDER must not exist yet (it is made, and removed afterwards unless --keep). The source is
# this repository's REV (any commit; HEAD when not given), committed work only, cloned inside
# from a bundle as a clone from a server would be. Needs root (debootstrap, chroot, mounts) and
# debootstrap (scripts/install-deps.sh fresh). /proc, /sys and /dev are mounted into the
# system while it runs and unmounted on every way out. Ends with make test's status.
set -euo pipefail
# All of it in one function, read whole before it runs: an edit while it runs changes nothing.
main() {
    here=$(cd "$(dirname "$0")" && pwd)
    repo=$(cd "$here/.." && pwd)
    rev=HEAD keep=0
    while [ $# -gt 0 ]; do
        case $1 in
            --rev) rev=$2; shift 2 ;;
            --keep) keep=1; shift ;;
            -*) echo "usage: fresh-debian.sh [--rev REV] [--keep] FOLDER" >&2; exit 2 ;;
            *) break ;;
        esac
    done
    [ $# -eq 1 ] || { echo "usage: fresh-debian.sh [--rev REV] [--keep] FOLDER" >&2; exit 2; }
    [ "$(id -u)" -eq 0 ] || { echo "fresh-debian: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
    command -v debootstrap >/dev/null ||
        { echo "fresh-debian: debootstrap is missing (scripts/install-deps.sh fresh)" >&2; exit 2; }
    [ ! -e "$1" ] || { echo "fresh-debian: $1 exists already" >&2; exit 2; }
    mkdir -p "$1"
    root=$(cd "$1" && pwd)
    commit=$(git -C "$repo" rev-parse --verify "$rev^{commit}")
    mirror=http://deb.debian.org/debian
    start=$SECONDS

    say() { printf '== %s (%d s)\n' "$*" $((SECONDS - start)); }

    mounted=()
    # On every way out: end what still runs inside (an Xvfb, a game, a wineserver), unmount, and
    # remove the system unless kept.
    cleanup() {
        local status=$? pid link
        set +e
        for pid in /proc/[0-9]*; do
            link=$(readlink "$pid/root" 2>/dev/null) || continue
            case $link in "$root" | "$root"/*) kill -KILL "${pid#/proc/}" 2>/dev/null ;; esac
        done
        sleep 1
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
            umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}"
        done
        if [ $keep -eq 0 ] && ! grep -q " $root[/ ]" /proc/mounts; then
            rm -rf "$root"
        elif [ $keep -eq 1 ]; then
            echo "fresh-debian: the system stays in $root"
        fi
        exit $status
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM

    say "debootstrap --variant=minbase bookworm $root"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
        { tail -n 30 "$root.debootstrap.log" >&2; echo "fresh-debian: debootstrap failed" >&2; exit 1; }
    rm -f "$root.debootstrap.log"
    # The archive as an installed Debian 12 has it (the installer's, Debian's images): the
    # release with its updates and security updates. debootstrap names the release alone,
    # whose Firefox ESR was older than any Debian 12 kept up to date has.
    rm -f "$root/etc/apt/sources.list"
    cat >"$root/etc/apt/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${mirror%/debian}/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    cp /etc/resolv.conf "$root/etc/resolv.conf"

    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" && mounted+=("$root/sys")
    mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" && mounted+=("$root/dev")

    # The source as a clone gets it: the commit's history, no work tree of this machine.
    # A bundle holds refs: the commit is given one for as long as the bundle takes.
    ref=refs/heads/fresh-debian-$$
    git -C "$repo" update-ref "$ref" "$commit"
    git -C "$repo" bundle create -q "$root/root/boltramixen.bundle" "$ref" ||
        { git -C "$repo" update-ref -d "$ref"; exit 1; }
    git -C "$repo" update-ref -d "$ref"

    inside() {
        chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1"
    }

    say "what the README says a fresh system needs: apt-get install make git, and a clone"
    inside 'set -e; apt-get update -qq; apt-get install -y -qq make git >/dev/null
            git clone -q --no-checkout /root/boltramixen.bundle /root/boltramixen
            git -C /root/boltramixen -c advice.detachedHead=false checkout -q '"$commit"'
            git -C /root/boltramixen log -1 --format="source: %h %s"'

    # Not the README's: an X server for make run's window, and xwininfo to see it.
    say "for this check only: xvfb and x11-utils"
    inside 'apt-get install -y -qq --no-install-recommends xvfb x11-utils >/dev/null'

    say "make run, up to the game's window"
    inside 'cd /root/boltramixen
            Xvfb :7 -screen 0 1024x768x24 -nolisten tcp >/root/xvfb.log 2>&1 &
            xvfb=$!
            DISPLAY=:7 setsid make run >/root/make-run.log 2>&1 &
            run=$!
            status=1
            for _ in $(seq 1 1800); do
                if DISPLAY=:7 xwininfo -root -tree 2>/dev/null | grep -q "\"BOLTRAMIXEN\""; then
                    grep -m1 "^Installing" /root/make-run.log || true
                    echo "the window BOLTRAMIXEN is open"; status=0; break
                fi
                kill -0 $run 2>/dev/null || break
                sleep 1
            done
            [ $status -eq 0 ] || { tail -n 40 /root/make-run.log; echo "FAIL: make run opened no window"; }
            kill -TERM -- -$run 2>/dev/null; wait $run 2>/dev/null
            kill $xvfb; wait $xvfb 2>/dev/null
            exit $status'

    say "make test"
    set +e
    inside 'cd /root/boltramixen && make test'
    status=$?
    set -e
    say "make test ended with status $status"
    exit $status
}
main "$@"
