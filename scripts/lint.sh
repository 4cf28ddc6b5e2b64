#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis: clang-tidy with the checks of .clang-tidy over every tracked C++ source, each
# with the flags of the first given build that compiles it (its compile_commands.json); any
# finding fails, and so does a tracked source that no given build compiles. The generated fonts
# are left out. The native builds are analysed with clang-tidy 14; the cross builds with
# clang-tidy 19 and their target, since clang 14 cannot parse the wasm build's libc++ 19 (the
# Windows build takes the same tool, so the two cross builds read alike).
#   scripts/lint.sh JOBS BUILD_DIR...
# A clean result is kept in a cache, ${XDG_CACHE_HOME:-$HOME/.cache}/boltramixen/clang-tidy (in
# the first build's folder when that cannot be written), under the hash of what decides it: the
# source preprocessed by the same version of clang with the same flags (so every header it
# reads), those flags, .clang-tidy and the tool's version, with the checkout's folder and the
# version the build writes (its commit's name) each written as one name, so that clones and
# commits share results. A source with findings is analysed again every time.
# BOLTRAMIXEN_CACHE=off analyses every source.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$1
shift
for build in "$@"; do
    [ -f "$build/compile_commands.json" ] ||
        { echo "lint: $build/compile_commands.json missing; build first" >&2; exit 1; }
done
exec python3 - "$jobs" "$@" <<'PY'
import concurrent.futures, hashlib, json, os, shlex, subprocess, sys, tempfile

jobs, builds = int(sys.argv[1]), sys.argv[2:]
root = os.getcwd()
tracked = sorted(f for f in subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True,
                                           text=True, check=True).stdout.split()
                 if f != "src/platform/fonts_data.cpp")

def cache_folder():
    if os.environ.get("BOLTRAMIXEN_CACHE") == "off":
        return None
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.environ["HOME"], ".cache")
    for folder in (os.path.join(base, "boltramixen", "clang-tidy"),
                   os.path.join(os.path.abspath(builds[0]), "clang-tidy-cache")):
        try:
            os.makedirs(folder, exist_ok=True)
            if os.access(folder, os.W_OK):
                return folder
        except OSError:
            pass
    return None

cache = cache_folder()
config = open(".clang-tidy", "rb").read()

def tool_for(entry_args):
    """clang-tidy, the clang that preprocesses alike, and the extra arguments for a build."""
    compiler = os.path.basename(entry_args[0])
    if "mingw32" in compiler:
        # GCC-only warning options (-Wno-restrict) are not clang's to know.
        return "clang-tidy-19", "clang++-19", ["--target=x86_64-w64-mingw32",
                                               "-Wno-unknown-warning-option"]
    if "-19" in compiler or any(a.startswith("--target=wasm") for a in entry_args):
        return "clang-tidy-19", "clang++-19", []
    return "clang-tidy-14", "clang++-14", []

versions = {}
def version(tool):
    if tool not in versions:
        versions[tool] = subprocess.run([tool, "--version"], capture_output=True, text=True,
                                        check=True).stdout
    return versions[tool]

# Each tracked source once, from the first build that compiles it.
chosen = {}
for build in builds:
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        rel = os.path.relpath(path, root)
        if rel in tracked and rel not in chosen:
            args = entry.get("arguments") or shlex.split(entry["command"])
            chosen[rel] = (build, entry["directory"], args)

version_texts = {}
def version_text(build):
    """The version a build's generated/version.hpp says, None without one."""
    if build not in version_texts:
        version_texts[build] = None
        try:
            for line in open(os.path.join(build, "generated", "version.hpp"), "rb"):
                if line.startswith(b"#define BOLTRAMIXEN_VERSION "):
                    version_texts[build] = line.split(b" ", 2)[2].strip().strip(b'"')
        except OSError:
            pass
    return version_texts[build]

def key_of(rel, build, directory, args):
    tidy, clang, extra = tool_for(args)
    # The compile's flags without its output, preprocessed by clang instead of compiling.
    flags, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a == "-c" or a.startswith("-o"):
            continue
        flags.append(a)
    pre = subprocess.run([clang, "-E", "-w"] + extra + flags + ["-o", "-"], cwd=directory,
                         capture_output=True)
    if pre.returncode != 0:
        return None
    text = pre.stdout
    # The version the build writes (the commit's name) is text in strings that no check reads
    # (GoogleTest's messages quote it again): written as one name, so that a new commit does
    # not analyse again every source that says it.
    said = version_text(build)
    if said:
        text = text.replace(said, b"@VERSION@")
    h = hashlib.sha256()
    for part in (version(tidy).encode(), config, "\0".join(extra + flags).encode(),
                 text, rel.encode()):
        h.update(part.replace(root.encode(), b"@ROOT@"))
        h.update(b"\0\0")
    return h.hexdigest()

def analyse(rel):
    build, directory, args = chosen[rel]
    tidy, _, extra = tool_for(args)
    key = key_of(rel, build, directory, args) if cache else None
    if key and os.path.exists(os.path.join(cache, key)):
        return rel, 0, "", True
    run = subprocess.run([tidy, "-p", build, "--quiet"] + ["--extra-arg=" + e for e in extra]
                         + [rel], capture_output=True, text=True)
    out = run.stdout + "".join(l + "\n" for l in run.stderr.splitlines()
                               if not l.endswith(" warnings generated.")
                               and not l.endswith(" warning generated."))
    if run.returncode == 0 and not run.stdout.strip() and key:
        # Written whole, then renamed: another clone never reads half a result.
        fd, tmp = tempfile.mkstemp(dir=cache)
        with os.fdopen(fd, "w") as f:
            f.write(f"{rel}: clean\n")
        os.replace(tmp, os.path.join(cache, key))
    return rel, run.returncode, out, False

status, cached = 0, 0
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for rel, code, out, hit in pool.map(analyse, sorted(chosen)):
        cached += hit
        if out.strip():
            sys.stdout.write(out)
        if code != 0:
            status = 1
            print(f"lint: {rel}: clang-tidy failed ({code})", file=sys.stderr)
missing = [f for f in tracked if f not in chosen]
for f in missing:
    print(f"lint: {f} is compiled by none of {' '.join(builds)}, so not analysed", file=sys.stderr)
print(f"lint: {len(chosen)} sources analysed, {cached} of them clean before with the same "
      f"preprocessed text, flags, .clang-tidy and tool")
sys.exit(1 if status or missing else 0)
PY
