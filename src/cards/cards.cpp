// SPDX-License-Identifier: MIT
// The three-card game: covered cards, the choice, the deal and the verdict.
#include "cards/cards.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.hpp"
#include "platform/graphics.hpp"

namespace {
char card_choice;
uint8_t card_values[3];
std::string card_texts[3];
uint8_t card;  // card number, 1 to 3

// The line for a chosen card that alone holds the highest value, by card.
constexpr std::string_view winner_lines[3] = {
    "Az 1. kartya volt a legnagyobb!",
    "A 2. kartya volt a legnagyobb!",
    "A 3. kartya volt a legnagyobb!",
};

// The verdict for card_choice: v is the chosen card's value, a and b the other two.
void draw_verdict() {
    const uint8_t chosen = static_cast<uint8_t>(card_choice - '1');
    const uint8_t v = card_values[chosen];
    const uint8_t a = card_values[(chosen + 1) % 3];
    const uint8_t b = card_values[(chosen + 2) % 3];
    if (a > v || b > v) outtextxy(10, 300, "Sajnos rossz szamra tippeltel");
    if (v > a && v > b) outtextxy(10, 300, winner_lines[chosen]);
    if ((v == a && v > b) || (v == b && v > a)) outtextxy(10, 310, "DE dontetlen");
}
}  // namespace

void reveal_cards() {
    cleardevice();
    randomize();
    outtextxy(100, 30, "Nezzuk az eredmenyeket!");
    for (card = 1; card <= 3; ++card) {
        card_values[card - 1] = static_cast<uint8_t>(random(10) + 1);
        card_texts[card - 1] = number_text(card_values[card - 1]);
        outtextxy(100 * card + 10, 110, card_texts[card - 1]);
    }
    for (card = 1; card <= 3; ++card) rectangle(100 * card, 100, 100 * card + 50, 200);
    draw_verdict();
    outtextxy(10, 330, "1:Bomber!, 2:Ujrainditas, 3:Kilepes");
}

void play_card_game() {
    cleardevice();
    setbkcolor(2);
    // Code page 437: 0xA0 is a-acute, 0x82 e-acute, 0x94 o-diaeresis.
    outtextxy(100, 20,
              "Tippelj! Melyik k\xA0"
              "rtya \x82"
              "ri a legt\x94"
              "bbet?");
    setfillstyle(xhatch_fill, getmaxcolor());
    for (card = 1; card <= 3; ++card) bar(100 * card, 100, 100 * card + 50, 200);
    outtextxy(100, 210, "1.kartya");
    outtextxy(200, 210, "2.kartya");
    outtextxy(300, 210, "3.kartya");
    card_choice = read_key();
    if (card_choice == '1' || card_choice == '2' || card_choice == '3') reveal_cards();
    // Leave the waiting key for the main menu of the next pass.
    while (!key_pressed()) {
    }
}
