# SPDX-License-Identifier: MIT
# Helpers of every test script, with no X server: failing at once or counting failures, and the
# stand-ins for installers that the packaging tests put before the project's make. Sourced by
# lib.sh, and by the scripts that need no window (package, install, versions, Windows zip).

# fail MESSAGE: says so on standard error and ends the script with status 1.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# fail_later MESSAGE: says so on standard error and goes on; exit_if_failed ends the script
# with status 1 once any came.
FAILURES=${FAILURES:-0}
fail_later() {
    echo "FAIL: $*" >&2
    FAILURES=$((FAILURES + 1))
}
exit_if_failed() {
    [ "$FAILURES" -eq 0 ] || exit 1
}

# stand_in_installers DIR: apt-get, apt, aptitude and sudo in DIR that note each call in
# DIR/called and fail, for make_project; installing and packaging install nothing.
stand_in_installers() {
    INSTALLERS=$1
    mkdir -p "$INSTALLERS"
    local tool
    for tool in apt-get apt aptitude sudo; do
        printf '#!/bin/sh\necho "%s $*" >>"%s/called"\nexit 1\n' "$tool" "$INSTALLERS" \
            >"$INSTALLERS/$tool"
        chmod +x "$INSTALLERS/$tool"
    done
}

# make_project REPO ARG...: the project's own make, quiet, with the stand-ins first on PATH and
# none of the flags of a make that runs the tests.
make_project() {
    local repo=$1
    shift
    PATH="$INSTALLERS:$PATH" env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$repo" "$@"
}

# sets_up_nothing REPO TARGET ARG...: what make would run for TARGET, prerequisites included
# (make -n), runs no set-up; counted as a failure otherwise.
sets_up_nothing() {
    local repo=$1 target=$2
    shift 2
    grep -E 'install-deps|apt-get|sudo' <<<"$(make_project "$repo" -n "$target" "$@")" &&
        fail_later "make $target would run the set-up (above)"
    return 0
}

# installed_nothing TARGET: no stand-in was called by make TARGET; counted as a failure
# otherwise.
installed_nothing() {
    [ ! -e "$INSTALLERS/called" ] || fail_later "make $1 called: $(cat "$INSTALLERS/called")"
}
