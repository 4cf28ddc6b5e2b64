// SPDX-License-Identifier: MIT
// boltramixen.wasm's host side: the platform backend over the JavaScript host's imports. The
// key read, the delay and the key test suspend the program (binaryen's Asyncify unwinds the
// stack while the host awaits) and resume it where it stopped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime.hpp"
#include "shell/shell.hpp"

#define HOST_IMPORT(name) __attribute__((import_module("host"), import_name(#name)))
#define EXPORT(name) __attribute__((export_name(#name)))

extern "C" {
HOST_IMPORT(now_ms) uint32_t host_now_ms();
HOST_IMPORT(present) void host_present(const uint8_t* pixels, const uint8_t* palette);
// These three suspend: they are listed to wasm-opt's Asyncify pass.
HOST_IMPORT(wait_key) void host_wait_key();
HOST_IMPORT(sleep) void host_sleep(uint32_t milliseconds);
HOST_IMPORT(poll_keys) void host_poll_keys(uint32_t milliseconds);
HOST_IMPORT(tone) void host_tone(uint32_t hertz);
HOST_IMPORT(finish) void host_finish(int32_t status);
HOST_IMPORT(trace) void host_trace(const char* text, uint32_t length);
}

namespace {

// Keys the host handed in while the program ran or waited, not yet taken by the core.
platform::key_queue arrived;

void take_arrived(platform::key_queue& keys) {
    while (!arrived.empty()) {
        keys.push_back(arrived.front());
        arrived.pop_front();
    }
}

class web_backend : public platform::backend {
  public:
    uint32_t now_ms() override { return host_now_ms(); }
    bool open_display() override { return true; }

    void present(const platform::surface& picture) override {
        const auto colours = picture.shown_palette();
        uint8_t palette[16 * 3];
        for (size_t i = 0; i < colours.size(); ++i) {
            palette[3 * i] = colours[i].r;
            palette[3 * i + 1] = colours[i].g;
            palette[3 * i + 2] = colours[i].b;
        }
        host_present(picture.pixels().data(), palette);
    }

    void wait_for_key(platform::key_queue& keys) override {
        take_arrived(keys);
        while (keys.empty()) {
            host_wait_key();
            take_arrived(keys);
        }
    }

    void sleep(uint16_t milliseconds, platform::key_queue& keys) override {
        host_sleep(milliseconds);
        take_arrived(keys);
    }

    // A test that finds no key waits up to 50 ms for one, as the desktop host does: a loop of
    // tests leaves the browser its turns and costs next to nothing.
    void poll_keys(platform::key_queue& keys) override {
        take_arrived(keys);
        if (!keys.empty()) return;
        host_poll_keys(50);
        take_arrived(keys);
    }

    void tone(uint16_t hertz) override { host_tone(hertz); }
    // The page keeps showing what the screen held at the end: after closegraph the blank text
    // screen, after Ctrl-Break the "^C".
    void finish(int status) override {
        host_tone(0);
        present(platform::current_picture());
        host_finish(status);
    }
};

ssize_t trace_write(void*, const char* text, size_t length) {
    host_trace(text, static_cast<uint32_t>(length));
    return static_cast<ssize_t>(length);
}

// ---- keys (HID usages, as KeyboardEvent.code names them) ----

constexpr uint32_t mod_ctrl = 1, mod_alt = 4, mod_num_lock = 8;

int extended_scan_code(uint32_t usage, uint32_t modifiers) {
    if (usage >= 0x3A && usage <= 0x43) return static_cast<int>(59 + usage - 0x3A);  // F1..F10
    switch (usage) {
        case 0x49:
            return 82;  // Insert
        case 0x4A:
            return 71;  // Home
        case 0x4B:
            return 73;  // Page Up
        case 0x4C:
            return 83;  // Delete
        case 0x4D:
            return 79;  // End
        case 0x4E:
            return 81;  // Page Down
        case 0x4F:
            return 77;  // Right
        case 0x50:
            return 75;  // Left
        case 0x51:
            return 80;  // Down
        case 0x52:
            return 72;  // Up
        default:
            break;
    }
    if (modifiers & mod_num_lock) return 0;
    static constexpr int keypad[] = {79, 80, 81, 75, 0, 77, 71, 72, 73, 82, 83};  // 1..9, 0, .
    if (usage >= 0x59 && usage <= 0x63) return keypad[usage - 0x59];
    return 0;
}

bool pc_key(uint32_t usage, uint32_t modifiers, uint32_t code_point, platform::key_queue& keys) {
    bool ctrl = modifiers & mod_ctrl, alt = modifiers & mod_alt;
    if (ctrl && usage == 0x48) {  // Ctrl+Pause
        keys.push_back(platform::break_key);
        return true;
    }
    if (ctrl && !alt && usage >= 0x04 && usage <= 0x1D) {
        keys.push_back(static_cast<int>(usage - 0x04 + 1));
        return true;
    }
    if (int code = extended_scan_code(usage, modifiers); code != 0) {
        keys.push_back(0);
        keys.push_back(code);
        return true;
    }
    switch (usage) {
        case 0x28:
        case 0x58:
            keys.push_back(13);
            return true;
        case 0x29:
            keys.push_back(27);
            return true;
        case 0x2A:
            keys.push_back(8);
            return true;
        case 0x2B:
            keys.push_back(9);
            return true;
        default:
            break;
    }
    if (code_point >= 32 && code_point < 127) {
        keys.push_back(static_cast<int>(code_point));
        return true;
    }
    return false;
}

// Asyncify's save area: the host puts its bounds at the start.
alignas(16) uint8_t suspend_area[64 * 1024];

}  // namespace

extern "C" {

EXPORT(asyncify_area) uint8_t* asyncify_area() {
    return suspend_area;
}
EXPORT(asyncify_area_size) uint32_t asyncify_area_size() {
    return sizeof suspend_area;
}

// A key as the page saw it, for the PC keyboard: its HID usage, the modifiers and the text it
// typed (a Unicode code point, 0 for none). Returns true when the key means something to the
// program, so that the page keeps the browser from acting on it.
EXPORT(key_down) bool key_down(uint32_t usage, uint32_t modifiers, uint32_t code_point) {
    return pc_key(usage, modifiers, code_point, arrived);
}
}

// The program, started once by the host after _initialize; it ends through exit, never here.
EXPORT(run) void run() {
    platform::run_options options;
    // The page sets BOLTRAMIXEN_TRACE when its address asks for the trace; each line goes to
    // the browser's console.
    if (const char* wanted = std::getenv("BOLTRAMIXEN_TRACE"); wanted && *wanted) {
        options.trace = fopencookie(nullptr, "w", {nullptr, trace_write, nullptr, nullptr});
        if (options.trace) std::setvbuf(options.trace, nullptr, _IOLBF, 256);
    }
    static web_backend host;
    platform::start(host, options);
    main_loop();
}
