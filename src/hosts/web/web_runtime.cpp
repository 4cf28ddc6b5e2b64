// SPDX-License-Identifier: MIT
// What the WebAssembly build's C++ library would otherwise pull in with printf: its abort
// path and the allocation operators (without exceptions a failed allocation ends the
// program), and the stack protector's guard word the compiler's builtins ask for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

extern "C" {
uintptr_t __stack_chk_guard = 0x2F8A6C91;
}

namespace std {
inline namespace __1 {
[[noreturn]] void __libcpp_verbose_abort(const char*, ...) noexcept {
    std::fputs("boltramixen: internal error\n", stderr);
    std::abort();
}
}  // namespace __1
}  // namespace std

void* operator new(std::size_t size) {
    if (size == 0) size = 1;
    void* p = std::malloc(size);
    if (!p) {
        std::fputs("boltramixen: out of memory\n", stderr);
        std::abort();
    }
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
