// SPDX-License-Identifier: MIT
// The bomb-code game: the difficulty table, guesses, hints, money and the play-again question.
#include "bomb/bomb.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/money.hpp"
#include "common/screens.hpp"
#include "platform/console.hpp"
#include "platform/graphics.hpp"

namespace {

// One row per difficulty key: its menu line, the secret code range 1..code_range, the highest
// guess that passes without the range error, and what a wrong and the right guess are worth.
struct difficulty_row {
    char key;
    int16_t menu_x, menu_y;
    std::string_view menu_line;
    uint16_t code_range;
    uint8_t highest_guess;
    int16_t penalty;
    int16_t reward;
};

constexpr difficulty_row difficulty_table[] = {
    {'1', 225, 220, "1 : Konnyu(1-88)", 88, 88, 100, 250},
    {'2', 225, 270, "2 : Kozepes(1-150) ", 150, 150, 100, 500},
    {'3', 225, 320, "3 : Nehez(1-250)", 250, 250, 150, 750},
};

char difficulty;
int16_t secret_code;
int16_t attempts;
uint8_t guess;      // the low 8 bits of the number typed
uint8_t message_y;  // y of the next hint line; wraps at 256
char replay_key;

// The table row of difficulty, or null for a key without one.
const difficulty_row* difficulty_entry() {
    for (const difficulty_row& row : difficulty_table)
        if (row.key == difficulty) return &row;
    return nullptr;
}

// Only called while difficulty holds a key of the table.
const difficulty_row& current_row() {
    return *difficulty_entry();
}

void advance_message_y() {
    message_y = static_cast<uint8_t>(message_y + 10);
}

void pick_secret_code() {
    secret_code = static_cast<int16_t>(1 + random(current_row().code_range));
}

void check_guess_range() {
    if (guess > current_row().highest_guess) outtextxy(220, 170, "ERROR: Rossz szam, usson ujat!");
    delay(100);
}

// The balance wraps modulo 65,536: the amount is applied in int, then cut back to 16 bits.
void charge_wrong_guess() {
    money = static_cast<int16_t>(money - current_row().penalty);
}

void reward_defusal() {
    money = static_cast<int16_t>(money + current_row().reward);
}

void count_attempt() {
    attempts = static_cast<int16_t>(attempts + 1);
}

void start_defusal() {
    clear_text_screen();
    cleardevice();
    randomize();
    pick_secret_code();
    if (money == 0) money = 1000;
    message_y = 2;
    attempts = 0;
    outtextxy(200, 1, "Talald ki a bomba kodjat!");
}

// Draws a hint at the next hint line, sounds its tone for its time and counts the guess.
void sound_hint(std::string_view text, uint16_t hertz, uint16_t milliseconds) {
    outtextxy(25, message_y, text);
    sound(hertz);
    delay(milliseconds);
    no_sound();
    count_attempt();
}

// Reads, checks and judges one guess, with its hint lines, tone and money.
void play_guess() {
    guess = static_cast<uint8_t>(read_number_line());
    check_guess_range();
    if (guess == secret_code) {
        sound_hint("Megvan, a bomba hatastalanitva!", 1000, 400);
        reward_defusal();
    } else {
        sound_hint(guess < secret_code ? "Nagyobbat!" : "Kisebbet!", 200, 200);
        charge_wrong_guess();
        advance_message_y();
    }
    advance_message_y();
    const int distance = std::abs(secret_code - guess);
    if (distance >= 1 && distance <= 10) {
        outtextxy(30, message_y, "Kozel vagy!");
        advance_message_y();
    }
}

void draw_report() {
    if (money == 0) outtextxy(220, 130, "Sajnos nincs tobb  penzed a hatastalanitashoz");
    outtextxy(220, 110, number_text(attempts));
    outtextxy(240, 110, "probalkozasod volt");
    outtextxy(220, 120, number_text(money));
    outtextxy(260, 120, "penzed van");
    outtextxy(220, 160, "Akarsz meg jatszani?(1=igen/2=nem)");
}

// Runs defusals at difficulty until the play-again question is answered with anything but '1'.
void play_defusal() {
    do {
        start_defusal();
        do {
            play_guess();
        } while (guess != secret_code && money != 0);
        draw_report();
        replay_key = read_key();
    } while (replay_key == '1');
    if (replay_key == '2') {
        show_title_screen();
        show_main_menu();
    }
}

}  // namespace

void choose_difficulty() {
    cleardevice();
    show_title_screen();
    for (const difficulty_row& row : difficulty_table)
        outtextxy(row.menu_x, row.menu_y, row.menu_line);
    settextstyle(small_font, horiz_dir, 4);
    outtextxy(205, 385, "Ird be a megfelelo kodot!");
    difficulty = read_key();
    if (!difficulty_entry()) return;
    outtextxy(390, 385, std::string(1, difficulty));
    delay(1000);
    cleardevice();
    play_defusal();
}
