// SPDX-License-Identifier: MIT
// Key storms: seeded random keys (every byte, extended keys, now and then Ctrl-Break) played
// through every screen of the game, while a model of the game read from its trace checks the
// invariants all the way: money is 1000 whenever the main menu waits, every hint line stands
// where message_y says (0 to 255), the three card values lie within 1 to 10, the report shows
// the balance and the guesses counted, the hints and the verdict fit the values.
//
// Each session runs the game in a forked child over a streaming host (a virtual clock like the
// replay's), which types the keys as the game comes to wait for them, biased so that the game
// keeps playing. The same session is then run through boltramixen-replay from its recorded
// keys and random values, and must give the very same trace. A session ends the way the game
// ends (0, 106, 255) or when its keys run out (99); the storm goes on with the next one.
//
// BOLTRAMIXEN_STORM_KEYS sets the number of keys of the storm (default 1,000,000; smaller
// under the sanitizers).
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "backend.hpp"
#include "common/money.hpp"
#include "headless_backend.hpp"
#include "key_script.hpp"
#include "runtime.hpp"
#include "shell/shell.hpp"
#include "test_support.hpp"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

using platform::break_key;
using platform::timed_key;

// ---- the game as its trace shows it ----

enum class waiting { nothing, main_menu, difficulty_menu, guess, report, card_prompt, card_wait };

struct storm_counts {
    long keys = 0;
    long trace_lines = 0;
    long title_screens = 0;
    long main_menus = 0;
    long defusals[3] = {};
    long guesses = 0;
    long close_hints = 0;
    long range_errors = 0;
    long reports = 0;
    long broke_reports = 0;
    long replays = 0;
    long card_games = 0;
    long reveals = 0;
    long ends[4] = {};  // 0, 106, 255, 99

    void add(const storm_counts& o) {
        keys += o.keys;
        trace_lines += o.trace_lines;
        title_screens += o.title_screens;
        main_menus += o.main_menus;
        for (int i = 0; i < 3; ++i) defusals[i] += o.defusals[i];
        guesses += o.guesses;
        close_hints += o.close_hints;
        range_errors += o.range_errors;
        reports += o.reports;
        broke_reports += o.broke_reports;
        replays += o.replays;
        card_games += o.card_games;
        reveals += o.reveals;
        for (int i = 0; i < 4; ++i) ends[i] += o.ends[i];
    }
};

// What a wrong and the right guess are worth at each difficulty, as the rules give them. The
// code range is not here: the model reads it from the difficulty menu as the player sees it,
// "1 : Konnyu(1-88)", and the highest guess without the range error is the top of that range.
struct difficulty_worth {
    char key;
    int penalty, reward;
};
constexpr difficulty_worth difficulty_worths[] = {
    {'1', 100, 250}, {'2', 100, 500}, {'3', 150, 750}};

struct difficulty_row {
    int range = 0;  // 1 to range, from the menu line; 0 while none was seen
    int penalty = 0, reward = 0;
};

int to_int(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return -99999;
    return v;
}

// The top of the range a difficulty menu line shows, "K : Name(1-N)", or 0.
int range_shown(const std::string& line) {
    const size_t open = line.find("(1-"), close = line.find(')', open);
    if (open == std::string::npos || close == std::string::npos) return 0;
    return std::max(0, to_int(std::string_view(line).substr(open + 3, close - open - 3)));
}

// The verdict the rules give, by where the chosen card stands among the three: below another
// card it loses; alone at the top it wins; at the top with one other it ties; with all three
// equal nothing is said. Lines as "Y:TEXT;".
std::string verdict_for(const int (&values)[3], int chosen) {
    static const char* winners[3] = {"Az 1. kartya volt a legnagyobb!",
                                     "A 2. kartya volt a legnagyobb!",
                                     "A 3. kartya volt a legnagyobb!"};
    int above = 0, level = 0;  // other cards above the chosen one, and level with it
    for (int card = 0; card < 3; ++card) {
        if (card == chosen) continue;
        above += values[card] > values[chosen];
        level += values[card] == values[chosen];
    }
    if (above > 0) return "300:Sajnos rossz szamra tippeltel;";
    switch (level) {
        case 0:
            return std::string("300:") + winners[chosen] + ";";
        case 1:
            return "310:DE dontetlen;";
        default:
            return "";
    }
}

// The text of a trace argument in quotes, \xHH escapes undone.
std::string unquote(std::string_view q) {
    std::string out;
    if (q.size() < 2 || q.front() != '"' || q.back() != '"') return "<bad quote>";
    q = q.substr(1, q.size() - 2);
    for (size_t i = 0; i < q.size(); ++i) {
        if (q[i] == '\\' && i + 3 < q.size() && q[i + 1] == 'x') {
            int v = 0;
            std::from_chars(q.data() + i + 2, q.data() + i + 4, v, 16);
            out.push_back(static_cast<char>(v));
            i += 3;
        } else {
            out.push_back(q[i]);
        }
    }
    return out;
}

