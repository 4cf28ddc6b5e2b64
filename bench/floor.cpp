// SPDX-License-Identifier: MIT
// The floor of make bench: the least an SDL2 program does for the game's job. It opens the same
// 640x480 window, shows one frame through the window surface (no GL context, no renderer),
// opens a sound device as the game does (48 kHz mono, 16-bit, 512-sample buffers) that plays
// silence, and waits in SDL_WaitEvent until it is closed or ended by SIGTERM (keys go on to the
// game beside it). BOLTRAMIXEN_TIMING names a file for the time of that frame, "present NS" in
// monotonic nanoseconds, as the game writes it.
#include <SDL.h>
#include <time.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void SDLCALL silence(void*, Uint8* stream, int bytes) {
    std::memset(stream, 0, static_cast<size_t>(bytes));
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          640, 480, SDL_WINDOW_RESIZABLE);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 170, 0));
    SDL_UpdateWindowSurface(window);
    if (const char* path = std::getenv("BOLTRAMIXEN_TIMING"); path && *path) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (std::FILE* log = std::fopen(path, "w")) {
            std::fprintf(log, "present %" PRId64 "\n",
                         int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec);
            std::fclose(log);
        }
    }
    // After the frame, as the game opens its sound; without a device it goes on silent.
    SDL_AudioDeviceID device = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = silence;
        SDL_AudioSpec have{};
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device != 0) SDL_PauseAudioDevice(device, 0);
    }
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
    }
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
