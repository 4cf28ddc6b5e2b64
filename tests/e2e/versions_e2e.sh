#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The project's version is set once, in CMakeLists.txt: the game's --version (with git
# describe's commit where the tree is not the release's), CHANGELOG.md,
# debian/changelog and the AppStream metainfo must name the same newest release, and the
# three lists of releases must be the same versions with the same dates, newest first.
#     versions_e2e.sh GAME REPLAY
# Labels: package
set -euo pipefail
game=$1
build=$(cd "$(dirname "$game")" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
source "$repo/tests/e2e/common.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# The programs say the release's version on its tagged commit, else git describe's (the
# release's with the commit, -dirty for a changed tree), as a tree with git is built.
said=$version
if [ "$(git -C "$repo" rev-parse --show-toplevel 2>/dev/null)" = "$repo" ]; then
    if described=$(git -C "$repo" describe --tags --match 'v[0-9]*' --dirty --abbrev=7 2>/dev/null); then
        said=${described#v}
    else
        said=$version-g$(git -C "$repo" describe --always --dirty --abbrev=7)
    fi
fi
[ "$("$game" --version)" = "boltramixen $said" ] ||
    fail_later "boltramixen --version says '$("$game" --version)', want 'boltramixen $said'"

# Each list as "VERSION DATE" lines, newest first.
changelog_md=$(sed -n 's/^## \[\([0-9][^]]*\)\] - \([0-9-]*\)$/\1 \2/p' "$repo/CHANGELOG.md")
debian=$(dpkg-parsechangelog -l "$repo/debian/changelog" --all --format rfc822 |
         awk '/^Version: /{v=$2} /^Date: /{sub(/^Date: /, ""); print v, $0}' |
         while read -r v d; do echo "$v $(date -u -d "$d" +%F)"; done)
metainfo=$(grep -o '<release version="[^"]*" date="[^"]*"' \
           "$repo"/data/*.metainfo.xml | sed 's/.*version="\([^"]*\)" date="\([^"]*\)"/\1 \2/')

for pair in "CHANGELOG.md:$changelog_md" "debian/changelog:$debian" "metainfo:$metainfo"; do
    name=${pair%%:*}
    list=${pair#*:}
    [ -n "$list" ] || { fail_later "$name names no release"; continue; }
    newest=$(head -n 1 <<<"$list" | cut -d' ' -f1)
    [ "$newest" = "$version" ] || fail_later "$name's newest release is $newest, the project's is $version"
done
[ "$changelog_md" = "$debian" ] ||
    fail_later "CHANGELOG.md and debian/changelog list other releases:"$'\n'"$changelog_md"$'\n---\n'"$debian"
[ "$changelog_md" = "$metainfo" ] ||
    fail_later "CHANGELOG.md and the metainfo list other releases:"$'\n'"$changelog_md"$'\n---\n'"$metainfo"
exit_if_failed
echo "versions: $version everywhere; releases: $(cut -d' ' -f1 <<<"$changelog_md" | tr '\n' ' ')"