// Follows the trace line by line, keeping what the game's state must be, and records the first
// line that breaks it.
class game_model {
  public:
    waiting state() const { return state_; }
    int secret() const { return secret_; }
    int highest() const { return row() ? row()->range : 255; }
    const std::string& failure() const { return failure_; }
    storm_counts counts;

    void line(std::string_view l) {
        ++counts.trace_lines;
        if (!failure_.empty()) return;
        current_ = l;
        const size_t space = l.find(' ');
        const std::string_view name = l.substr(0, space);
        const std::string_view args = space == l.npos ? std::string_view{} : l.substr(space + 1);
        if (name == "outtextxy") {
            const size_t s1 = args.find(' '), s2 = args.find(' ', s1 + 1);
            text(to_int(args.substr(0, s1)), to_int(args.substr(s1 + 1, s2 - s1 - 1)),
                 unquote(args.substr(s2 + 1)));
        } else if (name == "read_key") {
            key(unquote(args));
        } else if (name == "read_number_line") {
            number(to_int(args));
        } else if (name == "random") {
            const size_t s1 = args.find(' ');
            random(to_int(args.substr(0, s1)), to_int(args.substr(s1 + 1)));
        } else if (name == "clear_text_screen") {
            expect(!defusal_ || report_, "a defusal starts inside another");
            expect(row() != nullptr, "a defusal starts without a difficulty");
            secret_wanted_ = true;
        } else if (name == "initgraph") {
            ++counts.title_screens;
            state_ = waiting::nothing;
        }
    }

  private:
    const difficulty_row* row() const {
        const int i = difficulty_ - '1';
        return i >= 0 && i < 3 && rows_[i].range > 0 ? &rows_[i] : nullptr;
    }

    // A breach is noted with the line that shows it; a message that needs building is given
    // as a function, so that nothing is built while all is well.
    template <typename Message>
    void expect(bool ok, Message&& what) {
        if (ok || !failure_.empty()) return;
        std::string text;
        if constexpr (std::is_invocable_v<Message>) {
            text = what();
        } else {
            text = what;
        }
        failure_ = text + " at trace line " + std::to_string(counts.trace_lines) + ": " +
                   std::string(current_);
    }

    void text(int x, int y, const std::string& t) {
        if (x == 225 && (y == 220 || y == 270 || y == 320) && range_shown(t) > 0) {
            // A difficulty menu line: its key, its range; the menu is whole at its third line.
            for (const difficulty_worth& w : difficulty_worths)
                if (t.starts_with(std::string(1, w.key) + " : "))
                    rows_[w.key - '1'] = {range_shown(t), w.penalty, w.reward};
            expect(t.starts_with(std::string(1, char('1' + (y - 220) / 50)) + " : "),
                   "difficulty line out of its place");
            menu_drawn_ = false;
            difficulty_drawn_ = y == 320;
        } else if (x == 225 && y == 320) {
            menu_drawn_ = t == "3 : Kilepes";
            difficulty_drawn_ = false;
        } else if (x == 205 && y == 385 && t == "Ird be a megfelelo kodot!") {
            expect(menu_drawn_ || difficulty_drawn_, "prompt without a menu");
            if (menu_drawn_) {
                state_ = waiting::main_menu;
                money_ = 1000;
                defusal_ = false;
                ++counts.main_menus;
            } else {
                state_ = waiting::difficulty_menu;
            }
            menu_drawn_ = difficulty_drawn_ = false;
        } else if (x == 200 && y == 1 && t == "Talald ki a bomba kodjat!") {
            expect(defusal_ && !report_ && !secret_wanted_, "defusal title out of place");
            state_ = waiting::guess;
        } else if (x == 220 && y == 170 && t == "ERROR: Rossz szam, usson ujat!") {
            expect(guess_pending_ && guess_ > highest(), "range error for a guess within range");
            error_drawn_ = true;
            ++counts.range_errors;
        } else if (x == 25 && (t == "Nagyobbat!" || t == "Kisebbet!" ||
                               t == "Megvan, a bomba hatastalanitva!")) {
            hint(y, t);
        } else if (x == 30 && t == "Kozel vagy!") {
            expect(close_expected_, "\"Kozel vagy!\" for a guess not close");
            expect(y == message_y_, [&] {
                return "close hint off its line: y " + std::to_string(y) + " where message_y is " +
                       std::to_string(message_y_);
            });
            message_y_ = static_cast<uint8_t>(message_y_ + 10);
            close_expected_ = false;
            ++counts.close_hints;
        } else if (x == 220 && y == 130 && t.starts_with("Sajnos nincs tobb")) {
            begin_report();
            expect(money_ == 0,
                   [&] { return "no-money text with a balance of " + std::to_string(money_); });
            broke_drawn_ = true;
            ++counts.broke_reports;
        } else if (x == 220 && y == 110) {
            begin_report();
            expect(t == std::to_string(attempts_), [&] {
                return "report shows " + t + " guesses, counted " + std::to_string(attempts_);
            });
            expect(broke_drawn_ == (money_ == 0), "no-money text missing");
        } else if (x == 220 && y == 120) {
            expect(report_, "balance outside the report");
            expect(t == std::to_string(money_), [&] {
                return "report shows a balance of " + t + ", expected " + std::to_string(money_);
            });
        } else if (x == 220 && y == 160 && t.starts_with("Akarsz meg jatszani?")) {
            expect(report_, "play-again question outside the report");
            state_ = waiting::report;
            ++counts.reports;
        } else if (x == 300 && y == 210 && t == "3.kartya") {
            state_ = waiting::card_prompt;
            ++counts.card_games;
        } else if (x == 100 && y == 30 && t == "Nezzuk az eredmenyeket!") {
            expect(card_choice_ >= '1' && card_choice_ <= '3', "reveal without a card chosen");
            cards_dealt_ = 0;
            verdict_.clear();
            ++counts.reveals;
        } else if (y == 110 && (x == 110 || x == 210 || x == 310)) {
            const int card = x / 100 - 1;
            expect(card < cards_dealt_, "card value drawn before it was dealt");
            const int v = to_int(t);
            expect(v >= 1 && v <= 10, [&] { return "card value " + t + " outside 1 to 10"; });
            expect(v == card_values_[card], "card value drawn is not the one dealt");
        } else if (x == 10 && (y == 300 || y == 310)) {
            verdict_ += std::to_string(y) + ":" + t + ";";
        } else if (x == 10 && y == 330) {
            expect(cards_dealt_ == 3, "verdict before three cards");
            expect(verdict_ == expected_verdict(), [&] {
                return "verdict " + verdict_ + " where " + expected_verdict() + " was due";
            });
            state_ = waiting::card_wait;
        }
    }

