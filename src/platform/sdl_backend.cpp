// Placeholder until the SDL host lands.
#include "sdl_backend.hpp"
#include "headless_backend.hpp"
namespace platform {
std::unique_ptr<backend> make_sdl_backend() { return std::make_unique<headless_backend>(std::vector<timed_key>{}, ""); }
}
