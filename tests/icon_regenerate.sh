#!/bin/bash
# SPDX-License-Identifier: MIT
# The window's committed icon is what its generator (tools/make_icon.py) draws from today's
# title screen: drawn again into WORK_DIR and compared with src/hosts/shared/icon_data.cpp.
#   icon_regenerate.sh SOURCE_DIR REPLAY WORK_DIR
# Test: icon.regenerated @SOURCE@ @REPLAY@ @BUILD@/tests/icon_regenerated
set -euo pipefail
source_dir=$1 replay=$2 work=$3
mkdir -p "$work"
python3 "$source_dir/tools/make_icon.py" --replay "$replay" --cpp "$work/icon_data.cpp"
cmp "$work/icon_data.cpp" "$source_dir/src/hosts/shared/icon_data.cpp" ||
    { echo "FAIL: src/hosts/shared/icon_data.cpp is not what tools/make_icon.py draws today" >&2; exit 1; }