    void hint(int y, const std::string& t) {
        expect(guess_pending_, "hint without a guess");
        expect(y >= 0 && y <= 255, [&] { return "hint line at y " + std::to_string(y); });
        expect(y == message_y_, [&] {
            return "hint off its line: y " + std::to_string(y) + " where message_y is " +
                   std::to_string(message_y_);
        });
        expect(error_drawn_ == (guess_ > highest()), "range error missing");
        const char* due = guess_ < secret_   ? "Nagyobbat!"
                          : guess_ > secret_ ? "Kisebbet!"
                                             : "Megvan, a bomba hatastalanitva!";
        expect(t == due, [&] {
            return "hint \"" + t + "\" for guess " + std::to_string(guess_) + " and code " +
                   std::to_string(secret_);
        });
        attempts_ = static_cast<int16_t>(attempts_ + 1);
        if (guess_ != secret_) {
            money_ = static_cast<int16_t>(money_ - row()->penalty);
            message_y_ = static_cast<uint8_t>(message_y_ + 10);
        } else {
            money_ = static_cast<int16_t>(money_ + row()->reward);
        }
        message_y_ = static_cast<uint8_t>(message_y_ + 10);
        const int distance = std::abs(secret_ - guess_);
        close_expected_ = distance >= 1 && distance <= 10;
        defusal_over_ = guess_ == secret_ || money_ == 0;
        guess_pending_ = false;
        ++counts.guesses;
    }

    void begin_report() {
        if (report_) return;
        expect(defusal_ && defusal_over_, "report while the defusal goes on");
        expect(!guess_pending_ && !close_expected_, "report before the guess was judged");
        report_ = true;
        broke_drawn_ = false;
    }

    void number(int value) {
        expect(state_ == waiting::guess && defusal_ && !report_, "number read outside a defusal");
        expect(!guess_pending_, "guess read before the last was judged");
        expect(!close_expected_, "\"Kozel vagy!\" missing");
        expect(!defusal_over_, "guessing goes on after the defusal ended");
        guess_ = static_cast<uint8_t>(value);
        guess_pending_ = true;
        error_drawn_ = false;
    }

    void random(int n, int value) {
        expect(value >= 0 && value < n, "random value outside 0 to n-1");
        if (secret_wanted_) {
            expect(n == row()->range, [&] {
                return "secret code range " + std::to_string(n) + " for difficulty " +
                       std::string(1, difficulty_);
            });
            secret_ = value + 1;
            if (money_ == 0) money_ = 1000;
            message_y_ = 2;
            attempts_ = 0;
            secret_wanted_ = false;
            defusal_ = true;
            defusal_over_ = false;
            report_ = false;
            guess_pending_ = close_expected_ = false;
            ++counts.defusals[difficulty_ - '1'];
        } else {
            expect(n == 10 && cards_dealt_ < 3, "random draw out of place");
            if (cards_dealt_ < 3) card_values_[cards_dealt_++] = value + 1;
        }
    }

