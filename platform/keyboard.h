// Keyboard reads: one typed line or one character from standard input.
#pragma once

#include <cstddef>

// The most characters one keyboard line read takes from a typed line.
constexpr int keyboard_line_limit = 79;

// Both reads share one standard-input stream and take from it no byte beyond what they
// deliver, so the rest of a typed line stays for the next read, or for a program started
// later. Pending standard output is flushed first. At the end of the input, or at a Ctrl-Z,
// the input has ended for the rest of the run: every later read returns at once.

// One typed line by the text-file line rule (CR dropped, LF ends the line and is consumed)
// into line, zero-terminated: at most size - 1 characters, the rest of a longer line stays
// unread. At the end of the input the line is empty.
void keyboard_read_line(char* line, size_t size);

// One character, CR dropped, white space delivered like any other; false and no character
// at the end of the input.
bool keyboard_read_char(char& ch);
