#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the line editor fuzzer over the committed seeds.
#   run_fuzz.sh BINARY WORK_DIR fresh|keep [libFuzzer options...]
# New inputs go to WORK_DIR/corpus and crashing ones to WORK_DIR/crashes; the seeds beside this
# script are only read. "fresh" starts from the seeds alone, so a fixed -seed and -runs repeat
# the same run; "keep" goes on from the inputs found before.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$1 work=$2 mode=$3
shift 3
[ "$mode" = fresh ] && rm -rf "$work"
mkdir -p "$work/corpus" "$work/crashes"
exec "$binary" -dict="$here/line_editor.dict" -max_len=1024 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$@" "$work/corpus" "$here/corpus"