    void key(const std::string& k) {
        expect(k.size() == 1, "read_key of no single character");
        const char c = k.empty() ? 0 : k[0];
        switch (state_) {
            case waiting::main_menu:
                state_ = waiting::nothing;
                break;
            case waiting::difficulty_menu:
                difficulty_ = c;
                state_ = waiting::nothing;
                break;
            case waiting::report:
                if (c == '1') ++counts.replays;
                state_ = waiting::nothing;
                break;
            case waiting::card_prompt:
                card_choice_ = c;
                state_ = c >= '1' && c <= '3' ? waiting::nothing : waiting::card_wait;
                break;
            default:
                expect(false, "key read where the game waits for none");
        }
    }

    std::string expected_verdict() const { return verdict_for(card_values_, card_choice_ - '1'); }

    waiting state_ = waiting::nothing;
    std::string failure_;
    std::string_view current_;
    bool menu_drawn_ = false, difficulty_drawn_ = false;
    char difficulty_ = 0;
    difficulty_row rows_[3];
    int16_t money_ = 1000;
    int secret_ = 0;
    int16_t attempts_ = 0;
    uint8_t message_y_ = 2;
    uint8_t guess_ = 0;
    bool secret_wanted_ = false, defusal_ = false, defusal_over_ = false, report_ = false;
    bool guess_pending_ = false, error_drawn_ = false, close_expected_ = false;
    bool broke_drawn_ = false;
    char card_choice_ = 0;
    int card_values_[3] = {};
    int cards_dealt_ = 0;
    std::string verdict_;
};

// ---- the keys ----

// Types, for whatever the game waits for, keys that keep it playing: menu choices, defusal
// guesses (near the code often enough to finish) in every spelling the line editor takes,
// with editing and noise, and now and then any byte, an extended key, a key typed ahead into
// a delay. With ends on, the ends come rarely: '3' in the main menu, Ctrl-Break, a guess line
// that is no number.
class key_typist {
  public:
    key_typist(uint64_t seed, bool ends) : random_(seed), ends_(ends) {}

    // Keys for the game's present wait, arriving from now on.
    void type(const game_model& game, uint32_t now, std::deque<timed_key>& out) {
        out_ = &out;
        at_ = now;
        switch (game.state()) {
            case waiting::guess:
                guess_line(game);
                break;
            case waiting::difficulty_menu:
                if (chance(0.9)) {
                    press('1' + pick(3));
                } else {
                    odd_key(false);
                }
                break;
            case waiting::report:
                if (chance(0.6)) {
                    press('1');
                } else if (chance(0.6)) {
                    press('2');
                } else {
                    odd_key(false);
                }
                break;
            case waiting::card_prompt:
                if (chance(0.85)) {
                    press('1' + pick(3));
                } else {
                    odd_key(true);
                }
                if (chance(0.1)) typed_ahead(true);  // a second key ends the wait at once
                break;
            default:  // the main menu, or a key that the main menu will take
                menu_key();
                break;
        }
    }

  private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    void press(int key) { out_->push_back({at_, key, false, {}}); }
    // A Ctrl-Break that comes once the keys before it are taken: a millisecond later, so that
    // the replay's burst does not hold it together with them (there it would throw them away).
    void break_later() {
        later(1);
        press(break_key);
    }
    void later(int ms) { at_ += static_cast<uint32_t>(ms); }

    // Any byte that the main menu may take without ending the game, when ends are off.
    int any_byte(bool reaches_main_menu) {
        for (;;) {
            const int b = pick(256);
            if (!reaches_main_menu || ends_ || b != '3') return b;
        }
    }

