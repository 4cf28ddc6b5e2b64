#!/bin/bash
# SPDX-License-Identifier: MIT
# The whole test suite on two busy cores, several times: six busy loops pinned to CPUs 0 and 1
# while ctest runs pinned to the same two; prints how often each test passed.
#   scripts/test-under-load.sh [BUILD_DIR [ROUNDS [CTEST_ARGS...]]]
# CPUS and LOOPS in the environment choose other cores and another number of loops.
set -u
build=$(cd "${1:-build}" && pwd) || exit 2
rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
cpus=${CPUS:-0,1}
loops=${LOOPS:-6}
results=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-load.XXXXXX")
busy=()
stop_loops() {
    local pid
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
}
trap stop_loops EXIT
for _ in $(seq "$loops"); do
    taskset -c "$cpus" bash -c 'while :; do :; done' &
    busy+=($!)
done
jobs=$(taskset -c "$cpus" nproc)
for round in $(seq "$rounds"); do
    echo "round $round of $rounds: ctest -j $jobs on CPUs $cpus beside $loops busy loops"
    (cd "$build" && taskset -c "$cpus" ctest -j "$jobs" --output-on-failure \
        --output-junit "$results/round-$round.xml" "$@" >"$results/round-$round.log" 2>&1)
    grep -E 'tests passed|Failed|\*\*\*' "$results/round-$round.log" | grep -v '^ *[0-9]*/' | head -n 20
done
stop_loops
# Per test: passes out of rounds, from the JUnit files ctest wrote.
python3 - "$results" "$rounds" <<'EOF'
import glob, sys, xml.etree.ElementTree as et
counts = {}
for path in sorted(glob.glob(sys.argv[1] + "/round-*.xml")):
    for case in et.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        passed = case.get("status") == "run" and case.find("failure") is None
        counts.setdefault(name, []).append(passed)
failing = {n: v for n, v in counts.items() if not all(v)}
e2e = sorted(n for n in counts if n.startswith("e2e."))
print(f"{len(counts)} tests, {sys.argv[2]} rounds")
for name in e2e + sorted(set(failing) - set(e2e)):
    print(f"  {name:40} passed {sum(counts[name])} of {len(counts[name])}")
EOF
echo "logs in $results"
