// SPDX-License-Identifier: MIT
// The tone generator on an SDL sound device: tone changes are time-stamped on the program's
// thread and placed at their samples by the device's callback (through a tone_schedule).
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "tone_schedule.hpp"

namespace platform {

class sdl_sound {
  public:
    sdl_sound() = default;
    sdl_sound(const sdl_sound&) = delete;
    sdl_sound& operator=(const sdl_sound&) = delete;
    ~sdl_sound() { close(); }

    // Opens a sound device; without one the generator stays silent. Changes made before are
    // kept and played from the stream's start at their own distances.
    void open();
    // Plays out the tones changed up to now, silences and closes the device; later changes are
    // dropped.
    void close();
    // A change of tone now (0: silence).
    void set(uint16_t hertz);
    // Loudness from 0 to 100 (100 is the PC speaker's level here), before open().
    void set_volume(int percent) { schedule_.set_volume(percent); }
    // No device will be opened: every change is dropped.
    void disable() { give_up(); }

  private:
    static void SDLCALL callback(void* self, Uint8* stream, int bytes);
    void play_out();
    void give_up();

    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
    bool silent_ = false;  // no device: changes are dropped

    std::mutex mutex_;                // guards schedule_ between this thread and the callback
    std::condition_variable filled_;  // a callback has filled a buffer
    tone_schedule schedule_;
};

}  // namespace platform
