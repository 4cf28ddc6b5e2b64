#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The include rules' own cases: which include lines each module may and may not hold."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_rules  # noqa: E402

CASES = [
    # module, line, allowed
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
]


class include_rules_cases(unittest.TestCase):
    def test_cases(self):
        for module, line, allowed in CASES:
            with self.subTest(module=module, line=line):
                self.assertEqual(include_rules.breach(module, line) is None, allowed)

    def test_the_game_keeps_the_rules(self):
        src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
        self.assertEqual(include_rules.check(src), [])


if __name__ == "__main__":
    unittest.main()
