#include "cards/cards.hpp"

void play_card_game() {}
