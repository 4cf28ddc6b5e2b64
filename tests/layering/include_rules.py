#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the game's code includes only what its layer may see.

    python3 include_rules.py SRC_DIR

The game's modules stand in one order: shell, then the games (bomb, cards), then common,
then the two platform headers the game is written against (graphics.hpp, console.hpp). A
module may include its own headers and those of the modules below it, the two platform
headers and the standard library; nothing else (no other platform header, no host library,
no sideways include between the two games). A new folder in src/ must be given its place here.
Prints every breach and exits 1 if there is any.
"""

import os
import re
import sys

PLATFORM_HEADERS = {"platform/graphics.hpp", "platform/console.hpp"}
# What each module may include besides itself, the platform headers and the standard library.
BELOW = {
    "shell": {"bomb", "cards", "common"},
    "bomb": {"common"},
    "cards": {"common"},
    "common": set(),
}
# The folders of src/ that are not the game: the platform and hosts, the programs' mains, and
# the browser's host.
NOT_GAME = {"platform", "app", "web"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')


def breach(module, line):
    """Why this source line of the module breaks the rules, or None when it keeps them."""
    m = INCLUDE.match(line)
    if not m:
        return None
    quote, name = m.groups()
    if quote == "<":
        # Standard C++ headers have neither an extension nor a folder.
        if "." in name or "/" in name:
            return f"<{name}> is not a standard C++ header"
        return None
    if name in PLATFORM_HEADERS:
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


def check(src):
    problems = []
    for folder in sorted(os.listdir(src)):
        known = folder in BELOW or folder in NOT_GAME
        if os.path.isdir(os.path.join(src, folder)) and not known:
            problems.append(f"{os.path.join(src, folder)}: a folder the include rules do not know")
    for module in sorted(BELOW):
        folder = os.path.join(src, module)
        if not os.path.isdir(folder):
            problems.append(f"{folder}: missing")
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    why = breach(module, line)
                    if why:
                        problems.append(f"{path}:{number}: {why}")
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
