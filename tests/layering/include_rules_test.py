#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Test: layering.include_rules
"""The include rules' own cases: which include lines each folder may and may not hold, and the
tree as it stands keeps them."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SRC = os.path.join(ROOT, "src")
sys.path.insert(0, os.path.join(ROOT, "tools"))
import include_rules  # noqa: E402

CASES = [
    # folder, line, allowed
    ("bomb", '#include "platform/graphics.hpp"', True),
    ("cards", '#  include "platform/console.hpp"', True),
    ("common", "#include <cstdint>", True),
    ("shell", '#include "bomb/bomb.hpp"', True),
    ("shell", '#include "common/screens.hpp"', True),
    ("bomb", '#include "common/money.hpp"', True),
    ("bomb", '#include "bomb/bomb.hpp"', True),
    ("bomb", "int x = 1;  // #include \"platform/surface.hpp\" in a comment", True),
    ("bomb", '#include "platform/surface.hpp"', False),
    ("cards", '#include "platform/backend.hpp"', False),
    ("common", '#include "surface.hpp"', False),
    ("bomb", '#include "shell/shell.hpp"', False),
    ("common", '#include "bomb/bomb.hpp"', False),
    ("bomb", '#include "cards/cards.hpp"', False),
    ("cards", '#include "app/main_sdl.cpp"', False),
    ("shell", "#include <SDL2/SDL.h>", False),
    ("shell", "#include <png.h>", False),
    # the core
    ("platform", '#include "surface.hpp"', True),
    ("platform", "#include <unistd.h>", True),
    ("platform", '#include "pc_keyboard.hpp"', False),
    ("platform", '#include "sdl_video.hpp"', False),
    ("platform", '#include "../hosts/sdl/sdl_video.hpp"', False),
    ("platform", '#include "options.hpp"', False),
    ("platform", "#include <SDL.h>", False),
    # the shared parts
    ("hosts/shared", '#include "backend.hpp"', True),
    ("hosts/shared", '#include "keyboard_buffer.hpp"', True),
    ("hosts/shared", '#include "file_names.hpp"', True),
    ("hosts/shared", '#include "surface.hpp"', False),
    ("hosts/shared", '#include "runtime.hpp"', False),
    ("hosts/shared", '#include "headless_backend.hpp"', False),
    ("hosts/shared", '#include "settings.hpp"', False),
    ("hosts/shared", "#include <png.h>", True),
    # the hosts
    ("hosts/sdl", '#include "runtime.hpp"', True),
    ("hosts/sdl", '#include "pc_keyboard.hpp"', True),
    ("hosts/sdl", "#include <SDL.h>", True),
    ("hosts/sdl", '#include "headless_backend.hpp"', False),
    ("hosts/headless", '#include "options.hpp"', False),
    ("hosts/web", '#include "shell/shell.hpp"', False),
    ("hosts/sdl", '#include "version.hpp"', False),
    ("hosts/sdl", '#include "no_such_header.hpp"', False),
    # the programs
    ("app", '#include "sdl_backend.hpp"', True),
    ("app", '#include "shell/shell.hpp"', True),
    ("app", '#include "version.hpp"', True),
]


class include_rules_cases(unittest.TestCase):
    def test_cases(self):
        for folder, line, allowed in CASES:
            with self.subTest(folder=folder, line=line):
                why = include_rules.breach(SRC, folder, line)
                self.assertEqual(why is None, allowed, why)

    def test_the_tree_keeps_the_rules(self):
        self.assertEqual(include_rules.check(SRC), [])

    def test_an_unknown_folder_is_refused(self):
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "src")
            shutil.copytree(SRC, copy)
            os.makedirs(os.path.join(copy, "hosts", "tv"))
            with open(os.path.join(copy, "hosts", "tv", "tv.cpp"), "w") as f:
                f.write("int x;\n")
            problems = include_rules.check(copy)
            self.assertEqual(len(problems), 1)
            self.assertIn("a folder the include rules do not know", problems[0])

    def test_a_breach_fails_the_command_naming_the_rule(self):
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "src")
            shutil.copytree(SRC, copy)
            with open(os.path.join(copy, "hosts", "sdl", "sdl_events.cpp"), "a") as f:
                f.write('#include "settings.hpp"\n')
            run = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "include_rules.py"),
                                  copy], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertIn("sdl_events.cpp", run.stdout)
            self.assertIn("a host includes no program", run.stdout)


if __name__ == "__main__":
    unittest.main()