    void extended(bool reaches_main_menu) {
        static constexpr int scan_codes[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
                                             71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
        press(0);
        press(chance(0.85) ? scan_codes[pick(std::size(scan_codes))] : any_byte(reaches_main_menu));
    }

    // A key that is no choice where it is read, or any byte at all.
    void odd_key(bool reaches_main_menu) {
        const double r = std::uniform_real_distribution<double>(0, 1)(random_);
        if (r < 0.3) {
            extended(true);  // the scan code is the main menu's next key
        } else if (r < 0.5) {
            static constexpr int keys[] = {13, 27, 8, 9, ' ', '0', '4', '9', 'a', 'Q'};
            press(keys[pick(std::size(keys))]);
        } else {
            const int b = any_byte(reaches_main_menu);
            if (b == 0) {
                extended(true);  // the scan code is the main menu's next key
            } else {
                press(b);
            }
        }
    }

    void typed_ahead(bool reaches_main_menu) {
        later(pick(1500));
        if (chance(0.5)) {
            press('1' + pick(ends_ || !reaches_main_menu ? 3 : 2));
        } else {
            odd_key(reaches_main_menu);
        }
    }

    void menu_key() {
        if (ends_ && chance(0.0005)) return break_later();
        if (ends_ && chance(0.002)) return press('3');
        const double r = std::uniform_real_distribution<double>(0, 1)(random_);
        if (r < 0.45) {
            press('1');
        } else if (r < 0.8) {
            press('2');
        } else {
            return odd_key(true);
        }
        // A key typed during the echo's one-second wait goes to the game just chosen.
        if (chance(0.15)) typed_ahead(false);
    }

    // The guess the line will make: the code itself, near it, an edge, or anything. One
    // defusal in three is played long, mostly wide of the code, so that the hint lines wrap
    // past y 255 and the balance runs out or below 0.
    int target_guess(const game_model& game) {
        const long defusal =
            game.counts.defusals[0] + game.counts.defusals[1] + game.counts.defusals[2];
        if (defusal != defusal_) {
            defusal_ = defusal;
            long_defusal_ = chance(0.3);
        }
        const double r = std::uniform_real_distribution<double>(0, 1)(random_);
        const double exact = long_defusal_ ? 0.01 : 0.2, near = long_defusal_ ? 0.1 : 0.45;
        if (r < exact) return game.secret();
        if (r < near) return std::clamp(game.secret() + pick(21) - 10, 0, 255);
        if (r < 0.55) {
            const int edges[] = {0, game.highest(), game.highest() + 1, 255};
            return std::min(edges[pick(4)], 255);
        }
        return pick(256);
    }

    // A typed number whose low 8 bits are the guess, in one of the spellings the parser takes.
    std::string spelling(int guess) {
        static const char* hex_digits[2] = {"0123456789ABCDEF", "0123456789abcdef"};
        auto hex = [&](uint32_t v) {
            const char* digits = hex_digits[pick(2)];
            std::string s;
            do {
                s.insert(s.begin(), digits[v % 16]);
                v /= 16;
            } while (v);
            return std::string(static_cast<size_t>(pick(8 - static_cast<int>(s.size()) + 1)), '0') +
                   s;
        };
        switch (pick(7)) {
            case 0:
                return "+" + std::to_string(guess);
            case 1:  // negative: -(256 - guess) has the same low byte
                return guess == 0 ? "-0" : "-" + std::to_string(256 - guess);
            case 2:  // a large number of the same low byte
                return std::to_string(guess + 256 * static_cast<int64_t>(pick(8388607)));
            case 3:
                return "$" + hex(static_cast<uint32_t>(guess));
            case 4:
                return "-$" + hex(static_cast<uint32_t>(256 - guess) & 0xFF);
            case 5:
                return std::string(static_cast<size_t>(pick(5)), '0') + std::to_string(guess);
            default:
                return std::to_string(guess);
        }
    }

    // Keys the line editor ignores, edits away or types; never Enter.
    void noise() {
        const int n = 1 + pick(12);
        for (int i = 0; i < n; ++i) {
            const double r = std::uniform_real_distribution<double>(0, 1)(random_);
            if (r < 0.1) {
                extended(false);
            } else if (r < 0.3) {
                static constexpr int edits[] = {8, 19, 4, 6, 26, 9, 1};  // Bksp, Ctrl-S/D/F/Z...
                press(edits[pick(std::size(edits))]);
            } else {
                int b = 1 + pick(255);
                if (b == 13) b = ' ';
                press(b);
            }
        }
    }

    void type_text(const std::string& s) {
        for (char c : s) press(static_cast<uint8_t>(c));
    }

    void guess_line(const game_model& game) {
        // Esc first: whatever was typed ahead into the line is gone.
        press(chance(0.5) ? 27 : 1);
        if (chance(0.3)) {
            noise();
            press(chance(0.5) ? 27 : 1);
        }
        if (chance(0.05)) {  // a blank line, which the read passes over
            type_text(std::string(static_cast<size_t>(pick(4)), ' '));
            press(13);
        }
        if (ends_ && chance(0.0005)) {
            type_text(std::to_string(pick(100)));
            return break_later();
        }
        if (ends_ && chance(0.001)) {  // runtime error 106
            static const char* bad[] = {"12a", "+", "-", "$", "2147483648", "$123456789", "1x"};
            type_text(bad[pick(std::size(bad))]);
            return press(13);
        }
        if (chance(0.08) && previous_valid_) {  // re-type the previous line
            for (int i = pick(4); i > 0; --i) press(4);
            press(6);
            return press(13);
        }
        type_text(std::string(static_cast<size_t>(pick(3)), ' '));
        type_text(spelling(target_guess(game)));
        if (chance(0.1)) {  // the rest of the line is dropped
            type_text(" ");
            for (int i = pick(6); i >= 0; --i) press(33 + pick(94));
        }
        previous_valid_ = true;
        press(13);
        if (chance(0.01)) later(1 + pick(400));  // a pause before the next keys
    }

    std::mt19937_64 random_;
    bool ends_;
    bool previous_valid_ = false;
    long defusal_ = -1;
    bool long_defusal_ = false;
    std::deque<timed_key>* out_ = nullptr;
    uint32_t at_ = 0;
};

// ---- one session in a child process ----

struct session_config {
    uint64_t seed = 1;
    long key_budget = 20000;
    bool ends = true;
    std::string record_dir;  // when set: keys, random values and trace are written there
};

struct session_report {
    storm_counts counts;
    size_t heap_in_use = 0;  // bytes allocated and not freed when the session ended
    char failure[600] = {};
};

// The replay's spelling of one key, by name or as itself when it has both.
std::string script_key(int key, std::mt19937& pick) {
    if (key == break_key) return "{Break}";
    if (pick() % 2 == 0) {
        switch (key) {
            case 13:
                return "{Enter}";
            case 27:
                return "{Esc}";
            case 8:
                return "{Bksp}";
            case 9:
                return "{Tab}";
            default:
                break;
        }
        if (key >= 1 && key <= 26) return std::string("{Ctrl-") + char('A' + key - 1) + "}";
    }
    if (key >= 32 && key < 127 && key != '{') return std::string(1, static_cast<char>(key));
    char hex[8];
    std::snprintf(hex, sizeof hex, "{x%02X}", key);
    return hex;
}

// Most bytes one key can take in the script, and one time step ({wait MS}).
size_t script_bytes(int key) {
    return key >= 32 && key < 127 && key != '{' ? 1 : 8;
}
constexpr size_t wait_bytes = 14;

// The replay's key script for keys at their times; named extended keys where they fit.
std::string key_script(const std::vector<timed_key>& keys, uint32_t seed) {
    static const std::array<const char*, 84> names = [] {
        std::array<const char*, 84> n{};
        const char* f[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
        for (int i = 0; i < 10; ++i) n[59 + i] = f[i];
        n[71] = "Home", n[72] = "Up", n[73] = "PgUp", n[75] = "Left", n[77] = "Right";
        n[79] = "End", n[80] = "Down", n[81] = "PgDn", n[82] = "Ins", n[83] = "Del";
        return n;
    }();
    std::mt19937 pick(seed);
    std::string script;
    uint32_t now = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].at_ms > now) {
            script += "{wait " + std::to_string(keys[i].at_ms - now) + "}";
            now = keys[i].at_ms;
        }
        if (keys[i].key == 0 && i + 1 < keys.size() && keys[i + 1].at_ms == now &&
            keys[i + 1].key < 84 && names[keys[i + 1].key] && pick() % 2 == 0) {
            script += std::string("{") + names[keys[i + 1].key] + "}";
            ++i;
            continue;
        }
        script += script_key(keys[i].key, pick);
    }
    return script;
}

