#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis: clang-tidy 14 with the checks of .clang-tidy over every tracked C++ source
# that one of the given builds compiles, each with that build's flags (its
# compile_commands.json); any finding fails. The generated fonts are left out; a tracked source
# that no given build compiles (another host's, say) is named, not analysed.
#   scripts/lint.sh JOBS BUILD_DIR...
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git ls-files '*.cpp' | grep -v '^src/platform/fonts_data[.]cpp$' | sort >"$work/tracked"
: >"$work/done"
status=0
for build in "$@"; do
    db=$build/compile_commands.json
    [ -f "$db" ] || { echo "lint: $db missing; build first" >&2; exit 1; }
    # The database's files, as paths in the repository, less those a build before analysed.
    python3 - "$db" "$PWD" <<'PY' | sort -u | comm -12 - "$work/tracked" | comm -23 - "$work/done" >"$work/these"
import json, os, sys
root = sys.argv[2]
for entry in json.load(open(sys.argv[1])):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + os.sep):
        print(os.path.relpath(path, root))
PY
    xargs -a "$work/these" -r -P "$jobs" -n 4 clang-tidy-14 -p "$build" --quiet || status=1
    sort -u "$work/done" "$work/these" -o "$work/done"
done
comm -23 "$work/tracked" "$work/done" | sed 's/^/lint: not compiled by these builds, not analysed: /'
exit $status
