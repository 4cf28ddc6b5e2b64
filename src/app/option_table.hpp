// SPDX-License-Identifier: MIT
// A program's options as one table, from which getopt_long's arrays and the --help lines are
// made, so that the two programs' command lines are parsed and described the same way.
#pragma once

#include <getopt.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct option_spec {
    const char* name;
    int value;  // the short option's letter, or 256 and up for an option with no short form
    int has_arg;
    const char* argument;  // its name in --help
    const char* help;
};

// getopt_long's long options (ending in the empty entry) and its short-option string, which
// starts with ':' so that a missing value is reported as ':', not '?'.
struct getopt_arrays {
    std::vector<option> longs;
    std::string shorts = ":";

    explicit getopt_arrays(std::span<const option_spec> table) {
        for (const option_spec& spec : table) {
            longs.push_back({spec.name, spec.has_arg, nullptr, spec.value});
            if (spec.value < 256) {
                shorts += static_cast<char>(spec.value);
                if (spec.has_arg == required_argument) shorts += ':';
            }
        }
        longs.push_back({nullptr, 0, nullptr, 0});
    }
};

// One option's --help line: "  -h, --help", padded to width, then the description; with width
// 0, for a proportional font, "-h, --help: " and the description, unpadded.
inline std::string option_line(const option_spec& spec, int width) {
    std::string left = spec.value < 256 ? std::string("-") + static_cast<char>(spec.value) + ", "
                                        : std::string(width > 0 ? "    " : "");
    left += std::string("--") + spec.name;
    if (spec.argument) left += std::string("=") + spec.argument;
    if (width == 0) return left + ": " + spec.help + "\n";
    if (static_cast<int>(left.size()) < width) left.resize(width, ' ');
    return "  " + left + " " + spec.help + "\n";
}

// The --help lines of every option, in the table's order.
inline void print_option_lines(std::FILE* out, std::span<const option_spec> table, int width) {
    for (const option_spec& spec : table) std::fputs(option_line(spec, width).c_str(), out);
}

// A command line refused: the problem in one line, then the hint to --help, as GNU programs
// write them.
inline void print_refusal(std::FILE* err, const char* program, const std::string& problem) {
    std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", program, problem.c_str(),
                 program);
}

}  // namespace platform
