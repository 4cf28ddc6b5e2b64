// SPDX-License-Identifier: MIT
// What the screens say, in English: the glossary of every text the game draws, its English
// caption and a note, and the lines of the screen now showing, for a host that reads the
// screens aloud or captions them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One text of the glossary. In text and caption, "{N}" stands for a whole number (a minus sign
// and digits), which the caption repeats as drawn.
struct glossary_row {
    std::string_view screen;   // where it shows
    std::string_view text;     // as the program has it: code page 437
    std::string_view caption;  // English, UTF-8 (empty: said whole by an earlier row)
    std::string_view note;     // what a reader may want to know besides, or ""
};
std::span<const glossary_row> glossary();

// The English of code page 437 text, UTF-8: the caption of the row the whole text matches; a
// whole number as it is; else, split at a blank into a text that has a caption and a rest that
// has one, the two captions with a blank between (a line of several texts). Empty when no
// split fits.
std::string caption(std::string_view cp437);
// The caption again in code page 437, for a host that draws it in the console font: a dash
// the code page lacks as '-'; a text without a caption as it is.
std::string caption_cp437(std::string_view cp437);
// Whether caption has an answer for the text.
bool has_caption(std::string_view cp437);

// The glossary as the rows of a Markdown table (Screen | Text | In English | Notes), one line
// each, UTF-8, "{N}" as *N*.
std::string glossary_markdown();

// The glossary as manual page paragraphs (roff, UTF-8): each text in quotes with its screen,
// then its English and note; "{N}" as an italic N.
std::string glossary_roff();

// The texts of the screen now showing, gathered into lines: the texts drawn with one y make
// one line, left to right, a blank between two; a text drawn where one was (same x and y)
// takes its place. Lines keep the order in which their first text came.
class screen_text {
  public:
    void clear() { lines_.clear(); }
    // Takes a text as drawn at (x, y); returns the index of its line.
    size_t add(int x, int y, std::string_view cp437);
    size_t size() const { return lines_.size(); }
    // Line index: its texts, joined.
    std::string line(size_t index) const;

  private:
    struct piece {
        int x;
        std::string text;
    };
    struct text_line {
        int y;
        std::vector<piece> pieces;  // by x
    };
    std::vector<text_line> lines_;
};

}  // namespace platform
