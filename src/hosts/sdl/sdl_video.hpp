// SPDX-License-Identifier: MIT
// The SDL window: the picture goes to the window's own surface (no GL context, no renderer),
// each indexed pixel through the shown palette, placed and scaled as the scale mode says
// (sharp_scale) and centred on black. Window sizes are in the desktop's scaled units (on
// Windows at 150 %, a 640x480 window is 960x720 pixels); the picture is drawn into the
// window's pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sharp_scale.hpp"
#include "surface.hpp"
#include "window_settings.hpp"

namespace platform {

class sdl_video {
  public:
    sdl_video() = default;
    sdl_video(const sdl_video&) = delete;
    sdl_video& operator=(const sdl_video&) = delete;
    ~sdl_video() { close(); }
    // Forgets the window without destroying it, for an end the display may not have survived.
    void abandon() {
        window_ = nullptr;
        shown_ = nullptr;
    }

    // Opens the window (resizable, no smaller than 640x480; in full screen or maximised if
    // asked) with the game's icon and starts text input. A size bigger than the usable area of
    // the screen it opens on shrinks to fit it, frame included where the window manager has
    // said how big that is, and the window is placed fully on that screen. False when there is no
    // display, or only a driver that shows nothing which was not asked for by name; the answer then
    // stays false, and the first time one line on standard error says why.
    bool open(const window_settings& settings);
    void close();
    bool is_open() const { return window_ != nullptr; }
    // The window's drawable size now, in pixels.
    void drawable_size(int& width, int& height) const;
    // The window went to another display: on Windows its size follows that display's scaling.
    void follow_display();

    // Shows the picture now. The picture is kept by reference and drawn again whenever the
    // window loses it, so it must stay valid (see backend::present).
    void show(const surface& picture);
    // The window lost its contents or changed size: it is redrawn at the next redraw_if_due.
    void picture_lost() { redraw_due_ = true; }
    void redraw_if_due() {
        if (redraw_due_) redraw();
    }
    // Alt+Enter: desktop-sized full screen and back to the window's size before. Returns
    // whether it is full screen now.
    bool toggle_full_screen();
    bool full_screen() const;
    bool maximised() const;
    // The window's size out of full screen and maximised, in scaled units: its size now, or
    // the one it goes back to. A size the window was shrunk to at its opening counts as the
    // one asked for, until the player makes it another.
    void remembered_size(int& width, int& height);
    // The window's title (window_title.hpp composes it).
    void set_title(const std::string& title);
    // A passing note (a screenshot saved, or why not; code page 437) for two seconds, in full
    // screen on the hint's line below the picture; end_note_if_due takes it away once they are
    // up, and says so.
    void show_note(const std::string& note);
    bool end_note_if_due();
    static constexpr int64_t note_ns = 2'000'000'000;
    // When the note's two seconds are up (monotonic_ns), for the host's waits to wake then;
    // 0 when there is none.
    int64_t note_ends_ns() const { return note_.empty() ? 0 : note_ends_ns_; }
    // A line the host shows below the picture in full screen, where the title bar is hidden;
    // empty for none. The picture moves up, or shrinks, where the black below it is too low.
    void set_hint(const std::string& hint);
    // The English captions' strip: whether it is shown, and its lines (code page 437, the
    // latest last; the strip shows those that fit).
    void show_captions(bool on);
    bool captions_shown() const { return captions_on_; }
    void set_captions(std::vector<std::string> lines);
    // The strip's size in console cells.
    static constexpr int caption_columns = 46;
    static constexpr int caption_rows = 4;

  private:
    void keep_frame_on_screen(const SDL_Rect& usable);
    void take_windowed_size();
    void redraw();
    // Scaled units to the window's pixels and back, at the display's DPI (96 is 1:1).
    int to_pixels(int units) const { return (units * dpi_ + 48) / 96; }
    int to_units(int pixels) const { return (pixels * 96 + dpi_ / 2) / dpi_; }
    void draw_whole_multiple(SDL_Surface* target, const placement& at);
    void draw_sharp(SDL_Surface* target, const placement& at);
    void draw_text(SDL_Surface* target, const std::string& text, int left, int top, int scale);

    SDL_Window* window_ = nullptr;
    bool no_display_ = false;

    // The picture last shown, the program's own: it is drawn on only between waits, and
    // every wait begins by presenting it, so while events are handled it is the one shown.
    // Re-showing it needs no copy of 300 KB.
    const surface* shown_ = nullptr;
    std::vector<uint8_t> row_;
    sharp_scaler scaler_;
    std::vector<uint32_t> scaled_;  // the sharp picture before it goes into the window's format
    scale_mode scale_ = scale_mode::fit;
    bool redraw_due_ = false;
    std::string hint_;
    std::string title_ = "BOLTRAMIXEN";
    std::string note_;  // shown until the timer's two seconds are up
    int64_t note_ends_ns_ = 0;
    bool captions_on_ = false;
    std::vector<std::string> captions_;
    int windowed_width_ = screen_width;  // in scaled units
    int windowed_height_ = screen_height;
    window_size asked_{screen_width, screen_height};  // the size the settings asked for
    bool shrunk_ = false;  // the window has the size it was shrunk to (windowed_*), not asked_
    int dpi_ = 96;         // of the window's display; only Windows' is looked up
};

}  // namespace platform
