// SPDX-License-Identifier: MIT
// PRINTF_FORMAT(f, a): marks a C varargs function whose parameter f is a printf format and whose
// arguments start at a (count from 1; a member function's this is 1), so the compiler checks
// every call's format against its arguments.
#pragma once

#if defined(__MINGW_PRINTF_FORMAT)
// MinGW: the format family of the C library in use (PRId64 and the like follow it).
#define PRINTF_FORMAT(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#elif defined(__GNUC__) || defined(__clang__)
#define PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define PRINTF_FORMAT(f, a)
#endif
