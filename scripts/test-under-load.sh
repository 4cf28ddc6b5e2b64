#!/bin/bash
# SPDX-License-Identifier: MIT
# Tests on two busy cores: six busy loops pinned to CPUs 0 and 1 while ctest runs pinned to the
# same two; prints how often each test passed.
#   scripts/test-under-load.sh [BUILD_DIR [ROUNDS [CTEST_ARGS...]]]
#       the whole suite (or the part CTEST_ARGS choose, -R e2e) ROUNDS times
#   scripts/test-under-load.sh --each RUNS[xAT_ONCE] BUILD_DIR TEST...
#       each named test RUNS times, AT_ONCE copies at a time (default 20x4), its fixtures set up
#       once before; the logs of failed runs are kept
# CPUS and LOOPS in the environment choose other cores and another number of loops; ctest runs
# TEST_JOBS tests at once, by default twice as many as CPUS has cores, as make test does.
set -u
each=
if [ "${1:-}" = --each ]; then
    each=${2:?--each needs RUNS[xAT_ONCE]}
    shift 2
fi
build=$(cd "${1:-build}" && pwd) || exit 2
cpus=${CPUS:-0,1}
loops=${LOOPS:-6}
results=$(mktemp -d "${TMPDIR:-/tmp}/boltramixen-load.XXXXXX")
busy=()
stop_loops() {
    local pid
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
    busy=()
}
trap stop_loops EXIT
start_loops() {
    for _ in $(seq "$loops"); do
        taskset -c "$cpus" bash -c 'while :; do :; done' &
        busy+=($!)
    done
}

if [ -n "$each" ]; then
    shift
    [ $# -gt 0 ] || { echo "test-under-load.sh: --each needs test names" >&2; exit 2; }
    runs=${each%x*}
    at_once=4
    [ "$each" = "$runs" ] || at_once=${each#*x}
    status=0
    for name in "$@"; do
        (cd "$build" && ctest -N -R "^${name}\$" | grep -q 'Total Tests: [1-9]') || {
            echo "test-under-load.sh: no test named $name in $build" >&2
            exit 2
        }
        # One run unloaded first, with its fixtures (the site, the Windows zip), which the loaded
        # copies then share; it is not counted.
        (cd "$build" && ctest -R "^${name}\$" --output-on-failure >"$results/$name.first.log" 2>&1) || {
            echo "  $name failed unloaded (with its fixtures), see $results/$name.first.log"
            status=1
            continue
        }
        start_loops
        passed=0 skipped=0 run=0
        while [ "$run" -lt "$runs" ]; do
            pids=()
            for _ in $(seq "$at_once"); do
                [ "$run" -lt "$runs" ] || break
                run=$((run + 1))
                log="$results/$name.$run.log"
                (cd "$build" && exec taskset -c "$cpus" ctest -R "^${name}\$" -FS '.*' -FC '.*' \
                    --output-on-failure --timeout 600 >"$log" 2>&1) &
                pids+=("$!:$log")
            done
            for entry in "${pids[@]}"; do
                if wait "${entry%%:*}"; then
                    # A skip ends with status 0 too: counted apart, never as a pass.
                    if grep -q '\*\*\*Skipped' "${entry#*:}"; then
                        skipped=$((skipped + 1))
                    else
                        passed=$((passed + 1))
                        rm -f "${entry#*:}"
                    fi
                fi
            done
        done
        stop_loops
        also=""
        [ "$skipped" -eq 0 ] || also=", skipped $skipped"
        echo "  $name passed $passed of $runs$also, $at_once at once on CPUs $cpus beside $loops busy loops"
        [ $((passed + skipped)) -eq "$runs" ] || status=1
    done
    echo "logs of failed runs in $results"
    exit "$status"
fi

rounds=${2:-3}
shift $(($# < 2 ? $# : 2))
start_loops
# As make test runs it: twice as many tests as cores (the Makefile's TEST_JOBS).
jobs=${TEST_JOBS:-$((2 * $(taskset -c "$cpus" nproc)))}
for round in $(seq "$rounds"); do
    echo "round $round of $rounds: ctest -j $jobs on CPUs $cpus beside $loops busy loops"
    (cd "$build" && taskset -c "$cpus" ctest -j "$jobs" --output-on-failure \
        --output-junit "$results/round-$round.xml" "$@" >"$results/round-$round.log" 2>&1)
    grep -E 'tests passed|Failed|\*\*\*' "$results/round-$round.log" | grep -v '^ *[0-9]*/' | head -n 20
done
stop_loops
# Per test: passes out of rounds, from the JUnit files ctest wrote.
python3 - "$results" "$rounds" <<'PY'
import glob, sys, xml.etree.ElementTree as et
counts = {}
for path in sorted(glob.glob(sys.argv[1] + "/round-*.xml")):
    for case in et.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        # A test that cannot run where it runs (its skip status) is skipped, not failed.
        result = ("skipped" if case.find("skipped") is not None
                  else "passed" if case.get("status") == "run" and case.find("failure") is None
                  else "failed")
        counts.setdefault(name, []).append(result)
failing = {n: v for n, v in counts.items() if "failed" in v}
odd = {n for n, v in counts.items() if "skipped" in v} | set(failing)
e2e = sorted(n for n in counts if n.startswith("e2e."))
print(f"{len(counts)} tests, {sys.argv[2]} rounds")
for name in e2e + sorted(odd - set(e2e)):
    v = counts[name]
    skipped = f", skipped {v.count('skipped')}" if "skipped" in v else ""
    print(f"  {name:40} passed {v.count('passed')} of {len(v)}{skipped}")
PY
echo "logs in $results"
