// SPDX-License-Identifier: MIT
// The SDL window and the scaled drawing of the picture into its surface.
#include "sdl_video.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "clock.hpp"
#include "fonts.hpp"
#include "icon.hpp"
#include "x11_errors.hpp"

#ifdef __linux__
#include <dlfcn.h>

#include <cstdarg>
#endif

namespace platform {
namespace {

#ifdef __linux__
extern "C" void quiet_wayland(const char*, va_list) {}
#endif

// libwayland-client writes "error: XDG_RUNTIME_DIR is invalid or not set" when SDL tries it
// and finds no Wayland session; the reason the player sees is this host's own line. Its log
// handler is the clean way to keep it quiet.
void silence_wayland() {
#ifdef __linux__
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!wayland) return;
    using handler = void (*)(const char*, va_list);
    if (auto set = reinterpret_cast<void (*)(handler)>(dlsym(wayland, "wl_log_set_handler_client")))
        set(&quiet_wayland);
#endif
}

// The window's class (X11's WM_CLASS, Wayland's app id), which docks match with the desktop
// entry's StartupWMClass to group the running game with its launcher. SDL would take the
// program file's name.
constexpr const char* window_class = "boltramixen";

// A video driver that shows nothing counts as no display unless it was asked for by name.
bool shows_nothing(const char* driver) {
    if (!driver) return true;
    std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (!wanted) return true;
    std::string_view list = wanted;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        if (item.size() == name.size() &&
            std::equal(item.begin(), item.end(), name.begin(), [](char a, char b) {
                return SDL_tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return false;
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

void store_pixel(uint8_t* at, Uint32 colour, int depth) {
    if (depth == 4) {
        std::memcpy(at, &colour, 4);
    } else if (depth == 2) {
        auto narrow = static_cast<Uint16>(colour);
        std::memcpy(at, &narrow, 2);
    } else if (depth == 3) {
        uint8_t bytes[4];
        std::memcpy(bytes, &colour, 4);
        std::memcpy(at, SDL_BYTEORDER == SDL_LIL_ENDIAN ? bytes : bytes + 1, 3);
    } else {
        *at = static_cast<uint8_t>(colour);
    }
}

#ifdef _WIN32
// The display's scaling as dots per inch (96 is 100 %), or 96 when SDL cannot tell.
int display_dpi(int display) {
    float dpi = 0;
    if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || dpi < 48)
        return 96;
    return static_cast<int>(dpi + 0.5f);
}
#endif

}  // namespace

// One line before the graphics error: why there is no window.
void no_window(const char* why) {
    std::fprintf(stderr, "boltramixen: cannot open a window: %s\n", why);
}

bool sdl_video::open(const window_settings& settings) {
    if (window_) return true;
    if (no_display_) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL reads these from the environment only; one the player set is kept.
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", window_class, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class, 0);
#ifdef _WIN32
    // Per-monitor DPI aware, as the manifest says too, so that Windows does not stretch the
    // window as a bitmap. SDL keeps counting in the window's pixels: its DPI scaling would
    // make the window surface a bitmap of the scaled size inside the larger window. This host
    // scales the sizes itself instead (to_pixels).
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "0");
#endif
    silence_wayland();
    const bool no_display_named = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    take_x11_errors();  // before SDL's X11 driver, which keeps the handler it finds
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        no_display_ = true;
        no_window(no_display_named ? "no display (DISPLAY is not set)" : SDL_GetError());
        return false;
    }
    if (shows_nothing(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        no_display_ = true;
        std::string why = "no display (DISPLAY is not set)";
        if (const char* display = std::getenv("DISPLAY"); display && *display)
            why = std::string("no display (DISPLAY=") + display + " cannot be opened)";
        else if (!no_display_named)
            why = "no display (no video driver of SDL could open one)";
        no_window(why.c_str());
        return false;
    }
    scale_ = settings.scale;
    asked_ = {std::max(settings.width, screen_width), std::max(settings.height, screen_height)};
    // SDL centres a window on the first display: that display's usable area (without the
    // panels and docks) is the room it has.
#ifdef _WIN32
    dpi_ = display_dpi(0);  // where the window opens
#endif
    SDL_Rect usable{};  // in the display's pixels
    const bool known_room =
        SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    const window_size size =
        known_room ? fit_window(asked_, {to_units(usable.w), to_units(usable.h)}) : asked_;
    shrunk_ = size != asked_;
    windowed_width_ = size.width;
    windowed_height_ = size.height;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (shrunk_) {
        x = usable.x + (usable.w - to_pixels(size.width)) / 2;
        y = usable.y + (usable.h - to_pixels(size.height)) / 2;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (settings.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    window_ = SDL_CreateWindow(title_.c_str(), x, y, to_pixels(size.width), to_pixels(size.height),
                               flags);
    if (!window_) {
        no_window(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        no_display_ = true;
        return false;
    }
    // A screen smaller than 640x480 lets the window be as small as the screen.
    SDL_SetWindowMinimumSize(window_, to_pixels(std::min(screen_width, size.width)),
                             to_pixels(std::min(screen_height, size.height)));
    watch_x11_window(window_);
    if (known_room && !settings.fullscreen && !settings.maximised) keep_frame_on_screen(usable);
    follow_display();
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(icon_rgba), icon_size, icon_size, 32, icon_size * 4,
            SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    SDL_StartTextInput();
    return true;
}

// The window manager's frame (title bar, borders) is known once the events of the window's
// mapping are read; where the frame would stand out of the usable area, the window shrinks
// and moves so that the whole frame is on the screen.
void sdl_video::keep_frame_on_screen(const SDL_Rect& usable) {
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return;
    const window_size room{usable.w - left - right, usable.h - top - bottom};
    if (room.width <= 0 || room.height <= 0) return;
    if (windowed_width_ <= room.width && windowed_height_ <= room.height) return;
    const window_size size = fit_window(asked_, room);
    shrunk_ = size != asked_;
    windowed_width_ = size.width;
    windowed_height_ = size.height;
    SDL_SetWindowMinimumSize(window_, std::min(screen_width, size.width),
                             std::min(screen_height, size.height));
    SDL_SetWindowSize(window_, size.width, size.height);
    SDL_SetWindowPosition(window_, usable.x + left + (room.width - size.width) / 2,
                          usable.y + top + (room.height - size.height) / 2);
}

void sdl_video::drawable_size(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

bool sdl_video::full_screen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool sdl_video::maximised() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
}

// Takes the window's size, in scaled units, as the one out of full screen and maximised; one
// the player made other than the size it was shrunk to is theirs from then on.
void sdl_video::take_windowed_size() {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    width = to_units(width);
    height = to_units(height);
    if (width != windowed_width_ || height != windowed_height_) shrunk_ = false;
    windowed_width_ = width;
    windowed_height_ = height;
}

void sdl_video::remembered_size(int& width, int& height) {
    if (window_ && !full_screen() && !maximised()) take_windowed_size();
    width = shrunk_ ? asked_.width : windowed_width_;
    height = shrunk_ ? asked_.height : windowed_height_;
}

void sdl_video::follow_display() {
#ifdef _WIN32
    if (!window_) return;
    const int dpi = display_dpi(SDL_GetWindowDisplayIndex(window_));
    if (dpi == dpi_) return;
    int width = windowed_width_, height = windowed_height_;
    const bool windowed = !full_screen() && !maximised();
    if (windowed) {
        SDL_GetWindowSize(window_, &width, &height);
        width = to_units(width);
        height = to_units(height);
    }
    dpi_ = dpi;
    SDL_SetWindowMinimumSize(window_, to_pixels(std::min(screen_width, width)),
                             to_pixels(std::min(screen_height, height)));
    if (windowed) SDL_SetWindowSize(window_, to_pixels(width), to_pixels(height));
    redraw_due_ = true;
#endif
}

void sdl_video::set_title(const std::string& title) {
    title_ = title;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

void sdl_video::show_note(const std::string& note) {
    if (!window_) return;
    note_ = note;
    note_ends_ns_ = monotonic_ns() + note_ns;
    redraw_due_ = true;
}

bool sdl_video::end_note_if_due() {
    if (note_.empty() || monotonic_ns() < note_ends_ns_) return false;
    note_.clear();
    redraw_due_ = true;
    return true;
}

void sdl_video::show_captions(bool on) {
    captions_on_ = on;
    redraw_due_ = true;
}

void sdl_video::set_captions(std::vector<std::string> lines) {
    if (lines == captions_) return;
    captions_ = std::move(lines);
    if (captions_on_) redraw_due_ = true;
}

void sdl_video::set_hint(const std::string& hint) {
    hint_ = hint;
    redraw_due_ = true;
}

void sdl_video::close() {
    note_.clear();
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

bool sdl_video::toggle_full_screen() {
    if (!window_) return false;
    bool full = full_screen();
    // A maximised window keeps the size it goes back to when it is no longer maximised.
    if (!full && !maximised()) take_windowed_size();
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full && !maximised())
        SDL_SetWindowSize(window_, to_pixels(windowed_width_), to_pixels(windowed_height_));
    redraw_due_ = true;
    return !full;
}

// Draws the last shown picture into the window, placed by the scale mode and centred on black;
// the captions' strip, when shown, is taken out of the window first.
void sdl_video::redraw() {
    redraw_due_ = false;
    if (!window_ || !shown_) return;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    const strip_placement strip =
        place_with_strip(target->w, target->h, scale_, caption_columns, caption_rows);
    // The room the picture and the hint's line have: the window, or what the strip leaves.
    int room_w = target->w, room_h = target->h;
    if (captions_on_ && strip.beside) room_w -= strip.strip.width;
    if (captions_on_ && !strip.beside) room_h -= strip.strip.height;
    placement at = place_picture(room_w, room_h, scale_);
    // The hint's line: the console font at the picture's whole scale, half a line of black
    // above and below it. A note (a screenshot saved) stands in it for its two seconds.
    const std::string& hint = note_.empty() ? hint_ : note_;
    const bool hint_shown = !hint.empty() && full_screen();
    int hint_scale = std::max(1, at.width / screen_width);
    const int hint_width = static_cast<int>(hint.size()) * cell_width;
    while (hint_scale > 1 && hint_width * hint_scale > room_w) --hint_scale;
    const int hint_strip = 2 * cell_height * hint_scale;
    if (hint_shown && room_h - (at.y + at.height) < hint_strip)
        at = place_picture(room_w, room_h - hint_strip, scale_);
    const int x0 = std::max(0, at.x), x1 = std::min(target->w, at.x + at.width);
    const int y0 = std::max(0, at.y), y1 = std::min(target->h, at.y + at.height);

    const SDL_Rect borders[] = {
        {0, 0, target->w, y0},
        {0, y1, target->w, target->h - y1},
        {0, y0, x0, y1 - y0},
        {x1, y0, target->w - x1, y1 - y0},
    };
    for (const SDL_Rect& border : borders) {
        if (border.w > 0 && border.h > 0) SDL_FillRect(target, &border, 0);
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    if (at.width % screen_width == 0 && at.height == at.width / screen_width * screen_height) {
        draw_whole_multiple(target, at);
    } else {
        draw_sharp(target, at);
    }
    if (hint_shown) {
        const int below = std::max(0, at.y + at.height);
        draw_text(target, hint, (room_w - hint_width * hint_scale) / 2,
                  below + (room_h - below - cell_height * hint_scale) / 2, hint_scale);
    }
    if (captions_on_) {
        // The latest lines that fit, a cell in from the strip's left, from half a line down.
        const size_t first = captions_.size() > caption_rows ? captions_.size() - caption_rows : 0;
        const int step = cell_height * strip.scale;
        int top = strip.strip.y + step / 2;
        for (size_t i = first; i < captions_.size(); ++i, top += step) {
            draw_text(target, captions_[i].substr(0, caption_columns),
                      strip.strip.x + cell_width * strip.scale, top, strip.scale);
        }
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window_);
}

// Text, light grey in the console's 8x16 font, each font pixel a scale x scale block, its
// top-left corner at (left, top); clipped at the window's edges.
void sdl_video::draw_text(SDL_Surface* target, const std::string& text, int left, int top,
                          int scale) {
    const Uint32 grey = SDL_MapRGB(target->format, 0xAA, 0xAA, 0xAA);
    const int depth = target->format->BytesPerPixel;
    auto* base = static_cast<uint8_t*>(target->pixels);
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = fonts::bitmap_8x16[static_cast<uint8_t>(text[i])];
        for (int y = 0; y < cell_height * scale; ++y) {
            const int row = top + y;
            if (row < 0 || row >= target->h) continue;
            for (int x = 0; x < cell_width * scale; ++x) {
                const int column = left + static_cast<int>(i) * cell_width * scale + x;
                if (column < 0 || column >= target->w) continue;
                if (glyph[y / scale] & (0x80 >> (x / scale)))
                    store_pixel(base + static_cast<size_t>(row) * target->pitch +
                                    static_cast<size_t>(column) * depth,
                                grey, depth);
            }
        }
    }
}

// A whole multiple: each picture pixel a block of the window's own pixel value. A window
// smaller than the picture shows its middle.
void sdl_video::draw_whole_multiple(SDL_Surface* target, const placement& at) {
    const int scale = at.width / screen_width;
    const int left = at.x, top = at.y;
    const int x0 = std::max(0, at.x), x1 = std::min(target->w, at.x + at.width);
    const int y0 = std::max(0, at.y), y1 = std::min(target->h, at.y + at.height);
    const std::array<rgb, 16> palette = shown_->shown_palette();
    std::array<Uint32, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        colours[i] = SDL_MapRGB(target->format, palette[i].r, palette[i].g, palette[i].b);
    }
    const int depth = target->format->BytesPerPixel;
    auto* base = static_cast<uint8_t*>(target->pixels);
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
                Uint32 colour = colours[source_x & 1 ? pair >> 4 : pair & 15];
                store_pixel(row, colour, depth);
            }
        }
        std::memcpy(base + static_cast<size_t>(y) * target->pitch + static_cast<size_t>(x0) * depth,
                    row_.data(), row_.size());
    }
}

// Between whole multiples: the sharp bilinear picture, then into the window's pixel format
// (straight copies when it is 32-bit XRGB, as on X11 at depth 24).
void sdl_video::draw_sharp(SDL_Surface* target, const placement& at) {
    scaled_.resize(static_cast<size_t>(at.width) * at.height);
    scaler_.scale(*shown_, at.width, at.height, scaled_.data(), static_cast<size_t>(at.width));
    const int x0 = std::max(0, at.x), x1 = std::min(target->w, at.x + at.width);
    const int y0 = std::max(0, at.y), y1 = std::min(target->h, at.y + at.height);
    const int depth = target->format->BytesPerPixel;
    const bool xrgb = target->format->format == SDL_PIXELFORMAT_XRGB8888 ||
                      target->format->format == SDL_PIXELFORMAT_ARGB8888;
    auto* base = static_cast<uint8_t*>(target->pixels);
    for (int y = y0; y < y1; ++y) {
        const uint32_t* source =
            scaled_.data() + static_cast<size_t>(y - at.y) * at.width + (x0 - at.x);
        uint8_t* row =
            base + static_cast<size_t>(y) * target->pitch + static_cast<size_t>(x0) * depth;
        if (xrgb) {
            std::memcpy(row, source, static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        for (int x = x0; x < x1; ++x, row += depth, ++source) {
            const uint32_t c = *source;
            store_pixel(row, SDL_MapRGB(target->format, c >> 16, (c >> 8) & 255, c & 255), depth);
        }
    }
}

}  // namespace platform
