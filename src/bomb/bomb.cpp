#include "bomb/bomb.hpp"

int16_t money;

void choose_difficulty() {}
