#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows zip is reproducible: the same sources built again in another folder, with the
# same SOURCE_DATE_EPOCH (the last commit's unless set), give the zip make windows made, byte
# for byte; and it holds what a player needs.
#   reproducible_zip.sh SOURCE_DIR ZIP DEPS_PREFIX NATIVE_ICONS
set -u
source_dir=$1 zip=$2 deps_prefix=$3 icons=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../e2e/common.sh"
[ -f "$zip" ] || fail "no Windows zip $zip (make windows builds it)"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}

python3 - "$zip" <<'PY' || fail "the zip does not hold what it should"
import sys, zipfile
names = sorted(zipfile.ZipFile(sys.argv[1]).namelist())
top = names[0].split("/")[0]
want = sorted(f"{top}/{n}" for n in ("boltramixen.exe", "boltramixen-replay.exe", "SDL2.dll",
                                     "README.txt", "LICENSE", "NOTICE.fonts"))
if names != want:
    sys.exit(f"entries {names}, want {want}")
PY

cmake -S "$source_dir" -B "$work/cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
    -DMINGW_DEPS_PREFIX="$deps_prefix" -DBUILD_TESTING=OFF \
    -DBOLTRAMIXEN_NATIVE_ICONS="$icons" >"$work/configure.log" 2>&1 ||
    fail "configure: $(tail -n 20 "$work/configure.log")"
cmake --build "$work/cross" -j 2 >"$work/build.log" 2>&1 || fail "build: $(tail -n 20 "$work/build.log")"
(cd "$work/cross" && cpack -G ZIP -B "$work" >"$work/cpack.log" 2>&1) ||
    fail "cpack: $(tail -n 20 "$work/cpack.log")"
again=$work/$(basename "$zip")
[ -f "$again" ] || fail "the second build made no $(basename "$zip")"
if ! cmp -s "$zip" "$again"; then
    python3 - "$zip" "$again" <<'PY'
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:])
print("entries:", [i.filename for i in a.infolist()], [i.filename for i in b.infolist()])
for x, y in zip(a.infolist(), b.infolist()):
    if (x.date_time, x.CRC, x.external_attr) != (y.date_time, y.CRC, y.external_attr):
        print("differs:", x.filename, x.date_time, y.date_time, hex(x.CRC), hex(y.CRC))
PY
    fail "a second build in another folder gives another zip"
fi
echo "ok: $(basename "$zip") built again in another folder is the same, byte for byte"
