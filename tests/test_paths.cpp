// SPDX-License-Identifier: MIT
// Where the programs under test and the source tree are, as the build gives them.
#include "test_support.hpp"

std::string replay_binary() {
    return REPLAY_BINARY;
}
std::string game_binary() {
    return GAME_BINARY;
}
std::string source_dir() {
    return SOURCE_DIR;
}