// The replay's limit: one argument of at most 128 KiB.
constexpr size_t script_limit = 100000;

// A host like the replay's, on the same virtual clock, that asks the typist for keys whenever
// the game waits with none left, and checks the trace line by line as it is written.
class storm_host : public platform::backend {
  public:
    storm_host(const session_config& config, int report_fd)
        : config_(config), typist_(config.seed, config.ends), report_fd_(report_fd) {}

    std::FILE* open_trace() {
        cookie_io_functions_t io{};
        io.write = [](void* self, const char* data, size_t size) -> ssize_t {
            static_cast<storm_host*>(self)->trace_bytes(std::string_view(data, size));
            return static_cast<ssize_t>(size);
        };
        std::FILE* f = fopencookie(this, "w", io);
        if (!config_.record_dir.empty())
            trace_copy_ = std::fopen((config_.record_dir + "/trace").c_str(), "w");
        return f;
    }

    uint64_t now_ms() override { return clock_; }
    bool open_display() override { return true; }
    void present(const platform::surface&) override {}
    void tone(uint16_t) override {}

    platform::wait_end wait_for_key(platform::key_queue& keys) override {
        collect(keys);
        if (!keys.empty()) return platform::wait_end::done;
        if (pending_.empty()) {
            // money is the game's own global: it must be 1000 whenever the main menu waits.
            if (model_.state() == waiting::main_menu && money != 1000)
                fail("the main menu waits with money at " + std::to_string(money));
            if (model_.counts.keys >= config_.key_budget || script_size_ > script_limit)
                return platform::wait_end::out_of_keys;
            typist_.type(model_, clock_, pending_);
            for (const timed_key& k : pending_) {
                ++model_.counts.keys;
                if (config_.record_dir.empty()) continue;
                if (recorded_.empty() || recorded_.back().at_ms != k.at_ms)
                    script_size_ += wait_bytes;
                script_size_ += script_bytes(k.key);
                recorded_.push_back(k);
            }
        }
        clock_ = std::max(clock_, pending_.front().at_ms);
        collect(keys);
        return platform::wait_end::done;
    }

