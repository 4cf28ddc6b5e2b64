#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's pictures are today's game: drawn again by the replay from the same scripted
# sessions, each equals the committed one pixel for pixel. `make screenshots` renews them.
#     screenshots_e2e.sh GAME REPLAY
set -euo pipefail
replay=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bash "$repo/docs/screenshots/take.sh" "$replay" "$scratch"
python3 - "$repo/tools" "$repo/docs/screenshots" "$scratch" <<'EOF'
import os
import sys
sys.path.insert(0, sys.argv[1])
from make_icon import read_png

committed, fresh = sys.argv[2], sys.argv[3]
names = sorted(n for n in os.listdir(fresh) if n.endswith(".png"))
stale = []
for name in names:
    path = os.path.join(committed, name)
    if not os.path.exists(path):
        stale.append(f"{name}: not committed")
        continue
    old, new = read_png(path), read_png(os.path.join(fresh, name))
    if old[:2] != new[:2]:
        stale.append(f"{name}: {old[0]}x{old[1]}, the game draws {new[0]}x{new[1]}")
        continue
    for y, (old_row, new_row) in enumerate(zip(old[2], new[2])):
        if old_row != new_row:
            x = next(x for x, (a, b) in enumerate(zip(old_row, new_row)) if a != b)
            stale.append(f"{name}: first difference at ({x}, {y}): {old_row[x]} committed, "
                         f"{new_row[x]} drawn")
            break
if stale:
    print("FAIL: docs/screenshots is out of date (run `make screenshots`):", file=sys.stderr)
    for line in stale:
        print("  " + line, file=sys.stderr)
    sys.exit(1)
print("screenshots: " + ", ".join(names) + " are the game's pictures")
EOF
