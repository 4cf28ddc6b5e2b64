// SPDX-License-Identifier: MIT
// man_glossary: the manual page with the glossary's rows in it, at the build. Copies IN to OUT,
// the line ".\" glossary rows" replaced by the glossary as roff paragraphs.
//   man_glossary IN OUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "captions.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: man_glossary IN OUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "man_glossary: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string marker = ".\\\" glossary rows";
    std::ostringstream out;
    bool placed = false;
    for (std::string line; std::getline(in, line);) {
        if (line == marker) {
            out << platform::glossary_roff();
            placed = true;
        } else {
            out << line << '\n';
        }
    }
    if (!placed) {
        std::fprintf(stderr, "man_glossary: no line '%s' in %s\n", marker.c_str(), argv[1]);
        return 1;
    }
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    if (!file.flush()) {
        std::fprintf(stderr, "man_glossary: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
