// SPDX-License-Identifier: MIT
// The three-card game.
#pragma once

// Covered cards, the choice, the deal, the reveal and the verdict; returns once a key is
// waiting and leaves that key for the main menu.
void play_card_game();
// Deals the three cards anew, shows them and draws the verdict for the card chosen.
void reveal_cards();
