// SPDX-License-Identifier: MIT
// The SDL sound device behind the tone schedule.
#include "sdl_sound.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "clock.hpp"

#ifdef __linux__
#include <dlfcn.h>
#endif

namespace platform {
namespace {

#ifdef __linux__
extern "C" void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA writes its own lines to standard error when it finds no card ("cannot find card '0'");
// SDL then plays silently, which is all the player needs to know. ALSA offers an error handler
// for that: set one that says nothing, on the library SDL is about to load.
void silence_alsa() {
#ifdef __linux__
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&quiet_alsa);
        // The library stays loaded: SDL opens the same one, with the handler in place.
#endif
}

}  // namespace

void sdl_sound::open() {
    silence_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        give_up();
        return;
    }
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &sdl_sound::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        // The subsystem stays until close(): shutting it down now can take 100 ms (ALSA
        // joins its device watcher), in the middle of the program's first delay.
        give_up();
        return;
    }
    const int64_t rate = have.freq;
    const int64_t buffer = have.samples;
    // Drivers that pace themselves by sleeping run several percent off the clock; a long
    // lookahead keeps a continuous run of tones exact there. Nobody listens to them live.
    const char* driver = SDL_GetCurrentAudioDriver();
    bool sleep_paced =
        driver && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
    {
        // The callback does not run yet (the device is paused), but the lock costs nothing.
        std::lock_guard lock(mutex_);
        schedule_.configure(rate,
                            buffer + (sleep_paced ? rate / 10 : std::max(buffer, rate / 200)));
    }
    SDL_PauseAudioDevice(device_, 0);
}

void sdl_sound::close() {
    if (device_ != 0) {
        play_out();
        SDL_CloseAudioDevice(device_);
    }
    device_ = 0;
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
    give_up();
}

void sdl_sound::set(uint16_t hertz) {
    if (silent_) return;
    int64_t at = monotonic_ns();
    std::lock_guard lock(mutex_);
    schedule_.change(at, hertz);
}

// Plays what the program played up to now, then waits until the device has taken a buffer of
// silence: closing it then cuts off no tone, and the last buffer a device or file gets is
// silent. A device may have fallen behind the clock (one paced by sleeping, on a busy machine,
// can run at half speed), so that the program's last tones are still to be written; they are
// written, for as long as the device keeps taking buffers. One that takes none for a second is
// given up.
void sdl_sound::play_out() {
    std::unique_lock lock(mutex_);
    schedule_.change(monotonic_ns(), 0);
    for (;;) {
        const bool busy = schedule_.busy();
        const int64_t from = schedule_.written();
        if (!filled_.wait_for(lock, std::chrono::seconds(1),
                              [&] { return schedule_.written() > from; }))
            break;
        if (!busy) break;
    }
    schedule_.silence();
}

void sdl_sound::give_up() {
    silent_ = true;
    std::lock_guard lock(mutex_);
    schedule_.drop_changes();
}

void SDLCALL sdl_sound::callback(void* self, Uint8* stream, int bytes) {
    auto* sound = static_cast<sdl_sound*>(self);
    {
        std::lock_guard lock(sound->mutex_);
        sound->schedule_.fill(reinterpret_cast<int16_t*>(stream),
                              bytes / static_cast<int>(sizeof(int16_t)), monotonic_ns());
    }
    sound->filled_.notify_all();
}

}  // namespace platform
