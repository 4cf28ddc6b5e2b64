#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one fuzzer (line_editor, key_script, session_file or settings) over its committed seeds
# and dictionary.
#   run_fuzz.sh NAME BINARY WORK_DIR fresh|keep [libFuzzer options...]
# New inputs go to WORK_DIR/corpus and crashing ones to WORK_DIR/crashes; the seeds in
# corpus/NAME beside this script are only read. "fresh" starts from the seeds alone, so a fixed
# -seed and -runs repeat the same run; "keep" goes on from the inputs found before.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1 binary=$2 work=$3 mode=$4
shift 4
[ -x "$binary" ] || { echo "FAIL: no fuzzer at $binary (it needs clang++-14 and libclang-rt-14-dev)" >&2; exit 1; }
[ "$mode" = fresh ] && rm -rf "$work"
mkdir -p "$work/corpus" "$work/crashes"
exec "$binary" -dict="$here/$name.dict" -max_len=1024 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$@" "$work/corpus" "$here/corpus/$name"
