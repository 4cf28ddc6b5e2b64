// SPDX-License-Identifier: MIT
// The SDL window and the scaled drawing of the picture into its surface.
#include "sdl_video.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace platform {
namespace {

// A video driver that shows nothing counts as no display unless it was asked for by name.
bool shows_nothing(const char* driver) {
    if (!driver) return true;
    std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (!wanted) return true;
    // SDL accepts a comma-separated list of drivers here, so each item is compared in turn: with
    // "x11,dummy" and the dummy driver running, the second item matches and the driver counts as a
    // display.
    std::string_view list = wanted;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        // The sizes are compared first because std::equal reads as many characters of name as item
        // has.
        if (item.size() == name.size() &&
            std::equal(item.begin(), item.end(), name.begin(), [](char a, char b) {
                return SDL_tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return false;
        }
        // The last item has no comma; going on would add 1 to npos, which wraps to 0, and the list
        // would never shrink.
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

// Halves rounding down for negative values too: -3 gives -2, where plain division would give -1.
int floor_half(int value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

void store_pixel(uint8_t* at, Uint32 colour, int depth) {
    if (depth == 4) {
        std::memcpy(at, &colour, 4);
    } else if (depth == 2) {
        auto narrow = static_cast<Uint16>(colour);
        std::memcpy(at, &narrow, 2);
    } else if (depth == 3) {
        // Of the four bytes, the three that hold the low 24 bits are kept: the first three on a
        // little-endian machine, the last three on a big-endian one.
        uint8_t bytes[4];
        std::memcpy(bytes, &colour, 4);
        std::memcpy(at, SDL_BYTEORDER == SDL_LIL_ENDIAN ? bytes : bytes + 1, 3);
    } else {
        *at = static_cast<uint8_t>(colour);
    }
}

}  // namespace

bool sdl_video::open() {
    if (window_) return true;
    if (no_display_) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        no_display_ = true;
        return false;
    }
    if (shows_nothing(SDL_GetCurrentVideoDriver())) {
        // Each failure after the subsystem has started stops it again and sets no_display_, so
        // later calls return false without another try.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        no_display_ = true;
        return false;
    }
    window_ = SDL_CreateWindow("BOLTRAMIXEN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               screen_width, screen_height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        no_display_ = true;
        return false;
    }
    SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
    SDL_StartTextInput();
    return true;
}

void sdl_video::close() {
    // A second call does nothing, so the destructor can follow an explicit close even after
    // SDL_Quit.
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    shown_ = nullptr;
}

void sdl_video::show(const surface& picture) {
    shown_ = &picture;
    redraw();
}

void sdl_video::toggle_full_screen() {
    if (!window_) return;
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    // The windowed size has to be read before the switch, as it is what the way back restores.
    if (!full) SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
    redraw_due_ = true;
}

// Draws the last shown picture into the window, scaled and centred on black. A window smaller
// than the picture shows its middle.
void sdl_video::redraw() {
    redraw_due_ = false;
    if (!window_ || !shown_) return;
    // Fetched anew for each redraw, because a resize invalidates the window's earlier surface.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    // In a 1920x1080 window the scale is min(3, 2) = 2, which leaves left = 320 and top = 60. The
    // lower bound of 1 also keeps the divisions by scale below valid.
    const int scale = std::max(1, std::min(target->w / screen_width, target->h / screen_height));
    const int left = floor_half(target->w - screen_width * scale);
    const int top = floor_half(target->h - screen_height * scale);
    // The visible part of the picture: in a window 600 wide, left is -20, so x runs from 0 to 600
    // and begins at source column 20.
    const int x0 = std::max(0, left), x1 = std::min(target->w, left + screen_width * scale);
    const int y0 = std::max(0, top), y1 = std::min(target->h, top + screen_height * scale);

    const SDL_Rect borders[] = {
        {0, 0, target->w, y0},
        {0, y1, target->w, target->h - y1},
        {0, y0, x0, y1 - y0},
        {x1, y0, target->w - x1, y1 - y0},
    };
    for (const SDL_Rect& border : borders) {
        if (border.w > 0 && border.h > 0) SDL_FillRect(target, &border, 0);
    }

    const std::array<rgb, 16> palette = shown_->shown_palette();
    std::array<Uint32, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = SDL_MapRGB(target->format, palette[i].r, palette[i].g, palette[i].b);
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    const int depth = target->format->BytesPerPixel;
    auto* base = static_cast<uint8_t*>(target->pixels);
    // A member, so its memory is reused from one redraw to the next.
    row_.resize(static_cast<size_t>(x1 - x0) * depth);
    int row_source = -1;
    for (int y = y0; y < y1; ++y) {
        // Each source row is scaled once and copied to its scale lines.
        if (int source_y = (y - top) / scale; source_y != row_source) {
            row_source = source_y;
            const uint8_t* source =
                shown_->pixels().data() + static_cast<size_t>(source_y) * screen_width / 2;
            uint8_t* row = row_.data();
            for (int x = x0; x < x1; ++x, row += depth) {
                const int source_x = (x - left) / scale;
                const uint8_t pair = source[source_x / 2];
                // Two pixels share a byte, the even column in the low half: 0x2F gives colour 15,
                // then colour 2.
                Uint32 colour = colours[source_x & 1 ? pair >> 4 : pair & 15];
                store_pixel(row, colour, depth);
            }
        }
        // Rows are placed by pitch, which may be larger than the width times depth.
        std::memcpy(base + static_cast<size_t>(y) * target->pitch + static_cast<size_t>(x0) * depth,
                    row_.data(), row_.size());
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window_);
}

}  // namespace platform
