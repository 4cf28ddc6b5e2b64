#!/bin/bash
# SPDX-License-Identifier: MIT
# tests/registry.cmake on a scratch project: the lines of a file's opening comment become its
# tests' names, commands and properties (an end-to-end script with none, a browser file's
# cases one test each, and one per engine with the engine's label where the name holds
# @ENGINE@, the layer's label and time-out unless the file names others), a test
# registered the older way by its own add_test is kept, and configuring fails, naming the
# file, on a script that no test runs and on a browser case written another way.
#   registry_test.sh SOURCE_DIR
# Test: registry.declarations @SOURCE@
set -u
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-registry.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/e2e/common.sh"
command -v cmake >/dev/null || fail "cmake is not installed"

project=$work/project
mkdir -p "$project/tests/e2e" "$project/tests/windows" "$project/tests/web"
cat >"$project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(scratch NONE)
enable_testing()
add_executable(boltramixen IMPORTED)
set_target_properties(boltramixen PROPERTIES IMPORTED_LOCATION /bin/true)
add_executable(boltramixen-replay IMPORTED)
set_target_properties(boltramixen-replay PROPERTIES IMPORTED_LOCATION /bin/false)
set(NODE_PROGRAM node)
set(BOLTRAMIXEN_WEB_BUILD /web)
include($source_dir/tests/registry.cmake)
add_test(NAME windows.old COMMAND bash \${CMAKE_SOURCE_DIR}/tests/windows/old_wine.sh)
boltramixen_register_scripts(\${CMAKE_SOURCE_DIR}/tests \${CMAKE_SOURCE_DIR}/tests/*
                             \${CMAKE_SOURCE_DIR}/CMakeLists)
EOF
printf '# one\n# Labels: package slow\n# Processors: 3  (why)\n# Lock: lock_a  (why)\n# Lock: lock_b  (why)\n# Timeout: 77\nsource "$(dirname "$0")/lib.sh"\n' \
    >"$project/tests/e2e/one_e2e.sh"
printf '# helpers\n' >"$project/tests/e2e/lib.sh"
printf '# two\n' >"$project/tests/e2e/two_e2e.sh"
printf '# new\n#   new_wine.sh ZIP\n# Test: windows.new @SOURCE@ plain\n# Needs: fix_a fix_b\n# Environment: JOBS=4\n# Cost: 9  (why)\n' \
    >"$project/tests/windows/new_wine.sh"
printf '# old, registered by hand\n' >"$project/tests/windows/old_wine.sh"
printf '# Test: windows.old\n# registered by hand as well: the hand wins\n' >"$project/tests/windows/old_twin.sh"
printf '// cases\n// Test: web.@CASE@ --site @WEB_BUILD@ @CASE@\n// Needs: site\nconst cases = {};\ncases.alpha = 1;\ncases.beta_2 = async () => {\n};\n' \
    >"$project/tests/web/cases.mjs"
printf '// engines\n// Test: web.@ENGINE@.@CASE@ --engine @ENGINE@ @CASE@\n// Labels: slow\nconst cases = {};\ncases.gamma = 1;\n' \
    >"$project/tests/web/engines.mjs"
printf '#!/usr/bin/env python3\n# Test: tree.check\n' >"$project/tests/check.py"

configure() {
    rm -rf "$work/build"
    cmake -S "$project" -B "$work/build" >"$work/configure.log" 2>&1
}
configure || { cat "$work/configure.log" >&2; fail "the scratch project does not configure"; }
(cd "$work/build" && ctest --show-only=json-v1) >"$work/tests.json" ||
    fail "ctest --show-only failed"
python3 - "$work/tests.json" "$project" "$work/build" <<'EOF' || fail "the registered tests differ (above)"
import json, os, sys
tests = {t["name"]: t for t in json.load(open(sys.argv[1]))["tests"]}
project, build = sys.argv[2:4]
def props(name):
    p = {x["name"]: x["value"] for x in tests[name].get("properties", [])}
    p.pop("WORKING_DIRECTORY", None)
    return p
want = {
    "e2e.one_e2e": (["bash", f"{project}/tests/e2e/one_e2e.sh", "/bin/true", "/bin/false"],
                    {"LABELS": ["package", "slow"], "TIMEOUT": 77.0, "PROCESSORS": 3,
                     "RESOURCE_LOCK": ["lock_a", "lock_b"], "SKIP_RETURN_CODE": 77}),
    "e2e.two_e2e": (["bash", f"{project}/tests/e2e/two_e2e.sh", "/bin/true", "/bin/false"],
                    {"LABELS": ["e2e"], "TIMEOUT": 120.0, "SKIP_RETURN_CODE": 77}),
    "windows.new": (["bash", f"{project}/tests/windows/new_wine.sh", project, "plain"],
                    {"LABELS": ["windows"], "TIMEOUT": 300.0, "FIXTURES_REQUIRED": ["fix_a", "fix_b"],
                     "ENVIRONMENT": ["JOBS=4"], "COST": 9.0, "SKIP_RETURN_CODE": 77}),
    "windows.old": (["bash", f"{project}/tests/windows/old_wine.sh"], {}),
    "web.alpha": (["node", f"{project}/tests/web/cases.mjs", "--site", "/web", "alpha"],
                  {"LABELS": ["browser"], "TIMEOUT": 180.0, "FIXTURES_REQUIRED": ["site"],
                   "SKIP_RETURN_CODE": 77}),
    "web.beta_2": (["node", f"{project}/tests/web/cases.mjs", "--site", "/web", "beta_2"],
                   {"LABELS": ["browser"], "TIMEOUT": 180.0, "FIXTURES_REQUIRED": ["site"],
                    "SKIP_RETURN_CODE": 77}),
    "tree.check": (["python3", f"{project}/tests/check.py"],
                   {"LABELS": ["check"], "TIMEOUT": 300.0, "SKIP_RETURN_CODE": 77}),
}
for engine in ["chromium", "firefox", "webkit"]:
    want[f"web.{engine}.gamma"] = (["node", f"{project}/tests/web/engines.mjs", "--engine", engine, "gamma"],
                                   {"LABELS": sorted(["browser", "slow", engine]), "TIMEOUT": 180.0,
                                    "SKIP_RETURN_CODE": 77})
# Every declared test has first on its PATH a folder whose python3 is the build's Python.
path = f"{build}/test-path"
for name, (command, properties) in want.items():
    if properties:
        properties["ENVIRONMENT_MODIFICATION"] = [f"PATH=path_list_prepend:{path}"]
bad = False
if not os.access(f"{path}/python3", os.X_OK):
    print(f"no python3 in {path}"); bad = True
if sorted(tests) != sorted(want):
    print(f"tests {sorted(tests)}, want {sorted(want)}"); bad = True
for name, (command, properties) in want.items():
    if name not in tests:
        continue
    got = [c.rsplit("/", 1)[-1] if c.endswith(("/node", "/python3", "/bash")) else c
           for c in tests[name]["command"]]
    if got != command:
        print(f"{name}: command {got}, want {command}"); bad = True
    p = props(name)
    p.pop("DEPENDS", None)
    if p != properties:
        print(f"{name}: properties {p}, want {properties}"); bad = True
sys.exit(1 if bad else 0)
EOF

# Files that would hold a test ctest never runs.
refused() {  # FILE CONTENT WANTED_MESSAGE
    printf '%b' "$2" >"$project/$1"
    if configure; then
        fail_later "$1: configuring passed, want it refused"
    elif ! tr -s ' \n' ' ' <"$work/configure.log" | grep -qF "$3"; then
        cat "$work/configure.log" >&2
        fail_later "$1: refused without \"$3\""
    fi
    rm "$project/$1"
}
refused tests/windows/stray_wine.sh '# a test nobody runs\n' "tests/windows/stray_wine.sh declares no test"
refused tests/e2e/helper.py '# a helper nobody imports\n' "tests/e2e/helper.py declares no test"
cp "$project/tests/web/cases.mjs" "$work/cases.mjs"
refused tests/web/cases.mjs "$(cat "$work/cases.mjs")\ncases['gamma'] = 1;\n" "write a case as"
refused tests/web/cases.mjs '// Test: web.@CASE@\nconst cases = {};\n' "defines no"
cp "$work/cases.mjs" "$project/tests/web/cases.mjs"
configure || fail "the scratch project no longer configures once the refused files are gone"
exit_if_failed
