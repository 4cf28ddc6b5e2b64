// SPDX-License-Identifier: MIT
// What the WebAssembly build's C++ library would otherwise pull in with printf: its abort
// path and the allocation operators (without exceptions a failed allocation ends the
// program), and the stack protector's guard word the compiler's builtins ask for. Their
// messages go out with write, not stdio: stdio writes through a function pointer, which
// Asyncify must take for a call that may suspend, and every function that can reach an abort
// (each string or vector operation) would then carry its code for suspending.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// The names are the compiler's and the C++ library's, reserved for them, as they must be.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
uintptr_t __stack_chk_guard = 0x2F8A6C91;
}

namespace {

template <std::size_t n>
[[noreturn]] void die(const char (&message)[n]) {
    (void)!write(2, message, n - 1);
    std::abort();
}

}  // namespace

namespace std {
inline namespace __1 {
[[noreturn]] void __libcpp_verbose_abort(const char*, ...) noexcept {
    die("boltramixen: internal error\n");
}
}  // namespace __1
}  // namespace std
// NOLINTEND(bugprone-reserved-identifier)

void* operator new(std::size_t size) {
    if (size == 0) size = 1;
    void* p = std::malloc(size);
    if (!p) die("boltramixen: out of memory\n");
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
