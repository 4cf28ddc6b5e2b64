// SPDX-License-Identifier: MIT
// Console services: keys, typed numbers, tones, delays, random numbers and program end.
#pragma once

#include <cstdint>
#include <string>

// Waits for a key and returns its character, without echo. An extended key gives 0 first
// and its scan code on the next call.
char read_key();
// True while a key waits; the key stays for the next read_key.
bool key_pressed();
// A signed 32-bit number typed on a line, echoed at the console cursor over the picture.
// A line that holds no valid number ends the program with the runtime error 106.
int32_t read_number_line();
// Blanks the console window and puts its cursor at the top-left cell.
void clear_text_screen();

// Tone until no_sound; 18 Hz or less does nothing.
void sound(uint16_t hertz);
void no_sound();
// Blocks that long; keys typed meanwhile stay queued.
void delay(uint16_t milliseconds);

// Reseeds the generator from the time of day.
void randomize();
// Uniform whole number from 0 to n - 1.
// The name is also POSIX's long random(void) from <stdlib.h>, which many files see. The two
// are overloads told apart by the parameter (a call random(n) can only mean this one) and
// by linkage (this one is C++, so its symbol is not random). Keep it so: never declare it
// extern "C", never give n a default. services.cpp checks the overload with <stdlib.h> in view.
uint16_t random(uint16_t n);

// Decimal text, "-" first when negative, nothing added.
std::string number_text(int32_t value);

[[noreturn]] void end_program(int status);
