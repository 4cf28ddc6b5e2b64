// SPDX-License-Identifier: MIT
// The glossary of the game's texts, the captions read from it and the screen's lines of text.
#include "captions.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "pc_keyboard.hpp"

namespace platform {
namespace {

// Shared by both directions: matches reads a number where a row's text has this mark, and filled
// writes the number back where the caption has it.
constexpr std::string_view number_mark = "{N}";

// Every text the game draws, as drawn (the difficulty menu's second line ends in a blank), in
// the order the game shows them; then the lines the console and the terminal show. A sentence
// the game breaks over lines is said whole at its first line, the others captioned empty.
constexpr glossary_row rows[] = {
    {"Title", "BOLTRAMIXEN", "BOLTRAMIXEN", "the game's name"},
    {"Title, red box", "FIGYELEM! NE NYOMJ",
     "Attention! Don't press Enter! After you type the number the program goes on by itself!!!",
     "the box's four lines, one sentence (true of the menus; see above)"},
    {"Title, red box", "ENTERT!A SZAM BEIRASA", "", "in the sentence above"},
    {"Title, red box", "UTAN A PROGRAM AUTO-", "", "in the sentence above"},
    {"Title, red box", "MATIKUSAN BELEP!!!", "", "in the sentence above"},
    {"Main menu", "1 : Bomber!", "1: Bomber!", "the bomb-code game"},
    {"Main menu", "2 : Lotto!", "2: Lotto!", "the card game"},
    {"Main menu", "3 : Kilepes", "3: Quit", ""},
    {"Main and difficulty menu", "Ird be a megfelelo kodot!", "Type the right code!",
     "press the number of your choice; it shows after the line for a second"},
    {"Difficulty menu", "1 : Konnyu(1-88)", "1: Easy (1–88)", ""},
    {"Difficulty menu", "2 : Kozepes(1-150) ", "2: Medium (1–150)", ""},
    {"Difficulty menu", "3 : Nehez(1-250)", "3: Hard (1–250)", ""},
    {"Defusal", "Talald ki a bomba kodjat!", "Find out the bomb's code!", ""},
    {"Defusal", "Nagyobbat!", "Higher!", ""},
    {"Defusal", "Kisebbet!", "Lower!", ""},
    {"Defusal", "Kozel vagy!", "You are close!", "within 10"},
    {"Defusal", "ERROR: Rossz szam, usson ujat!", "ERROR: Wrong number, type a new one!",
     "above the difficulty's range; the guess still counts"},
    {"Defusal", "Megvan, a bomba hatastalanitva!", "Got it, the bomb is defused!", ""},
    {"Report", "Sajnos nincs tobb  penzed a hatastalanitashoz",
     "Sorry, you have no more money for the defusal", ""},
    {"Report", "{N} probalkozasod volt", "You had {N} tries",
     "the number and the words are drawn apart, on one line"},
    {"Report", "{N} penzed van", "Your money: {N}", "as the number of tries"},
    {"Report", "Akarsz meg jatszani?(1=igen/2=nem)",
     "Do you want to play again? (1 = yes / 2 = no)", ""},
    {"Cards",
     "Tippelj! Melyik k\xA0rtya \x82ri a legt\x94"
     "bbet?",
     "Guess! Which card is worth the most?", ""},
    {"Cards", "{N}.kartya", "card {N}", "under each covered card, 1 to 3"},
    {"Cards", "Nezzuk az eredmenyeket!", "Let's see the results!",
     "the cards' values, 1 to 10, show on the cards"},
    {"Cards", "Az {N}. kartya volt a legnagyobb!", "Card {N} was the highest!",
     "card 1 alone holds the highest value: you guessed right"},
    {"Cards", "A {N}. kartya volt a legnagyobb!", "Card {N} was the highest!",
     "the same for card 2 or 3"},
    {"Cards", "Sajnos rossz szamra tippeltel", "Sorry, you guessed the wrong number", ""},
    {"Cards", "DE dontetlen", "But it's a tie.", "your card shares the highest value with another"},
    {"Cards", "1:Bomber!, 2:Ujrainditas, 3:Kilepes", "1: Bomber!, 2: Restart, 3: Quit",
     "Restart is the cards again; the key goes to the main menu"},
    {"Menus, cards, report", "{N}", "{N}",
     "a number alone (the key chosen, a card's value) passes through as it is"},
    {"Terminal (standard output)", "Runtime error 106 at 0001:02A4!",
     "Runtime error 106 at 0001:02A4!", "a guess that was no number ended the game"},
    {"Top left, where keys are echoed", "^C", "^C", "Ctrl+Break ended the game"},
    {"Terminal", "boltramixen: cannot open a window: no display (DISPLAY is not set)",
     "boltramixen: cannot open a window: no display (DISPLAY is not set)",
     "why there is no window, just before the next line"},
    {"Terminal", "Graphics error: Graphics not initialized (use initgraph)",
     "Graphics error: Graphics not initialized (use initgraph)",
     "no display to open the window on"},
};
constexpr std::span<const glossary_row> table{rows};

// Compared by hand because code page 437 bytes above 0x7F are negative where char is signed, and
// std::isdigit is undefined for those.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the whole number at the start of text (a minus sign, then digits), or 0.
size_t number_length(std::string_view text) {
    size_t n = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t digits_from = n;
    while (n < text.size() && is_digit(text[n])) ++n;
    // A minus sign without digits does not count: "-5" gives 2, "12a" gives 2, "-" gives 0.
    return n > digits_from ? n : 0;
}

// Whether text matches pattern as a whole, each "{N}" a whole number; numbers gets them.
bool matches(std::string_view pattern, std::string_view text,
             std::vector<std::string_view>& numbers) {
    // Each round compares the literal part before the next mark, then takes a number. With the
    // pattern "{N} penzed van" and the text "-50 penzed van", the first literal is empty, "-50" is
    // taken, and the second round compares " penzed van" and finds the text used up.
    for (;;) {
        const size_t mark = pattern.find(number_mark);
        const std::string_view literal = pattern.substr(0, mark);
        if (text.substr(0, literal.size()) != literal) return false;
        text.remove_prefix(literal.size());
        // The last literal must use up the text, or a row would also match longer texts that
        // merely begin with it.
        if (mark == std::string_view::npos) return text.empty();
        pattern.remove_prefix(mark + number_mark.size());
        const size_t n = number_length(text);
        if (n == 0) return false;
        // The numbers are views into the caller's text, and a match that fails later leaves its
        // numbers behind, so each try needs a fresh vector.
        numbers.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
}

// Puts the numbers in by position, the first into the first mark; a mark without a number left
// vanishes. They are ASCII digits and minus signs, so they can go from code page 437 text into a
// UTF-8 caption unconverted.
std::string filled(std::string_view caption, const std::vector<std::string_view>& numbers) {
    std::string out;
    size_t next = 0;
    for (;;) {
        const size_t mark = caption.find(number_mark);
        out += caption.substr(0, mark);
        if (mark == std::string_view::npos) return out;
        if (next < numbers.size()) out += numbers[next++];
        caption.remove_prefix(mark + number_mark.size());
    }
}

// The first matching row in table order wins. An empty string means a row whose caption is empty,
// nullopt that no row matches; callers must keep the two apart.
std::optional<std::string> row_caption(std::string_view text) {
    for (const glossary_row& row : table) {
        std::vector<std::string_view> numbers;
        if (matches(row.text, text, numbers)) return filled(row.caption, numbers);
    }
    return std::nullopt;
}

std::optional<std::string> caption_of(std::string_view text) {
    // A split at a trailing blank leaves an empty rest, which has to fail here.
    if (text.empty()) return std::nullopt;
    // The whole text is tried before any split, since most rows contain blanks themselves.
    if (auto whole = row_caption(text)) return whole;
    // The longest first part that has a caption of its own, and a rest that has one too.
    for (size_t blank = text.rfind(' '); blank != std::string_view::npos && blank > 0;
         blank = text.rfind(' ', blank - 1)) {
        const auto first = row_caption(text.substr(0, blank));
        if (!first) continue;
        // The rest may be split again, and if it has no caption the loop goes on to a shorter
        // first part. "1 : Bomber! 2 : Lotto!" fails at its two last blanks, then splits into "1 :
        // Bomber!" and "2 : Lotto!", giving "1: Bomber! 2: Lotto!".
        if (auto rest = caption_of(text.substr(blank + 1))) return *first + " " + *rest;
    }
    return std::nullopt;
}

// "{N}" as *N*, for the Markdown table.
std::string markdown_cell(std::string_view text) {
    std::string out;
    for (;;) {
        const size_t mark = text.find(number_mark);
        out += text.substr(0, mark);
        if (mark == std::string_view::npos) return out;
        out += "*N*";
        text.remove_prefix(mark + number_mark.size());
    }
}

// UTF-8 text for roff: the backslash, the minus and a leading dot or quote escaped, every
// character beyond ASCII as its \[uXXXX] (troff reads bytes); "{N}" italic.
std::string roff_text(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (text.substr(i, number_mark.size()) == number_mark) {
            out += "\\fIN\\fP";
            // The loop's own ++i takes the mark's last character, hence one less here.
            i += number_mark.size() - 1;
        } else if (byte >= 0xC0) {
            // The lead byte tells the sequence's length, and the mask keeps its payload bits. An
            // en dash is E2 80 93: length 3, E2 & 0F = 2, then two rounds of six bits give 2013,
            // written as \[u2013]. The bound on i stops a sequence cut off by the end of the text.
            const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            char32_t code = byte & (0x7F >> length);
            for (int k = 1; k < length && i + 1 < text.size(); ++k)
                code = (code << 6) | (static_cast<uint8_t>(text[++i]) & 0x3F);
            // Four bytes carry at most 21 bits, so six hex digits; with "\[u", "]" and the final
            // zero that is 11 characters.
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(code));
            out += escape;
        } else if (text[i] == '\\') {
            out += "\\e";
        } else if (text[i] == '-') {
            out += "\\-";
        } else {
            out.push_back(text[i]);
        }
    }
    // At the start of a line roff takes a dot or a quote for a request; \& is a character of no
    // width that prevents this. It is checked last, on the finished text.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::span<const glossary_row> glossary() {
    return table;
}

std::string caption(std::string_view cp437) {
    // An empty caption and no caption look the same here; has_caption tells them apart.
    return caption_of(cp437).value_or(std::string());
}

std::string caption_cp437(std::string_view cp437) {
    const std::optional<std::string> english = caption_of(cp437);
    // This text is in code page 437 already and must not go through the conversion below.
    if (!english) return std::string(cp437);
    std::string text = *english;
    // Done while the text is still UTF-8, where each dash is a sequence of three bytes; "(1–88)"
    // becomes "(1-88)". The replacement holds no dash of the list, so searching again from the
    // start comes to an end.
    for (const std::string_view dash : {"\u2013", "\u2014", "\u2212"}) {
        for (size_t at; (at = text.find(dash)) != std::string::npos;)
            text.replace(at, dash.size(), "-");
    }
    return utf8_to_cp437(text);
}

bool has_caption(std::string_view cp437) {
    return caption_of(cp437).has_value();
}

std::string glossary_markdown() {
    std::string out;
    for (const glossary_row& row : table) {
        // Only the row's text is in code page 437 and needs converting; its other fields go in as
        // they are.
        out += "| " + std::string(row.screen) + " | " + markdown_cell(cp437_to_utf8(row.text)) +
               " | " + markdown_cell(row.caption) + " | " + std::string(row.note) + " |\n";
    }
    return out;
}

std::string glossary_roff() {
    std::string out;
    for (const glossary_row& row : table) {
        // .TP takes the next input line as the paragraph's tag and what follows as its body, so
        // the line break before the caption is what separates them.
        out += ".TP\n\\(lq" + roff_text(cp437_to_utf8(row.text)) + "\\(rq \\(em " +
               roff_text(row.screen) + "\n" + roff_text(row.caption);
        if (!row.note.empty()) out += " (" + roff_text(row.note) + ")";
        out += "\n";
    }
    return out;
}

size_t screen_text::add(int x, int y, std::string_view cp437) {
    auto line =
        std::find_if(lines_.begin(), lines_.end(), [y](const text_line& l) { return l.y == y; });
    // The insertion may move the vector's storage, so line is taken anew from its result.
    if (line == lines_.end()) line = lines_.insert(lines_.end(), text_line{y, {}});
    // Finds the first piece at or right of x, which is either the one to replace or the place to
    // insert before. With pieces at 10 and 50, a text at 30 goes between them and one at 50
    // replaces the second.
    auto at = std::find_if(line->pieces.begin(), line->pieces.end(),
                           [x](const piece& p) { return p.x >= x; });
    if (at != line->pieces.end() && at->x == x) {
        at->text = cp437;
    } else {
        line->pieces.insert(at, piece{x, std::string(cp437)});
    }
    // New lines go only to the end, so an index stays good until clear.
    return static_cast<size_t>(line - lines_.begin());
}

std::string screen_text::line(size_t index) const {
    std::string out;
    // Joining lets caption match a sentence drawn in parts: "5" and "probalkozasod volt" on one y
    // become "5 probalkozasod volt", the text of one row. An index out of range throws
    // std::out_of_range.
    for (const piece& p : lines_.at(index).pieces) {
        if (!out.empty()) out.push_back(' ');
        out += p.text;
    }
    return out;
}

}  // namespace platform
