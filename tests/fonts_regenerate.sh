#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Regenerates the built-in fonts and their notice from Debian's font files and fails if either
# differs from the committed copy: the generator and its output must not drift apart.
#   fonts_regenerate.sh SOURCE_DIR WORK_DIR
# Test: fonts.regenerated @SOURCE@ @BUILD@/tests/fonts_regenerated
set -euo pipefail
source_dir=$1 work=$2
for dir_package in /usr/share/hershey-fonts:hershey-fonts-data \
                   /usr/share/consolefonts:console-setup-linux; do
    dir=${dir_package%%:*} package=${dir_package#*:}
    [ -d "$dir" ] || { echo "FAIL: $dir missing; install the package $package" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
python3 "$source_dir/tools/gen_fonts.py" --out "$work/fonts_data.cpp" --notice "$work/NOTICE.fonts"
status=0
for pair in src/platform/fonts_data.cpp:fonts_data.cpp NOTICE.fonts:NOTICE.fonts; do
    committed=$source_dir/${pair%%:*} fresh=$work/${pair#*:}
    if ! diff -u "$committed" "$fresh" >"$work/${pair#*:}.diff"; then
        echo "FAIL: ${pair%%:*} differs from what tools/gen_fonts.py writes:" >&2
        head -40 "$work/${pair#*:}.diff" >&2
        status=1
    fi
done
[ $status -eq 0 ] && rm -rf "$work"
exit $status