    platform::wait_end sleep(uint16_t milliseconds, platform::key_queue& keys) override {
        clock_ += milliseconds;
        collect(keys);
        return platform::wait_end::done;
    }

    platform::wait_end poll_keys(platform::key_queue& keys) override { return wait_for_key(keys); }

    void finish(int status, const platform::surface&) override {
        const int slot = status == 0 ? 0 : status == 106 ? 1 : status == 255 ? 2 : 3;
        ++model_.counts.ends[slot];
        if (!config_.record_dir.empty()) save_recording();
        report(status);
    }

  private:
    void collect(platform::key_queue& keys) {
        while (!pending_.empty() && pending_.front().at_ms <= clock_) {
            keys.feed(pending_.front().key);
            pending_.pop_front();
        }
    }

    void trace_bytes(std::string_view data) {
        if (trace_copy_) std::fwrite(data.data(), 1, data.size(), trace_copy_);
        partial_ += data;
        size_t start = 0;
        for (size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string_view l(partial_.data() + start, nl - start);
            const size_t space = l.find(' ');  // the time comes first
            const std::string_view call = l.substr(space + 1);
            if (trace_copy_ && call.starts_with("random ")) {
                random_values_ += call.substr(call.rfind(' ') + 1);
                random_values_ += ",";
            }
            model_.line(call);
            if (!model_.failure().empty()) fail(model_.failure());
        }
        partial_.erase(0, start);
    }

    void save_recording() {
        if (trace_copy_) std::fclose(trace_copy_);
        trace_copy_ = nullptr;
        std::ofstream(config_.record_dir + "/keys", std::ios::binary)
            << key_script(recorded_, static_cast<uint32_t>(config_.seed));
        if (!random_values_.empty()) random_values_.pop_back();
        std::ofstream(config_.record_dir + "/random") << random_values_;
    }

    [[noreturn]] void report(int status, const std::string& failure = "") {
        session_report r;
        r.counts = model_.counts;
        const struct mallinfo2 heap = mallinfo2();
        r.heap_in_use = heap.uordblks + heap.hblkhd;
        std::snprintf(r.failure, sizeof r.failure, "%s", failure.c_str());
        [[maybe_unused]] ssize_t n = ::write(report_fd_, &r, sizeof r);
        _exit(status);
    }

    [[noreturn]] void fail(const std::string& what) {
        if (!config_.record_dir.empty()) save_recording();
        report(70, what);
    }

    session_config config_;
    key_typist typist_;
    int report_fd_;
    game_model model_;
    std::deque<timed_key> pending_;
    uint32_t clock_ = 0;
    std::string partial_;
    std::FILE* trace_copy_ = nullptr;
    std::vector<timed_key> recorded_;
    size_t script_size_ = 0;
    std::string random_values_;
};

struct session_result {
    int status = -1;  // exit status, or 128 + signal
    session_report report;
    long peak_rss_kb = 0;
};

constexpr int hang_seconds = 120;

session_result run_session(const session_config& config) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(hang_seconds);  // a hang ends the child with SIGALRM
        auto* host = new storm_host(config, fds[1]);
        platform::run_options options;
        options.trace = host->open_trace();
        platform::start(*host, options);
        main_loop();
    }
    close(fds[1]);
    session_result result;
    ssize_t got = read(fds[0], &result.report, sizeof result.report);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peak_rss_kb = usage.ru_maxrss;
    if (got != static_cast<ssize_t>(sizeof result.report))
        std::snprintf(result.report.failure, sizeof result.report.failure,
                      "the session ended without its report (status %d)", result.status);
    return result;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

long storm_keys() {
    if (const char* v = std::getenv("BOLTRAMIXEN_STORM_KEYS")) return std::atol(v);
    return sanitized ? 100000 : 1000000;
}

// The first line where two traces differ, or "" when they are the same.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int n = 1;; ++n) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb) return "";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(n) + ": \"" + (ga ? la : "<end>") + "\" vs \"" +
                   (gb ? lb : "<end>") + "\"";
    }
}

