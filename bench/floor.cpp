// SPDX-License-Identifier: MIT
// The floor of make bench: the least an SDL2 program does to show the game's window. It opens
// the same 640x480 window, shows one frame through the window surface (no GL context, no
// renderer) and waits for a key. BOLTRAMIXEN_TIMING names a file for the time of that frame,
// "present NS" in monotonic nanoseconds, as the game writes it.
#include <SDL.h>
#include <time.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) break;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
