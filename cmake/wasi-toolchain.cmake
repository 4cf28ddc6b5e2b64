# SPDX-License-Identifier: MIT
# Cross-building for WebAssembly (wasm32-wasi) with Debian's clang-19, wasi-libc and the
# wasm32 libc++: cmake -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasi-toolchain.cmake
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
# Any LLVM archiver reads wasm objects; Debian's clang-19 comes without one of its own.
find_program(CMAKE_AR NAMES llvm-ar-19 llvm-ar-14 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-19 llvm-ranlib-14 llvm-ranlib REQUIRED)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)

# Programs are linked for the target; a test program can not run on the build machine.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Debian's wasm32 C++ library has no exceptions (a throw traps); no run-time type information
# is used.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti")