TEST(key_storm, plays_every_screen_and_keeps_the_invariants_in_the_replay) {
    const long total = storm_keys();
    storm_counts all;
    const std::string dir = scratch_dir();
    for (uint64_t seed = 1; all.keys < total; ++seed) {
        session_config config;
        config.seed = seed;
        config.key_budget = std::min<long>(30000, total - all.keys);
        config.record_dir = dir;
        const session_result run = run_session(config);
        const std::string keep = "keys, random values and trace kept in " + dir;
        ASSERT_STREQ(run.report.failure, "") << "session " << seed << ": " << keep;
        ASSERT_TRUE(run.status == 0 || run.status == 106 || run.status == 255 || run.status == 99)
            << "session " << seed << " ended with status " << run.status << "; " << keep;
        all.add(run.report.counts);

        // The same keys and random values through the replay give the same trace.
        const std::string keys = slurp(dir + "/keys"), random = slurp(dir + "/random");
        ASSERT_LT(keys.size(), size_t{128 * 1024}) << "script too long for one argument";
        std::vector<std::string> argv = {"/usr/bin/timeout", std::to_string(hang_seconds),
                                         replay_binary(), "--trace", dir + "/replay_trace"};
        if (!random.empty()) argv.insert(argv.end(), {"--random", random});
        argv.insert(argv.end(), {"--", keys});
        std::string out, err;
        const int status = run_program(argv, out, err);
        ASSERT_EQ(status, run.status) << "session " << seed << ": " << err << keep;
        const std::string diff =
            first_difference(slurp(dir + "/trace"), slurp(dir + "/replay_trace"));
        ASSERT_EQ(diff, "") << "session " << seed << ": the replay differs; " << keep;
    }
    for (const char* f : {"keys", "random", "trace", "replay_trace"})
        std::remove((dir + "/" + f).c_str());
    rmdir(dir.c_str());

    // Every screen was played, often.
    EXPECT_GE(all.keys, total);
    EXPECT_GT(all.main_menus, total / 1000);
    for (long d : all.defusals) EXPECT_GT(d, total / 5000);
    EXPECT_GT(all.guesses, total / 100);
    EXPECT_GT(all.close_hints, 0);
    EXPECT_GT(all.range_errors, 0);
    EXPECT_GT(all.reports, total / 5000);
    EXPECT_GT(all.broke_reports, 0);
    EXPECT_GT(all.replays, 0);
    EXPECT_GT(all.reveals, total / 5000);
    std::printf(
        "storm: %ld keys, %ld trace lines, %ld main menus, defusals %ld/%ld/%ld, "
        "%ld guesses, %ld reports (%ld broke), %ld replays, %ld card games (%ld reveals); "
        "ends: %ld at '3', %ld at 106, %ld at Ctrl-Break, %ld out of keys\n",
        all.keys, all.trace_lines, all.main_menus, all.defusals[0], all.defusals[1],
        all.defusals[2], all.guesses, all.reports, all.broke_reports, all.replays, all.card_games,
        all.reveals, all.ends[0], all.ends[1], all.ends[2], all.ends[3]);
}

// Peak memory does not grow with the keys played: sessions of 10,000 keys against sessions of
// 1,000,000, without ends. Peak RSS of such a small process wanders by a step of 128 KiB from
// one run to the next, whatever the keys, so each size takes the least of three runs and may
// differ by a step or two; the heap in use at the end, which does not wander, must not grow at all.
TEST(key_storm, memory_does_not_grow_with_the_keys) {
    if (sanitized) GTEST_SKIP() << "the sanitizers' own bookkeeping grows with every allocation";
    struct measure {
        long keys = 0, reports = 0, peak_rss_kb = 0;
        size_t heap = 0;
    };
    auto sessions = [](long keys) {
        measure m;
        for (int run = 0; run < 3; ++run) {
            session_config config;
            config.seed = static_cast<uint64_t>(run) + 1;
            config.ends = false;
            config.key_budget = keys;
            const session_result r = run_session(config);
            EXPECT_STREQ(r.report.failure, "");
            EXPECT_EQ(r.status, 99);
            m.keys = r.report.counts.keys;
            m.reports = r.report.counts.reports;
            m.peak_rss_kb = run == 0 ? r.peak_rss_kb : std::min(m.peak_rss_kb, r.peak_rss_kb);
            m.heap = std::max(m.heap, r.report.heap_in_use);
        }
        return m;
    };
    const measure small = sessions(10000), large = sessions(1000000);
    EXPECT_GE(large.keys, 1000000);
    EXPECT_GT(large.reports, 100);
    // One wander step (128 KiB) more is noise, whatever the base; a leak of even one byte a key
    // would add about 1 MiB.
    EXPECT_LE(large.peak_rss_kb, small.peak_rss_kb + std::max(small.peak_rss_kb * 5 / 100, 256L))
        << "peak RSS " << small.peak_rss_kb << " KiB after 10,000 keys, " << large.peak_rss_kb
        << " KiB after 1,000,000";
    EXPECT_LE(large.heap, small.heap + 4096)
        << "heap in use " << small.heap << " bytes after 10,000 keys, " << large.heap
        << " after 1,000,000";
    std::printf(
        "peak RSS %ld KiB, heap in use %zu bytes after %ld keys; %ld KiB, %zu bytes "
        "after %ld keys\n",
        small.peak_rss_kb, small.heap, small.keys, large.peak_rss_kb, large.heap, large.keys);
}

}  // namespace
