#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that every file of src/ includes only what its layer may see.

    python3 include_rules.py SRC_DIR

The layers, from the bottom up, and what each may include besides its own folder and the
standard library:
  the game      shell, then the games (bomb, cards), then common; each module the modules
                below it, and of the platform only graphics.hpp and console.hpp
  the core      src/platform: nothing else (no shared part, no host, no program)
  shared parts  src/hosts/shared: of the core only backend.hpp and keyboard_buffer.hpp
  hosts         src/hosts/sdl, headless, web: the core and the shared parts
  programs      src/app: anything
Never upward, never sideways between two hosts or the two games. A quoted include is found as
the compiler finds it: beside the file, under src/, then in the layers' folders. A new folder
in src/ must be given its place here. Prints every breach, naming the rule, and exits 1 if
there is any. The build runs this before it compiles anything.
"""

import os
import re
import sys

PLATFORM_HEADERS = {"graphics.hpp", "console.hpp"}
SHARED_MAY_SEE = {"backend.hpp", "keyboard_buffer.hpp"}
# What each game module may include besides itself, the two platform headers and the standard
# library.
BELOW = {
    "shell": {"bomb", "cards", "common"},
    "bomb": {"common"},
    "cards": {"common"},
    "common": set(),
}
CORE = "platform"
SHARED = "hosts/shared"
HOSTS = {"hosts/sdl", "hosts/headless", "hosts/web"}
PROGRAMS = "app"
FOLDERS = set(BELOW) | {CORE, SHARED, PROGRAMS} | HOSTS
# Where a bare name is looked for after the including file's own folder, as the include
# folders of the build give them.
SEARCH = [CORE, SHARED, "hosts/sdl", "hosts/headless", "hosts/web", PROGRAMS]
# Headers the build writes (not in src/), and the layer they belong to.
GENERATED = {"version.hpp": PROGRAMS}
# Libraries of the hosts, which the core may not use.
HOST_LIBRARIES = re.compile(r"^(SDL|png|windows\.h|emscripten)", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')


def layer_of(folder):
    if folder in BELOW:
        return "game"
    if folder == CORE:
        return "core"
    if folder == SHARED:
        return "shared"
    if folder in HOSTS:
        return "host"
    if folder == PROGRAMS:
        return "program"
    return None


def resolve(src, folder, name):
    """The src/ folder that holds the header a quoted include of folder names, or None."""
    candidates = [os.path.join(folder, name)]
    if "/" in name:
        candidates.append(name)
    else:
        candidates += [os.path.join(f, name) for f in SEARCH]
    for c in candidates:
        path = os.path.normpath(os.path.join(src, c))
        if os.path.isfile(path):
            rel = os.path.relpath(os.path.dirname(path), src).replace(os.sep, "/")
            return rel
    return GENERATED.get(os.path.basename(name))


def game_breach(module, name):
    if name in {"platform/" + h for h in PLATFORM_HEADERS}:
        return None
    if name.startswith("platform/"):
        return f'"{name}": the game sees only graphics.hpp and console.hpp of the platform'
    folder = name.split("/")[0] if "/" in name else None
    if folder is None:
        return f'"{name}": name the module folder (a bare name may reach a platform header)'
    if folder == module or folder in BELOW[module]:
        return None
    if folder in BELOW:
        return f'"{name}": {module} may not depend on {folder}'
    return f'"{name}" is outside the game and the two platform headers'


def breach(src, folder, line):
    """Why this source line of a file in src/folder breaks the rules, or None."""
    m = INCLUDE.match(line)
    if not m:
        return None
    quote, name = m.groups()
    layer = layer_of(folder)
    if quote == "<":
        if layer == "game" and ("." in name or "/" in name):
            return f"<{name}> is not a standard C++ header: the game uses only the C++ library"
        if layer == "core" and HOST_LIBRARIES.match(name):
            return f"<{name}>: the core uses no host's library; the hosts and their parts do"
        return None
    if layer == "game":
        return game_breach(folder, name)
    target = resolve(src, folder, name)
    if target is None:
        return f'"{name}": no such header in src/'
    if target == folder or layer == "program":
        return None
    target_layer = layer_of(target)
    base = os.path.basename(name)
    if layer == "core":
        return f'"{name}" is in src/{target}: the core includes no shared part, host or program'
    if layer == "shared":
        if target == CORE and base in SHARED_MAY_SEE:
            return None
        if target == CORE:
            return (f'"{name}": a shared part sees only backend.hpp and keyboard_buffer.hpp '
                    "of the core")
        return f'"{name}" is in src/{target}: a shared part includes no host, program or game'
    # a host
    if target in (CORE, SHARED):
        return None
    if target_layer == "host":
        return f'"{name}" is in src/{target}: a host does not include another host'
    if target_layer == "program":
        return f'"{name}" is in src/{target}: a host includes no program; a program wires it'
    return f'"{name}" is in src/{target}: a host does not include the game; a program starts it'


def check(src):
    problems = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        folder = os.path.relpath(root, src).replace(os.sep, "/")
        sources = [f for f in sorted(files) if f.endswith((".cpp", ".hpp"))]
        if folder == ".":
            continue
        if folder not in FOLDERS:
            if sources or not any(f.startswith(folder + "/") for f in FOLDERS):
                problems.append(f"{os.path.join(src, folder)}: a folder the include rules "
                                "do not know")
            continue
        for name in sources:
            path = os.path.join(root, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    why = breach(src, folder, line)
                    if why:
                        problems.append(f"{path}:{number}: {why}")
    for folder in sorted(FOLDERS):
        if not os.path.isdir(os.path.join(src, folder)):
            problems.append(f"{os.path.join(src, folder)}: missing")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print("include rules: see tools/include_rules.py for who may include whom")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
