#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows zip is reproducible: the same sources copied to another folder and built there,
# SDL2, zlib and libpng included, with the same SOURCE_DATE_EPOCH (the last commit's unless
# set), give the zip make windows made, byte for byte; it holds what a player needs, and no
# file in it names a folder either build was made in.
#   reproducible_zip.sh SOURCE_DIR ZIP DEPS_PREFIX NATIVE_ICONS
# Test: windows.reproducible_zip @SOURCE@ @WINDOWS_ZIP@ @WINDOWS_BUILD@/deps/prefix @BUILD@/icons
# Needs: windows_zip
# Processors: 2  (its second build, of the libraries too, runs two compilers at a time)
# Cost: 150  (the longest test: started as soon as its fixture is ready, not last)
# Timeout: 1800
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
want = sorted(f"{top}/{n}" for n in ("boltramixen.exe", "tools/boltramixen-replay.exe",
                                     "SDL2.dll", "README.txt", "LICENSE.txt", "NOTICE.fonts.txt"))
if names != want:
    sys.exit(f"entries {names}, want {want}")
# The text files open in Notepad as they should: Windows line ends only.
for name in ("README.txt", "LICENSE.txt", "NOTICE.fonts.txt"):
    text = zipfile.ZipFile(sys.argv[1]).read(f"{top}/{name}")
    if text.count(b"\n") == 0 or text.count(b"\n") != text.count(b"\r\n"):
        sys.exit(f"{name} has line ends other than CR LF")
PY

# The sources as the working tree has them, in another folder; the libraries' source packages
# as the first build fetched and unpacked them (nothing is fetched again), built anew there,
# with no cache: neither the libraries' nor ccache's.
deps_dir=$(cd "$(dirname "$deps_prefix")" && pwd -P)
[ -d "$deps_dir/src" ] || fail "no fetched source packages in $deps_dir/src"
mkdir -p "$work/src" "$work/deps"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$work/src") || fail "cannot copy the sources"
cp -a "$deps_dir/src" "$work/deps/" || fail "cannot copy the source packages"
JOBS=4 BOLTRAMIXEN_CACHE=off "$work/src/scripts/windows-deps.sh" "$work/deps" >"$work/deps.log" 2>&1 ||
    fail "the libraries: $(tail -n 20 "$work/deps.log")"
grep -q "fetching" "$work/deps.log" && fail "the second build fetched sources: $(cat "$work/deps.log")"

# The copy has no git: it is handed the version the first build worked out from the tree.
first_version=$(sed -n 's/^#define BOLTRAMIXEN_VERSION "\(.*\)"$/\1/p' \
    "$(dirname "$zip")/cross/generated/version.hpp")
[ -n "$first_version" ] || fail "no version in the first build's $(dirname "$zip")/cross/generated/version.hpp"
cmake -S "$work/src" -B "$work/cross" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBOLTRAMIXEN_VERSION_TEXT="$first_version" \
    -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/mingw-w64-x86_64.cmake" \
    -DMINGW_DEPS_PREFIX="$work/deps/prefix" -DBUILD_TESTING=OFF -DBOLTRAMIXEN_CCACHE=OFF \
    -DBOLTRAMIXEN_NATIVE_ICONS="$icons" >"$work/configure.log" 2>&1 ||
    fail "configure: $(tail -n 20 "$work/configure.log")"
cmake --build "$work/cross" -j 4 >"$work/build.log" 2>&1 || fail "build: $(tail -n 20 "$work/build.log")"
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
echo "ok: $(basename "$zip") built again in another folder, libraries included, is the same, byte for byte"

# Neither build's folders are named in what ships.
python3 - "$zip" "$source_dir" "$deps_dir" "$work" <<'PY' || fail "a shipped file names a build folder"
import sys, zipfile
archive, folders = zipfile.ZipFile(sys.argv[1]), sys.argv[2:]
bad = [(i.filename, f) for i in archive.infolist() for f in folders
       if f.encode() in archive.read(i) or f.encode("utf-16-le") in archive.read(i)]
for name, folder in bad:
    print(f"{name} holds {folder}")
sys.exit(1 if bad else 0)
PY
echo "ok: no file in the zip names the source, build or libraries' folders"
