// SPDX-License-Identifier: MIT
// The SDL window and the scaled drawing of the picture into its surface.
#include "sdl_video.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "icon.hpp"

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
    windowed_width_ = std::max(settings.width, screen_width);
    windowed_height_ = std::max(settings.height, screen_height);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
#ifdef _WIN32
    dpi_ = display_dpi(0);  // where SDL_WINDOWPOS_CENTERED opens the window
#endif
    window_ = SDL_CreateWindow("BOLTRAMIXEN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               to_pixels(windowed_width_), to_pixels(windowed_height_), flags);
    if (!window_) {
        no_window(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        no_display_ = true;
        return false;
    }
    SDL_SetWindowMinimumSize(window_, to_pixels(screen_width), to_pixels(screen_height));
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

void sdl_video::drawable_size(int& width, int& height) const {
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

bool sdl_video::full_screen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void sdl_video::remembered_size(int& width, int& height) const {
    width = windowed_width_;
    height = windowed_height_;
    if (window_ && !full_screen()) {
        SDL_GetWindowSize(window_, &width, &height);
        width = to_units(width);
        height = to_units(height);
    }
}

void sdl_video::follow_display() {
#ifdef _WIN32
    if (!window_) return;
    const int dpi = display_dpi(SDL_GetWindowDisplayIndex(window_));
    if (dpi == dpi_) return;
    int width = windowed_width_, height = windowed_height_;
    remembered_size(width, height);
    dpi_ = dpi;
    SDL_SetWindowMinimumSize(window_, to_pixels(screen_width), to_pixels(screen_height));
    if (!full_screen()) SDL_SetWindowSize(window_, to_pixels(width), to_pixels(height));
    redraw_due_ = true;
#endif
}

void sdl_video::set_title(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void sdl_video::close() {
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
    if (!full) remembered_size(windowed_width_, windowed_height_);
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) SDL_SetWindowSize(window_, to_pixels(windowed_width_), to_pixels(windowed_height_));
    redraw_due_ = true;
    return !full;
}

// Draws the last shown picture into the window, placed by the scale mode and centred on black.
void sdl_video::redraw() {
    redraw_due_ = false;
    if (!window_ || !shown_) return;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    const placement at = place_picture(target->w, target->h, scale_);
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
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window_);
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
